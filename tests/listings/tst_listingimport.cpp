// Import Listings: a comma-separated file read by the listing fields' rules, stored all at once under
// new ids, a batch of rows held at a time, and the window's way through it.

#include "core/recordwindow/importrecords.h"
#include "core/storage/preferences.h"
#include "core/storage/recordimport.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"
#include "support/filesizelimit.h"
#include "support/nonfiles.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// Tests of importing listings from a comma-separated file. RecordImport::read or readfile checks
// every row against the listing field rules and names the first bad row by its number. eachrow
// walks the checked rows again, and store writes them all through a RecordStore under ids from the
// listing counter, leaving the table unchanged on failure or stop. Most tests set up a
// ProgramFolder, often seeded by twolistings, and check the result with SQL on listings.mdb. The
// window tests trigger the listings form's import action, queue answers for its dialogs, and read
// back the texts shown and the grid's rows.
const QString listingsdb = QStringLiteral("listings.mdb");

ImportRules listingrules()
{
    // Rules built from the listing window's own setup, so every value is shaped and checked as
    // that window's boxes would do it; each test not using rules of its own goes through these.
    return importrules(listings::listingsetup());
}

qint64 listingcount(const ProgramFolder &folder)
{
    // The table is literally named table, an SQL keyword, hence the double quotes; the count
    // includes the seeded listings.
    return folder.sqlvalue(listingsdb, QStringLiteral("SELECT COUNT(*) FROM \"table\"")).toLongLong();
}

QVariant stored(const ProgramFolder &folder, qint64 id, const QString &field)
{
    // One column of the listing stored under the given id, read back from the folder for
    // comparison.
    return test::storedfield(folder, customerkind::listing, id, field);
}

QString writefile(const ProgramFolder &folder, const QByteArray &content)
{
    // Always the same name, and WriteOnly truncates, so a second call replaces the first file's
    // content; storesthetextchecked relies on that.
    const QString path = folder.path() + QStringLiteral("/book.csv");
    QFile file(path);
    // A short or failed write ends the whole run rather than letting a test read a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

// Two existing listings, ids 3 and 4, with the counter behind them.
void twolistings(const ProgramFolder &folder)
{
    // Ids 3 and 4 are given explicitly rather than taken from the counter.
    test::addrecord(folder, customerkind::listing,
                    {{"id", 3}, {"first", "Old"}, {"last", "One"}, {"datelisted", "2025-01-02"}});
    test::addrecord(folder, customerkind::listing,
                    {{"id", 4}, {"first", "Old"}, {"last", "Two"}, {"datelisted", "2025-01-03"}});
    // The counter is set to 2, below the ids just stored, so it lags behind the table;
    // newidsaboveexistingrecords checks that imported ids still go on above 4.
    folder.sql("database.mdb", "UPDATE preference_table SET listing_counter = 2");
}

// The values of the first row read, by column.
// The last name and the date listed, stored as the file gives them.
ImportRules uncheckedlastanddate()
{
    // Rules that accept any text unchanged for both fields, so a bad date is not refused while
    // reading and reaches the table, whose own check refuses it when stored.
    ImportRules rules;
    // The int passed to value is the position in fields: 0 is last, 1 is datelisted.
    rules.fields = QStringList{"last", "datelisted"};
    rules.value = [](int, const QString &text, QVariant &value, QString *) {
        value = text;
        return true;
    };
    return rules;
}

QVariantMap firstrecord(const RecordImport &import)
{
    // Returns stopped from the row callback so only the first row is turned into a map; the null
    // error pointer means no reason is wanted.
    QVariantMap first;
    import.eachrow(
        [&](const ImportRow &row) {
            // columns() lists names in the same order as row.values, so place pairs each value
            // with its column's name.
            const QStringList columns = import.columns();
    for (int place = 0; place < columns.size(); ++place)
        first.insert(columns.at(place), row.values.at(place));
    return RecordImport::Outcome::stopped;
},
        nullptr);
return first;
} // namespace

// A file of that many rows, Row0 to Row<rows - 1>, under last, a date under datelisted; the row
// numbered bad (a file row, 2 being the first below the names) has a date that is none.
QByteArray manyrows(int rows, int bad = 0)
{
    // The header is file row 1, so data row i is file row i + 2; manyrows(1000, 700) puts soon in
    // Row698, which the check reports as Row 700. The default bad of 0 never matches, since i + 2
    // is at least 2.
    QByteArray content = "last,datelisted\n";
    for (int i = 0; i < rows; ++i)
        content += "Row" + QByteArray::number(i) + (i + 2 == bad ? ",soon\n" : ",1/2/2025\n");
    return content;
}

// Counts the values alive that a row's check made: a row held by the import holds one.
struct RowToken {
    // Every construction, default or copy, goes through made, so alive counts tokens in existence
    // and most keeps the peak.
    RowToken() { made(); }
    RowToken(const RowToken &) { made(); }
    // Assignment makes no new object, so it counts nothing.
    RowToken &operator=(const RowToken &) = default;
    ~RowToken() { --alive; }
    // alive is raised first, then most takes it if it is the new peak.
    static void made() { most = std::max(most, ++alive); }
    // Never reset here: holdsonerowatatime expects it back at 0 after each pass, which holds only
    // if every token made has been destroyed.
    static inline qsizetype alive = 0;
    static inline qsizetype most = 0;
};

// Two rows with CR LF endings, a quoted price holding a comma and two date forms; the window tests
// expect exactly these two listings, named Ann Smith and Bob Jones.
const QByteArray goodfile = "first,last,listingaddress,listingprice,datelisted\r\n"
                            "Ann,Smith,12 Oak St,\"$250,000\",3/7/2025\r\n"
                            "Bob,Jones,4 Elm Rd,99000,2025-04-01\r\n";

} // namespace

