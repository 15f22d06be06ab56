#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/clock.h"
#include "core/storage/contactstamps.h"
#include "core/storage/sharedstate.h"
#include "correspondence/followupletters.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "office/security.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>

using namespace keldo;
using keldo::test::addrecord;
using keldo::test::ProgramFolder;
using keldo::test::storedfield;

namespace {

// The clock of every test: 16 June 2025, 9:00.
const QString today = QStringLiteral("2025-06-16");

const char *const nametemplate = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Dear <firstname> <lastname>,\\par "
                                 "[<ps>] <date>\\par}";

void writetemplate(const ProgramFolder &folder, const QString &name)
{
    QFile file(QDir(folder.path()).filePath(QStringLiteral("letters/") + name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(nametemplate);
}

void addperson(const ProgramFolder &folder, int kind, int id, const QString &first, bool included = true,
               const QString &history = QStringLiteral("  older entry  "))
{
    QVariantMap fields{{QStringLiteral("id"), id},
                       {QStringLiteral("first"), first},
                       {QStringLiteral("last"), QStringLiteral("Lee")},
                       {QStringLiteral("includeinprinting"), included ? 1 : 0},
                       {QStringLiteral("contacthistory"), history}};
    if (kind == 1) {
        fields.insert(QStringLiteral("datelisted"), QStringLiteral("2025-01-01"));
        fields.insert(QStringLiteral("datelastcontact"), QStringLiteral("2025-01-01"));
    }
    addrecord(folder, kind, fields);
}

void addletter(const ProgramFolder &folder, qint64 id, int type, const QString &date, const QString &time,
               qint64 customer, const QString &path = QStringLiteral("C:\\Letters\\t.rtf"),
               const QString &text = QStringLiteral("Sent Letter"))
{
    keldo::test::addmessage(folder, {id, type, date, time, 0, text, customer, path});
}

// The template t.rtf and, for each first name, a listing customer (ids from 1) with a letter on t.rtf
// due today, an hour apart from 8:00.
void scheduleletters(const ProgramFolder &folder, const QStringList &firsts = {QStringLiteral("Ann")})
{
    writetemplate(folder, QStringLiteral("t.rtf"));
    for (int i = 0; i < firsts.size(); ++i) {
        addperson(folder, 1, i + 1, firsts[i]);
        addletter(folder, i + 1, 5, today, QStringLiteral("%1:00").arg(8 + i, 2, 10, QLatin1Char('0')), i + 1);
    }
}

QString pdftext(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

QStringList messageids()
{
    QStringList ids;
    for (const QString &row : keldo::test::storedmessages())
        ids << row.section(u':', 0, 0);
    return ids;
}

// A printer that starts a second pass (and a minute tick) from inside the first pass's first job,
// as events delivered while the progress window is up could.
class ReenteringBackend : public RecordingBackend {
public:
    bool beginjob(PrintOrientation orientation, QString *error) override
    {
        if (!entered) {
            entered = true;
            runfollowupletters();
            if (Form1 *main = loadedform<Form1>())
                main->MTimer1_Timer();
        }
        return RecordingBackend::beginjob(orientation, error);
    }
    bool entered = false;
};

// The letter a job printed: the first name after "Dear", read from the batch's print buffer.
QString printedname()
{
    followupletters *batch = loadedform<followupletters>();
    return batch ? batch->rtf1->toPlainText().section(u' ', 1, 1) : QString();
}

// A printer that appends each printed letter's first name to a journal file as its job ends, and
// can end its own process at a chosen moment ("begin 2": as the second job begins; "end 2": as it
// has ended; "stamp 2": once the second stamp is written), as a crash or a power cut would.
class JournalBackend : public RecordingBackend {
public:
    JournalBackend(const QString &journal, const QString &killat) : m_journal(journal)
    {
        m_killmoment = killat.section(u' ', 0, 0);
        m_killjob = killat.section(u' ', 1, 1).toInt();
        if (m_killmoment == QLatin1String("stamp"))
            QObject::connect(&contactstamps(), &ContactStamps::stamped, [this] { killif("stamp", ++m_stamps); });
    }
    bool beginjob(PrintOrientation orientation, QString *error) override
    {
        killif("begin", jobs + 1);
        return RecordingBackend::beginjob(orientation, error);
    }
    bool endjob(QString *error) override
    {
        const bool done = RecordingBackend::endjob(error);
        QFile file(m_journal);
        if (done && file.open(QIODevice::Append | QIODevice::Text)) {
            file.write(printedname().toUtf8() + '\n');
            file.close();
        }
        killif("end", jobs);
        return done;
    }

private:
    void killif(const char *moment, int job)
    {
        if (m_killmoment == QLatin1String(moment) && m_killjob == job)
            std::raise(SIGKILL);
    }

    QString m_journal, m_killmoment;
    int m_killjob = 0, m_stamps = 0;
};

// The batch run by a child process of this test on a program folder the test made; see main.
int runchildbatch(const QString &folder, const QString &journal, const QString &killat)
{
    clock::setfixed(QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
    setdialogs(std::make_unique<keldo::test::ScriptedDialogs>());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    beginstate().programfolder = folder;
    QString error;
    if (!opendatabases(&error)) {
        qWarning("%s", qPrintable(error));
        return 2;
    }
    setprinterbackend(std::make_unique<JournalBackend>(journal, killat));
    runfollowupletters();
    endstate();
    return 0;
}

// Another program's connection holding a write lock on a database file until it goes.
class HeldLock {
public:
    explicit HeldLock(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
            qFatal("lock %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
    }
    ~HeldLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    const QString m_name = QStringLiteral("otherprogram");
};

QMap<QString, int> journalcounts(const QString &journal)
{
    QMap<QString, int> counts;
    QFile file(journal);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                ++counts[QString::fromUtf8(line)];
    }
    return counts;
}

} // namespace

class tst_followupletters : public QObject {
    Q_OBJECT
private slots:
    void wholepass();
    void nothingtoprint_data();
    void nothingtoprint();
    void failedjobstaysscheduled();
    void failedstampisreported();
    void nomarginroom();
    void openrecordwindowtakesstamp();
    void secondpasscannotstart();
    void keptlettersarenamed_data();
    void keptlettersarenamed();
    void lockedschedulestopsbeforeprinting();
    void lockedcustomersstillcount();
    void killedpassprintsonce_data();
    void killedpassprintsonce();
    void markedlettersarefinished_data();
    void markedlettersarefinished();
};

// Every kind of outcome in one pass: letters in date and time order, the stamps, the messages left
// and the counts.
void tst_followupletters::wholepass()
{
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addperson(folder, 2, 2, QStringLiteral("Pat"));
    addperson(folder, 2, 3, QStringLiteral("Excluded"), false);
    addperson(folder, 3, 4, QStringLiteral("Sol"));
    addletter(folder, 10, 5, today, QStringLiteral("14:00"), 1, QStringLiteral("t.rtf"), QStringLiteral(" Second "));
    addletter(folder, 11, 5, today, QStringLiteral("09:00"), 1);
    addletter(folder, 12, 6, QStringLiteral("2025-06-15"), QStringLiteral("10:00"), 2);
    addletter(folder, 13, 7, today, QStringLiteral("11:00"), 4, QStringLiteral("  /home/agent/old/t.rtf "));
    addletter(folder, 14, 6, today, QStringLiteral("08:00"), 3);                         // excluded
    addletter(folder, 15, 5, today, QStringLiteral("08:00"), 99);                        // customer gone
    addletter(folder, 16, 5, today, QStringLiteral("08:00"), 1, QStringLiteral("C:\\")); // no file name
    addletter(folder, 17, 5, today, QStringLiteral("08:00"), 1, QStringLiteral("nothere.rtf"));
    addletter(folder, 18, 5, QStringLiteral("2025-06-17"), QStringLiteral("00:01"), 1); // tomorrow
    keldo::test::addmessage(folder, {19, 4, today, QStringLiteral("23:00")});
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("batch.pdf"));
    setprinterbackend(pdfbackend(pdf));

    runfollowupletters();

    QCOMPARE(
        folder.dialogs().texts(),
        (QStringList{"Message: 1 Letters could not be printed and stay scheduled:\n\n    Ann Lee: nothere.rtf (The "
                     "file is missing.)\n\nKeep them scheduled? No takes them off the schedule.",
                     "Message: 4 Letters Printed"}));
    QStringList printed;
    for (const QString &suffix :
         {QStringLiteral(".pdf"), QStringLiteral(" (2).pdf"), QStringLiteral(" (3).pdf"), QStringLiteral(" (4).pdf")})
        printed << pdftext(QString(pdf).replace(QStringLiteral(".pdf"), suffix));
    QCOMPARE(printed, (QStringList{"Dear Pat Lee, [] June 16, 2025", "Dear Ann Lee, [] June 16, 2025",
                                   "Dear Sol Lee, [] June 16, 2025", "Dear Ann Lee, [] June 16, 2025"}));
    QVERIFY(!QFile::exists(QString(pdf).replace(QStringLiteral(".pdf"), QStringLiteral(" (5).pdf"))));

    QCOMPARE(messageids(), (QStringList{"17", "18", "19"}));
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString(),
             QStringLiteral("6/16/2025: Second\r\n6/16/2025: Sent Letter\r\nolder entry"));
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("datelastcontact")).toString(), today);
    QCOMPARE(storedfield(folder, 2, 2, QStringLiteral("contacthistory")).toString(),
             QStringLiteral("6/16/2025: Sent Letter\r\nolder entry"));
    QCOMPARE(storedfield(folder, 3, 4, QStringLiteral("datelastcontact")).toString(), today);
    QCOMPARE(storedfield(folder, 2, 3, QStringLiteral("contacthistory")).toString(), QStringLiteral("  older entry  "));
    QVERIFY(storedfield(folder, 2, 3, QStringLiteral("datelastcontact")).isNull());
}

