#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/clock.h"
#include "core/storage/contactstamps.h"
#include "core/storage/filehold.h"
#include "core/storage/sharedstate.h"
#include "correspondence/followupletters.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "office/security.h"
#include "support/filesizelimit.h"
#include "support/helddatabase.h"
#include "support/lockrefusal.h"
#include "support/messagefixture.h"
#include "support/nonfiles.h"
#include "support/ordinaryuser.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <optional>
#include <sqlite3.h>

using namespace keldo;
using keldo::test::addrecord;
using keldo::test::BusyWaits;
using keldo::test::HeldLock;
using keldo::test::HeldRead;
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

sqlite3 *sqliteof(const Database &db)
{
    return *static_cast<sqlite3 *const *>(db.handle().driver()->handle().constData());
}

// A printer that appends each printed letter's first name to a journal file as its job ends, and
// can end its own process at a chosen moment ("begin 2": as the second job begins; "end 2": as it
// has ended; "after 2": at the pass's next look at the listings once it has ended; "stamp 2": once the
// second stamp is written), as a crash or a power cut would. It can also stop for another process
// ("2 paused go": once the second job has ended, it makes the file paused and waits for the file go).
class JournalBackend : public RecordingBackend {
public:
    JournalBackend(const QString &journal, const QString &killat, const QString &pause = QString())
        : m_journal(journal), m_pause(pause.split(u' '))
    {
        m_killmoment = killat.section(u' ', 0, 0);
        m_killjob = killat.section(u' ', 1, 1).toInt();
        // Each stamp's note is written inside the stamps' transaction, before it commits.
        if (m_killmoment == QLatin1String("stamp"))
            sqlite3_update_hook(sqliteof(state().listings_db), &JournalBackend::written, this);
        if (m_killmoment == QLatin1String("after"))
            sqlite3_trace_v2(sqliteof(state().listings_db), SQLITE_TRACE_STMT, &JournalBackend::looked, this);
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
        m_ended = jobs;
        if (m_pause.size() == 3 && m_pause.at(0).toInt() == jobs) {
            QFile(m_pause.at(1)).open(QIODevice::WriteOnly);
            while (!QFile::exists(m_pause.at(2)))
                QThread::msleep(5);
        }
        return done;
    }

private:
    static int looked(unsigned, void *self, void *, void *)
    {
        auto *backend = static_cast<JournalBackend *>(self);
        backend->killif("after", backend->m_ended);
        return 0;
    }
    static void written(void *self, int operation, const char *, const char *table, sqlite3_int64)
    {
        auto *backend = static_cast<JournalBackend *>(self);
        if (operation == SQLITE_INSERT && qstrcmp(table, "letterstamps") == 0)
            backend->killif("stamp", ++backend->m_stamps);
    }
    void killif(const char *moment, int job)
    {
        if (m_killmoment == QLatin1String(moment) && m_killjob == job)
            std::raise(SIGKILL);
    }

    QString m_journal, m_killmoment;
    QStringList m_pause;
    int m_killjob = 0, m_stamps = 0, m_ended = 0;
};

// The batch run by a child process of this test on a program folder the test made; see main. What its
// boxes said goes to the file said, one line each, when given.
int runchildbatch(const QString &folder, const QString &journal, const QString &killat, const QString &pause,
                  const QString &said)
{
    clock::setfixed(QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
    auto scripted = std::make_unique<keldo::test::ScriptedDialogs>();
    keldo::test::ScriptedDialogs *dialogs = scripted.get();
    setdialogs(std::move(scripted));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    beginstate().programfolder = folder;
    QString error;
    if (!opendatabases(&error)) {
        qWarning("%s", qPrintable(error));
        return 2;
    }
    setprinterbackend(std::make_unique<JournalBackend>(journal, killat, pause));
    runfollowupletters();
    QFile saidfile(said);
    if (!said.isEmpty() && saidfile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const QString &text : dialogs->texts())
            saidfile.write(QString(text).replace(u'\n', u' ').toUtf8() + '\n');
    }
    endstate();
    return 0;
}

// A child process running the batch on the folder; see runchildbatch.
void startchildbatch(QProcess &child, const QString &folder, const QString &journal, const QString &killat,
                     const QString &pause = QString(), const QString &said = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELDO_CHILD_BATCH"), folder);
    environment.insert(QStringLiteral("KELDO_CHILD_JOURNAL"), journal);
    environment.insert(QStringLiteral("KELDO_CHILD_KILL"), killat);
    environment.insert(QStringLiteral("KELDO_CHILD_PAUSE"), pause);
    environment.insert(QStringLiteral("KELDO_CHILD_SAID"), said);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
}

// The letters of a messages database file, each with its job state ("1:2"), as a new connection reads it.
QStringList joblist(const QString &file)
{
    QStringList jobs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("joblist"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral(R"(SELECT messageid, jobstate FROM "table" ORDER BY 1)")))
            qFatal("read %s", qPrintable(file));
        while (query.next())
            jobs << query.value(0).toString() + u':' + query.value(1).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("joblist"));
    return jobs;
}

// A recording printer that runs a step of the test as a job begins or has ended (jobs count from 1).
class HookBackend : public RecordingBackend {
public:
    std::function<void(int job)> atbegin, atend;
    bool beginjob(PrintOrientation orientation, QString *error) override
    {
        if (atbegin)
            atbegin(jobs + 1);
        return RecordingBackend::beginjob(orientation, error);
    }
    bool endjob(QString *error) override
    {
        const bool done = RecordingBackend::endjob(error);
        if (atend)
            atend(jobs);
        return done;
    }
};

HookBackend *installhookprinter()
{
    auto backend = std::make_unique<HookBackend>();
    HookBackend *hooks = backend.get();
    setprinterbackend(std::move(backend));
    return hooks;
}

// Customers 1 to count ("Person1 Lee"...) with a listing letter each (the same id) due today on the
// template, in id order; jobstate and jobtoken as a pass cut short may have left them.
void schedulemany(const ProgramFolder &folder, int count, const QString &letterpath, int jobstate = 0, qint64 token = 0)
{
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count);
    folder.sql(QStringLiteral("listings.mdb"),
               numbers
                   + QStringLiteral(R"(INSERT INTO "table" (id, first, last, includeinprinting, datelisted) )"
                                    R"(SELECT i, 'Person' || i, 'Lee', 1, '2025-01-01' FROM n)"));
    folder.sql(QStringLiteral("messagedata.mdb"),
               numbers
                   + QStringLiteral(R"(INSERT INTO "table" (messageid, messagetype, customerid, messagetext, )"
                                    R"(messagedate, messagetime, letterpath, jobstate, jobtoken) )"
                                    R"(SELECT i, 5, i, 'Sent Letter', ?, '08:00', ?, ?, ? FROM n)"),
               {today, letterpath, jobstate, token});
}

QVariant storedjob(const ProgramFolder &folder, qint64 messageid, const char *column = "jobstate")
{
    return folder.sqlvalue(
        QStringLiteral("messagedata.mdb"),
        QStringLiteral(R"(SELECT %1 FROM "table" WHERE messageid = ?)").arg(QLatin1StringView(column)), {messageid});
}

// The real boxes on the offscreen screen, each answered as it shows: by Escape, or by its close box.
// Each is measured, with its list of details shown too when it has one, and may be saved as a picture.
// The test's scripted dialogs are gone meanwhile: it reads what the boxes said from seen.
class RealBoxes {
public:
    struct Seen {
        QString text;
        QSize size;
        QSize withdetail; // empty for a box without details
    };