// Each private slot runs as one test, and a slot ending in _data supplies the rows its namesake
// runs once per row.
class tst_listingimport : public QObject {
    Q_OBJECT
private slots:
    void fieldrules_data();
    void fieldrules();
    void refusals_data();
    void refusals();
    void holdsonerowatatime();
    void storeseveryrowinorder();
    void leftoutvaluesfollowtheirchange();
    void storesthetextchecked();
    void newidsaboveexistingrecords();
    void storesvaluesasbefore();
    void failedrowleavestableunchanged_data();
    void failedrowleavestableunchanged();
    void fulldiskleavestableunchanged();
    void cancelleavesnothing_data();
    void cancelleavesnothing();
    void importshowsrowsingrid();
    void badfilesaysrowandimportsnothing();
    void nonfilerefused_data();
    void nonfilerefused();
    void importshowsrowsafternarrowview_data();
    void importshowsrowsafternarrowview();
    void filedialogstartsinexistingfolder();
};

void tst_listingimport::fieldrules_data()
{
    // The whole file's bytes, header row included.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected"); // the value of the first data row

    QTest::newRow("column names ignore case and blanks")
        << QByteArray(" FIRST ,Last\nAnn,Lee") << "first" << QVariant("Ann");
    // State is cut to two characters, as its box allows: Michigan becomes Mi.
    QTest::newRow("state cut as the box cuts") << QByteArray("state\nMichigan") << "state" << QVariant("Mi");
    // The zip is cut to nine characters before blanks are removed: 123456789 12 keeps only
    // 123456789.
    QTest::newRow("zip cut before its blanks go") << QByteArray("zip\n123456789 12") << "zip" << QVariant("123456789");
    // Trimming comes first: the spaces go, leaving 2,400 sq ft, eleven characters, then the cut to
    // ten drops the final t.
    QTest::newRow("square feet trimmed then cut")
        << QByteArray("squarefeet\n\"  2,400 sq ft\"") << "squarefeet" << QVariant("2,400 sq f");
    QTest::newRow("price with dollar and commas")
        << QByteArray("listingprice\n\"$250,000\"") << "listingprice" << QVariant(250000.0);
    // The fraction is dropped, not rounded: 199.99 gives 199, while the commission below keeps
    // 6.5.
    QTest::newRow("price drops its fraction")
        << QByteArray("listingprice\n199.99") << "listingprice" << QVariant(199.0);
    QTest::newRow("commission keeps its fraction") << QByteArray("commission\n6.5") << "commission" << QVariant(6.5);
    QTest::newRow("empty price is 0") << QByteArray("first,listingprice\nAnn,") << "listingprice" << QVariant(0.0);
    QTest::newRow("month-first date") << QByteArray("datelisted\n3/7/2025") << "datelisted" << QVariant("2025-03-07");
    QTest::newRow("ISO date") << QByteArray("datelisted\n2025-03-07") << "datelisted" << QVariant("2025-03-07");
    QTest::newRow("missing date listed is today, as New")
        << QByteArray("first\nAnn") << "datelisted" << QVariant("2025-06-16");
    QTest::newRow("empty last contact is today, as New")
        << QByteArray("first,datelastcontact\nAnn,") << "datelastcontact" << QVariant("2025-06-16");
    QTest::newRow("empty birthday has no value") << QByteArray("first,birthday\nAnn,  ") << "birthday" << QVariant();
    // A column the file lacks takes the value a new listing gets, here included in printing.
    QTest::newRow("missing include in printing is checked, as New")
        << QByteArray("first\nAnn") << "includeinprinting" << QVariant(1);
    QTest::newRow("include in printing: no")
        << QByteArray("includeinprinting\nNo") << "includeinprinting" << QVariant(0);
    QTest::newRow("include in printing: TRUE")
        << QByteArray("includeinprinting\nTRUE") << "includeinprinting" << QVariant(1);
    QTest::newRow("notes keep their lines as CR LF")
        << QByteArray("notes\n\"line one\nline two\"") << "notes" << QVariant("line one\r\nline two");
    QTest::newRow("a one-line box gets blanks for line breaks")
        << QByteArray("first\n\"Ann\r\nMarie\"") << "first" << QVariant("Ann Marie");
    // Flag is never taken from the file: 5 in the file still gives 100.
    QTest::newRow("Flag is New's whatever the file says") << QByteArray("first,Flag\nAnn,5") << "Flag" << QVariant(100);
    QTest::newRow("Windows code page text") << QByteArray("first\nRen\xE9"
                                                          "e")
                                            << "first" << QVariant(QString::fromUtf8("Ren\u00e9e"));
    // The leading mark and the blank lines after the last row are not rows: the count stays 1 and
    // Lee is read as the last name.
    QTest::newRow("mark, blank trailing lines") << QByteArray("\xEF\xBB\xBF"
                                                              "first,last,city\r\nAnn,Lee,\r\n\r\n\r\n")
                                                << "last" << QVariant("Lee");
    // The same line is read twice, once per value: each value's encoding is judged on its own.
    QTest::newRow("UTF-8 value beside a code page value") << QByteArray("first,last\nJos\xC3\xA9,Ren\xE9"
                                                                        "e")
                                                          << "first" << QVariant(QString::fromUtf8("Jos\u00e9"));
    QTest::newRow("code page value beside a UTF-8 value") << QByteArray("first,last\nJos\xC3\xA9,Ren\xE9"
                                                                        "e")
                                                          << "last" << QVariant(QString::fromUtf8("Ren\u00e9e"));
    QTest::newRow("largest whole price") << QByteArray("listingprice\n9007199254740991") << "listingprice"
                                         << QVariant(9007199254740991.0);
    QTest::newRow("large commission") << QByteArray("commission\n1e308") << "commission" << QVariant(1e308);
}

