/*
 * Builds the modal date picker and the function that shows it. The constructor opens the calendar
 * at today and sends a click or Enter on a day to MonthView1_DateClick, and a click on EXIT or
 * focus reaching it to reject(). Every way out ends in done(), which runs once, keeps the date
 * only when accepted, and stores the result in state().chosendate. showchoosedate goes through
 * dialogs().pickdate, so a replaced service can answer in the picker's place.
 */
#include "core/ui/choosedate.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

choosedate::choosedate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("choosedate"));
    setWindowTitle(QStringLiteral("Choose Date"));

    MonthView1 = newcalendar(this, QStringLiteral("MonthView1"));
    const QDate today = clock::today();
    MonthView1->setSelectedDate(today);
    MonthView1->setCurrentPage(today.year(), today.month());

    Command1 = new QPushButton(QStringLiteral("E&XIT"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Enter in the calendar must not press EXIT.
    Command1->setAutoDefault(false);
    Command1->setDefault(false);
    Command1->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MonthView1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addStretch();
    layout->addLayout(buttons);
    setTabOrder(MonthView1, Command1);
    MonthView1->setFocus();

    connect(MonthView1, &QCalendarWidget::clicked, this, &choosedate::MonthView1_DateClick);
    // Enter on the highlighted day chooses it too, for keyboard users.
    connect(MonthView1, &QCalendarWidget::activated, this, &choosedate::MonthView1_DateClick);
    connect(Command1, &QPushButton::clicked, this, &choosedate::Command1_Click);
}

void choosedate::MonthView1_DateClick(const QDate &date)
{
    // Once done() has run, a later click, such as activated following clicked for the same day,
    // must not change the stored choice.
    if (m_finished || !date.isValid())
        return;
    m_chosen = date;
    accept();
}

void choosedate::Command1_Click()
{
    if (!m_finished)
        reject();
}

void choosedate::done(int result)
{
    // accept() and reject() both come here, so the guard makes the first ending the only one that
    // writes state().
    if (m_finished)
        return;
    m_finished = true;
    // A rejected picker hands back empty text, the same "no date" value that showchoosedate tests
    // for.
    if (result != QDialog::Accepted)
        m_chosen = QString();
    state().chosendate = m_chosen;
    QDialog::done(result);
}

bool choosedate::eventFilter(QObject *watched, QEvent *event)
{
    // Reaching EXIT, by Tab or otherwise, leaves at once.
    if (watched == Command1 && event->type() == QEvent::FocusIn && isVisible() && !m_finished)
        reject();
    return QDialog::eventFilter(watched, event);
}

QVariant DialogService::pickdate(QWidget *parent)
{
    choosedate picker(parent);
    placenear(&picker, parent);
    picker.exec();
    return picker.chosen();
}

QString showchoosedate(QWidget *parent)
{
    QVariant result = dialogs().pickdate(parent);
    // A scripted service may hand back anything, so every value other than a QDate becomes empty
    // text, the same two kinds of value the picker itself leaves.
    if (result.metaType().id() != QMetaType::QDate)
        result = QString();
    state().chosendate = result;
    return result.metaType().id() == QMetaType::QDate ? datetext(result.toDate()) : QString();
}

} // namespace keldo
