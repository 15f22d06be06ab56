/*
 * Runs the search window for listings. It pairs the shared personal-information frame with a
 * listing frame of single boxes and from/to ranges, and adds three command buttons. Search builds
 * a view from the listings database, listingviews' base and criteria, and this window's boxes,
 * then hands the results to the listings window using the listing grid fields. Clear Form empties
 * the boxes that listingviews::searchboxes names, and Exit leaves to the listings window. The
 * datebuttons table pairs each date button with the box it fills and is passed to every range row.
 */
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

// The date buttons and the boxes they fill.
constexpr SearchDateButton datebuttons[] = {
    {"Command1", "datelisted1"},      {"Command5", "datelisted2"},      {"Command2", "dateexpires1"},
    {"Command6", "dateexpires2"},     {"Command3", "datelastcontact1"}, {"Command7", "datelastcontact2"},
    {"Command4", "datenextcontact1"}, {"Command8", "datenextcontact2"},
};

} // namespace

listingsearch::listingsearch(QWidget *parent)
    : SearchWindow(QStringLiteral("listingsearch"), QStringLiteral("Search for Listings"), parent)
{
    QGroupBox *personal = personalinformationframe(this, QStringLiteral("Frame1"));

    // Listing Information: single boxes across, ranges as "box D to box D".
    auto *listing = new QGroupBox(QStringLiteral("Listing Information"), this);
    listing->setObjectName(QStringLiteral("Frame2"));
    auto *l = new QGridLayout(listing);
    // Each single box goes on the next row, with its caption in column 0 and the box spanning five
    // columns.
    auto single = [&](const char *text, const char *name) {
        const int row = l->rowCount();
        l->addWidget(caption(text, listing), row, 0);
        l->addWidget(addbox(QString::fromLatin1(name)), row, 1, 1, 5);
    };
    auto range = [&](const char *text, const char *first, const char *second) {
        addrange(l, l->rowCount(), 0, text, QString::fromLatin1(first), QString::fromLatin1(second), datebuttons);
    };
    single("Listing Address:", "listingaddress");
    single("Listing City:", "listingcity");
    range("Date Listed:", "datelisted1", "datelisted2");
    range("Date Expires:", "dateexpires1", "dateexpires2");
    range("Date Last Cont:", "datelastcontact1", "datelastcontact2");
    range("Date Next Cont:", "datenextcontact1", "datenextcontact2");
    // The price range goes through addrange like the dates, but datebuttons has no entry for
    // listingprice1 or listingprice2.
    range("Listing Price: $", "listingprice1", "listingprice2");
    single("MLS #:", "mls");
    l->setRowStretch(l->rowCount(), 1);

    auto *frames = new QHBoxLayout;
    frames->addWidget(personal, 1);
    frames->addWidget(listing, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(commandrow({{"Command9", "&Search", [this] { Command9_Click(); }},
                                  {"Command10", "&Clear Form", [this] { Command10_Click(); }},
                                  {"Command11", "E&XIT", [this] { Command11_Click(); }}}));

    // Tab through the boxes in the order of the frames, then the buttons.
    settaborder(
        this, listingviews::searchboxes()
                  + QStringList{QStringLiteral("Command9"), QStringLiteral("Command10"), QStringLiteral("Command11")});
    resize(780, 340);
}

QLineEdit *listingsearch::box(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

void listingsearch::Command9_Click()
{
    // The listings window is passed as a callback that returns form<listings>(), not as a
    // reference taken here.
    runsearch(customerkind::listing,
              searchview(state().listings_db, listingviews::searchbase(), listingviews::searchcriteria(), this),
              listings::listingsetup().gridfields, QStringLiteral("No Listings Found"),
              []() -> RecordWindow & { return form<listings>(); });
}

void listingsearch::Command10_Click()
{
    // searchboxes is the same list that set the tab order, so a box left out of it is neither
    // tabbed to nor cleared.
    clearboxes(this, listingviews::searchboxes());
}

void listingsearch::Command11_Click()
{
    // leaveto hands control back to the listings window.
    leaveto(form<listings>());
}

} // namespace keldo
