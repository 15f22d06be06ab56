#include "listings/listingsearch.h"

#include "core/recordwindow/searchcriteria.h"
#include "core/recordwindow/searchform.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "listings/listings.h"
#include "listings/listingviews.h"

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

struct DateButtonOf {
    const char *button;
    const char *box;
};
// The date buttons and the boxes they fill.
constexpr DateButtonOf datebuttons[] = {
    {"Command1", "datelisted1"},      {"Command5", "datelisted2"},      {"Command2", "dateexpires1"},
    {"Command6", "dateexpires2"},     {"Command3", "datelastcontact1"}, {"Command7", "datelastcontact2"},
    {"Command4", "datenextcontact1"}, {"Command8", "datenextcontact2"},
};

QLabel *label(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

} // namespace

listingsearch::listingsearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listingsearch"));
    setWindowTitle(QStringLiteral("Search for Listings"));

    QGroupBox *personal = personalinformationframe(this, QStringLiteral("Frame1"));

    // Listing Information: single boxes across, ranges as "box D to box D".
    auto *listing = new QGroupBox(QStringLiteral("Listing Information"), this);
    listing->setObjectName(QStringLiteral("Frame2"));
    auto *l = new QGridLayout(listing);
    auto single = [&](const char *caption, const char *name) {
        const int row = l->rowCount();
        l->addWidget(label(caption, listing), row, 0);
        l->addWidget(addbox(QString::fromLatin1(name)), row, 1, 1, 5);
    };
    const int datewidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"));
    // Columns: first box, its D, "to", second box, its D.
    auto range = [&](const char *caption, const QString &first, const QString &second, bool dates) {
        const int row = l->rowCount();
        l->addWidget(label(caption, listing), row, 0);
        l->addWidget(label("to", listing), row, 3, Qt::AlignCenter);
        for (const QString &name : {first, second}) {
            const int column = name == first ? 1 : 4;
            QLineEdit *edit = addbox(name);
            edit->setMinimumWidth(datewidth);
            l->addWidget(edit, row, column);
            if (!dates)
                continue;
            for (const auto &pair : datebuttons) {
                if (name != QLatin1String(pair.box))
                    continue;
                l->addWidget(datepickerbutton(edit, QString::fromLatin1(pair.button), listing), row, column + 1);
            }
        }
    };
    single("Listing Address:", "listingaddress");
    single("Listing City:", "listingcity");
    range("Date Listed:", QStringLiteral("datelisted1"), QStringLiteral("datelisted2"), true);
    range("Date Expires:", QStringLiteral("dateexpires1"), QStringLiteral("dateexpires2"), true);
    range("Date Last Cont:", QStringLiteral("datelastcontact1"), QStringLiteral("datelastcontact2"), true);
    range("Date Next Cont:", QStringLiteral("datenextcontact1"), QStringLiteral("datenextcontact2"), true);
    range("Listing Price: $", QStringLiteral("listingprice1"), QStringLiteral("listingprice2"), false);
    single("MLS #:", "mls");
    l->setRowStretch(l->rowCount(), 1);

    auto *frames = new QHBoxLayout;
    frames->addWidget(personal, 1);
    frames->addWidget(listing, 1);

    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> buttonrows[] = {
        {"Command9", "&Search"}, {"Command10", "&Clear Form"}, {"Command11", "E&XIT"}};
    for (const auto &[name, caption] : buttonrows) {
        auto *button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(button(QStringLiteral("Command9")), &QPushButton::clicked, this, &listingsearch::Command9_Click);
    connect(button(QStringLiteral("Command10")), &QPushButton::clicked, this, &listingsearch::Command10_Click);
    connect(button(QStringLiteral("Command11")), &QPushButton::clicked, this, &listingsearch::Command11_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);

    // Tab through the boxes in the order of the frames, then the buttons.
    settaborder(
        this, listingviews::searchboxes()
                  + QStringList{QStringLiteral("Command9"), QStringLiteral("Command10"), QStringLiteral("Command11")});
    resize(780, 340);
}

QLineEdit *listingsearch::addbox(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *listingsearch::box(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QPushButton *listingsearch::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void listingsearch::Command9_Click()
{
    SharedState &s = state();
    const View view = searchview(s.listings_db, listingviews::searchbase(), listingviews::searchcriteria(), this);
    // The search is the listing window's view from now on, whatever it finds.
    s.listings_sql = view;
    QString error;
    if (!s.listings_rs.open(s.listings_db, view, QStringLiteral("id"), &error)) {
        errorbox(QStringLiteral("The listings cannot be searched: %1").arg(error), this);
        return;
    }
    const int found = s.listings_rs.count();
    reportsearch(found, QStringLiteral("No Listings Found"), this);
    if (found == 0)
        return;
    // Loads the listing window, unseen, when it is not open.
    listings &window = form<listings>();
    window.cleargrid();
    window.creategrid(QStringLiteral("normal"));
}

void listingsearch::Command10_Click()
{
    clearboxes(this, listingviews::searchboxes());
}

void listingsearch::Command11_Click()
{
    close();
    listings &window = form<listings>();
    window.show();
    window.raise();
    window.activateWindow();
}

void listingsearch::closeEvent(QCloseEvent *event)
{
    // Unloaded: the next use creates a fresh, empty window.
    forgetform(this);
    event->accept();
    deleteLater();
}

} // namespace keldo
