#include "addressbook/addresssearch.h"

#include "addressbook/addressbook.h"
#include "addressbook/addressviews.h"
#include "core/recordwindow/searchcriteria.h"
#include "core/recordwindow/searchform.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

QList<QWidget *> shownwindows()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown << w;
    }
    return shown;
}

} // namespace

addresssearch::addresssearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addresssearch"));
    setWindowTitle(QStringLiteral("Address Search"));
    setAttribute(Qt::WA_QuitOnClose, false);
    // No other window of the program takes input while this one is up; nothing waits in a loop of
    // its own, so the minute tick and the windows it opens go on as usual.
    setWindowModality(Qt::ApplicationModal);

    auto *frame = new QGroupBox(QStringLiteral("Address Information"), this);
    frame->setObjectName(QStringLiteral("Frame8"));
    auto *grid = new QGridLayout(frame);
    const char *const captions[] = {
        "Last Name:", "First Name:", "Business Name:", "City:", "State:", "Phone:", "Notes:"};
    const QStringList boxes = addressviews::searchboxes();
    for (int i = 0; i < boxes.size(); ++i) {
        auto *label = new QLabel(QString::fromLatin1(captions[i]), frame);
        label->setObjectName(QStringLiteral("Label17_%1").arg(i));
        auto *edit = new QLineEdit(frame);
        edit->setObjectName(boxes.at(i));
        selecttextonfocus(edit, true);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
    }
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> buttonrows[] = {
        {"Command1", "&Search"}, {"Command2", "&Clear Form"}, {"Command3", "E&XIT"}};
    for (const auto &[name, caption] : buttonrows) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(button(QStringLiteral("Command1")), &QPushButton::clicked, this, &addresssearch::Command1_Click);
    connect(button(QStringLiteral("Command2")), &QPushButton::clicked, this, &addresssearch::Command2_Click);
    connect(button(QStringLiteral("Command3")), &QPushButton::clicked, this, &addresssearch::Command3_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->addStretch(1);

    settaborder(
        this, boxes + QStringList{QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3")});
    // As tall as its boxes and buttons need: no empty band under the buttons.
    resize(420, sizeHint().height());
}

QLineEdit *addresssearch::box(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QPushButton *addresssearch::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void addresssearch::Command1_Click()
{
    SearchTarget target;
    target.kind = customerkind::address;
    target.gridfields = addressbook::addresssetup().gridfields;
    target.nonetext = QStringLiteral("No Addresses Found");
    // The search is the address book's view from now on, whatever it finds.
    target.emptyisview = true;
    // A book that is loaded shows the search at once, also when it found nothing, so it never
    // offers rows that are no longer in its list. One that is not loaded is loaded, unseen, only
    // for a result; it reads the search itself when it comes back.
    target.window = [](int found) -> RecordWindow * {
        return found > 0 ? &form<addressbook>() : loadedform<addressbook>();
    };
    showsearchresult(addressviews::searchview(this), target, this);
}

void addresssearch::Command2_Click()
{
    clearboxes(this, addressviews::searchboxes());
}

void addresssearch::Command3_Click()
{
    hide();
    leave();
}

void addresssearch::showEvent(QShowEvent *event)
{
    m_windowsbefore.clear();
    for (QWidget *w : shownwindows())
        m_windowsbefore << w;
    QWidget::showEvent(event);
}

void addresssearch::closeEvent(QCloseEvent *event)
{
    // Unloaded: the next use creates a fresh, empty window.
    forgetform(this);
    event->accept();
    hide();
    deleteLater();
    leave();
}

void addresssearch::leave()
{
    addressbook &book = showaddressbook();
    // A reminder that fell due meanwhile would otherwise stay behind the book.
    for (QWidget *w : shownwindows()) {
        if (w != &book && w != this && !m_windowsbefore.contains(w)) {
            w->raise();
        }
    }
    m_windowsbefore.clear();
}

addresssearch &showaddresssearch()
{
    addresssearch &window = form<addresssearch>();
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
