#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "correspondence/followupletters.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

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

    QCOMPARE(folder.dialogs().texts(),
             (QStringList{"Message: 1 Letters could not be printed and stay scheduled", "Message: 4 Letters Printed"}));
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
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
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
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    recording->failnextjob = QStringLiteral("Out of paper");
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(),
             (QStringList{"Message: 1 Letters could not be printed and stay scheduled", "Message: 0 Letters Printed"}));
    QCOMPARE(messageids(), QStringList{"1"});
    QCOMPARE(storedfield(folder, 1, 1, QStringLiteral("datelastcontact")).toString(), QStringLiteral("2025-01-01"));

    folder.dialogs().reset();
    runfollowupletters();
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: 1 Letters Printed"});
    QCOMPARE(messageids(), QStringList());
}

// A letter printed whose customer cannot be stamped is still taken off the schedule (it went out),
// and the agent is told.
void tst_followupletters::failedstampisreported()
{
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
    folder.sql(
        QStringLiteral("listings.mdb"),
        QStringLiteral("CREATE TRIGGER nostamp BEFORE UPDATE ON \"table\" BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    runfollowupletters();
    QCOMPARE(recording->jobs, 1);
    QCOMPARE(folder.dialogs().calls.size(), 2);
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
    QVERIFY(folder.dialogs().calls.first().text.contains(QStringLiteral("Ann Lee")));
    QCOMPARE(folder.dialogs().calls.last().text, QStringLiteral("0 Letters Printed"));
    QCOMPARE(messageids(), QStringList());
}

// Margins with no room between them: nothing printed, stamped or deleted.
void tst_followupletters::nomarginroom()
{
    ProgramFolder folder;
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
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
    writetemplate(folder, QStringLiteral("t.rtf"));
    addperson(folder, 1, 1, QStringLiteral("Ann"));
    addperson(folder, 1, 2, QStringLiteral("Bob"));
    addletter(folder, 1, 5, today, QStringLiteral("08:00"), 1);
    addletter(folder, 2, 5, today, QStringLiteral("09:00"), 2);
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

QTEST_MAIN(tst_followupletters)
#include "tst_followupletters.moc"