void tst_followupletters::nothingtoprint_data()
{
    QTest::addColumn<bool>("reminders");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing due") << false << "Message: No Letters to Print";
    QTest::newRow("only general reminders") << true << "Message: 0 Letters Printed";
}

// General reminders are passed over and never deleted; a second pass finds the letters gone.
void tst_followupletters::nothingtoprint()
{
    QFETCH(bool, reminders);
    QFETCH(QString, said);
    ProgramFolder folder;
    scheduleletters(folder);
    if (reminders) {
        keldo::test::addmessage(folder, {2, 4, QStringLiteral("2025-06-01"), QStringLiteral("08:00")});
        keldo::test::addmessage(folder, {3, 4, today, QStringLiteral("22:00")});
    }
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    runfollowupletters();
    QCOMPARE(recording->jobs, 1);
    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(), QStringList{said});
    QCOMPARE(recording->jobs, 1);
    QCOMPARE(messageids(), reminders ? (QStringList{"2", "3"}) : QStringList());
}

// A failed job neither stamps nor deletes: the letter prints on the next pass.
void tst_followupletters::failedjobstaysscheduled()
{
    ProgramFolder folder;
    scheduleletters(folder);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    recording->failnextjob = QStringLiteral("Out of paper");
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(),
             (QStringList{"Message: 1 Letters could not be printed and stay scheduled:\n\n    Ann Lee: t.rtf (Out of "
                          "paper)\n\nKeep them scheduled? No takes them off the schedule.",
                          "Message: 0 Letters Printed"}));
    QCOMPARE(messageids(), QStringList{"1"});
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("datelastcontact")).toString(), QStringLiteral("2025-01-01"));

    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
    QCOMPARE(messageids(), QStringList());
}

