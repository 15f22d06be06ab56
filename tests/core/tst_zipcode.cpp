/*
 * Tests the city look-up against the zip code table in zipcodes.mdb. lookupcity returns the first
 * row whose city begins with the typed text. citylookup fills the city, state and zip boxes from
 * that row and moves focus to a next box; on a miss it asks whether to enter a new zip code and
 * opens the zipcode add window. Each test makes a fresh test::ProgramFolder, reaches the database
 * directly through its sql and sqlvalue helpers, and reads the boxes shown, or queues answers,
 * through its scripted dialogs. Some tests swap the shipped rows for seedrows to control matching
 * and order, while others check the shipped rows themselves. The add window's boxes and buttons
 * are driven with QTest events, and QPointer guards show when the window has been deleted after
 * closing.
 */
#include "core/storage/sharedstate.h"
#include "core/ui/zipcode.h"

#include "support/programfolder.h"
#include "support/tabchain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace keldo;

// Every slot builds its own ProgramFolder, so each case starts from the shipped rows unless it
// calls seedrows.
class tst_zipcode : public QObject {
    Q_OBJECT

    static qint64 rowcount(test::ProgramFolder &folder)
    {
        // Counts through SQL on the file itself rather than through the program's recordset, so an
        // added row is counted only once it is stored.
        return folder.sqlvalue("zipcodes.mdb", "SELECT count(*) FROM \"table\"").toLongLong();
    }