    explicit RealBoxes(bool byclosebox = false, const QString &picture = QString())
        : m_byclosebox(byclosebox), m_picture(picture)
    {
        setdialogs(nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }
    ~RealBoxes() { setdialogs(std::make_unique<keldo::test::ScriptedDialogs>()); }

    QList<Seen> seen;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Seen now{box->text(), box->frameGeometry().size(), QSize()};
        save(box, QString());
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole && button->isVisible()) {
                button->click(); // shows the details
                QCoreApplication::processEvents();
                now.withdetail = box->frameGeometry().size();
                save(box, QStringLiteral("-details"));
                break;
            }
        }
        seen << now;
        if (m_byclosebox)
            box->close();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }
    void save(QWidget *box, const QString &suffix) const
    {
        if (!m_picture.isEmpty())
            box->grab().save(m_picture + QStringLiteral("-%1%2.png").arg(seen.size() + 1).arg(suffix));
    }

    QTimer m_timer;
    bool m_byclosebox;
    QString m_picture;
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
    void cutprintoutstaysscheduled();
    void unstampedlettersarestampednext_data();
    void unstampedlettersarestampednext();
    void nomarginroom();
    void openrecordwindowtakesstamp();
    void secondpasscannotstart();
    void keptlettersarenamed_data();
    void keptlettersarenamed();
    void lockedschedulestopsbeforeprinting();
    void unreadableschedulesaysso();
    void killedpassprintsonce_data();
    void killedpassprintsonce();
    void markedlettersarefinished_data();
    void markedlettersarefinished();
    void concurrentpassprintsonce();
    void unreadablecustomerstaysscheduled();
    void helddatabasewaitsonce_data();
    void helddatabasewaitsonce();
    void twoprocessesprintonce_data();
    void twoprocessesprintonce();
    void nopasswithoutthehold_data();
    void nopasswithoutthehold();
    void passholdfailuresaysreason_data();
    void passholdfailuresaysreason();
    void escapekeepsletters_data();
    void escapekeepsletters();
    void programendkeepsletters_data();
    void programendkeepsletters();
    void keptlogisreported_data();
    void keptlogisreported();
    void stampannouncedonlyoncestored();
    void stalenotenevercovers_data();
    void stalenotenevercovers();
    void reprintwithunreadabletemplate();
    void failedunmarkisreported_data();
    void failedunmarkisreported();
    void problemsbeforestopareshown();
    void stopandcountareshown_data();
    void stopandcountareshown();
    void eachletterlistedonce_data();
    void eachletterlistedonce();
    void longlistsfitthescreen_data();
    void longlistsfitthescreen();
    void passleavesnolog();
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

// A letter whose printout needs every face of the three fonts, so that its PDF, fonts embedded, is
// larger than the data folder's databases and their logs.
QByteArray manyfacesletter()
{
    const QByteArray glyphs =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,;:!?'\"()-+=*/&%$#@[]_~^|";
    QByteArray source = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
                        "\\f0\\fs24 Dear <firstname> <lastname>,\\par ";
    for (const char *font : {"\\f0", "\\f1", "\\f2"}) {
        for (const char *face : {"", "\\b", "\\i", "\\b\\i"})
            source += QByteArray("{") + font + face + ' ' + glyphs + "\\par}";
    }
    return source + '}';
}

// A disk that fills while a letter's PDF is written: the letter is not printed. It stays scheduled and
// unmarked, its customer unstamped, its file nowhere, and it prints whole once there is room.
void tst_followupletters::cutprintoutstaysscheduled()
{
    ProgramFolder folder;
    scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("letters/t.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(manyfacesletter()) > 0);
    }
    const QString pdfs = QDir(folder.path()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(pdfs));
    setprinterbackend(pdfbackend(QDir(pdfs).filePath(QStringLiteral("batch.pdf"))));
    constexpr qint64 room = 96 * 1024;
    {
        keldo::test::FileSizeLimit full(room);
        runfollowupletters();
    }
    const QStringList said = folder.dialogs().texts();
    QCOMPARE(said.size(), 2);
    const QString cut = QStringLiteral("(The file \"%1\" could not be written. File too large.)");
    QVERIFY2(said[0].startsWith(QStringLiteral("Message: 2 Letters could not be printed and stay scheduled:")),
             qPrintable(said[0]));
    QVERIFY2(said[0].contains(QStringLiteral("Ann Lee: t.rtf ") + cut.arg(QDir(pdfs).filePath("batch.pdf"))),
             qPrintable(said[0]));
    QVERIFY2(said[0].contains(QStringLiteral("Bob Lee: t.rtf ") + cut.arg(QDir(pdfs).filePath("batch (2).pdf"))),
             qPrintable(said[0]));
    QCOMPARE(said[1], QStringLiteral("Message: 0 Letters Printed"));
    QCOMPARE(messageids(), (QStringList{"1", "2"}));
    for (const qint64 id : {1, 2}) {
        QCOMPARE(storedjob(folder, id).toInt(), 0);
        QCOMPARE(storedfield(folder, 1, int(id), QStringLiteral("datelastcontact")).toString(),
                 QStringLiteral("2025-01-01"));
        QCOMPARE(storedfield(folder, 1, int(id), QStringLiteral("contacthistory")).toString(),
                 QStringLiteral("  older entry  "));
    }
    QCOMPARE(QDir(pdfs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 2 Letters Printed"});
    QCOMPARE(messageids(), QStringList());
    const QFileInfoList printed = QDir(pdfs).entryInfoList(QDir::Files);
    QCOMPARE(printed.size(), 2);
    for (const QFileInfo &pdf : printed) {
        QVERIFY2(pdf.size() > room, qPrintable(QString::number(pdf.size()))); // the limit is what cut them
        QVERIFY(pdftext(pdf.filePath()).contains(QStringLiteral("Dear")));
    }
}

void tst_followupletters::unstampedlettersarestampednext_data()
{
    QTest::addColumn<QString>("hold"); // what keeps the stamps from being written, from the end of the last job
    QTest::newRow("another program writing the customers") << "IMMEDIATE";
    QTest::newRow("another program keeping out readers too") << "EXCLUSIVE";
    QTest::newRow("a stamp refused") << "refused";
    QTest::newRow("a customer deleted") << "deleted";
}

// The letters go out and are counted, but their customers cannot be stamped: each stays on the schedule
// marked printed, and the agent is told its contact is written at the next printing, which stamps each
// customer once and prints nothing again. A customer that is gone leaves the schedule at once.
void tst_followupletters::unstampedlettersarestampednext()
{
    QFETCH(QString, hold);
    ProgramFolder folder;
    scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    const BusyWaits busy(state().listings_db);
    HookBackend *printer = installhookprinter();
    std::optional<HeldLock> held;
    printer->atend = [&](int job) {
        if (job != 2)
            return;
        if (hold == QLatin1String("refused"))
            folder.sql(QStringLiteral("listings.mdb"),
                       QStringLiteral("CREATE TRIGGER nostamp BEFORE UPDATE ON "
                                      "\"table\" BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        else if (hold == QLatin1String("deleted"))
            folder.sql(QStringLiteral("listings.mdb"), QStringLiteral(R"(DELETE FROM "table" WHERE id = 2)"));
        else
            held.emplace(folder.datapath(QStringLiteral("listings.mdb")), qPrintable(hold));
    };

    runfollowupletters();

    QCOMPARE(printer->jobs, 2);
    QVERIFY(busy.waits() <= (held ? 1 : 0)); // nothing else is waited for, another program's hold once at most
    QCOMPARE(folder.dialogs().calls.size(), 2);
    const QString error = folder.dialogs().calls.first().text;
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("2 Letters Printed"));
    if (hold == QLatin1String("deleted")) {
        QCOMPARE(error, QStringLiteral("1 letters were printed, but their customers no longer exist, so no contact "
                                       "date and history was written:\n    Bob Lee: t.rtf"));
        QCOMPARE(messageids(), QStringList());
        QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("datelastcontact")).toString(), today);
        return;
    }
    // Only a file held points to another program; a change refused does not.
    const QString heldsaid =
        hold == QLatin1String("refused") ? QString() : QStringLiteral(" (another program may be using it)");
    QVERIFY2(error.startsWith(QStringLiteral("2 letters were printed, but KELDO could not write their contact date "
                                             "and history in listings.mdb%1: ")
                                  .arg(heldsaid)),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("They stay scheduled, and the next printing writes it without printing them "
                                           "again:\n    Ann Lee: t.rtf\n    Bob Lee: t.rtf")),
             qPrintable(error));
    held.reset();
    folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("DROP TRIGGER IF EXISTS nostamp"));
    QCOMPARE(messageids(), (QStringList{"1", "2"}));
    for (const qint64 id : {1, 2}) {
        QCOMPARE(storedjob(folder, id).toInt(), 2);
        QCOMPARE(storedfield(folder, 1, id, QStringLiteral("contacthistory")).toString(),
                 QStringLiteral("  older entry  "));
    }

    folder.dialogs().reset();
    runfollowupletters();

    QCOMPARE(printer->jobs, 2);
    QCOMPARE(folder.dialogs().texts(),
             QStringList{"Message: 0 Letters Printed\n\n2 letters printed at an earlier printing were finished now:"
                         "\n\n    Ann Lee: t.rtf\n    Bob Lee: t.rtf"});
    for (const qint64 id : {1, 2})
        QCOMPARE(storedfield(folder, 1, id, QStringLiteral("contacthistory")).toString(),
                 QStringLiteral("6/16/2025: Sent Letter\r\nolder entry"));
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
    QVERIFY(folder.dialogs().calls.first().text.contains(
        QStringLiteral("Nothing was printed: the 1 letters due stay scheduled.")));
    QCOMPARE(messageids(), QStringList{"1"});
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString(), QStringLiteral("  older entry  "));

    // Once the other program lets go, the letter prints as usual, once.
    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(recording->jobs, 1);
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
    QCOMPARE(messageids(), QStringList());
}