// A letter printed whose customer cannot be stamped is still taken off the schedule and counted (it
// went out), and the agent is told.
void tst_followupletters::failedstampisreported()
{
    ProgramFolder folder;
    scheduleletters(folder);
    folder.sql(
        QStringLiteral("listings.mdb"),
        QStringLiteral("CREATE TRIGGER nostamp BEFORE UPDATE ON \"table\" BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    runfollowupletters();
    QCOMPARE(recording->jobs, 1);
    QCOMPARE(folder.dialogs().calls.size(), 2);
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
    QVERIFY(folder.dialogs().calls.first().text.contains(QStringLiteral("Ann Lee")));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("1 Letters Printed"));
    QCOMPARE(messageids(), QStringList());
}

// Margins with no room between them: nothing printed, stamped or deleted.
void tst_followupletters::nomarginroom()
{
    ProgramFolder folder;
    scheduleletters(folder);
    state().prefs.tmargin = QStringLiteral("6");
    state().prefs.bmargin = QStringLiteral("6");
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    runfollowupletters();
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
    QCOMPARE(messageids(), QStringList{"1"});
}

// The listing window shows Ann with unsaved edits while the pass stamps her: the boxes take the
// stamp, the edits stay, and the next save keeps both. Bob, stamped too, is not shown and not touched.
void tst_followupletters::openrecordwindowtakesstamp()
{
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"), true, QStringLiteral("older entry"));
    addperson(folder, 1, 2, QStringLiteral("Bob"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
    addletter(folder, 2, 5, today, QStringLiteral("08:00"), 2);
    keldo::test::installrecordingprinter();
    listings &w = form<listings>();
    w.grid().clickrow(1);
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("1"));
    w.settext(QStringLiteral("notes"), QStringLiteral("new note"));
    w.settext(QStringLiteral("contacthistory"), QStringLiteral("older entry\n6/10/2025: called"));

    runfollowupletters();

    QCOMPARE(w.text(QStringLiteral("datelastcontact")), QStringLiteral("6/16/2025"));
    QCOMPARE(qobject_cast<QPlainTextEdit *>(w.box(QStringLiteral("contacthistory")))->toPlainText(),
             QStringLiteral("6/16/2025: Sent Letter\nolder entry\n6/10/2025: called"));
    QVERIFY(w.savelisting());
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString(),
             QStringLiteral("6/16/2025: Sent Letter\r\nolder entry\r\n6/10/2025: called"));
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("notes")).toString(), QStringLiteral("new note"));
    QCOMPARE(storedfield(folder, 1, 2, QStringLiteral("contacthistory")).toString(),
             QStringLiteral("6/16/2025: Sent Letter\r\nolder entry"));
}