// Each value is taken as the listing window takes its box; what the file leaves out is New's.
void tst_listingimport::fieldrules()
{
    // One data row per file; the field named by the row is compared with the expected value.
    QFETCH(QByteArray, content);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    ProgramFolder folder;
    RecordImport import;
    QString error;
    // Reading checks and holds the row without storing anything, which is why the folder only
    // needs to exist.
    QCOMPARE(import.read(content, listingrules(), &error), RecordImport::Outcome::done);
    QCOMPARE(import.count(), 1);
    const QVariantMap values = firstrecord(import);
    // The id column never reaches the values: ids come from the counter when storing.
    QVERIFY(!values.contains("id"));
    // An invalid expected value means the field must hold no value; the message prints what it
    // held instead.
    if (!expected.isValid())
        QVERIFY2(!values.value(field).isValid(), qPrintable(values.value(field).toString()));
    else
        QCOMPARE(values.value(field), expected);
}

void tst_listingimport::refusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    // A file of blank lines counts as empty, not as a file without data rows.
    QTest::newRow("empty file") << QByteArray("\r\n\r\n") << "The file is empty.";
    // A data row whose values are all blank does not count as a row.
    QTest::newRow("no data rows") << QByteArray("first,last\r\n,\r\n") << "The file holds no rows below the first.";
    QTest::newRow("first row blank") << QByteArray("\nfirst\nAnn") << "The first row of the file is blank";
    QTest::newRow("unknown columns") << QByteArray("first,surname,phone\nAnn,Lee,5")
                                     << "The first row names columns that are not fields: surname, phone.";
    // Only the start of the message is compared: it shows a long column name cut after forty
    // characters with ... and the list of names cut short.
    QTest::newRow("a file that is no table") << QByteArray(2000, 'x') + ",a,b,c,d,e,f,g\n1"
                                             << "The first row names columns that are not fields: "
                                                "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..., a, b, c, d, ....\n";
    // id and Flag are columns the program fills itself, so a file naming only these names no field
    // at all.
    QTest::newRow("only the program's own columns")
        << QByteArray("id,Flag\n1,2") << "The first row names none of the fields.";
    QTest::newRow("column named twice") << QByteArray("first,First\nAnn,Bo")
                                        << "The column First is named twice in the first row.";
    // Bob is file row 3 under the header; checking stops there, so Cy's empty date is never
    // reached.
    QTest::newRow("bad date listed") << QByteArray("first,datelisted\nAnn,1/2/2025\nBob,soon\nCy,")
                                     << "Row 3: Invalid Date Listed";
    QTest::newRow("no such day") << QByteArray("first,birthday\nAnn,2/30/2025") << "Row 2: Invalid Buyer Birthday";
    QTest::newRow("year below 1000, a slip")
        << QByteArray("first,datelisted\nAnn,3/7/0225") << "Row 2: Invalid Date Listed";
    QTest::newRow("bad expiry") << QByteArray("dateexpires\n13/1/2025") << "Row 2: Invalid Date Listing Expires";
    QTest::newRow("price that is no number")
        << QByteArray("listingprice\nn/a") << "Row 2: listingprice is not a number";
    QTest::newRow("yes/no that is neither")
        << QByteArray("includeinprinting\nmaybe") << "Row 2: includeinprinting is neither yes nor no";
    // The quoted note spans three lines but is one record, so x,bad is row 3, not row 5.
    QTest::newRow("row numbers count records, not lines")
        << QByteArray("notes,datelisted\n\"a\nb\nc\",1/1/2025\nx,bad") << "Row 3: Invalid Date Listed";
    QTest::newRow("more values than columns")
        << QByteArray("first,last\nAnn,Lee,extra") << "Row 2: it has 3 values, but the first row has 2 values.";
    // The trailing comma gives Bob a third, blank value, which still counts against the two
    // columns.
    QTest::newRow("a blank value too many")
        << QByteArray("first,last\nAnn,Lee\nBob,Jones,\n") << "Row 3: it has 3 values, but the first row has 2 values.";
    QTest::newRow("fewer values than columns") << QByteArray("first,last,city\nAnn,Lee,Troy\nBob,Jones")
                                               << "Row 3: it has 2 values, but the first row has 3 values.";
    QTest::newRow("one value under three columns")
        << QByteArray("first,last,city\nAnn") << "Row 2: it has 1 value, but the first row has 3 values.";
    // A quote left open is closed by the next one, rows later: the rows between run together.
    QTest::newRow("quote closed rows later")
        << QByteArray("first,last,city\nAnn,\"Lee,Troy\nBob,Jones,Flint\nCy,Dee,\"Ada\"\n")
        << "Row 2: it has 2 values, but the first row has 3 values.";
    QTest::newRow("price beyond any number") << QByteArray("first,listingprice\nAnn,5\nBob,$1e309")
                                             << "Row 3: listingprice is a number too large or too small to store";
    QTest::newRow("price of 400 digits") << QByteArray("listingprice\n") + QByteArray(400, '9')
                                         << "Row 2: listingprice is a number too large or too small to store";
    QTest::newRow("whole price a double cannot hold")
        << QByteArray("listingprice\n9007199254740993")
        << "Row 2: listingprice is a number too large or too small to store";
    QTest::newRow("commission beyond any number")
        << QByteArray("commission\n-2e400") << "Row 2: commission is a number too large or too small to store";
    QTest::newRow("commission too small for any number")
        << QByteArray("commission\n1e-400") << "Row 2: commission is a number too large or too small to store";
    // Columns are counted from 1: the unnamed second column holds x.
    QTest::newRow("value under a column without a name") << QByteArray("first,,last\nAnn,x,Lee")
                                                         << "Row 2 has a value in column 2, which the first row "
                                                            "leaves without a name.";
    QTest::newRow("quote never closed") << QByteArray("first\n\"Ann\nBob") << "Row 2 has a quoted value";
    QTest::newRow("bad row far down") << manyrows(1000, 700) << "Row 700: Invalid Date Listed";
    // manyrows(1000) is a header plus 1000 rows, so the quote that is never closed starts row
    // 1002.
    QTest::newRow("quote never closed far down") << manyrows(1000) + "\"Ann\nBob"
                                                 << "Row 1002 has a quoted value that is never closed.";
}