// A schedule another program keeps from being read at all: the box names the file and the reason and
// says that every letter stays scheduled; nothing prints, and the next pass prints it.
void tst_followupletters::unreadableschedulesaysso()
{
    ProgramFolder folder;
    scheduleletters(folder);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    {
        const keldo::test::HeldDatabase held(state().message_db);
        runfollowupletters();
    }
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().texts(),
             QStringList{"Error: " + readfailure(state().message_db, "the scheduled letters", "database is locked")
                         + "\n\nNothing was printed, and every letter stays scheduled."});
    QCOMPARE(messageids(), QStringList{"1"});

    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(recording->jobs, 1);
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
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
        // Job k ended whole: the next pass knows it printed.
        QTest::newRow(qPrintable(QStringLiteral("job %1 printed, stopped before the next step").arg(job)))
            << QStringLiteral("after %1").arg(job) << true << QString();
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
    startchildbatch(child, folder.path(), journal, killat);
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
        folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("INSERT INTO letterstamps (messageid) VALUES (7)"));
    // A stamp noted for a letter long gone is forgotten, so a new letter given its id is stamped.
    folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("INSERT INTO letterstamps (messageid) VALUES (3)"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();

    runfollowupletters();

    QCOMPARE(recording->jobs, asked ? 1 : 0);
    QCOMPARE(folder.dialogs().calls.size(), asked ? 2 : 1);
    // A letter finished without printing is named on a line of its own, not counted as printed now.
    QCOMPARE(folder.dialogs().calls.last().text,
             asked ? QStringLiteral("1 Letters Printed")
                   : QStringLiteral("0 Letters Printed\n\n1 letters printed at an earlier printing were finished "
                                    "now:\n\n    Ann Lee: t.rtf"));
    QCOMPARE(
        storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString().count(QStringLiteral("Sent Letter")),
        stamps);
    QCOMPARE(messageids(), QStringList());
    QCOMPARE(folder.sqlvalue(QStringLiteral("listings.mdb"), QStringLiteral("SELECT COUNT(*) FROM letterstamps")),
             QVariant(0));
}

// Another printing, run meanwhile through the same store functions, marks one letter and finishes
// another between this pass's reading of the schedule and its marks: this pass leaves both alone and
// says so, and goes on with the rest. No letter is printed twice.
void tst_followupletters::concurrentpassprintsonce()
{
    ProgramFolder folder;
    scheduleletters(folder,
                    {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cal"), QStringLiteral("Dan")});
    HookBackend *printer = installhookprinter();
    QStringList printedbyother;
    printer->atbegin = [&](int job) {
        if (job != 1)
            return;
        // The other pass takes Bob's letter as it goes out, and has printed and finished Cal's.
        LetterJob taken;
        QCOMPARE(recordletterjobs(std::nullopt, 2, &taken), JobMark::marked);
        printedbyother << QStringLiteral("Bob");
        QVERIFY(deletemessages({3}));
        printedbyother << QStringLiteral("Cal");
        // And this pass's letter, once marked, is not taken by the other.
        QCOMPARE(recordletterjobs(std::nullopt, 1), JobMark::taken);
    };
    QStringList printedhere;
    printer->atend = [&](int) { printedhere << printedname(); };

    runfollowupletters();

    QCOMPARE(printedhere, (QStringList{"Ann", "Dan"}));
    for (const QString &name : std::as_const(printedhere))
        QVERIFY2(!printedbyother.contains(name), qPrintable(name + QStringLiteral(" printed twice")));
    QCOMPARE(folder.dialogs().texts(),
             (QStringList{"Error: These letters were printed or taken off the schedule by another printing "
                          "meanwhile, so KELDO left them alone:\n    Bob Lee: t.rtf\n    Cal Lee: t.rtf",
                          "Message: 2 Letters Printed"}));
    // The other pass's letter is as it left it, for it to finish.
    QCOMPARE(messageids(), QStringList{"2"});
    QCOMPARE(storedjob(folder, 2).toInt(), 1);
    QCOMPARE(storedfield(folder, 1, 2, QStringLiteral("contacthistory")).toString(), QStringLiteral("  older entry  "));
}

// Another program locks the listings from the fifth letter on, so they cannot even be read: no letter
// is taken off the schedule as if its customer were gone, printing stops, and what the agent is told
// (the count, the names) is what happened. The pass waits for the listings once only. Once the lock
// goes, the rest print, and the letters printed are stamped without printing again.
void tst_followupletters::unreadablecustomerstaysscheduled()
{
    ProgramFolder folder;
    const QStringList names{"Ann", "Bob", "Cal", "Dan", "Eve", "Fay"};
    scheduleletters(folder, names);
    std::optional<BusyWaits> busy(std::in_place, state().listings_db);
    HookBackend *printer = installhookprinter();
    std::optional<HeldLock> held;
    printer->atend = [&](int job) {
        if (job == 4)
            held.emplace(folder.datapath(QStringLiteral("listings.mdb")), "EXCLUSIVE");
    };

    runfollowupletters();

    QCOMPARE(printer->jobs, 4);
    QCOMPARE(folder.dialogs().calls.size(), 2);
    const QString error = folder.dialogs().calls.first().text;
    QVERIFY2(error.startsWith(QStringLiteral("KELDO could not read Listing 5 from listings.mdb (another program may "
                                             "be using it), so printing stopped. The 2 letters not printed stay "
                                             "scheduled.")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("\n4 letters were printed, but KELDO could not write their contact date and "
                                           "history in listings.mdb (another program may be using it): ")),
             qPrintable(error));
    for (const QString &name : names.first(4))
        QVERIFY2(error.contains(QStringLiteral("\n    %1 Lee: t.rtf").arg(name)), qPrintable(error));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("4 Letters Printed"));
    QCOMPARE(busy->waits(), 1);
    QCOMPARE(messageids(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    for (int id = 1; id <= 6; ++id)
        QCOMPARE(storedjob(folder, id).toInt(), id <= 4 ? 2 : 0);

    held.reset();
    busy.reset();
    folder.dialogs().reset();
    QStringList printed;
    printer->atend = [&](int) { printed << printedname(); };
    runfollowupletters();
    QCOMPARE(printed, (QStringList{"Eve", "Fay"}));
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QVERIFY2(folder.dialogs().calls.first().text.startsWith(
                 QStringLiteral("2 Letters Printed\n\n4 letters printed at an earlier printing were finished now:")),
             qPrintable(folder.dialogs().calls.first().text));
    for (int id = 1; id <= 6; ++id)
        QCOMPARE(storedfield(folder, 1, id, QStringLiteral("contacthistory")).toString(),
                 QStringLiteral("6/16/2025: Sent Letter\r\nolder entry"));
    QCOMPARE(messageids(), QStringList());
}

void tst_followupletters::helddatabasewaitsonce_data()
{
    QTest::addColumn<int>("jobstate"); // as an earlier pass left the letters
    QTest::newRow("going out") << 1;
    QTest::newRow("printed") << 2;
}

// An earlier pass left 200 letters marked, and another program keeps everyone out of the listings: the
// pass waits for them once, not once per letter, names the letters by number, and leaves them marked.
void tst_followupletters::helddatabasewaitsonce()
{
    QFETCH(int, jobstate);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    schedulemany(folder, 200, QStringLiteral("t.rtf"), jobstate, 5);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    const BusyWaits busy(state().listings_db);
    {
        const HeldLock held(folder.datapath(QStringLiteral("listings.mdb")), "EXCLUSIVE");
        runfollowupletters();
    }

    QCOMPARE(busy.waits(), 1);
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().calls.size(), 2);
    const QString &error = folder.dialogs().calls.first().detail;
    QVERIFY2(error.contains(QStringLiteral("wait for the next printing:\n    Listing 1: t.rtf\n    Listing 2: t.rtf")),
             qPrintable(error.left(400)));
    QVERIFY(error.contains(QStringLiteral("    Listing 200: t.rtf")));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("0 Letters Printed"));
    QCOMPARE(folder.sqlvalue(QStringLiteral("messagedata.mdb"),
                             QStringLiteral(R"(SELECT COUNT(*) FROM "table" WHERE jobstate = ? AND jobtoken = 5)"),
                             {jobstate}),
             QVariant(200));
}

void tst_followupletters::twoprocessesprintonce_data()
{
    QTest::addColumn<bool>("overlap"); // the second starts while the first is between its first two jobs
    QTest::newRow("the second starts during the first") << true;
    QTest::newRow("both start at once") << false;
}

// Two processes print the scheduled letters of one data folder, the start-up hold bypassed: one pass
// prints and the other prints nothing. No letter is printed twice, no customer stamped twice, and
// none printed is left unstamped.
void tst_followupletters::twoprocessesprintonce()
{
    QFETCH(bool, overlap);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    const int count = 200;
    schedulemany(folder, count, QStringLiteral("t.rtf"));
    const QDir dir(folder.path());
    const QString journal = dir.filePath(QStringLiteral("printed.txt"));
    const QString paused = dir.filePath(QStringLiteral("paused")), go = dir.filePath(QStringLiteral("go"));
    const QStringList said{dir.filePath(QStringLiteral("said1.txt")), dir.filePath(QStringLiteral("said2.txt"))};

    QProcess first, second;
    startchildbatch(first, folder.path(), journal, QString(),
                    overlap ? QStringLiteral("1 %1 %2").arg(paused, go) : QString(), said[0]);
    if (overlap)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(paused) || first.state() == QProcess::NotRunning, 120000);
    startchildbatch(second, folder.path(), journal, QString(), QString(), said[1]);
    QVERIFY(second.waitForFinished(120000));
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(first.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    const QMap<QString, int> printed = journalcounts(journal);
    QCOMPARE(printed.size(), count);
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" printed %1 times").arg(it.value())));
    const QString stamps = QStringLiteral(R"(SELECT COUNT(*) FROM "table" WHERE contacthistory LIKE ?)");
    QCOMPARE(folder.sqlvalue(QStringLiteral("listings.mdb"), stamps, {QStringLiteral("%Sent Letter%")}),
             QVariant(count));
    QCOMPARE(folder.sqlvalue(QStringLiteral("listings.mdb"), stamps, {QStringLiteral("%Sent Letter%Sent Letter%")}),
             QVariant(0));
    QCOMPARE(messageids(), QStringList());
    QStringList boxes;
    for (const QString &file : said) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly | QIODevice::Text));
        boxes << QString::fromUtf8(text.readAll()).trimmed();
    }
    const QString running = QStringLiteral("Message: A printing of scheduled letters is already running on the data "
                                           "folder %1, in another KELDO or program. Nothing was printed now; try "
                                           "again once it has finished.")
                                .arg(QDir::toNativeSeparators(folder.datapath(QString()).chopped(1)));
    if (overlap)
        QCOMPARE(boxes, (QStringList{QStringLiteral("Message: %1 Letters Printed").arg(count), running}));
    else
        QVERIFY2(boxes.count(QStringLiteral("Message: %1 Letters Printed").arg(count)) == 1
                     && (boxes.contains(running) || boxes.contains(QStringLiteral("Message: No Letters to Print"))),
                 qPrintable(boxes.join(u'|')));
}