// While a pass runs, neither the button's road nor the daily question starts another.
void tst_followupletters::secondpasscannotstart()
{
    ProgramFolder folder;
    scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    Form1 &main = form<Form1>();
    main.checkmessages = [] {};
    state().prefs.lastdate = QDate(2025, 6, 15);
    auto backend = std::make_unique<ReenteringBackend>();
    ReenteringBackend *reentering = backend.get();
    setprinterbackend(std::move(backend));

    main.Command14->click();

    QVERIFY(reentering->entered);
    QCOMPARE(reentering->jobs, 2);
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 2 Letters Printed"});
    QCOMPARE(state().prefs.lastdate, QDate(2025, 6, 16)); // the tick's save still ran
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString(),
             QStringLiteral("6/16/2025: Sent Letter\r\nolder entry"));
}

void tst_followupletters::keptlettersarenamed_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("why");
    for (const bool keep : {true, false}) {
        const char *const answer = keep ? ", kept" : ", taken off";
        QTest::newRow(qPrintable(QStringLiteral("template missing") + answer))
            << "missing" << keep << "(The file is missing.)";
        QTest::newRow(qPrintable(QStringLiteral("groups nest too deeply") + answer))
            << "deep" << keep << "(The letter's groups nest too deeply to be read.)";
        QTest::newRow(qPrintable(QStringLiteral("job failed") + answer)) << "job" << keep << "(Out of paper)";
    }
}

// Letters that cannot be printed are named, with their customer and template, in one question; the
// agent keeps them scheduled or takes them off. Nothing is printed or stamped for them.
void tst_followupletters::keptlettersarenamed()
{
    QFETCH(QString, problem);
    QFETCH(bool, keep);
    QFETCH(QString, why);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    {
        // Text inside groups deeper than the reader keeps would be left out of the letter.
        QFile file(QDir(folder.path()).filePath(QStringLiteral("letters/deep.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 Dear <firstname>," + QByteArray(300, '{') + "see you" + QByteArray(300, '}') + "}");
    }
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addperson(folder, 2, 2, QStringLiteral("Pat"));
    const QString file = problem == QLatin1String("missing") ? QStringLiteral("gone.rtf")
                         : problem == QLatin1String("deep")  ? QStringLiteral("deep.rtf")
                                                             : QStringLiteral("t.rtf");
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1, QStringLiteral("C:\\Old\\") + file);
    addletter(folder, 2, 6, today, QStringLiteral("09:00"), 2, QStringLiteral("C:\\Old\\") + file);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    if (problem == QLatin1String("job"))
        recording->failnextjob = QStringLiteral("Out of paper");
    folder.dialogs().answers.enqueue(keep);

    runfollowupletters();

    const int printed = problem == QLatin1String("job") ? 1 : 0; // the failed job was Ann's
    QStringList named{QStringLiteral("Ann Lee: ") + file + u' ' + why};
    if (!printed)
        named << QStringLiteral("Pat Lee: ") + file + u' ' + why;
    QCOMPARE(folder.dialogs().calls.size(), 2);
    QCOMPARE(folder.dialogs().calls.first().kind, QStringLiteral("yesno"));
    QCOMPARE(folder.dialogs().calls.first().text,
             QStringLiteral("%1 Letters could not be printed and stay scheduled:\n\n    %2\n\nKeep them scheduled? No "
                            "takes them off the schedule.")
                 .arg(named.size())
                 .arg(named.join(QStringLiteral("\n    "))));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("%1 Letters Printed").arg(printed));
    QCOMPARE(recording->jobs, printed);
    QCOMPARE(messageids(), keep && !printed ? (QStringList{"1", "2"}) : keep ? QStringList{"1"} : QStringList());
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("datelastcontact")).toString(), QStringLiteral("2025-01-01"));
    QCOMPARE(storedfield(folder, 2, 2, QStringLiteral("contacthistory")).toString().startsWith(QStringLiteral("6/16")),
             bool(printed));
}