void tst_listingimport::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    ProgramFolder folder;
    RecordImport import;
    QString reason;
    // Comparison is by prefix, since several messages go on past the expected text, as for a quote
    // that is never closed.
    QCOMPARE(import.read(content, listingrules(), &reason), RecordImport::Outcome::failed);
    QVERIFY2(reason.startsWith(error), qPrintable(reason));
    // A refused file leaves no rows held.
    QCOMPARE(import.count(), 0);
}

// The check lets every row go once checked, and the rows are taken again one at a time: however long
// the file, no more rows are held at once.
void tst_listingimport::holdsonerowatatime()
{
    ImportRules rules;
    rules.fields = QStringList{"last", "datelisted"};
    // Only datelisted gets a RowToken, so alive tells how many checked rows have their values held
    // at once.
    rules.value = [](int field, const QString &text, QVariant &value, QString *) {
        value = field == 0 ? QVariant(text) : QVariant::fromValue(RowToken());
        return true;
    };
    // Just over four batches of askagainrows rows, so the peak is measured across several batches.
    const int rows = 4 * RecordImport::askagainrows + 10;
    RecordImport import;
    QString error;
    // Only the peak is reset; alive must already be 0 from earlier tests.
    RowToken::most = 0;
    QCOMPARE(import.read(manyrows(rows), rules, &error), RecordImport::Outcome::done);
    QCOMPARE(import.count(), rows);
    QCOMPARE_LE(RowToken::most, 3); // the value held, the one made, and the copy it is made from
    // Nothing is held once reading ends: each checked row's values were let go.
    QCOMPARE(RowToken::alive, 0);

    RowToken::most = 0;
    QStringList seen;
    QList<int> numbers;
    QCOMPARE(import.eachrow(
                 [&](const ImportRow &row) {
                     seen << row.values.at(0).toString();
                     numbers << row.row;
                     // Returning done goes on to the next row, unlike stopped in firstrecord.
                     return RecordImport::Outcome::done;
                 },
                 &error),
             RecordImport::Outcome::done);
    QCOMPARE(seen.size(), rows);
    QCOMPARE(seen.first(), QString("Row0"));
    QCOMPARE(seen.last(), QStringLiteral("Row%1").arg(rows - 1));
    // Row numbers count the header, so the last of rows data rows is file row rows + 1.
    QCOMPARE(numbers.last(), rows + 1);
    // Walking the rows again makes the values anew, one row at a time, with the same peak as
    // reading.
    QCOMPARE_LE(RowToken::most, 3);
    QCOMPARE(RowToken::alive, 0);
}

// Every row is stored under ids in the file's order, with New's values for the fields the file leaves
// out on both sides of each place where those are asked again.
void tst_listingimport::storeseveryrowinorder()
{
    ProgramFolder folder;
    twolistings(folder);
    // Just over two batches, so the rows stored straddle each place where left-out values are
    // asked again.
    const int rows = 2 * RecordImport::askagainrows + 3;
    RecordImport import;
    QString error;
    QCOMPARE(import.read(manyrows(rows), listingrules(), &error), RecordImport::Outcome::done);
    qsizetype reported = 0;
    // done is kept only while total equals rows; any other total sets -1, and the check that
    // follows fails.
    const ImportProgress progress = [&](qsizetype done, qsizetype total) {
        reported = total == rows ? done : -1;
        return true;
    };
    QCOMPARE(import.store(RecordStore(customerkind::listing), &error, progress), RecordImport::Outcome::done);
    QCOMPARE(reported, rows);
    // Every imported row plus the two seeded ones.
    QCOMPARE(listingcount(folder), rows + 2);
    // The first and last rows and those on each side of a batch boundary.
    for (const int i :
         {0, RecordImport::askagainrows - 1, RecordImport::askagainrows, 2 * RecordImport::askagainrows, rows - 1}) {
        // Ids go on from the seeded 3 and 4, so data row i is stored under id 5 + i.
        QCOMPARE(stored(folder, 5 + i, "last").toString(), QStringLiteral("Row%1").arg(i));
        // The month-first date 1/2/2025 is stored as ISO text.
        QCOMPARE(stored(folder, 5 + i, "datelisted").toString(), QString("2025-01-02"));
        QCOMPARE(stored(folder, 5 + i, "datelastcontact").toString(), QString("2025-06-16"));
        QCOMPARE(stored(folder, 5 + i, "includeinprinting").toInt(), 1);
        QCOMPARE(stored(folder, 5 + i, "Flag").toInt(), 100);
    }
}