    // The tests' own rows in place of the shipped ones, in an order that is not alphabetical.
    static void seedrows(test::ProgramFolder &folder)
    {
        // Clearing first leaves exactly these seven rows, so no shipped city can match a prefix
        // ahead of them.
        folder.sql("zipcodes.mdb", "DELETE FROM \"table\"");
        // Insert order is the table order the look-up follows. Zeeland comes before Zanesville, so
        // typing "z" proves the first row is taken, not the alphabetically first. The Ypsilanti
        // row carries blanks in city, state and zip to check that stored values come back trimmed.
        folder.sql("zipcodes.mdb", "INSERT INTO \"table\" (z_city, z_state, z_zip) VALUES "
                                   "('Ann Arbor', 'MI', '48104'), ('Detroit', 'MI', '48226'), "
                                   "('Lansing', 'MI', '48933'), ('Chicago', 'IL', '60601'), "
                                   "('Zeeland', 'MI', '49464'), ('Zanesville', 'OH', '43701'), "
                                   "('Ypsilanti  ', ' MI', '48197  ')");
    }

private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("zip");
        // Typed text matches the beginning of z_city without regard to case.
        QTest::newRow("beginning, other case") << "ann ar"
                                               << "Ann Arbor"
                                               << "48104";
        QTest::newRow("whole name") << "Detroit"
                                    << "Detroit"
                                    << "48226";
        // Blanks around the typed text are trimmed before matching.
        QTest::newRow("blanks around") << "   lansing  "
                                       << "Lansing"
                                       << "48933";
        QTest::newRow("table order, not alphabetical") << "z"
                                                       << "Zeeland"
                                                       << "49464";
        // "Yps" matches "Ypsilanti  ", and the city and zip come back trimmed: the stored "48197
        // " compares equal to "48197".
        QTest::newRow("stored blanks trimmed") << "Yps"
                                               << "Ypsilanti"
                                               << "48197";
        // An empty expected city means no row may be returned.
        QTest::newRow("no match") << "Xanadu"
                                  << ""
                                  << "";
        // A quote, % or _ is taken as plain text. As LIKE wildcards, "%" would match every row and
        // "_etroit" would match Detroit.
        QTest::newRow("quote is text") << "O'Hare"
                                       << ""
                                       << "";
        QTest::newRow("percent is text") << "%"
                                         << ""
                                         << "";
        QTest::newRow("underscore is text") << "_etroit"
                                            << ""
                                            << "";
        // Only the start of a name counts: "troit" lies inside Detroit but finds nothing.
        QTest::newRow("middle of a name does not match") << "troit"
                                                         << ""
                                                         << "";
    }

    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, city);
        QFETCH(QString, zip);
        test::ProgramFolder folder;
        seedrows(folder);
        const auto row = lookupcity(typed);
        // The optional has a value exactly when this data row expects a city.
        QCOMPARE(row.has_value(), !city.isEmpty());
        if (row) {
            QCOMPARE(row->city, city);
            QCOMPARE(row->zip, zip);
        }
        // After every look-up, hit or miss, the shared zip code recordset stays open and no box
        // has been shown.
        QVERIFY(state().zipcode_rs.isopen());
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // The rows the program ships: a known city gives its state and its lowest zip code.
    void shippedrows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("a city") << "Kalamazoo"
                                << "Kalamazoo|MI|49001";
        QTest::newRow("the beginning, other case") << "beverly h"
                                                   << "Beverly Hills|CA|90209";
        // With empty state and zip boxes the first row in table order wins. shippedorder shows
        // that order is city, state, zip, so AR comes first.
        QTest::newRow("a name in several states: the first state") << "Springfield"
                                                                   << "Springfield|AR|72157";
        // The zip is kept as text, so its leading zero survives: 01001, not 1001.
        QTest::newRow("a zip with a leading zero kept") << "Agawam"
                                                        << "Agawam|MA|01001";
    }

    void shippedrows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        test::ProgramFolder folder;
        QWidget window;
        auto *city = new QLineEdit(typed, &window);
        auto *st = new QLineEdit(&window);
        auto *zip = new QLineEdit(&window);
        // The fourth argument is the box that takes focus after a match (see
        // citylookupFillsBoxes); none is given here.
        QVERIFY(citylookup(city, st, zip, nullptr));
        // Joining the three boxes with "|" compares city, state and zip against one expected
        // string.
        QCOMPARE(QStringList({city->text(), st->text(), zip->text()}).join('|'), found);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // The state and zip already in the boxes choose among cities of the same name: rows of the state
    // first, of the zip among them; with no state, rows of the zip; with neither, the table's order.
    void typedstatefirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("typedstate");
        QTest::addColumn<QString>("typedzip");
        QTest::addColumn<QString>("found");
        QTest::newRow("state and zip") << "Springfield"
                                       << "IL"
                                       << "62704"
                                       << "Springfield|IL|62704";
        // The state is matched ignoring case and blanks, and the box is rewritten as "IL". With no
        // zip, that state's first Springfield, 62701, is taken.
        QTest::newRow("state alone, other case, blanks") << "springf"
                                                         << " il "
                                                         << ""
                                                         << "Springfield|IL|62701";
        // The state outranks the zip: 62704 belongs to Illinois, yet the MA row is chosen and the
        // zip box becomes 01101.
        QTest::newRow("zip of another city: the state still counts") << "Springfield"
                                                                     << "MA"
                                                                     << "62704"
                                                                     << "Springfield|MA|01101";
        // A state with no such city falls back to table order, and the typed state and zip are
        // overwritten.
        QTest::newRow("state without such a city: table order") << "Kalamazoo"
                                                                << "IL"
                                                                << "62704"
                                                                << "Kalamazoo|MI|49001";
        QTest::newRow("no state: the zip's row kept") << "Springfield"
                                                      << ""
                                                      << "62704"
                                                      << "Springfield|IL|62704";
        QTest::newRow("no state, zip with blanks: its row") << "springf"
                                                            << " "
                                                            << " 01101 "
                                                            << "Springfield|MA|01101";
        // A zip matching no Springfield is ignored, so the first row, AR, wins.
        QTest::newRow("no state, zip of another city: table order") << "Springfield"
                                                                    << ""
                                                                    << "49001"
                                                                    << "Springfield|AR|72157";
        QTest::newRow("neither: table order") << "Springfield"
                                              << ""
                                              << ""
                                              << "Springfield|AR|72157";
    }

    void typedstatefirst()
    {
        QFETCH(QString, typed);
        QFETCH(QString, typedstate);
        QFETCH(QString, typedzip);
        QFETCH(QString, found);
        test::ProgramFolder folder;
        QWidget window;
        auto *city = new QLineEdit(typed, &window);
        auto *st = new QLineEdit(typedstate, &window);
        auto *zip = new QLineEdit(typedzip, &window);
        QVERIFY(citylookup(city, st, zip, nullptr));
        QCOMPARE(QStringList({city->text(), st->text(), zip->text()}).join('|'), found);
    }

    // Every US five-digit zip code of the generated list, in city, state, zip order.
    void shippedorder()
    {
        test::ProgramFolder folder;
        // More than 40000 rows shows that the full list is present, not a sample.
        QVERIFY(rowcount(folder) > 40000);
        // Pairs each row with the row of the next rowid and counts pairs out of order: city
        // compared without case, then state, then zip. Zero means rowid order is sorted, which is
        // why Kalamazoo's lowest zip is found first.
        const char *outoforder = "SELECT count(*) FROM \"table\" a JOIN \"table\" b ON b.rowid = a.rowid + 1 "
                                 "WHERE lower(a.z_city) > lower(b.z_city) OR (lower(a.z_city) = lower(b.z_city) "
                                 "AND (a.z_state > b.z_state OR (a.z_state = b.z_state AND a.z_zip > b.z_zip)))";
        QCOMPARE(folder.sqlvalue("zipcodes.mdb", outoforder).toInt(), 0);
        // GLOB is case-sensitive, so a state must be two capital letters and a zip exactly five
        // digits; no city may be empty.
        const char *malformed = "SELECT count(*) FROM \"table\" WHERE z_city = '' OR z_state NOT GLOB '[A-Z][A-Z]' "
                                "OR z_zip NOT GLOB '[0-9][0-9][0-9][0-9][0-9]'";
        QCOMPARE(folder.sqlvalue("zipcodes.mdb", malformed).toInt(), 0);
    }

    void citylookupFillsBoxes()
    {
        test::ProgramFolder folder;
        seedrows(folder);
        QWidget window;
        auto *city = new QLineEdit(" chic", &window);
        auto *st = new QLineEdit(&window);
        auto *zip = new QLineEdit(&window);
        auto *homephone = new QLineEdit(&window);
        // The window is shown and made active so that hasFocus can report the box that takes
        // focus.
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        city->setFocus();
        // " chic", with a leading blank and in lower case, fills all three boxes from the Chicago
        // row, and focus then moves to homephone.
        QVERIFY(citylookup(city, st, zip, homephone));
        QCOMPARE(city->text(), QString("Chicago"));
        QCOMPARE(st->text(), QString("IL"));
        QCOMPARE(zip->text(), QString("60601"));
        QVERIFY(homephone->hasFocus());
        // A hit opens no add window.
        QVERIFY(!loadedform<zipcode>());
    }

    // An empty city box (blanks only too) looks nothing up: it would match every row and put the
    // table's first city over the boxes. Nothing is asked and nothing changes.
    void emptycitylooksnothingup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void emptycitylooksnothingup()
    {
        QFETCH(QString, typed);
        test::ProgramFolder folder;
        seedrows(folder);
        QVERIFY(!lookupcity(typed));
        QWidget window;
        auto *city = new QLineEdit(typed, &window);
        auto *st = new QLineEdit("MI", &window);
        auto *zip = new QLineEdit("48104", &window);
        // Any match would overwrite the MI and 48104 already typed; both must come back unchanged.
        QVERIFY(!citylookup(city, st, zip, nullptr));
        QCOMPARE(QStringList({city->text(), st->text(), zip->text()}).join('|'), typed + "|MI|48104");
        QVERIFY(folder.dialogs().calls.isEmpty());
        QVERIFY(!loadedform<zipcode>());
    }

    void missAnsweredCancel()
    {
        test::ProgramFolder folder;
        seedrows(folder);
        QWidget window;
        auto *city = new QLineEdit("Kalamazoo", &window);
        auto *st = new QLineEdit("MI", &window);
        auto *zip = new QLineEdit(&window);
        // The queued false answers the one question asked on a miss. citylookup then returns
        // false, leaves the boxes alone and opens no add window.
        folder.dialogs().answers.enqueue(false);
        QVERIFY(!citylookup(city, st, zip, nullptr));
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Enter New Zip Code?"});
        QVERIFY(!loadedform<zipcode>());
        QCOMPARE(city->text(), QString("Kalamazoo"));
        QCOMPARE(st->text(), QString("MI"));
    }

    // No match, OK, Add: the row is stored and the next look-up finds it.
    void missThenAdd()
    {
        test::ProgramFolder folder;
        seedrows(folder);
        const qint64 before = rowcount(folder);
        QWidget window;
        auto *city = new QLineEdit("kalamazoo", &window);
        auto *st = new QLineEdit(&window);
        auto *zip = new QLineEdit(&window);
        // Kalamazoo is missing from the seeded rows. With no answer queued, the miss still ends
        // with the add window shown.
        QVERIFY(!citylookup(city, st, zip, nullptr));
        zipcode *added = loadedform<zipcode>();
        QVERIFY(added && added->isVisible());
        QCOMPARE(added->windowTitle(), QString("Add City, State, Zip Code"));
        QVERIFY(added->zcity->text().isEmpty()); // nothing is passed to it
        // The QPointer turns null once the window is deleted, which QTRY_VERIFY below waits for.
        QPointer<zipcode> guard(added);
        // Blanks around each value are trimmed before storing, as the stored row below shows.
        added->zcity->setText(" Kalamazoo ");
        added->zstate->setText("MI ");
        added->zzip->setText(" 49007");
        QTest::mouseClick(added->Command1, Qt::LeftButton);
        QCOMPARE(folder.dialogs().texts().last(), QString("Message: Zip Code Added"));
        QTRY_VERIFY(!guard);
        QCOMPARE(rowcount(folder), before + 1);
        // The highest rowid is taken as the row just added.
        QCOMPARE(folder
                     .sqlvalue("zipcodes.mdb", "SELECT z_city || '|' || z_state || '|' || z_zip FROM \"table\" "
                                               "ORDER BY rowid DESC LIMIT 1")
                     .toString(),
                 QString("Kalamazoo|MI|49007"));
        // The same lower-case "kalamazoo" now matches the new row.
        QVERIFY(citylookup(city, st, zip, nullptr));
        QCOMPARE(st->text(), QString("MI"));
        QCOMPARE(zip->text(), QString("49007"));
    }

    // Enter in the zip box adds and closes in one step; empty boxes give a row of empty texts.
    void enterInZipAddsEmptyRow()
    {
        test::ProgramFolder folder;
        // A miss first leaves zipcode_rs open, as lookup checks, before showzipcode opens the add
        // window directly.
        QVERIFY(!lookupcity("Nowhere"));
        QPointer<zipcode> window(&showzipcode());
        const qint64 before = rowcount(folder);
        // Return in the zip box adds a row from the three still-empty boxes and closes the window.
        QTest::keyClick(window->zzip, Qt::Key_Return);
        QTRY_VERIFY(!window);
        QCOMPARE(rowcount(folder), before + 1);
        // shippedorder proves no shipped row has an empty city, so the one such row is the row
        // just added.
        QCOMPARE(folder
                     .sqlvalue("zipcodes.mdb", "SELECT count(*) FROM \"table\" WHERE z_city = '' AND "
                                               "z_state = '' AND z_zip = ''")
                     .toInt(),
                 1);
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: Zip Code Added"});
    }

    void clearAndExitStoreNothing()
    {
        test::ProgramFolder folder;
        lookupcity("Nowhere");
        const qint64 before = rowcount(folder);
        QPointer<zipcode> window(&showzipcode());
        // Tab from zcity visits the three boxes and three buttons, then wraps back to zcity.
        QCOMPARE(test::tabchain(window->zcity, 7),
                 (QStringList{"zcity", "zstate", "zzip", "Command1", "Command2", "Command3", "zcity"}));
        window->zcity->setText("Flint");
        window->zstate->setText("MI");
        window->zzip->setText("48502");
        // Command2 empties all three boxes without storing anything.
        QTest::mouseClick(window->Command2, Qt::LeftButton);
        QVERIFY(window->zcity->text().isEmpty() && window->zstate->text().isEmpty() && window->zzip->text().isEmpty());
        window->zcity->setText("Flint");
        QCOMPARE(&showzipcode(), window.data()); // an open window comes forward as it is
        QCOMPARE(window->zcity->text(), QString("Flint"));
        // Command3 closes the window. The unchanged count and the empty dialog record show that
        // nothing was stored.
        QTest::mouseClick(window->Command3, Qt::LeftButton);
        QTRY_VERIFY(!window);
        QCOMPARE(rowcount(folder), before);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }
};

// QTEST_MAIN creates the application the widgets need and runs each private slot, feeding every
// test the rows of its _data slot.
QTEST_MAIN(tst_zipcode)
#include "tst_zipcode.moc"