// Another program holds the messages database: the pass cannot mark what goes out, so it stops
// before anything is printed or stamped, and says why.
void tst_followupletters::lockedschedulestopsbeforeprinting()
{
    ProgramFolder folder;
    scheduleletters(folder);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    {
        const HeldLock held(folder.datapath(QStringLiteral("messagedata.mdb")));
        runfollowupletters();
    }
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
    QVERIFY2(folder.dialogs().calls.first().text.contains(QStringLiteral("in use by another program")),
             qPrintable(folder.dialogs().calls.first().text));
    QVERIFY(folder.dialogs().calls.first().text.contains(QStringLiteral("Nothing was printed")));
    QCOMPARE(messageids(), QStringList{"1"});
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString(), QStringLiteral("  older entry  "));

    // Once the other program lets go, the letter prints as usual, once.
    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(recording->jobs, 1);
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
    QCOMPARE(messageids(), QStringList());
}

// Another program holds the customers' database: the letters go out and are counted, each one is
// named as not stamped, and none stays scheduled to print again.
void tst_followupletters::lockedcustomersstillcount()
{
    ProgramFolder folder;
    scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    {
        const HeldLock held(folder.datapath(QStringLiteral("listings.mdb")));
        runfollowupletters();
    }
    QCOMPARE(recording->jobs, 2);
    QCOMPARE(folder.dialogs().calls.size(), 2);
    const QString error = folder.dialogs().calls.first().text;
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
    QVERIFY2(error.contains(QStringLiteral("The letter to Ann Lee was printed, but the contact date and history "
                                           "could not be written."))
                 && error.contains(QStringLiteral("The letter to Bob Lee was printed")),
             qPrintable(error));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("2 Letters Printed"));
    QCOMPARE(messageids(), QStringList());
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString(), QStringLiteral("  older entry  "));
}

void tst_followupletters::killedpassprintsonce_data()
{
    QTest::addColumn<QString>("killat");
    QTest::addColumn<bool>("again"); // the answer to the question about unfinished letters
    QTest::addColumn<QString>("unfinished");
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cal")};
    for (int job = 1; job <= 3; ++job) {
        const QString name = names.at(job - 1);
        QTest::newRow(qPrintable(QStringLiteral("job %1 sent, nothing printed").arg(job)))
            << QStringLiteral("begin %1").arg(job) << true << name;
        QTest::newRow(qPrintable(QStringLiteral("job %1 printed, not stamped").arg(job)))
            << QStringLiteral("end %1").arg(job) << true << name;
        QTest::newRow(qPrintable(QStringLiteral("stamps up to letter %1 written, not committed").arg(job)))
            << QStringLiteral("stamp %1").arg(job) << true << QString();
    }
    QTest::newRow("job 2 sent, nothing printed, taken off") << "begin 2" << false << "Bob";
    QTest::newRow("job 2 printed, not stamped, taken off") << "end 2" << false << "Bob";
}