// The value of a field the file leaves out is asked again now and then (today's date changes at
// midnight): a new one is stored from then on, and an unchanged one stays.
void tst_listingimport::leftoutvaluesfollowtheirchange()
{
    ProgramFolder folder;
    ImportRules rules;
    // city is not in the file, so its value comes from asking the rules with no text; datelisted
    // is also left out.
    rules.fields = QStringList{"last", "city", "datelisted"};
    int asked = 0;
    rules.value = [&](int field, const QString &text, QVariant &value, QString *) {
        // Each time city is asked it gives a new text, City1, City2 and so on; datelisted gets no
        // value at all, so it is stored as NULL.
        value = field == 0 ? QVariant(text) : field == 1 ? QVariant(QStringLiteral("City%1").arg(++asked)) : QVariant();
        return true;
    };
    // With 2 * askagainrows + 3 rows, city is asked at the start and after each full batch: three
    // times.
    const int rows = 2 * RecordImport::askagainrows + 3;
    QByteArray content = "last\n";
    for (int i = 0; i < rows; ++i)
        content += "Row" + QByteArray::number(i) + "\n";
    RecordImport import;
    QString error;
    QCOMPARE(import.read(content, rules, &error), RecordImport::Outcome::done);
    QCOMPARE(import.store(RecordStore(customerkind::listing), &error), RecordImport::Outcome::done);
    QCOMPARE(asked, 3);
    QCOMPARE(folder.sqlvalue(listingsdb, "SELECT COUNT(*) FROM \"table\" WHERE datelisted IS NULL").toInt(), rows);
    for (const int i :
         {0, RecordImport::askagainrows - 1, RecordImport::askagainrows, 2 * RecordImport::askagainrows, rows - 1}) {
        // Row i gets City(1 + i / askagainrows): row askagainrows - 1 gets City1, row askagainrows
        // gets City2, row 2 * askagainrows gets City3.
        QCOMPARE(
            folder.sqlvalue(listingsdb, "SELECT city FROM \"table\" WHERE last = ?", {QStringLiteral("Row%1").arg(i)})
                .toString(),
            QStringLiteral("City%1").arg(1 + i / RecordImport::askagainrows));
    }
}

// What is stored is the text that was checked, even when the file changes while the count is asked.
void tst_listingimport::storesthetextchecked()
{
    ProgramFolder folder;
    twolistings(folder);
    const QString path = writefile(folder, goodfile);
    RecordImport import;
    QString error;
    // readfile reads the file at that path.
    QCOMPARE(import.readfile(path, listingrules(), &error), RecordImport::Outcome::done);
    // The same path now holds other rows, one with a date no check accepts.
    writefile(folder, "first,last,datelisted\r\nCy,Brown,never\r\nDee,White,\r\nEd,Grey,\r\n");
    // store works from the text that was read and checked, not from the file now on disk, so it
    // succeeds and stores Ann and Bob.
    QCOMPARE(import.store(RecordStore(customerkind::listing), &error), RecordImport::Outcome::done);
    QCOMPARE(listingcount(folder), 4);
    QCOMPARE(stored(folder, 5, "first").toString(), QString("Ann"));
    QCOMPARE(stored(folder, 6, "first").toString(), QString("Bob"));
}

// The file's ids are not the table's: every row gets the next id of New's counter, which goes on
// above the table when it fell behind, and the counter keeps the last one.
void tst_listingimport::newidsaboveexistingrecords()
{
    ProgramFolder folder;
    twolistings(folder);
    RecordImport import;
    QString error;
    // The file's ids 3, 4 and 3 collide with the seeded rows and with each other; they are not
    // used.
    QCOMPARE(import.read("id,first,datelisted\n3,Ann,1/1/2025\n4,Bob,1/2/2025\n3,Cy,1/3/2025", listingrules(), &error),
             RecordImport::Outcome::done);
    QCOMPARE(import.store(RecordStore(customerkind::listing), &error), RecordImport::Outcome::done);
    QCOMPARE(listingcount(folder), 5);
    // The seeded listings keep their values: no imported row took their ids.
    QCOMPARE(stored(folder, 3, "first").toString(), QString("Old"));
    QCOMPARE(stored(folder, 4, "first").toString(), QString("Old"));
    QCOMPARE(stored(folder, 5, "first").toString(), QString("Ann"));
    QCOMPARE(stored(folder, 6, "first").toString(), QString("Bob"));
    QCOMPARE(stored(folder, 7, "first").toString(), QString("Cy"));
    QCOMPARE(stored(folder, 7, "Flag").toInt(), 100);
    QVERIFY(loadpreferences());
    // The counter started at 2, but the ids went on above the table's highest, 4, to 5, 6 and 7,
    // and it keeps the last.
    QCOMPARE(state().prefs.listing_counter, 7);
    // New goes on after the import.
    QCOMPARE(RecordStore(customerkind::listing).takeid().value_or(0), 8);
}

