// The listing window, its searches and printouts under input an agent can give by accident: stray
// tabs, letters beyond ASCII, huge prices, very long texts, a listing deleted by another connection.

#include "core/printing/printer.h"
#include "core/recordwindow/listprintout.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"
#include "listings/listingsearch.h"
#include "recordingprinter.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// The database file read by stored and changed directly by listingdeletedbehindwindow.
const QString listingsdb = QStringLiteral("listings.mdb");

// Builds default fields: last name Smith<id>, and a listing day equal to the id padded to two
// digits (id 1 gives 2025-06-01). Entries in more replace or add fields, because insert overwrites
// an existing key.
void addlisting(const ProgramFolder &folder, int id, const QVariantMap &more = {})
{
    QVariantMap fields{{"id", id},
                       {"first", "Ann"},
                       {"last", QStringLiteral("Smith%1").arg(id)},
                       {"city", "Okemos"},
                       {"datelisted", QStringLiteral("2025-06-%1").arg(id, 2, 10, QLatin1Char('0'))},
                       {"datelastcontact", "2025-06-01"}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        fields.insert(it.key(), it.value());
    test::addrecord(folder, customerkind::listing, fields);
}

// Reads one field of one listing straight from the database, with the field name quoted. When no
// row matches, the QVariant is invalid, which the deleted-listing test relies on.
QVariant stored(const ProgramFolder &folder, int id, const QString &field)
{
    return folder.sqlvalue(listingsdb, QStringLiteral("SELECT \"%1\" FROM \"table\" WHERE id = ?").arg(field), {id});
}

} // namespace

