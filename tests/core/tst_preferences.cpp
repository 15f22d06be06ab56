/*
 * Checks the preferences layer against a prepared program folder. Loading trims text fields, reads
 * the feature names file and hashes a plain password. Saving stamps the day, clears p_sold and
 * stores trimmed values. takenewid advances a counter, stores it and refuses to overflow. The list
 * files are written with CR LF line ends and read back by one reading rule. Every test works
 * through the shared state() object, so loadpreferences and savepreferences act on whatever
 * state().pref_db and state().prefs hold at that moment. Failures are checked by their error text,
 * including a disk that fills mid-write, after which the file must be unchanged and nothing hidden
 * left beside it.
 */
#include "core/storage/password.h"
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"
#include "filesizelimit.h"
#include "helddatabase.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <limits>
#include <optional>

using namespace keldo;

class TestPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadtrimsandreadsfeatures();
    void savestampstodayandclearspsold();
    void plainpasswordishashedonceandstored();
    void passwordnobodysetstaysempty();
    void newidsfollowthecounter();
    void counteratmaximumchangesnothing();
    void loadfailures_data();
    void loadfailures();
    void readingrule_data();
    void readingrule();
    void picklistfilebytes();
    void featuresfilebytes();
    void fulldisk_data();
    void fulldisk();

private:
    // Returns the whole file, or an empty array when it cannot be opened, because the result of
    // open is ignored. That is why fulldisk first checks that the old bytes are not empty before
    // comparing against them.
    static QByteArray filebytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

// Blanks put around values by SQL are gone after loadpreferences: '  1.5 ' comes back as '1.5',
// and the padded name loses its blanks at both ends. The feature names load in the same call,
// exactly featurecount of them, and the first is not empty. Tests built with ProgramFolder(false)
// open state().pref_db themselves before loading.
void TestPreferences::loadtrimsandreadsfeatures()
{
    test::ProgramFolder folder(false);
    folder.sql("database.mdb", "UPDATE preference_table SET tmargin = '  1.5 ', salespersonname = ' Pat Lee  '");
    QString error;
    state().pref_db.open(folder.datapath("database.mdb"), "preference_table", &error);
    QVERIFY2(loadpreferences(&error), qPrintable(error));
    QCOMPARE(state().prefs.tmargin, QString("1.5"));
    QCOMPARE(state().prefs.salespersonname, QString("Pat Lee"));
    QCOMPARE(state().features.size(), featurecount);
    QVERIFY(!state().features.first().isEmpty());
}

// savepreferences writes the row from state().prefs. A p_expire of '  45 ' is stored trimmed as
// '45', and p_sold is stored empty whatever it held. lastdate is replaced, both in the row and in
// state().prefs, by the day the test expects as today.
void TestPreferences::savestampstodayandclearspsold()
{
    test::ProgramFolder folder;
    folder.sql("database.mdb", "UPDATE preference_table SET p_sold = 'old', lastdate = '2020-01-01'");
    state().prefs.p_expire = "  45 ";
    QVERIFY(savepreferences());
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT lastdate FROM preference_table").toString(),
             QString("2025-06-16"));
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT p_sold FROM preference_table").toString(), QString(""));
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT p_expire FROM preference_table").toString(), QString("45"));
    QCOMPARE(state().prefs.lastdate, QDate(2025, 6, 16));
}

void TestPreferences::plainpasswordishashedonceandstored()
{
    test::ProgramFolder folder(false);
    folder.sql("database.mdb", "UPDATE preference_table SET p_password = 'secret'");
    QString error;
    state().pref_db.open(folder.datapath("database.mdb"), "preference_table", &error);
    QVERIFY(loadpreferences(&error));
    QVERIFY(ishashedpassword(state().prefs.p_password));
    // The check ignores case and blanks around the entry, so '  SeCrEt ' matches a password first
    // stored as 'secret'.
    QVERIFY(checkpassword(state().prefs.p_password, "  SeCrEt "));
    // Stored as soon as it is read, not only at the next save.
    const QString stored = folder.sqlvalue("database.mdb", "SELECT p_password FROM preference_table").toString();
    QCOMPARE(stored, state().prefs.p_password);
    // The plain text must not survive in the row in any letter case, and a longer entry such as
    // 'secrets' must not match.
    QVERIFY(!stored.contains("SECRET", Qt::CaseInsensitive));
    QVERIFY(checkpassword(stored, "secret"));
    QVERIFY(!checkpassword(stored, "secrets"));
    // A hash is never hashed again: the salt, chosen anew with each hash, stays as stored.
    QVERIFY(loadpreferences(&error));
    QVERIFY(savepreferences());
    QCOMPARE(state().prefs.p_password, stored);
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT p_password FROM preference_table").toString(), stored);
}