void tst_followupletters::nopasswithoutthehold_data()
{
    QTest::addColumn<QString>("atlock"); // what is at letterpass.lock in the data folder
    QTest::newRow("held by another printing") << "held";
    for (const QString &kind : keldo::test::nonfilekinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// A pass that cannot hold letterpass.lock prints, marks and deletes nothing, and says why at once:
// another printing holds it, or something that is no file stands in its place.
void tst_followupletters::nopasswithoutthehold()
{
    QFETCH(QString, atlock);
    ProgramFolder folder;
    scheduleletters(folder);
    const QString lock = folder.datapath(QStringLiteral("letterpass.lock"));
    FileHold other;
    if (atlock == QLatin1String("held"))
        QCOMPARE(other.take(lock), FileHold::Take::taken);
    else
        QVERIFY(keldo::test::makenonfile(lock, atlock));
    RecordingBackend *recording = keldo::test::installrecordingprinter();

    runfollowupletters();

    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().calls.size(), 1);
    const keldo::test::ScriptedDialogs::Call &said = folder.dialogs().calls.first();
    if (atlock == QLatin1String("held")) {
        QCOMPARE(said.title, QStringLiteral("Message"));
        QVERIFY2(said.text.startsWith(QStringLiteral("A printing of scheduled letters is already running")),
                 qPrintable(said.text));
    } else {
        QCOMPARE(said.title, QStringLiteral("Error"));
        QVERIFY2(said.text.startsWith(QStringLiteral("The scheduled letters cannot be printed now: KELDO cannot use "
                                                     "the file letterpass.lock")),
                 qPrintable(said.text));
    }
    QCOMPARE(messageids(), QStringList{"1"});
    QCOMPARE(storedjob(folder, 1).toInt(), 0);

    // Once the other printing has let go, the letter prints.
    if (atlock == QLatin1String("held")) {
        other.release();
        folder.dialogs().reset();
        runfollowupletters();
        QCOMPARE(recording->jobs, 1);
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
    }
}

void tst_followupletters::passholdfailuresaysreason_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says"); // %1: the data folder
    const QString cannotuse = QStringLiteral(
        "The scheduled letters cannot be printed now: KELDO cannot use the file letterpass.lock in the data folder "
        "%1, which keeps two printings from running at once. Nothing was printed.\n\n");
    QTest::newRow("read-only data folder")
        << "readonly" << cannotuse + "The folder is read-only, so the file cannot be made in it.";
    QTest::newRow("socket") << "socket" << cannotuse + "It is not a file but a socket.";
    QTest::newRow("pipe") << "pipe" << cannotuse + "It is not a file but a pipe.";
    QTest::newRow("file system that does not lock files")
        << "nolocks"
        << "The scheduled letters cannot be printed now: the file system of the data folder %1 does not let KELDO "
           "lock the file letterpass.lock in it, so KELDO cannot make sure that no other printing is running. "
           "Nothing was printed.\n\nNo locks available.";
    // As on NFS: the lock file another user left, which this user may only read.
    QTest::newRow("lock file of another user, on a file system that locks only files open for writing")
        << "readonlylock"
        << "The scheduled letters cannot be printed now: KELDO cannot write the file letterpass.lock in the data "
           "folder %1, and the file system of the folder lets KELDO lock only a file that it can write, so KELDO "
           "cannot make sure that no other printing is running. Nothing was printed. Its owner, %2, or an "
           "administrator can make it writable.\n\nBad file descriptor.";
}

