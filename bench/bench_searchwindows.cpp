// The search windows on a large book: from the click on Search to the painted grid of the record
// window, against the fastest bare statement that reads the grid's columns of the same rows, in
// interleaved rounds. Each round starts as the program does: the record window was unloaded by its
// Search menu, and its view is the whole book.
//
//   bench_searchwindows [rows] [program data folder]

#include "addressbook/addressbook.h"
#include "addressbook/addresssearch.h"
#include "addressbook/addressviews.h"
#include "bench/benchsupport.h"
#include "core/recordwindow/recordwindow.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "listings/listings.h"
#include "listings/listingsearch.h"
#include "prospects/prospect.h"
#include "prospects/prospectsearch.h"
#include "prospects/prospectviews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace keldo;

namespace {

// The search's "N Records Found" answered at once.
class SilentDialogs : public DialogService {
public:
    void message(QWidget *, const QString &, const QString &) override {}
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    bool askyesno(QWidget *, const QString &, const QString &) override { return true; }
    QString openfile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString savefile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printdialog(QWidget *, QPrinter *, bool, bool *) override { return false; }
};

struct Case {
    const char *what;
    QString file;
    const char *bare;             // the grid's columns of the same rows, in the same order
    std::function<void()> unload; // the record window unloaded, its view the whole book
    std::function<void()> search; // the click on Search
    std::function<RecordWindow *()> window;
};

long long checksum = 0;

// Search click to the record window shown with its grid painted, as EXIT shows it: first with the
// record window unloaded (as its Search menu leaves it), then again with it loaded (a refined search).
void measure(const Case &c, int rounds)
{
    int found = 0;
    auto search = [&] {
        c.search();
        RecordWindow *window = c.window();
        if (!window)
            return;
        bench::painted(*window);
        found = window->list().count();
    };
    const std::vector<bench::Timing> timings =
        bench::againstbare(c.file, QString::fromLatin1(c.bare), {},
                           {{QStringLiteral("Search click to painted grid, window loaded by it"), search, c.unload, 2},
                            {QStringLiteral("Search click to painted grid, window loaded before"), search, {}, 2}},
                           &checksum, rounds);
    bench::report(QStringLiteral("%1: %2 found").arg(QString::fromLatin1(c.what)).arg(found), timings);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const QDate today = bench::fixtoday();
    const int rounds = 7;
    QTemporaryDir folder;
    const QString data = folder.path() + QStringLiteral("/data/");
    if (!bench::openfilledfolder(folder.path(), args, QStringLiteral("listings.mdb"), [&](const QString &file) {
            bench::filllistings(file, args.rows, today);
            return bench::fillprospects(data + QStringLiteral("prospect.mdb"), args.rows, today)
                   && bench::filladdresses(data + QStringLiteral("address.mdb"), args.rows);
        }))
        return 1;
    setdialogs(std::make_unique<SilentDialogs>());
    SharedState &s = state();
    // The record windows' first loads are over: the search windows are reached through them.
    s.listings_firstload = s.prospect_firstload = s.address_firstload = false;

    auto unload = [](RecordWindow *window) {
        if (window)
            window->unload(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto settext = [](QWidget &w, const char *box, const char *value) {
        w.findChild<QLineEdit *>(QString::fromLatin1(box))->setText(QString::fromLatin1(value));
    };

    // Listings, four criteria: last name, city, a range of date listed, a price range.
    listingsearch listingwindow;
    settext(listingwindow, "last", "smi");
    settext(listingwindow, "city", "field");
    settext(listingwindow, "datelisted1", "1/1/2016");
    settext(listingwindow, "datelisted2", "12/31/2022");
    settext(listingwindow, "listingprice1", "100000");
    settext(listingwindow, "listingprice2", "400000");
    measure({"listing search, 4 criteria", data + QStringLiteral("listings.mdb"),
             "SELECT id, first, last, co_first, co_last, listingaddress, listingcity, listingprice, datelisted, "
             "dateexpires FROM \"table\" WHERE datelisted > '1800-01-01' AND (last LIKE '%smi%' OR co_last LIKE "
             "'%smi%') AND city LIKE '%field%' AND datelisted >= '2016-01-01' AND datelisted < '2023-01-01' AND "
             "listingprice >= 100000 AND listingprice <= 400000 ORDER BY id",
             [&] {
                 unload(loadedform<listings>());
                 s.listings_sql = listings::defaultview();
             },
             [&] { listingwindow.Command9_Click(); }, [] { return loadedform<listings>(); }},
            rounds);

    // Prospects, five criteria: last name, city, a range of date acquired, a price range, and the
    // two prospect types the window starts with ticked.
    prospectsearch prospectwindow;
    settext(prospectwindow, "last", "smi");
    settext(prospectwindow, "city", "field");
    settext(prospectwindow, "dateacquired1", "1/1/2016");
    settext(prospectwindow, "dateacquired2", "12/31/2022");
    settext(prospectwindow, "price1", "100000");
    settext(prospectwindow, "price2", "400000");
    measure({"prospect search, 5 criteria", data + QStringLiteral("prospect.mdb"),
             "SELECT id, first, last, co_first, co_last, address, city, homephone, dateacquired, interestlevel "
             "FROM \"table\" WHERE dateacquired > '1800-01-01' AND (last LIKE '%smi%' OR co_last LIKE '%smi%') "
             "AND (city LIKE '%field%' OR c_city LIKE '%field%') AND dateacquired >= '2016-01-01' AND "
             "dateacquired < '2023-01-01' AND ((price >= 100000 AND price <= 400000) OR (c_price >= 100000 AND "
             "c_price <= 400000)) AND prospecttype0 = 1 AND prospecttype1 = 1 ORDER BY id",
             [&] {
                 unload(loadedform<prospect>());
                 s.prospect_sql = prospectviews::defaultview();
             },
             [&] { prospectwindow.Command1_Click(); }, [] { return loadedform<prospect>(); }},
            rounds);

    // Addresses, two criteria: last name and city.
    addresssearch &addresswindow = form<addresssearch>();
    settext(addresswindow, "last", "smi");
    settext(addresswindow, "city", "field");
    measure({"address search, 2 criteria", data + QStringLiteral("address.mdb"),
             "SELECT id, first, last, businessname, address, city, state, zip, homephone, workphone FROM \"table\" "
             "WHERE id > 0 AND last LIKE '%smi%' AND city LIKE '%field%' ORDER BY id",
             [&] {
                 unload(loadedform<addressbook>());
                 s.address_sql = addressviews::defaultview();
             },
             [&] { addresswindow.Command1_Click(); }, [] { return loadedform<addressbook>(); }},
            rounds);

    std::printf("checksum %lld\n", checksum);
    endstate();
    return 0;
}