// A password of only blanks loads as empty. It then accepts an entry of only blanks but not 'x'.
// Saving keeps the row empty rather than storing a hash of the empty value.
void TestPreferences::passwordnobodysetstaysempty()
{
    test::ProgramFolder folder(false);
    folder.sql("database.mdb", "UPDATE preference_table SET p_password = '   '");
    QString error;
    state().pref_db.open(folder.datapath("database.mdb"), "preference_table", &error);
    QVERIFY(loadpreferences(&error));
    QCOMPARE(state().prefs.p_password, QString());
    QVERIFY(checkpassword(state().prefs.p_password, "  "));
    QVERIFY(!checkpassword(state().prefs.p_password, "x"));
    QVERIFY(savepreferences());
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT p_password FROM preference_table").toString(), QString());
}

// takenewid adds one to the named counter, stores it and returns the new value: 41 gives 42, then
// 43, and the row ends at 43. It also stamps lastdate and leaves the other counters, here
// prospect_counter, as they were.
void TestPreferences::newidsfollowthecounter()
{
    test::ProgramFolder folder;
    folder.sql("database.mdb", "UPDATE preference_table SET listing_counter = 41, lastdate = '2020-01-01'");
    // value_or(-1) turns a failed take into -1, so the comparison fails instead of dereferencing
    // an empty optional.
    QCOMPARE(takenewid(&Preferences::listing_counter).value_or(-1), 42);
    QCOMPARE(takenewid(&Preferences::listing_counter).value_or(-1), 43);
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT listing_counter FROM preference_table").toInt(), 43);
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT lastdate FROM preference_table").toString(),
             QString("2025-06-16"));
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT prospect_counter FROM preference_table").toInt(), 0);
}

// At the largest qint32 the next id would not fit, so takenewid returns no value and fills the
// error. It writes nothing: the counter stays at the maximum and lastdate stays at the old day.
void TestPreferences::counteratmaximumchangesnothing()
{
    test::ProgramFolder folder;
    // The maximum is bound as a parameter, so it reaches the row exactly as a number.
    folder.sql("database.mdb", "UPDATE preference_table SET sold_counter = ?, lastdate = '2020-01-01'",
               {std::numeric_limits<qint32>::max()});
    QString error;
    QVERIFY(!takenewid(&Preferences::sold_counter, &error).has_value());
    QVERIFY(!error.isEmpty());
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT sold_counter FROM preference_table").toLongLong(),
             qint64(std::numeric_limits<qint32>::max()));
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT lastdate FROM preference_table").toString(),
             QString("2020-01-01"));
}

// Each row names how the folder is broken and a piece of the error text expected. 'rm', 'short'
// and 'held' are handled by the test code; any other value is run as SQL against the preferences
// table.
void TestPreferences::loadfailures_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("says");
    QTest::newRow("no row") << "DELETE FROM preference_table"
                            << "The preferences table holds no row.";
    QTest::newRow("features file missing") << "rm"
                                           << "features.txt: The file is missing.";
    // Only two names are written where 22 are needed.
    QTest::newRow("features file short") << "short"
                                         << "features.txt holds fewer than 22 feature names.";
    QTest::newRow("held by another program")
        << "held"
        << "KELDO could not read the preferences in database.mdb (another program may be using it): database is "
           "locked";
}

void TestPreferences::loadfailures()
{
    QFETCH(QString, breakage);
    QFETCH(QString, says);
    test::ProgramFolder folder(false);
    if (breakage == "rm")
        QFile::remove(folder.datapath("features.txt"));
    else if (breakage == "short") {
        QFile file(folder.datapath("features.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"Pool\"\r\n\"Spa\"\r\n");
    } else if (breakage != "held")
        folder.sql("database.mdb", breakage);
    QString error;
    state().pref_db.open(folder.datapath("database.mdb"), "preference_table", &error);
    // The HeldDatabase is built on the opened preferences database and lives to the end of the
    // test, so loadpreferences runs while it exists.
    std::optional<test::HeldDatabase> held;
    if (breakage == "held")
        held.emplace(state().pref_db);
    QVERIFY(!loadpreferences(&error));
    // Only containment is checked, so the expected piece may sit inside a longer message.
    QVERIFY2(error.contains(says), qPrintable(error));
}

// Reading rule for list files. Lines split on CR LF or on a bare LF, and on commas outside quotes.
// Blanks around an item are dropped. A quoted item keeps its commas and may be empty, and anything
// after its closing quote up to the next comma is skipped. A byte that is not valid UTF-8, such as
// 0xE9, is read as the 8-bit character é.
void TestPreferences::readingrule_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("one a line") << QByteArray("Brick\r\nFrame\r\n") << QStringList{"Brick", "Frame"};
    QTest::newRow("comma splits") << QByteArray("Brick, Frame\r\n") << QStringList{"Brick", "Frame"};
    QTest::newRow("quotes keep the comma") << QByteArray("\"Pool, heated\"\r\n") << QStringList{"Pool, heated"};
    QTest::newRow("rest after quote skipped") << QByteArray("\"A\" junk,B\r\n") << QStringList{"A", "B"};
    QTest::newRow("blanks around") << QByteArray("   Stone   \r\n") << QStringList{"Stone"};
    QTest::newRow("empty quoted") << QByteArray("\"\"\r\n\"x\"\r\n") << QStringList{"", "x"};
    QTest::newRow("LF only") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("8-bit text") << QByteArray("Caf\xe9\r\n") << QStringList{QString::fromUtf8("Café")};
}