// Each kind of column keeps the type and value it was stored with before values were bound one by
// one: texts cut and trimmed, lines joined or kept as CR LF, dates as ISO text or none, today's date
// for what the file leaves out, numbers as reals, yes or no and Flag as integers.
void tst_listingimport::storesvaluesasbefore()
{
    ProgramFolder folder;
    twolistings(folder);
    // The first row exercises each conversion, with a written date, a quoted price, a kept
    // multi-line note and a file id and Flag that are both ignored; the second row leaves most
    // columns empty.
    const QByteArray content =
        "first,last,state,zip,squarefeet,notes,mls,listingaddress,datelisted,dateexpires,birthday,"
        "datenextcontact,listingprice,commission,includeinprinting,yearbuilt,id,Flag\r\n"
        "\"  Ann\nMarie \",Ren\xC3\xA9"
        "e,Michigan,48103,\"  2,400 sq ft\",\"line one\nline two\",\"A\r\nB\",12 Oak St,3/7/2025,\"March 7, 2026\","
        ",2025-12-01,\"$250,000.75\",6.5,no,1990,77,5\r\n"
        "Bob,,,,,,\xF0\x9F\x98\x80,\xE2\x82\xAC 9 Elm,,,,,,,,,,\r\n";
    RecordImport import;
    QString error;
    QCOMPARE(import.read(content, listingrules(), &error), RecordImport::Outcome::done);
    QCOMPARE(import.store(RecordStore(customerkind::listing), &error), RecordImport::Outcome::done);

    // Each column as "name=type:value", line breaks written out.
    const QStringList columns =
        folder.sqlvalue(listingsdb, "SELECT group_concat(name, ',') FROM pragma_table_info('table')")
            .toString()
            .split(u',');
    // Each cell reads as name=type:value, so text, real, integer and NULL are told apart even when
    // the values look alike.
    auto storedrow = [&](int id) {
        QStringList cells;
        for (const QString &column : columns) {
            const QString sql =
                QStringLiteral(R"(SELECT typeof("%1") || ':' || quote("%1") FROM "table" WHERE id = ?)").arg(column);
            // CR and LF are written out as \r and \n, so a kept CR LF can be told from a line
            // joined with a blank.
            cells << column + u'='
                         + folder.sqlvalue(listingsdb, sql, {id}).toString().replace("\r", "\\r").replace("\n", "\\n");
        }
        return cells;
    };
    // The text columns neither row fills, then each row's others.
    const QString blanks = "middle|address|city|homephone|workphone|cellphone|fax|employer|email|businessname|"
                           "co_first|co_middle|co_last|listingcity|listingstate|listingzip|construction|"
                           "legaldescription|subdivision|rooms|bedrooms|bathrooms|basement|garage|citytaxes|"
                           "countytaxes|lotx|loty|acres|listingsource|contacthistory";
    // Among others: the price of $250,000.75 is stored as 250000.0 with its fraction dropped,
    // March 7, 2026 as ISO text, the file's id 77 is replaced by 5 and its Flag of 5 by 100.
    QStringList first = QString("first=text:'Ann Marie'|last=text:'Ren\u00e9e'|state=text:'Mi'|zip=text:'48103'|"
                                "listingaddress=text:'12 Oak St'|yearbuilt=text:'1990'|squarefeet=text:'2,400 sq f'|"
                                "notes=text:'line one\\r\\nline two'|birthday=null:NULL|co_birthday=null:NULL|"
                                "datelisted=text:'2025-03-07'|dateexpires=text:'2026-03-07'|"
                                "datelastcontact=text:'2025-06-16'|datenextcontact=text:'2025-12-01'|"
                                "listingprice=real:250000.0|commission=real:6.5|id=integer:5|mls=text:'A B'|"
                                "includeinprinting=integer:0|Flag=integer:100")
                            .split(u'|');
    // Left-out text columns are stored as empty text, dates as NULL, except those a new listing
    // fills, and numbers as 0.0.
    QStringList second = QString("first=text:'Bob'|last=text:''|state=text:''|zip=text:''|"
                                 "listingaddress=text:'\u20ac 9 Elm'|mls=text:'\U0001F600'|"
                                 "yearbuilt=text:''|squarefeet=text:''|notes=text:''|birthday=null:NULL|"
                                 "co_birthday=null:NULL|datelisted=text:'2025-06-16'|dateexpires=null:NULL|"
                                 "datelastcontact=text:'2025-06-16'|datenextcontact=null:NULL|listingprice=real:0.0|"
                                 "commission=real:0.0|id=integer:6|includeinprinting=integer:1|"
                                 "Flag=integer:100")
                             .split(u'|');
    // The remaining columns are empty text in both rows.
    for (const QString &column : blanks.split(u'|')) {
        first << column + QStringLiteral("=text:''");
        second << column + QStringLiteral("=text:''");
    }
    QStringList firststored = storedrow(5), secondstored = storedrow(6);
    // Both sides are sorted, so the order of the table's columns does not matter.
    for (QStringList *cells : {&first, &second, &firststored, &secondstored})
        cells->sort();
    QCOMPARE(firststored, first);
    QCOMPARE(secondstored, second);
}

void tst_listingimport::failedrowleavestableunchanged_data()
{
    // When false, one row holds a date the table refuses; when true, every row is valid and the
    // progress callback asks to stop.
    QTest::addColumn<bool>("stop"); // the progress asks to stop halfway instead
    QTest::newRow("a row the table refuses") << false;
    QTest::newRow("stopped halfway") << true;
}