// A pass in a child process is killed at a moment of its work; the next pass finishes the day. No
// letter is printed twice or stamped twice unless the agent was asked, and none is lost unasked.
void tst_followupletters::killedpassprintsonce()
{
    QFETCH(QString, killat);
    QFETCH(bool, again);
    QFETCH(QString, unfinished);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cal")};
    for (int i = 0; i < names.size(); ++i) {
        addperson(folder, 1, i + 1, names.at(i));
        addletter(folder, i + 1, 5, today, QStringLiteral("%1:00").arg(8 + i, 2, 10, QChar(u'0')), i + 1);
    }
    const QString journal = QDir(folder.path()).filePath(QStringLiteral("printed.txt"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELDO_CHILD_BATCH"), folder.path());
    environment.insert(QStringLiteral("KELDO_CHILD_JOURNAL"), journal);
    environment.insert(QStringLiteral("KELDO_CHILD_KILL"), killat);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    folder.dialogs().answers.enqueue(again);
    setprinterbackend(std::make_unique<JournalBackend>(journal, QString()));
    runfollowupletters();

    const bool asked = !unfinished.isEmpty();
    QCOMPARE(folder.dialogs().calls.size(), asked ? 2 : 1);
    if (asked) {
        QCOMPARE(folder.dialogs().calls.first().kind, QStringLiteral("yesno"));
        QCOMPARE(folder.dialogs().calls.first().text,
                 QStringLiteral("KELDO stopped while these letters were being printed. They may have come out of the "
                                "printer already:\n\n    %1 Lee: t.rtf\n\nPrint them again? No takes them off the "
                                "schedule.")
                     .arg(unfinished));
    }
    const QMap<QString, int> printed = journalcounts(journal);
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const bool named = name == unfinished;
        const int prints = printed.value(name);
        const int stamps = storedfield(folder, 1, i + 1, QStringLiteral("contacthistory"))
                               .toString()
                               .count(QStringLiteral("Sent Letter"));
        QVERIFY2(prints <= 1 || (named && again), qPrintable(name + QStringLiteral(" printed twice unasked")));
        QVERIFY2(prints >= 1 || (named && !again), qPrintable(name + QStringLiteral(" lost")));
        QVERIFY2(stamps == (named && !again ? 0 : 1),
                 qPrintable(name + QStringLiteral(" stamped %1 times").arg(stamps)));
    }
    QCOMPARE(messageids(), QStringList());
}

void tst_followupletters::markedlettersarefinished_data()
{
    QTest::addColumn<int>("jobstate"); // as a pass cut short left it
    QTest::addColumn<bool>("noted");   // the customer database notes its stamp (stamped, not yet removed)
    QTest::addColumn<int>("stamps");   // "Sent Letter" entries afterwards
    QTest::addColumn<bool>("asked");
    QTest::newRow("printed, stamp committed") << 2 << true << 1 << false;
    QTest::newRow("printed, not stamped") << 2 << false << 1 << false;
    QTest::newRow("printed and stamped, mark not yet written") << 1 << true << 1 << false;
    QTest::newRow("job sent") << 1 << false << 1 << true;
}

// Letters a pass left marked are finished without printing when they were printed, stamped once
// in all, and asked about only when their job went out unfinished.
void tst_followupletters::markedlettersarefinished()
{
    QFETCH(int, jobstate);
    QFETCH(bool, noted);
    QFETCH(int, stamps);
    QFETCH(bool, asked);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"), true,
              noted ? QStringLiteral("6/16/2025: Sent Letter\r\nolder entry") : QStringLiteral("older entry"));
    addletter(folder, 7, 5, today, QStringLiteral("08:00"), 1);
    folder.sql(QStringLiteral("messagedata.mdb"), QStringLiteral(R"(UPDATE "table" SET jobstate = ?)"), {jobstate});
    if (noted)
        folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("INSERT INTO letterstamps VALUES (7)"));
    // A stamp noted for a letter long gone is forgotten, so a new letter given its id is stamped.
    folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("INSERT INTO letterstamps VALUES (3)"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();

    runfollowupletters();

    QCOMPARE(recording->jobs, asked ? 1 : 0);
    QCOMPARE(folder.dialogs().calls.size(), asked ? 2 : 1);
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("%1 Letters Printed").arg(asked ? 1 : 0));
    QCOMPARE(
        storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString().count(QStringLiteral("Sent Letter")),
        stamps);
    QCOMPARE(messageids(), QStringList());
    QCOMPARE(folder.sqlvalue(QStringLiteral("listings.mdb"), QStringLiteral("SELECT COUNT(*) FROM letterstamps")),
             QVariant(0));
}

// Run with KELDO_CHILD_BATCH set, the executable is the child process of killedpassprintsonce.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("KELDO_CHILD_BATCH"))
        return runchildbatch(qEnvironmentVariable("KELDO_CHILD_BATCH"), qEnvironmentVariable("KELDO_CHILD_JOURNAL"),
                             qEnvironmentVariable("KELDO_CHILD_KILL"));
    QTEST_DISABLE_KEYPAD_NAVIGATION
    tst_followupletters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_followupletters.moc"