void TestPreferences::readingrule()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, items);
    QCOMPARE(readitems(content), items);
}

// Each line is trimmed and written with CR LF, and empty lines are kept. '  None\n\n2 Car,
// Attached\n  ' thus becomes four lines, the last one empty. Reading back drops empty lines and
// splits on the comma, so the one entry '2 Car, Attached' returns as two items.
void TestPreferences::picklistfilebytes()
{
    test::ProgramFolder folder(false);
    const QString path = folder.datapath("garage.txt");
    QVERIFY(writepicklist(path, "  None\n\n2 Car, Attached\n  "));
    QCOMPARE(filebytes(path), QByteArray("None\r\n\r\n2 Car, Attached\r\n\r\n"));
    QCOMPARE(readpicklist(path), (QStringList{"None", "2 Car", "Attached"}));
}

// Each caption is trimmed, loses its double quotes and is written inside quotes with CR LF, so a
// comma survives the reading rule. An empty caption becomes a quoted empty line and reads back as
// an empty name, so all featurecount positions are kept, down to F21.
void TestPreferences::featuresfilebytes()
{
    test::ProgramFolder folder(false);
    const QString path = folder.datapath("features.txt");
    QStringList captions;
    for (int i = 0; i < featurecount; ++i)
        captions << QString("F%1").arg(i);
    captions[0] = "  Pool, heated ";
    captions[1] = "12\" TV";
    captions[2] = "";
    QVERIFY(writefeatures(path, captions));
    QVERIFY(filebytes(path).startsWith("\"Pool, heated\"\r\n\"12 TV\"\r\n\"\"\r\n\"F3\"\r\n"));
    QStringList back;
    QVERIFY(readfeatures(path, &back));
    QCOMPARE(back.size(), featurecount);
    QCOMPARE(back.at(0), QString("Pool, heated"));
    QCOMPARE(back.at(1), QString("12 TV"));
    QCOMPARE(back.at(2), QString(""));
    QCOMPARE(back.at(21), QString("F21"));
}

void TestPreferences::fulldisk_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("pick list") << "garage.txt";
    QTest::newRow("feature names") << "features.txt";
    QTest::newRow("preferences") << "database.mdb";
}

// A disk that fills while a list or the preferences are written: the file named with the system's
// reason, or SQLite's, with no word of another program, and the file as it was.
void TestPreferences::fulldisk()
{
    QFETCH(QString, file);
    test::ProgramFolder folder;
    const QString path = folder.datapath(file);
    const QByteArray old = filebytes(path);
    QVERIFY(!old.isEmpty());
    // A 2000-character value repeated 30 or featurecount times, or stored as the name, is far
    // larger than the 4096-byte limit, so each write must run past it.
    const QString longline(2000, u'x');
    QString error;
    bool written = true;
    {
        // The size limit lasts only for this block, so the checks below read the files with no
        // limit in force.
        test::FileSizeLimit full(4096);
        if (file == "garage.txt") {
            written = writepicklist(path, QStringList(30, longline).join(u'\n'), &error);
        } else if (file == "features.txt") {
            written = writefeatures(path, QStringList(featurecount, longline), &error);
        } else {
            state().prefs.salespersonname = longline;
            written = savepreferences(&error);
        }
    }
    QVERIFY(!written);
    if (file == "database.mdb") {
        QVERIFY2(error.startsWith("KELDO could not save the preferences in database.mdb: "), qPrintable(error));
        QVERIFY2(!error.contains("another program"), qPrintable(error));
    } else {
        // For the two lists the error is exactly the system's reason for the over-limit write,
        // with the path in native separators.
        QCOMPARE(error, QString("Cannot write %1: File too large.").arg(QDir::toNativeSeparators(path)));
    }
    QCOMPARE(filebytes(path), old);
    // The pattern '.' + file + '*' matches any hidden file named after the target; none may remain
    // after the failed write.
    QCOMPARE(QDir(folder.datapath(QString())).entryList({"." + file + "*"}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