// All or nothing: a row that cannot be stored after others were, or a stop halfway, leaves the table
// as it was.
void tst_listingimport::failedrowleavestableunchanged()
{
    QFETCH(bool, stop);
    ProgramFolder folder;
    twolistings(folder);
    // Passed through unchecked, so the table's own date check refuses the bad one.
    const ImportRules rules = uncheckedlastanddate();
    QByteArray content = "last,datelisted\n";
    // 600 rows; in the refused case row index 400 holds bad.
    for (int i = 0; i < 600; ++i)
        content += "Row" + QByteArray::number(i) + (i == 400 && !stop ? ",bad\n" : ",2025-01-01\n");
    RecordImport import;
    QString error;
    QCOMPARE(import.read(content, rules, &error), RecordImport::Outcome::done);
    qsizetype reported = 0;
    const ImportProgress progress = [&](qsizetype done, qsizetype) {
        reported = done;
        // Returning false once done reaches 500 asks store to stop.
        return !stop || done < 500;
    };
    const RecordImport::Outcome outcome = import.store(RecordStore(customerkind::listing), &error, progress);
    QCOMPARE(outcome, stop ? RecordImport::Outcome::stopped : RecordImport::Outcome::failed);
    if (!stop)
        QVERIFY2(error.startsWith("KELDO could not store the listing of row 402 in listings.mdb"), qPrintable(error));
    // Progress was reported at least once before the failure or stop.
    QVERIFY(reported > 0);
    QCOMPARE(listingcount(folder), 2);
    // Only the two seeded rows remain, in their first order.
    QCOMPARE(folder.sqlvalue(listingsdb, "SELECT group_concat(last) FROM \"table\"").toString(), QString("One,Two"));
}

// A disk that fills during the import: the whole import is undone, and the agent is told SQLite's
// reason without being sent to look for another program.
void tst_listingimport::fulldiskleavestableunchanged()
{
    ProgramFolder folder;
    twolistings(folder);
    const ImportRules rules = uncheckedlastanddate();
    QByteArray content = "last,datelisted\n";
    // 2000 rows each with 100 extra characters, so the import grows the database well past its
    // present size.
    for (int i = 0; i < 2000; ++i)
        content += "Row" + QByteArray::number(i) + QByteArray(100, 'x') + ",2025-01-01\n";
    RecordImport import;
    QString error;
    QCOMPARE(import.read(content, rules, &error), RecordImport::Outcome::done);
    RecordImport::Outcome outcome = RecordImport::Outcome::done;
    {
        // The limit is set at the database's present size and lasts only inside the braces, so the
        // checks that follow run without it.
        test::FileSizeLimit full(QFileInfo(folder.datapath(listingsdb)).size());
        outcome = import.store(RecordStore(customerkind::listing), &error);
    }
    QCOMPARE(outcome, RecordImport::Outcome::failed);
    // The message names the file and gives the reason after the colon.
    QVERIFY2(error.startsWith("KELDO could not ") && error.contains(" in listings.mdb: "), qPrintable(error));
    QVERIFY2(!error.contains("another program"), qPrintable(error));
    QCOMPARE(listingcount(folder), 2);
}

void tst_listingimport::cancelleavesnothing_data()
{
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<QStringList>("kinds"); // the dialogs asked, in order
    // An empty answer cancels the file dialog, so no question follows.
    QTest::newRow("file dialog cancelled") << QVariantList{QString()} << QStringList{"open"};
    // book is replaced below by the written file's path; false answers the question with Cancel.
    QTest::newRow("question answered Cancel")
        << QVariantList{QStringLiteral("book"), false} << QStringList{"open", "confirm"};
}

void tst_listingimport::cancelleavesnothing()
{
    QFETCH(QVariantList, answers);
    QFETCH(QStringList, kinds);
    ProgramFolder folder;
    twolistings(folder);
    const QString path = writefile(folder, goodfile);
    for (const QVariant &answer : answers)
        folder.dialogs().answers << (answer == QStringLiteral("book") ? QVariant(path) : answer);
    listings &w = form<listings>();
    // The grid's row count before the import, to compare with after.
    const int gridrows = w.grid().rows();
    w.action("miport")->trigger();

    QStringList asked;
    for (const auto &call : folder.dialogs().calls)
        asked << call.kind;
    QCOMPARE(asked, kinds);
    // The file dialog comes first and bears the import's title.
    QCOMPARE(folder.dialogs().calls.first().title, QString("Import Listings"));
    QCOMPARE(folder.dialogs().lastfilter, QString("Comma-Separated Values (*.csv);;All Files (*)"));
    // The question names the two rows of the file, so the file was read before asking.
    if (kinds.size() > 1)
        QCOMPARE(folder.dialogs().texts().last(), QString("Are You Sure?: Import 2 Listings?"));
    QCOMPARE(listingcount(folder), 2);
    QCOMPARE(w.grid().rows(), gridrows);
    QVERIFY(loadpreferences());
    // No id was taken from the counter.
    QCOMPARE(state().prefs.listing_counter, 2);
}

