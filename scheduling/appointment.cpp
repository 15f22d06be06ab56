/*
 * Builds the Set Appointment window and the helpers that feed it. setappointment saves the record
 * on screen, writes the customer's link code, names and phone into shared state, and shows the
 * single window that form<appointment> returns. A date click then composes the appointment text
 * from that state and the typed message and opens the planner on that date. Only if the planner
 * shows the date is the appointment marked pending and the window closed.
 */
#include "scheduling/appointment.h"

#include "core/recordwindow/recordwindow.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "scheduling/customerreminders.h"
#include "scheduling/planner.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

// Makes the bold, word-wrapped captions of the three steps.
QLabel *steplabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

appointment::appointment()
{
    setObjectName(QStringLiteral("appointment"));
    setWindowTitle(QStringLiteral("Set Appointment"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With this off, closing this window never counts as closing the application's last window, so
    // it cannot end the run by itself.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = steplabel(this, QStringLiteral("Label1"), QStringLiteral("Step #1: Enter Appointment Message"));
    apptmessage = new QLineEdit(this);
    apptmessage->setObjectName(QStringLiteral("apptmessage"));
    selecttextonfocus(apptmessage);
    Label2 = steplabel(this, QStringLiteral("Label2"), QStringLiteral("Step #2: Click Appointment Date"));
    Month1 = new QCalendarWidget(this);
    Month1->setObjectName(QStringLiteral("Month1"));
    Month1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Month1->setFirstDayOfWeek(Qt::Sunday);
    Month1->setGridVisible(true);
    Month1->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31)); // the planner's years
    Label3 = steplabel(this, QStringLiteral("Label3"),
                       QStringLiteral("Step #3: Click the Text Box on the Planner or the To-Do List to Set the "
                                      "Appointment"));
    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("E&XIT w/o Setting Appointment"), true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(apptmessage);
    layout->addSpacing(8);
    layout->addWidget(Label2);
    layout->addWidget(Month1);
    layout->addSpacing(8);
    layout->addWidget(Label3);
    layout->addSpacing(8);
    layout->addWidget(Command1);
    settaborder({apptmessage, Month1, Command1});
    setMinimumWidth(430);
    // Placed over the record window that asked; wholly on the screen once its frame is known.
    fitonscreenwhenshown(this);

    // Load.
    Month1->setSelectedDate(clock::today());

    // A mouse click and the keyboard activation both reach the same slot, so either one sets the
    // appointment.
    connect(Month1, &QCalendarWidget::clicked, this, &appointment::Month1_DateClick);
    connect(Month1, &QCalendarWidget::activated, this, &appointment::Month1_DateClick); // Enter on a date
    connect(Command1, &QPushButton::clicked, this, &appointment::Command1_Click);
}

void appointment::Month1_DateClick(const QDate &date)
{
    SharedState &s = state();
    // The flag is cleared first, so a failed showplanner leaves no pending appointment behind.
    s.appointmentpending = false;
    // For example, first "Ann & Bob", last "Lee", phone "555-0100" and a typed message of "  call
    // back " give "Ann & Bob Lee, 555-0100: call back".
    s.appointmenttext =
        keldo::appointmenttext(s.appointmentfirst, s.appointmentlast, s.appointmentphone, apptmessage->text());
    // The planner's page is saved before the date's page replaces it; when that fails this window
    // stays, so the agent can try again.
    if (!showplanner(date))
        return;
    // The flag is set only after showplanner succeeds, so a pending text always comes with the
    // planner open on its date.
    s.appointmentpending = true;
    close();
}

QString appointmentfirstnames(const QString &first, const QString &last, const QString &cofirst, const QString &colast)
{
    QString names = trimblanks(first);
    // Blanks are trimmed before the comparison. So first "Ann", last "Lee", cofirst "Bob" and
    // colast " Lee " give "Ann & Bob", while a colast of "Kim" gives just "Ann".
    if (trimblanks(colast) == trimblanks(last))
        names += QStringLiteral(" & ") + trimblanks(cofirst);
    return names;
}

QString appointmenttext(const QString &first, const QString &last, const QString &phone, const QString &message)
{
    // Only the message is trimmed here; setappointment has already trimmed the last name and phone
    // it puts in shared state.
    return first + u' ' + last + QStringLiteral(", ") + phone + QStringLiteral(": ") + trimblanks(message);
}

void setappointment(int kind, RecordWindow &window)
{
    // The boxes are read from the window after the save, whatever the save's outcome.
    window.saverecord();
    const CustomerBoxes boxes = customerboxes(window);
    SharedState &s = state();
    // The link code is the kind's digit followed by the trimmed id. For example, kind 2 with an id
    // box of " 17" gives "217".
    s.appointmentlink = QString::number(kind) + trimblanks(boxes.id);
    s.appointmentfirst = appointmentfirstnames(boxes.first, boxes.last, boxes.co_first, boxes.co_last);
    s.appointmentlast = trimblanks(boxes.last);
    s.appointmentphone = trimblanks(boxes.homephone);
    appointment &w = form<appointment>();
    // A window already on screen keeps its place while its shared state is replaced; raising and
    // activating it then bring it to the front.
    if (!w.isVisible())
        placenear(&w, &window);
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace keldo