class tst_listingsrobustness : public QObject {
    Q_OBJECT

private slots:
    // A tab inside a stored text must not push the following cells into other columns.
    void tabinsidegridcell_data()
    {
        // column is the grid column where the field's text appears.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::newRow("first name") << "first" << 1;
        QTest::newRow("listing address") << "listingaddress" << 2;
        QTest::newRow("listing city") << "listingcity" << 3;
    }
    void tabinsidegridcell()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        ProgramFolder folder;
        addlisting(folder, 1,
                   {{"listingaddress", "9 Elm"},
                    {"listingcity", "Okemos"},
                    {"listingprice", 1000},
                    {field, QStringLiteral("a\tb")}});
        listings &window = form<listings>();
        const FlexGrid &grid = window.grid();
        // One header row plus the single listing.
        QCOMPARE(grid.rows(), 2);
        // The tab is shown as a space. contains allows other text in the same cell.
        QVERIFY2(grid.textmatrix(1, column).contains(QStringLiteral("a b")), qPrintable(grid.textmatrix(1, column)));
        // The price and last-contact cells still hold $1000 and 6/1/2025 in columns 4 and 5, so no
        // cell has shifted to the right.
        QCOMPARE(grid.textmatrix(1, 4), QStringLiteral("$1000"));
        QCOMPARE(grid.textmatrix(1, 5), QStringLiteral("6/1/2025"));
    }

    // Letter case is ignored beyond ASCII too, in the quick search and the search window.
    void caseoflettersbeyondascii_data()
    {
        // Each row gives the stored last name of listing 1, the text typed, and whether listing 1
        // should be found.
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("umlaut upper typed lower") << "MÜLLER"
                                                  << "müller" << true;
        QTest::newRow("accent lower typed upper") << "élise"
                                                  << "ÉLISE" << true;
        QTest::newRow("accented differs from plain") << "Élise"
                                                     << "elise" << false;
        QTest::newRow("emoji as itself") << "Smith 🏠"
                                         << "🏠" << true;
        // "%" is matched as a literal character, not as a wildcard, so "Müller" is not found.
        QTest::newRow("percent literal") << "Müller"
                                         << "%" << false;
        QTest::newRow("quote") << "O'Brien"
                               << "o'b" << true;
    }
    void caseoflettersbeyondascii()
    {
        QFETCH(QString, last);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        ProgramFolder folder;
        addlisting(folder, 1, {{"last", last}});
        addlisting(folder, 2, {{"last", "Other"}});
        listings &window = form<listings>();
        window.findChild<QLineEdit *>("sname")->setText(typed);
        window.quicksearch();
        // A quick search that finds nothing is expected to leave a grid whose numbers are just
        // {0}.
        QCOMPARE(test::gridnumbers(window), found ? QList<int>{1} : QList<int>{0});

        listingsearch &search = form<listingsearch>();
        search.findChild<QLineEdit *>("last")->setText(typed);
        search.button("Command9")->click();
        // Exactly one message comes from the search window, and it carries either the count or the
        // not-found text.
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls.at(0).text,
                 found ? QStringLiteral("1 Records Found") : QStringLiteral("No Listings Found"));
    }

    // A price beyond 32 bits is stored as typed, not as another number.
    void hugeprice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        QTest::newRow("three billion") << "3000000000" << 3e9;
        QTest::newRow("exponent") << "2.5e9" << 2.5e9;
        // 199.99 is stored as 199, -5 keeps its sign, and 1e400, which is beyond the range of a
        // double, is stored as 0.
        QTest::newRow("fraction dropped") << "199.99" << 199.0;
        QTest::newRow("negative") << "-5" << -5.0;
        QTest::newRow("beyond double") << "1e400" << 0.0;
    }
    void hugeprice()
    {
        QFETCH(QString, typed);
        QFETCH(double, price);
        ProgramFolder folder;
        addlisting(folder, 1);
        listings &window = form<listings>();
        test::openrow(window, 1);
        window.settext("listingprice", typed);
        // Saving succeeds for every row, even the one out of range.
        QVERIFY(window.savelisting());
        QCOMPARE(stored(folder, 1, "listingprice").toDouble(), price);
    }

    // The listing on screen deleted by another connection: Save says so and writes nothing; Close
    // and the navigation buttons say so and leave it, so the agent is not held on a listing that
    // can never be saved.
    void listingdeletedbehindwindow_data()
    {
        // For each button: whether the window ends in grid mode, and otherwise the id that is
        // shown.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("gridmode");
        QTest::addColumn<QString>("shown");
        // Close goes back to the grid, which lists 1 and 3. From the deleted listing 2, Next and
        // Last show 3, and Previous and First show 1.
        QTest::newRow("close") << "Command5" << true << "";
        QTest::newRow("next") << "Command8" << false << "3";
        QTest::newRow("previous") << "Command7" << false << "1";
        QTest::newRow("first") << "Command6" << false << "1";
        QTest::newRow("last") << "Command9" << false << "3";
    }
    void listingdeletedbehindwindow()
    {
        QFETCH(QString, button);
        QFETCH(bool, gridmode);
        QFETCH(QString, shown);
        ProgramFolder folder;
        addlisting(folder, 1);
        addlisting(folder, 2);
        addlisting(folder, 3);
        listings &window = form<listings>();
        test::openrow(window, 2);
        // Deletes listing 2 through a separate SQL statement while the window still shows it.
        folder.sql(listingsdb, "DELETE FROM \"table\" WHERE id = 2");
        window.settext("first", "Edited");

        // Save fails with one error message, and listing 2 is still absent, so nothing was written
        // back.
        QVERIFY(!window.savelisting());
        QCOMPARE(folder.dialogs().texts(), QStringList{"Error: That Listing Does Not Exist"});
        QVERIFY(!stored(folder, 2, "id").isValid());
        folder.dialogs().reset();

        // The button reports the same error, yet still leaves the deleted listing.
        window.button(button)->click();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Error: That Listing Does Not Exist"});
        QCOMPARE(window.gridmode(), gridmode);
        if (gridmode)
            QCOMPARE(test::gridnumbers(window), (QList<int>{1, 3}));
        else
            QCOMPARE(window.text("id"), shown);
        // Listing 2 is still absent after leaving it.
        QVERIFY(!stored(folder, 2, "id").isValid());
    }

    // A very long cell of the list printout stops before the next column instead of printing over it.
    void longcellinlistprintout_data()
    {
        // column indexes the printout's columns in ListLayout. The same field sits one column
        // further right in the grid, as checked at the end.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::newRow("name") << "first" << 0;
        QTest::newRow("address") << "listingaddress" << 1;
        QTest::newRow("city") << "listingcity" << 2;
    }
    void longcellinlistprintout()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        ProgramFolder folder;
        // A 500-character run of W fills the field under test.
        addlisting(folder, 1, {{"listingaddress", "9 Elm"}, {"listingcity", "Okemos"}, {field, QString(500, u'W')}});
        listings &window = form<listings>();
        RecordingBackend *recording = keldo::test::installrecordingprinter();
        window.action("m_printlistings")->trigger();
        const auto texts = keldo::test::operationsofkind(*recording, PrintOperation::Text);
        // The long cell is the first printed text that starts with W. None of the other values
        // added start with W.
        const auto cell = std::find_if(texts.cbegin(), texts.cend(),
                                       [](const PrintOperation &op) { return op.text.startsWith(u'W'); });
        QVERIFY(cell != texts.cend());
        QVERIFY(cell->text.size() < 500);
        // A separate Printer set to the cell's font name and size measures how wide the printed
        // text is.
        Printer measure(std::make_unique<RecordingBackend>());
        measure.setfontname(cell->fontname);
        measure.setfontsize(cell->fontsize);
        // columnx is converted with twipspermm into the units of cell->at. The cell must end
        // before the next column starts.
        const double nextx = ListLayout().columnx.at(column + 1) * double(twipspermm);
        QVERIFY(cell->at.x() + measure.textwidth(cell->text) < nextx);
        // The grid keeps the whole text; only the paper is short of room.
        QVERIFY(window.grid().textmatrix(1, column + 1).startsWith(QString(500, u'W')));
    }
};

QTEST_MAIN(tst_listingsrobustness)
#include "tst_listingsrobustness.moc"