// The imported listings join the window's current view at once.
void tst_listingimport::importshowsrowsingrid()
{
    ProgramFolder folder;
    twolistings(folder);
    // Only the file path is queued.
    folder.dialogs().answers << writefile(folder, goodfile);
    listings &w = form<listings>();
    // A header row plus the two seeded listings.
    QCOMPARE(w.grid().rows(), 3);
    w.action("miport")->trigger();

    QCOMPARE(folder.dialogs().texts(),
             QStringList({"Import Listings: ", "Are You Sure?: Import 2 Listings?", "Message: 2 Listings Imported"}));
    QCOMPARE(listingcount(folder), 4);
    QVERIFY(w.gridmode());
    QStringList names, prices;
    for (int row = 1; row < w.grid().rows(); ++row) {
        // Column 1 shows first and last name, column 4 the price with a dollar sign; the seeded
        // listings have no price shown.
        names << w.grid().textmatrix(row, 1);
        prices << w.grid().textmatrix(row, 4);
    }
    QCOMPARE(names, QStringList({"Old One", "Old Two", "Ann Smith", "Bob Jones"}));
    QCOMPARE(prices, QStringList({"", "", "$250000", "$99000"}));
    QCOMPARE(stored(folder, 5, "listingaddress").toString(), QString("12 Oak St"));
    QCOMPARE(stored(folder, 5, "datelastcontact").toString(), QString("2025-06-16"));
}

// A bad row anywhere stops the import before anything is stored, and the message says where.
void tst_listingimport::badfilesaysrowandimportsnothing()
{
    ProgramFolder folder;
    twolistings(folder);
    // Cy's 31/12/2025 has no month 31, so file row 4 (header, Ann, Bob, Cy) is refused and Dee's
    // row is never reached.
    folder.dialogs().answers << writefile(folder, goodfile + "Cy,Brown,1 Pine,5,31/12/2025\r\nDee,White,,,\r\n");
    listings &w = form<listings>();
    w.action("miport")->trigger();
    QCOMPARE(folder.dialogs().texts().last(), QString("Error: Row 4: Invalid Date Listed\nNo listings were imported."));
    QCOMPARE(listingcount(folder), 2);
    // The grid keeps its header and two seeded rows.
    QCOMPARE(w.grid().rows(), 3);
}

void tst_listingimport::nonfilerefused_data()
{
    QTest::addColumn<QString>("kind");
    // One test row for each kind test::nonfilekinds lists.
    for (const QString &kind : test::nonfilekinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// What is not a file is refused at once, named: a pipe is not waited on, /dev/zero not read for ever.
void tst_listingimport::nonfilerefused()
{
    QFETCH(QString, kind);
    ProgramFolder folder;
    twolistings(folder);
    const QString path = folder.path() + QStringLiteral("/book.csv");
    // Puts something other than a plain file at the path the file dialog will return.
    QVERIFY(test::makenonfile(path, kind));
    folder.dialogs().answers << path;
    form<listings>().action("miport")->trigger();
    // A folder gets a reason of its own; every other kind shares one.
    const QString reason = kind == QLatin1String("folder")
                               ? QStringLiteral("It is a folder, not a file.")
                               : QStringLiteral("It is not a file but a device, pipe or socket.");
    QCOMPARE(folder.dialogs().texts().last(),
             QStringLiteral("Error: Cannot read %1: %2\nNo listings were imported.").arg(path, reason));
    QCOMPARE(listingcount(folder), 2);
}

// A view that leaves the new rows out (one listing opened from a message, a quick search) gives way
// to the default view, so the rows just imported are seen.
void tst_listingimport::importshowsrowsafternarrowview_data()
{
    QTest::addColumn<QString>("narrowing");
    QTest::newRow("one listing opened by id") << "byid";
    QTest::newRow("quick search") << "quicksearch";
}

void tst_listingimport::importshowsrowsafternarrowview()
{
    QFETCH(QString, narrowing);
    ProgramFolder folder;
    twolistings(folder);
    listings &w = form<listings>();
    if (narrowing == QStringLiteral("byid")) {
        // Listing 3 is opened by id, then the window is brought back to a grid of that one
        // listing.
        QVERIFY(w.showrecordbyid(3));
        w.showgridbuttons(); // as Close leaves it
        w.gobacktogrid();
    } else {
        // A quick search for Two through the sname box and the Command11 button.
        qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->setText(QStringLiteral("Two"));
        w.button(QStringLiteral("Command11"))->click();
    }
    QVERIFY(w.gridmode());
    // The grid holds at most a header and one listing, so both seeded listings are not shown.
    QVERIFY(w.grid().rows() <= 2);
    // The title is set so its final form can be checked after the import.
    w.setWindowTitle(QStringLiteral("Current Listings"));

    folder.dialogs().answers << writefile(folder, goodfile);
    w.action("miport")->trigger();
    QCOMPARE(folder.dialogs().texts().last(), QString("Message: 2 Listings Imported"));
    QStringList names;
    for (int row = 1; row < w.grid().rows(); ++row)
        names << w.grid().textmatrix(row, 1);
    // Both seeded listings are shown again along with the imported ones.
    QCOMPARE(names, QStringList({"Old One", "Old Two", "Ann Smith", "Bob Jones"}));
    QCOMPARE(w.windowTitle(), QString("Current Listings: Quick Search for Others"));
}

// With no Documents folder the file dialog starts in the home folder, not on a file named Documents.
void tst_listingimport::filedialogstartsinexistingfolder()
{
    ProgramFolder folder;
    // HOME is pointed at the fresh folder, which holds no Documents folder.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", folder.path().toLocal8Bit());
    // An empty answer cancels the file dialog once it has shown its start folder.
    folder.dialogs().answers << QString();
    form<listings>().action("miport")->trigger();
    // HOME is put back before any check, so a failing check cannot leave it changed.
    qputenv("HOME", home);
    QVERIFY(!QDir(folder.path() + QStringLiteral("/Documents")).exists());
    // The folder the dialog started in is the home folder itself.
    QCOMPARE(folder.dialogs().lastfolder, folder.path());
}

// Builds main, which creates the application object and runs every slot; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_listingimport)
#include "tst_listingimport.moc"