// Where letterpass.lock cannot be held, the pass's box names the true reason, and nothing is printed:
// a file system that does not lock files could let two printings print the same letters.
void tst_followupletters::passholdfailuresaysreason()
{
    QFETCH(QString, fault);
    QFETCH(QString, says);
    ProgramFolder folder;
    scheduleletters(folder);
    const QString data = QDir(folder.path()).filePath(QStringLiteral("data"));
    const QString lock = folder.datapath(QStringLiteral("letterpass.lock"));
    const QFileDevice::Permissions before = QFile::permissions(data);
    const auto restore = qScopeGuard([&] { QFile::setPermissions(data, before); });
    std::optional<keldo::test::LocksRefused> nolocks;
    std::optional<keldo::test::OrdinaryUser> user;
    if (fault == QLatin1String("readonly")) {
        QVERIFY(QFile::setPermissions(data, before
                                                & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                    | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    } else if (fault == QLatin1String("nolocks")) {
        nolocks.emplace(QStringLiteral("letterpass.lock"));
    } else if (fault == QLatin1String("readonlylock")) {
        QVERIFY(QFile(lock).open(QIODevice::WriteOnly)); // as a printing before left it
        user.emplace(folder.path());
        user->leaveasanother(lock, 0644);
        nolocks.emplace(QStringLiteral("letterpass.lock"), keldo::test::LocksRefused::Refusal::readonlyfile);
        says = says.arg(QStringLiteral("%1"), QFileInfo(lock).owner());
    } else {
        QVERIFY(keldo::test::makenonfile(lock, fault));
    }
    RecordingBackend *recording = keldo::test::installrecordingprinter();

    runfollowupletters();
    user.reset();

    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().texts(), QStringList("Error: " + says.arg(data)));
    QCOMPARE(messageids(), QStringList{"1"});
    QCOMPARE(storedjob(folder, 1).toInt(), 0);
}

void tst_followupletters::escapekeepsletters_data()
{
    QTest::addColumn<bool>("byclosebox");
    QTest::newRow("Escape") << false;
    QTest::newRow("close box") << true;
}

// The two questions whose No takes letters off the schedule, in the real boxes, left by Escape or by
// the close box: the letter a cut pass left stays marked, is not printed and is asked about again; the
// letter that cannot be printed stays scheduled.
void tst_followupletters::escapekeepsletters()
{
    QFETCH(bool, byclosebox);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addperson(folder, 1, 2, QStringLiteral("Bob"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
    addletter(folder, 2, 5, today, QStringLiteral("09:00"), 2, QStringLiteral("gone.rtf"));
    folder.sql(QStringLiteral("messagedata.mdb"),
               QStringLiteral(R"(UPDATE "table" SET jobstate = 1, jobtoken = 77 WHERE messageid = 1)"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    {
        RealBoxes boxes(byclosebox);
        runfollowupletters();
        QCOMPARE(boxes.seen.size(), 3);
        QVERIFY(boxes.seen.at(0).text.endsWith(QStringLiteral("Print them again? No takes them off the schedule.")));
        QVERIFY(boxes.seen.at(1).text.endsWith(QStringLiteral("Keep them scheduled? No takes them off the schedule.")));
        QCOMPARE(boxes.seen.at(2).text, QStringLiteral("0 Letters Printed"));
    }
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(messageids(), (QStringList{"1", "2"}));
    QCOMPARE(storedjob(folder, 1).toInt(), 1);
    QCOMPARE(storedjob(folder, 1, "jobtoken").toLongLong(), 77);
    QCOMPARE(storedjob(folder, 2).toInt(), 0);

    auto scripted = std::make_unique<keldo::test::ScriptedDialogs>();
    keldo::test::ScriptedDialogs *dialogs = scripted.get();
    setdialogs(std::move(scripted));
    dialogs->answers.enqueue(false);
    runfollowupletters();
    QCOMPARE(dialogs->calls.first().kind, QStringLiteral("yesno"));
    QVERIFY(dialogs->calls.first().text.startsWith(QStringLiteral("KELDO stopped while these letters")));
}

void tst_followupletters::programendkeepsletters_data()
{
    QTest::addColumn<bool>("byquit");
    QTest::newRow("the end routine") << false;
    QTest::newRow("a quit asked of the application") << true; // the session's end, an end signal
}

// The program is asked to end as the second job begins: that letter is finished, the rest stay as they
// were (scheduled, not asked about, not deleted), and no box is shown.
void tst_followupletters::programendkeepsletters()
{
    QFETCH(bool, byquit);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addperson(folder, 1, 2, QStringLiteral("Bob"));
    addperson(folder, 1, 3, QStringLiteral("Cal"));
    addperson(folder, 1, 4, QStringLiteral("Dan"));
    addperson(folder, 1, 5, QStringLiteral("Excluded"), false);
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1, QStringLiteral("gone.rtf"));
    addletter(folder, 2, 5, today, QStringLiteral("09:00"), 2);
    addletter(folder, 3, 5, today, QStringLiteral("10:00"), 3);
    addletter(folder, 4, 5, today, QStringLiteral("11:00"), 4);
    addletter(folder, 5, 5, today, QStringLiteral("12:00"), 5);
    HookBackend *printer = installhookprinter();
    if (byquit) {
        Form1 &main = form<Form1>();
        main.checkmessages = [] {};
    }
    printer->atbegin = [byquit](int job) {
        if (job == 2 && byquit) {
            QEvent quit(QEvent::Quit); // as the application's quit delivers it
            QCoreApplication::sendEvent(qApp, &quit);
        } else if (job == 2) {
            endprogram(0);
        }
    };

    runfollowupletters();

    QVERIFY(state().programended);
    QCOMPARE(printer->jobs, 2);
    QCOMPARE(folder.dialogs().calls.size(), 0);
    QCOMPARE(messageids(), (QStringList{"1", "4", "5"}));
    for (const qint64 id : {1, 4, 5})
        QCOMPARE(storedjob(folder, id).toInt(), 0);
    for (const qint64 id : {2, 3})
        QCOMPARE(storedfield(folder, 1, id, QStringLiteral("datelastcontact")).toString(), today);
    QCOMPARE(storedfield(folder, 1, 4, QStringLiteral("contacthistory")).toString(), QStringLiteral("  older entry  "));

    // The end left every event loop to return at once; a loop run to its end lets the next test's
    // boxes wait for their answers again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The stamps of a pass are stored together; when that fails, an open record window is not told of
// them, so its next save does not store a stamp that never was.
void tst_followupletters::stampannouncedonlyoncestored()
{
    ProgramFolder folder;
    scheduleletters(folder);
    // A deferred check that fails only as the stamps' transaction commits.
    folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("CREATE TABLE parent (y INTEGER PRIMARY KEY)"));
    folder.sql(QStringLiteral("listings.mdb"),
               QStringLiteral("CREATE TABLE child (x INTEGER REFERENCES parent (y) DEFERRABLE INITIALLY DEFERRED)"));
    folder.sql(QStringLiteral("listings.mdb"),
               QStringLiteral("CREATE TRIGGER failatcommit AFTER INSERT ON letterstamps BEGIN INSERT INTO child "
                              "VALUES (99); END"));
    QVERIFY(QSqlQuery(state().listings_db.handle()).exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    keldo::test::installrecordingprinter();
    listings &w = form<listings>();
    w.grid().clickrow(1);
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("1"));
    QSignalSpy announced(&contactstamps(), &ContactStamps::stamped);

    runfollowupletters();

    QCOMPARE(announced.count(), 0);
    QCOMPARE(folder.dialogs().calls.size(), 2);
    QVERIFY2(folder.dialogs().calls.first().text.startsWith(
                 QStringLiteral("1 letters were printed, but KELDO could not write their contact date and history "
                                "in listings.mdb: FOREIGN KEY constraint failed.")),
             qPrintable(folder.dialogs().calls.first().text));
    QVERIFY(folder.dialogs().calls.first().text.endsWith(QStringLiteral(":\n    Ann Lee: t.rtf")));
    QCOMPARE(w.text(QStringLiteral("datelastcontact")), QStringLiteral("1/1/2025"));
    QVERIFY(w.savelisting());
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("datelastcontact")).toString(), QStringLiteral("2025-01-01"));
    QVERIFY(!storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString().contains(QStringLiteral("Sent")));
}

void tst_followupletters::stalenotenevercovers_data()
{
    QTest::addColumn<int>("jobstate");   // the letter's, as a pass cut short left it (0: scheduled)
    QTest::addColumn<QString>("notein"); // the database of the note left over, for message 1
    QTest::addColumn<qint64>("notetoken");
    QTest::addColumn<bool>("stuck"); // the note cannot be forgotten
    QTest::addColumn<bool>("asked");
    QTest::newRow("scheduled, same kind, note that cannot go") << 0 << "listings.mdb" << qint64(111) << true << false;
    QTest::newRow("printed, same kind, older marking") << 2 << "listings.mdb" << qint64(111) << false << false;
    QTest::newRow("going out, same kind, older marking") << 1 << "listings.mdb" << qint64(111) << false << true;
    QTest::newRow("going out, other kind, same token") << 1 << "prospect.mdb" << qint64(222) << false << true;
    QTest::newRow("printed, other kind, same token") << 2 << "sold.mdb" << qint64(222) << false << false;
}

// A note of a stamp left over from another letter (an older marking of the same message id, or a
// letter of another kind of customer) never passes a letter as stamped, or as printed: it is
// printed when it was not, and stamped once.
void tst_followupletters::stalenotenevercovers()
{
    QFETCH(int, jobstate);
    QFETCH(QString, notein);
    QFETCH(qint64, notetoken);
    QFETCH(bool, stuck);
    QFETCH(bool, asked);
    ProgramFolder folder;
    scheduleletters(folder);
    folder.sql(QStringLiteral("messagedata.mdb"), QStringLiteral(R"(UPDATE "table" SET jobstate = ?, jobtoken = ?)"),
               {jobstate, jobstate ? 222 : 0});
    folder.sql(notein, QStringLiteral("INSERT INTO letterstamps (messageid, jobtoken) VALUES (1, ?)"), {notetoken});
    if (stuck)
        folder.sql(notein, QStringLiteral("CREATE TRIGGER stuck BEFORE DELETE ON letterstamps BEGIN SELECT "
                                          "RAISE(ABORT, 'locked'); END"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    folder.dialogs().answers.enqueue(true); // print again

    runfollowupletters();

    QCOMPARE(folder.dialogs().calls.first().kind == QLatin1String("yesno"), asked);
    QCOMPARE(recording->jobs, jobstate == 2 ? 0 : 1);
    QCOMPARE(
        storedfield(folder, 1, 1, QStringLiteral("contacthistory")).toString().count(QStringLiteral("Sent Letter")), 1);
    QCOMPARE(messageids(), QStringList());
    if (stuck) {
        QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
        QVERIFY2(folder.dialogs().calls.first().text.contains(QStringLiteral("could not clear its notes")),
                 qPrintable(folder.dialogs().calls.first().text));
    } else {
        QCOMPARE(folder.sqlvalue(notein, QStringLiteral("SELECT COUNT(*) FROM letterstamps")), QVariant(0));
    }
}

// Yes to printing a cut pass's letter again, but its template has become unreadable: the letter goes
// back to scheduled, and prints unasked once the template is back.
void tst_followupletters::reprintwithunreadabletemplate()
{
    ProgramFolder folder;
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
    folder.sql(QStringLiteral("messagedata.mdb"), QStringLiteral(R"(UPDATE "table" SET jobstate = 1, jobtoken = 5)"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    folder.dialogs().answers.enqueue(true); // print again
    folder.dialogs().answers.enqueue(true); // keep scheduled

    runfollowupletters();

    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().calls.size(), 3);
    QVERIFY(folder.dialogs().calls.at(1).text.startsWith(QStringLiteral(
        "1 Letters could not be printed and stay scheduled:\n\n    Ann Lee: t.rtf (The file is missing.)")));
    QCOMPARE(storedjob(folder, 1).toInt(), 0);
    QCOMPARE(storedjob(folder, 1, "jobtoken").toLongLong(), 0);

    writetemplate(folder, QStringLiteral("t.rtf"));
    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
    QCOMPARE(recording->jobs, 1);
}

void tst_followupletters::failedunmarkisreported_data()
{
    QTest::addColumn<bool>("again"); // a cut pass's letters, printed again; else scheduled ones
    QTest::addColumn<QStringList>("firsts");
    QTest::addColumn<QString>("said"); // the box of problems
    const QString notputback = QStringLiteral(
        "1 letters could not be printed, and KELDO could not put them back on the schedule in messagedata.mdb: "
        "%1. They stay scheduled, and the next printing asks about them:\n"
        "    %2 Lee: t.rtf (Out of paper)");
    QTest::newRow("failed job") << false << QStringList{"Ann"} << notputback.arg("not put back: Ann", "Ann");
    QTest::newRow("printed again") << true << QStringList{"Ann"}
                                   << "1 letters could not be put back on the schedule, so they were not printed now. "
                                      "KELDO could not put them back on the schedule in messagedata.mdb: not put "
                                      "back: Ann. They stay scheduled, and the next "
                                      "printing asks about them again:\n    Ann Lee: t.rtf";
    QTest::newRow("two failed jobs, each letter not put back for its own reason")
        << false << QStringList{"Ann", "Bob"}
        << notputback.arg("not put back: Ann", "Ann") + u'\n' + notputback.arg("not put back: Bob", "Bob");
}

// A letter that should go back to scheduled and cannot is named, with why it could not, and stays
// marked, so the next pass asks about it; it is not counted among the letters kept scheduled.
void tst_followupletters::failedunmarkisreported()
{
    QFETCH(bool, again);
    QFETCH(QStringList, firsts);
    QFETCH(QString, said);
    ProgramFolder folder;
    scheduleletters(folder, firsts);
    if (again)
        folder.sql(QStringLiteral("messagedata.mdb"),
                   QStringLiteral(R"(UPDATE "table" SET jobstate = 1, jobtoken = 5)"));
    for (int id = 1; id <= firsts.size(); ++id)
        folder.sql(QStringLiteral("messagedata.mdb"),
                   QStringLiteral(R"(CREATE TRIGGER nounmark%1 BEFORE UPDATE OF jobstate ON "table" WHEN )"
                                  R"(NEW.jobstate = 0 AND OLD.messageid = %1 BEGIN SELECT RAISE(ABORT, )"
                                  R"('not put back: %2'); END)")
                       .arg(id)
                       .arg(firsts.at(id - 1)));
    HookBackend *printer = installhookprinter();
    if (!again)
        printer->atbegin = [&](int) { printer->failnextjob = QStringLiteral("Out of paper"); };
    folder.dialogs().answers.enqueue(true);

    runfollowupletters();

    const QList<keldo::test::ScriptedDialogs::Call> &calls = folder.dialogs().calls;
    QCOMPARE(calls.size(), again ? 3 : 2);
    QCOMPARE(calls.at(calls.size() - 2).title, QStringLiteral("Error"));
    QCOMPARE(calls.at(calls.size() - 2).text, said);
    QCOMPARE(calls.last().text, QStringLiteral("0 Letters Printed"));
    QCOMPARE(printer->jobs, 0);
    for (int id = 1; id <= firsts.size(); ++id)
        QCOMPARE(storedjob(folder, id).toInt(), 1);
}

// A pass that stops early (the agent's No cannot take the letters off) still shows what it found
// before: here a letter a cut pass printed whose stamp cannot be written.
void tst_followupletters::problemsbeforestopareshown()
{
    ProgramFolder folder;
    scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    folder.sql(
        QStringLiteral("messagedata.mdb"),
        QStringLiteral(R"(UPDATE "table" SET jobstate = CASE messageid WHEN 1 THEN 2 ELSE 1 END, jobtoken = 9)"));
    folder.sql(
        QStringLiteral("listings.mdb"),
        QStringLiteral("CREATE TRIGGER nostamp BEFORE UPDATE ON \"table\" BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    folder.sql(
        QStringLiteral("messagedata.mdb"),
        QStringLiteral(R"(CREATE TRIGGER nodelete BEFORE DELETE ON "table" BEGIN SELECT RAISE(ABORT, 'locked'); END)"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    folder.dialogs().answers.enqueue(false); // take Bob's letter off

    runfollowupletters();

    QCOMPARE(recording->jobs, 0);
    const QStringList said = folder.dialogs().texts();
    QVERIFY2(said.size() == 3 && said.at(1).startsWith(QStringLiteral("Error: ")), qPrintable(said.join(u'|')));
    QVERIFY2(said.at(1).startsWith(QStringLiteral("Error: KELDO could not take the 1 letters asked about off the "
                                                  "schedule, so printing stopped: they stay scheduled, and the next "
                                                  "printing asks about them again.\n")),
             qPrintable(said.at(1)));
    QVERIFY2(
        said.at(1).contains(QStringLiteral("\n1 letters were printed, but KELDO could not write their contact date "
                                           "and history in listings.mdb: locked.")),
        qPrintable(said.at(1)));
    QVERIFY(said.at(1).endsWith(QStringLiteral(":\n    Ann Lee: t.rtf")));
    QCOMPARE(messageids(), (QStringList{"1", "2"}));
}

void tst_followupletters::stopandcountareshown_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QStringList>("said"); // each in the text of a box, not only in its details
    QTest::addColumn<int>("staying");      // letters left on the schedule
    QTest::newRow("customer database held after a cut pass")
        << "held"
        << QStringList{"KELDO could not read Listing 21 from listings.mdb (another program may be using it), so "
                       "printing stopped. The 180 letters not printed stay scheduled.",
                       "so 20 letters of an earlier printing wait for the next printing:"}
        << 200;
    QTest::newRow("messages database locked after the 20th job")
        << "locked"
        << QStringList{"The messages database could not be changed, so printing stopped. The 10 letters not printed "
                       "stay scheduled.",
                       "The 20 letters printed could not be taken off the schedule. They stay scheduled"}
        << 30;
    QTest::newRow("letters asked about cannot be taken off")
        << "nodelete"
        << QStringList{"KELDO could not take the 20 letters asked about off the schedule, so printing stopped: they "
                       "stay scheduled, and the next printing asks about them again. The 5 letters not printed stay "
                       "scheduled."}
        << 25;
}

// A pass stops with long lists of letters: what the agent must act on, that printing stopped and how many
// letters stay scheduled, is in the box's own text, not only behind Show Details, and the counts are
// true.
void tst_followupletters::stopandcountareshown()
{
    QFETCH(QString, stop);
    QFETCH(QStringList, said);
    QFETCH(int, staying);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    const QString markfirst20 =
        QStringLiteral(R"(UPDATE "table" SET jobstate = ?, jobtoken = 5 WHERE messageid <= 20)");
    HookBackend *printer = installhookprinter();
    std::optional<BusyWaits> busy;
    std::optional<HeldLock> held;
    if (stop == QLatin1String("held")) {
        schedulemany(folder, 200, QStringLiteral("t.rtf"));
        folder.sql(QStringLiteral("messagedata.mdb"), markfirst20, {2});
        busy.emplace(state().listings_db);
        held.emplace(folder.datapath(QStringLiteral("listings.mdb")), "EXCLUSIVE");
    } else if (stop == QLatin1String("locked")) {
        schedulemany(folder, 30, QStringLiteral("t.rtf"));
        busy.emplace(state().message_db);
        printer->atend = [&](int job) {
            if (job == 20)
                held.emplace(folder.datapath(QStringLiteral("messagedata.mdb")));
        };
    } else {
        schedulemany(folder, 25, QStringLiteral("t.rtf"));
        folder.sql(QStringLiteral("messagedata.mdb"), markfirst20, {1});
        folder.sql(QStringLiteral("messagedata.mdb"),
                   QStringLiteral(R"(CREATE TRIGGER nodelete BEFORE DELETE ON "table" BEGIN SELECT )"
                                  R"(RAISE(ABORT, 'locked'); END)"));
        folder.dialogs().answers.enqueue(false); // take them off
    }

    runfollowupletters();
    held.reset();
    busy.reset();

    QStringList texts;
    for (const keldo::test::ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls)) {
        texts << call.text;
        QVERIFY2(call.text.count(u'\n') < 25, qPrintable(call.text.left(400)));
    }
    for (const QString &part : std::as_const(said))
        QVERIFY2(texts.join(u'\n').contains(part),
                 qPrintable(part + QStringLiteral(" | ") + texts.join(u'|').left(800)));
    QCOMPARE(messageids().size(), staying);
}

void tst_followupletters::eachletterlistedonce_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("under"); // the line it is listed under
    QTest::addColumn<QString>("next");  // the first box of the next pass
    QTest::newRow("printed at a cut pass, customer deleted since")
        << "Listing 99"
        << "1 letters printed at an earlier printing were finished now:"
        << "No Letters to Print";
    QTest::newRow("printed, neither recorded as printed nor stamped")
        << "Bob Lee"
        << "1 letters were printed, but KELDO could record neither that on the schedule nor"
        << "KELDO stopped while these letters were being printed. They may have come out of the printer "
           "already:\n\n    Bob Lee: t.rtf\n\nPrint them again? No takes them off the schedule.";
}

// Every box of a pass together names a letter once, under what happened to it, and what that line
// says the next pass does is what it does.
void tst_followupletters::eachletterlistedonce()
{
    QFETCH(QString, letter);
    QFETCH(QString, under);
    QFETCH(QString, next);
    ProgramFolder folder;
    HookBackend *printer = installhookprinter();
    if (letter == QLatin1String("Listing 99")) {
        scheduleletters(folder);
        addletter(folder, 9, 5, today, QStringLiteral("07:00"), 99);
        folder.sql(QStringLiteral("messagedata.mdb"),
                   QStringLiteral(R"(UPDATE "table" SET jobstate = 2, jobtoken = 5 WHERE messageid = 9)"));
    } else {
        scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
        // As Bob's job ends, neither the schedule nor the customers take a change.
        printer->atend = [&](int job) {
            if (job != 2)
                return;
            folder.sql(QStringLiteral("messagedata.mdb"),
                       QStringLiteral(R"(CREATE TRIGGER noprinted BEFORE UPDATE OF jobstate ON "table" WHEN )"
                                      R"(NEW.jobstate = 2 BEGIN SELECT RAISE(ABORT, 'locked'); END)"));
            folder.sql(QStringLiteral("listings.mdb"),
                       QStringLiteral(R"(CREATE TRIGGER nostamp BEFORE UPDATE ON "table" BEGIN SELECT )"
                                      R"(RAISE(ABORT, 'locked'); END)"));
        };
    }

    runfollowupletters();

    QStringList lines;
    for (const keldo::test::ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls)) {
        QVERIFY(call.detail.isEmpty());
        lines << call.text.split(u'\n');
    }
    const QStringList naming = lines.filter(letter);
    QVERIFY2(naming.size() == 1, qPrintable(lines.join(u'|')));
    qsizetype heading = lines.indexOf(naming.first());
    QVERIFY(naming.first().startsWith(QStringLiteral("    ")));
    while (heading > 0 && (lines.at(heading).isEmpty() || lines.at(heading).startsWith(u' ')))
        --heading;
    QVERIFY2(lines.at(heading).startsWith(under), qPrintable(lines.at(heading)));

    folder.sql(QStringLiteral("messagedata.mdb"), QStringLiteral("DROP TRIGGER IF EXISTS noprinted"));
    folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("DROP TRIGGER IF EXISTS nostamp"));
    printer->atend = nullptr;
    folder.dialogs().reset();
    runfollowupletters();
    QVERIFY(!folder.dialogs().calls.isEmpty());
    QCOMPARE(folder.dialogs().calls.first().text, next);
}

void tst_followupletters::longlistsfitthescreen_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("kept scheduled") << "kept";
    QTest::newRow("asked about") << "asked";
    QTest::newRow("printed, not stamped") << "notstamped";
    QTest::newRow("stopped by a held customer database") << "stopped";
}

// 200 letters in one list: each real box names the first few and how many more, and keeps the whole
// list in a part the agent can scroll; no box, with that part shown or not, is larger than a 1024x768
// screen. The boxes are saved as pictures under /tmp to be looked at.
void tst_followupletters::longlistsfitthescreen()
{
    QFETCH(QString, list);
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    const int count = 200;
    if (list == QLatin1String("kept"))
        schedulemany(folder, count, QStringLiteral("gone.rtf"));
    else if (list == QLatin1String("asked"))
        schedulemany(folder, count, QStringLiteral("t.rtf"), 1, 5);
    else
        schedulemany(folder, count, QStringLiteral("t.rtf"), 2, 5);
    if (list == QLatin1String("notstamped"))
        folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("CREATE TRIGGER nostamp BEFORE UPDATE ON \"table\" "
                                                                  "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // The first 20 letters a cut pass left printed, the rest scheduled.
    if (list == QLatin1String("stopped"))
        folder.sql(QStringLiteral("messagedata.mdb"),
                   QStringLiteral(R"(UPDATE "table" SET jobstate = 0, jobtoken = 0 WHERE messageid > 20)"));
    std::optional<BusyWaits> busy;
    std::optional<HeldLock> held;
    if (list == QLatin1String("stopped")) {
        busy.emplace(state().listings_db);
        held.emplace(folder.datapath(QStringLiteral("listings.mdb")), "EXCLUSIVE");
    }
    keldo::test::installrecordingprinter();
    RealBoxes boxes(false, QStringLiteral("/tmp/keldo-longlist-") + list);

    runfollowupletters();

    QVERIFY(!boxes.seen.isEmpty());
    const QRect screen(0, 0, 1024, 768);
    bool listed = false;
    for (const RealBoxes::Seen &box : std::as_const(boxes.seen)) {
        qInfo("%s box %dx%d, with its list %dx%d", qPrintable(list), box.size.width(), box.size.height(),
              box.withdetail.width(), box.withdetail.height());
        // Room is left for the title bar and a panel.
        QVERIFY2(box.size.width() <= screen.width() && box.size.height() <= screen.height() - 80,
                 qPrintable(box.text.left(200)));
        QVERIFY(box.withdetail.width() <= screen.width() && box.withdetail.height() <= screen.height() - 80);
        if (box.text.contains(QStringLiteral("more (Show Details... lists them all)"))) {
            listed = true;
            QVERIFY(box.withdetail.isValid());
            QVERIFY(box.text.count(u'\n') < 25);
        }
    }
    QVERIFY(listed);
}

// A pass leaves the schedule whole in messagedata.mdb: its write-ahead log is empty, and a copy of the
// file alone (as a backup of the .mdb files would be) shows the letters printed gone.
void tst_followupletters::passleavesnolog()
{
    ProgramFolder folder;
    scheduleletters(folder, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    keldo::test::installrecordingprinter();

    runfollowupletters();

    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 2 Letters Printed"});
    const QFileInfo log(folder.datapath(QStringLiteral("messagedata.mdb-wal")));
    QVERIFY(!log.exists() || log.size() == 0);
    QTemporaryDir copy;
    QVERIFY(QFile::copy(folder.datapath(QStringLiteral("messagedata.mdb")), copy.filePath(QStringLiteral("m.mdb"))));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup"));
        db.setDatabaseName(copy.filePath(QStringLiteral("m.mdb")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral(R"(SELECT COUNT(*) FROM "table")")) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup"));
}

void tst_followupletters::keptlogisreported_data()
{
    QTest::addColumn<QStringList>("firsts");
    QTest::addColumn<QString>("other"); // what another program does with the schedule: "read" or "write"
    QTest::addColumn<int>("from");      // from the end of this job on; 0: from before the pass
    QTest::addColumn<bool>("nostamp");  // the customers' stamps fail too
    QTest::addColumn<QStringList>("said");
    const QString inlog = QStringLiteral(
        "Error: The printing of %1 letters is recorded, but not yet all in messagedata.mdb itself: another program "
        "is reading messagedata.mdb, so the latest changes to it are only in the file messagedata.mdb-wal beside "
        "it. Copy the data folder only while KELDO is closed.");
    QTest::newRow("read from before the pass")
        << QStringList{"Ann"} << "read" << 0 << false << QStringList{inlog.arg(1), "Message: 1 Letters Printed"};
    QTest::newRow("read from the first job's end")
        << QStringList{"Ann", "Bob"} << "read" << 1 << false << QStringList{inlog.arg(2), "Message: 2 Letters Printed"};
    // A program writing keeps nothing from the file. Nothing of the letter is recorded anywhere: the box of
    // problems says so.
    QTest::newRow("written from the only job's end, the stamp failing")
        << QStringList{"Ann"} << "write" << 1 << true
        << QStringList{"Error: 1 letters were printed, but KELDO could record neither that on the schedule nor their "
                       "contact date and history. KELDO could not record them as printed in messagedata.mdb (another "
                       "program may be using it): database is locked. KELDO could not write their contact date and "
                       "history in listings.mdb: locked. They stay scheduled, and "
                       "the next printing asks about them:\n    Ann Lee: t.rtf",
                       "Message: 1 Letters Printed"};
    QTest::newRow("written from the second job's end")
        << QStringList{"Ann", "Bob"} << "write" << 2 << false
        << QStringList{"Error: The 2 letters printed could not be taken off the schedule. They stay scheduled, and "
                       "the next printing finishes them without printing them again. KELDO could not take them off "
                       "the schedule in messagedata.mdb (another program may be using it): database is locked.",
                       "Message: 2 Letters Printed"};
}

// Another program using the messages database as a pass ends: where its read keeps the latest changes
// in the log, the agent is told that a copy of messagedata.mdb alone would miss them; where the file
// holds every change, nothing is said of the log.
void tst_followupletters::keptlogisreported()
{
    QFETCH(QStringList, firsts);
    QFETCH(QString, other);
    QFETCH(int, from);
    QFETCH(bool, nostamp);
    QFETCH(QStringList, said);
    ProgramFolder folder;
    scheduleletters(folder, firsts);
    if (nostamp)
        folder.sql(QStringLiteral("listings.mdb"), QStringLiteral("CREATE TRIGGER nostamp BEFORE UPDATE ON \"table\" "
                                                                  "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    QVERIFY(QSqlQuery(state().message_db.handle()).exec(QStringLiteral("PRAGMA journal_mode = WAL")));
    const QString schedule = folder.datapath(QStringLiteral("messagedata.mdb"));
    const BusyWaits busy(state().message_db);
    std::optional<HeldRead> reading;
    std::optional<HeldLock> writing;
    const auto begin = [&] {
        if (other == QLatin1String("read"))
            reading.emplace(schedule);
        else
            writing.emplace(schedule);
    };
    HookBackend *printer = installhookprinter();
    printer->atend = [&](int job) {
        if (job == from)
            begin();
    };
    if (from == 0)
        begin();
    QTemporaryDir copy;
    const QString alone = copy.filePath(QStringLiteral("m.mdb"));

    runfollowupletters();

    // The file alone, as a copy of it taken now would be, beside the schedule as KELDO reads it.
    QVERIFY(QFile::copy(schedule, alone));
    const QStringList whole = joblist(schedule);
    reading.reset();
    writing.reset();
    QCOMPARE(folder.dialogs().texts(), said);
    if (other == QLatin1String("read"))
        QCOMPARE_NE(joblist(alone), whole);
    else
        QCOMPARE(joblist(alone), whole);
}

// Run with KELDO_CHILD_BATCH set, the executable is the child process of killedpassprintsonce.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("KELDO_CHILD_BATCH"))
        return runchildbatch(qEnvironmentVariable("KELDO_CHILD_BATCH"), qEnvironmentVariable("KELDO_CHILD_JOURNAL"),
                             qEnvironmentVariable("KELDO_CHILD_KILL"), qEnvironmentVariable("KELDO_CHILD_PAUSE"),
                             qEnvironmentVariable("KELDO_CHILD_SAID"));
    QTEST_DISABLE_KEYPAD_NAVIGATION
    tst_followupletters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_followupletters.moc"
