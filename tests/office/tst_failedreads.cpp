// A database another program holds, so that it cannot even be read: every window outside the record
// windows says so in one box naming the file and the reason, prints nothing, shows nothing as if it
// were all there is, and keeps what it showed; once the file is free again the same step works.

#include "core/printing/printer.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "core/ui/zipcode.h"
#include "correspondence/labels.h"
#include "correspondence/letter.h"
#include "correspondence/printaddress.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "prospects/prospect.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagecheck.h"
#include "scheduling/planner.h"
#include "sold/barchart.h"
#include "sold/graph.h"
#include "support/customerfixture.h"
#include "support/helddatabase.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace keldo;
using keldo::test::databasenamed;
using keldo::test::ProgramFolder;

namespace {

const char *const nametemplate = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear <firstname> <lastname>,\\par}";

letter &letterwith(ProgramFolder &folder, int mode)
{
    const QString path = QDir(folder.path()).filePath(QStringLiteral("letters/names.rtf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(nametemplate) < 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    letter &window = form<letter>();
    folder.dialogs().answers.enqueue(path);
    window.Command1_Click();
    state().lettermode = quint8(mode);
    return window;
}

void addsale(const ProgramFolder &folder, int id, const char *date)
{
    test::addrecord(folder, customerkind::sold,
                    {{"id", id}, {"datesold", date}, {"sellingprice", 100000}, {"commission", 3000}});
}

// Each step, run on a fresh copy after its setup; what it shows, prints or stores is what the test
// compares.
class Steps {
public:
    Steps(ProgramFolder &folder, RecordingBackend &printed) : m_folder(folder), m_printed(printed) {}

    void setup(const QString &step)
    {
        ProgramFolder &f = m_folder;
        if (step.startsWith(QLatin1String("letter"))) {
            test::opencustomers(f, customerkind::listing, test::numberedcustomers(2));
            // The letter to one record goes to the record the listing window shows.
            if (step != QLatin1String("letters"))
                QVERIFY(RecordWindow::openrecordbyid<listings>(1, nullptr));
            letterwith(f, step == QLatin1String("letters") ? 1 : 2);
        } else if (step == QLatin1String("labels")) {
            test::opencustomers(f, customerkind::prospect, test::numberedcustomers(2));
            QVERIFY(handofflabels(customerkind::prospect, QStringLiteral("No Active Prospects")));
        } else if (step == QLatin1String("envelopes")) {
            test::opencustomers(f, customerkind::listing, test::numberedcustomers(2));
            state().prefs.salespersonname = QStringLiteral("Pat Agent");
            showprintaddress(customerkind::listing);
        } else if (step == QLatin1String("graphs")) {
            // The charts show June with one sale; a second comes in before the held read.
            addsale(f, 1, "2025-06-02");
            form<graph>().Command1_Click();
            addsale(f, 2, "2025-06-20");
        } else if (step == QLatin1String("city look-up")) {
            m_boxes = new QWidget;
            m_city = new QLineEdit(QStringLiteral("kalamaz"), m_boxes);
            m_state = new QLineEdit(m_boxes);
            m_zip = new QLineEdit(m_boxes);
        } else {
            // The messages: one due since yesterday, one later today.
            test::addmessage(f,
                             {5, 4, QStringLiteral("2025-06-15"), QStringLiteral("08:00"), 0, QStringLiteral("due")});
            test::addmessage(f,
                             {7, 4, QStringLiteral("2025-06-16"), QStringLiteral("13:00"), 0, QStringLiteral("later")});
            test::mainwindowcountingarms(m_arms);
        }
        f.dialogs().reset();
    }

    void run(const QString &step)
    {
        if (step.startsWith(QLatin1String("letter")))
            form<letter>().Command2_Click();
        else if (step == QLatin1String("labels"))
            form<label>().Command1_Click(0);
        else if (step == QLatin1String("envelopes"))
            form<printaddress>().Command1_Click();
        else if (step == QLatin1String("graphs"))
            form<graph>().Command1_Click();
        else if (step == QLatin1String("city look-up"))
            citylookup(m_city, m_state, m_zip, nullptr);
        else if (step == QLatin1String("today's messages shown"))
            form<Form1>().Command12_Click();
        else if (step == QLatin1String("today's messages printed"))
            form<Form1>().Command13_Click();
        else
            checkmessages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the step left on screen, on paper and in the files.
    QStringList observed(const QString &step) const
    {
        QStringList seen{QStringLiteral("jobs %1").arg(m_printed.jobs)};
        for (const PrintOperation &op : test::operationsofkind(m_printed, PrintOperation::Text))
            seen << op.text;
        if (step == QLatin1String("labels"))
            seen << (loadedform<label>() ? QStringLiteral("window open") : QStringLiteral("window closed"));
        if (step == QLatin1String("graphs")) {
            const graph *window = loadedform<graph>();
            seen << (window->chart1->isHidden() ? QStringLiteral("charts hidden") : QStringLiteral("charts shown"));
            for (const BarRow &row : window->chart1->rows())
                seen << QStringLiteral("%1: %2").arg(row.label).arg(row.value);
        }
        if (step == QLatin1String("city look-up"))
            seen << QStringList{m_city->text(), m_state->text(), m_zip->text()}.join(u'|')
                 << (loadedform<zipcode>() ? QStringLiteral("zip window open") : QStringLiteral("no zip window"));
        if (step.contains(QLatin1String("message")))
            seen << QStringLiteral("windows ") + test::openmessageids().join(u' ')
                 << QStringLiteral("stored ") + test::storedmessages().join(u' ');
        return seen;
    }

    ~Steps() { delete m_boxes; }

private:
    ProgramFolder &m_folder;
    RecordingBackend &m_printed;
    int m_arms = 0;
    QWidget *m_boxes = nullptr;
    QLineEdit *m_city = nullptr, *m_state = nullptr, *m_zip = nullptr;
};

// The boxes that told something, not the questions the steps ask ("Print Labels?").
QList<test::ScriptedDialogs::Call> messageboxes(ProgramFolder &folder)
{
    QList<test::ScriptedDialogs::Call> boxes;
    for (const test::ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls))
        if (call.kind == QLatin1String("message"))
            boxes << call;
    return boxes;
}

} // namespace

class tst_failedreads : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void failedreadsaysso_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("afterwards"); // what the step gives once the file is free

        QTest::newRow("letters") << "letters"
                                 << "listings.mdb"
                                 << "the listings" << QStringList{"jobs 2"};
        QTest::newRow("letter") << "letter to the current record"
                                << "listings.mdb"
                                << "the listings" << QStringList{"jobs 1"};
        QTest::newRow("labels") << "labels"
                                << "prospect.mdb"
                                << "the prospects"
                                << QStringList{"jobs 1",       "First1 Last1", "1 Main St",         "Lansing, MI 48901",
                                               "First2 Last2", "2 Main St",    "Lansing, MI 48902", "window closed"};
        QTest::newRow("envelopes") << "envelopes"
                                   << "listings.mdb"
                                   << "the listings"
                                   << QStringList{"jobs 1",       "Pat Agent",         "First1 Last1",
                                                  "1 Main St",    "Lansing, MI 48901", "Pat Agent",
                                                  "First2 Last2", "2 Main St",         "Lansing, MI 48902"};
        QTest::newRow("graphs") << "graphs"
                                << "sold.mdb"
                                << "the sales" << QStringList{"jobs 0", "charts shown", "6/2025: 2"};
        QTest::newRow("city look-up") << "city look-up"
                                      << "zipcodes.mdb"
                                      << "the zip codes"
                                      << QStringList{"jobs 0", "Kalamazoo|MI|49001", "no zip window"};
        QTest::newRow("today's messages shown")
            << "today's messages shown"
            << "messagedata.mdb"
            << "the messages" << QStringList{"jobs 0", "windows 7", "stored 5:0 7:0"};
        QTest::newRow("today's messages printed")
            << "today's messages printed"
            << "messagedata.mdb"
            << "the messages"
            << QStringList{"jobs 1", "Messages for 6/16/2025", "1:00 PM", "later", "windows ", "stored 5:0 7:0"};
        QTest::newRow("due-message check") << "due-message check"
                                           << "messagedata.mdb"
                                           << "the messages" << QStringList{"jobs 0", "windows 5", "stored 5:1 7:0"};
    }

    void failedreadsaysso()
    {
        QFETCH(QString, step);
        QFETCH(QString, file);
        QFETCH(QString, records);
        QFETCH(QStringList, afterwards);
        ProgramFolder folder;
        RecordingBackend *printed = test::installrecordingprinter();
        Steps steps(folder, *printed);
        steps.setup(step);
        if (QTest::currentTestFailed())
            return;
        const int jobsbefore = printed->jobs;
        const QStringList before = steps.observed(step);
        {
            const test::HeldDatabase held(databasenamed(file));
            steps.run(step);
        }

        const QList<test::ScriptedDialogs::Call> boxes = messageboxes(folder);
        QCOMPARE(boxes.size(), 1);
        const test::ScriptedDialogs::Call said = boxes.first();
        QCOMPARE(said.title, QStringLiteral("Error"));
        const QString expected =
            QStringLiteral("KELDO could not read %1 in %2 (another program may be using it): ").arg(records, file);
        QVERIFY2(said.text.startsWith(expected), qPrintable(said.text));
        QVERIFY2(said.text.contains(QLatin1String("database is locked")), qPrintable(said.text));
        QCOMPARE(printed->jobs, jobsbefore);
        QCOMPARE(steps.observed(step), before);

        folder.dialogs().reset();
        steps.run(step);
        QCOMPARE(messageboxes(folder).size(), 0);
        QCOMPARE(steps.observed(step), afterwards);
    }

    // The minute tick's check says once that it cannot read the messages, or mark the due ones as
    // shown, however many ticks the file stays held; each due reminder waits unseen and pops up at the
    // first check that gets through. A later hold is said again.
    void duechecksaysonce_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<QString>("said");
        QTest::newRow("cannot be read") << QByteArray(
            "EXCLUSIVE") << "KELDO could not read the messages in messagedata.mdb (another program may be using it): ";
        QTest::newRow("cannot be marked")
            << QByteArray("IMMEDIATE")
            << "KELDO could not mark the reminders due as shown in messagedata.mdb (another program may be "
               "using it): ";
    }
    void duechecksaysonce()
    {
        QFETCH(QByteArray, hold);
        QFETCH(QString, said);
        ProgramFolder folder;
        int arms = 0;
        test::mainwindowcountingarms(arms);
        test::addmessage(folder, {5, 4, "2025-06-15", "08:00", 0, "due"});
        const auto heldforticks = [&] {
            const test::HeldDatabase held(databasenamed(QStringLiteral("messagedata.mdb")), hold.constData());
            for (int tick = 0; tick < 3; ++tick)
                checkmessages();
        };

        heldforticks();
        QCOMPARE(messageboxes(folder).size(), 1);
        QVERIFY2(messageboxes(folder).first().text.startsWith(said), qPrintable(messageboxes(folder).first().text));
        QCOMPARE(test::openmessageids(), QStringList());
        QCOMPARE(test::storedmessages(), QStringList{"5:0"});

        checkmessages();
        QCOMPARE(test::openmessageids(), QStringList{"5"});
        QCOMPARE(test::storedmessages(), QStringList{"5:1"});

        test::addmessage(folder, {6, 4, "2025-06-16", "08:30", 0, "due too"});
        heldforticks();
        QCOMPARE(messageboxes(folder).size(), 2);
        QVERIFY(messageboxes(folder).last().text.startsWith(said));
        checkmessages();
        QCOMPARE(test::openmessageids(), (QStringList{"5", "6"}));
        QCOMPARE(messageboxes(folder).size(), 2);
    }

    // A failed read and a failed mark are each told once on their own: a read that fails is told again
    // only once a read has worked since, a mark only once a mark has, whichever failed first.
    void readandmarktoldapart_data()
    {
        QTest::addColumn<QList<QByteArray>>(
            "holds");                          // per spell of ticks: EXCLUSIVE fails the read, IMMEDIATE the mark
        QTest::addColumn<QStringList>("told"); // per spell: the box it brings, if any
        QTest::newRow("read, then mark") << QList<QByteArray>{"EXCLUSIVE", "IMMEDIATE", "EXCLUSIVE", "IMMEDIATE"}
                                         << QStringList{"read", "mark", "read", ""};
        QTest::newRow("mark, then read") << QList<QByteArray>{"IMMEDIATE", "EXCLUSIVE", "IMMEDIATE", "EXCLUSIVE"}
                                         << QStringList{"mark", "read", "", "read"};
    }
    void readandmarktoldapart()
    {
        QFETCH(QList<QByteArray>, holds);
        QFETCH(QStringList, told);
        ProgramFolder folder;
        int arms = 0;
        test::mainwindowcountingarms(arms);
        test::addmessage(folder, {5, 4, "2025-06-15", "08:00", 0, "due"});
        const QHash<QString, QString> said{
            {"read", "KELDO could not read the messages in messagedata.mdb (another program may be using it): "},
            {"mark", "KELDO could not mark the reminders due as shown in messagedata.mdb (another program may "
                     "be using it): "}};
        QStringList expected;
        for (qsizetype spell = 0; spell < holds.size(); ++spell) {
            {
                const test::HeldDatabase held(databasenamed(QStringLiteral("messagedata.mdb")),
                                              holds.at(spell).constData());
                checkmessages();
                checkmessages();
            }
            if (!told.at(spell).isEmpty())
                expected << said.value(told.at(spell));
            const QList<test::ScriptedDialogs::Call> boxes = messageboxes(folder);
            QCOMPARE(boxes.size(), expected.size());
            for (qsizetype box = 0; box < boxes.size(); ++box)
                QVERIFY2(boxes.at(box).text.startsWith(expected.at(box)), qPrintable(boxes.at(box).text));
        }
        QCOMPARE(test::openmessageids(), QStringList());
        QCOMPARE(test::storedmessages(), QStringList{"5:0"});

        checkmessages();
        QCOMPARE(test::openmessageids(), QStringList{"5"});
        QCOMPARE(messageboxes(folder).size(), expected.size());
    }

    // Re-Schedule Message while the messages cannot be read still hands the reminder over whole: once
    // the scheduler saves, the new reminder stands in its place rather than beside it.
    void rescheduleheldreplaces()
    {
        ProgramFolder folder;
        int arms = 0;
        test::mainwindowcountingarms(arms);
        test::addmessage(folder, {7, 4, "2025-06-16", "08:15", 0, "Call Ann"});
        checkmessages();
        generalmessage *window = openmessagewindows().value(0);
        QVERIFY(window);
        {
            const test::HeldDatabase held(databasenamed(QStringLiteral("messagedata.mdb")));
            window->Command1_Click();
        }
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        QVERIFY(scheduler);
        scheduler->savemessage();
        QCOMPARE(test::storedmessages(), QStringList{"8:0"});
        QCOMPARE(messageboxes(folder).size(), 0);
    }

    // Opening a record from a planner entry or a reminder while its file is held: the record window
    // says so (once); the planner stays on its page and the reminder stays open and stored, so the
    // agent can try again, and once the file is free the same step opens the record.
    void heldrecordkeepsplannerandreminder()
    {
        ProgramFolder folder;
        test::addrecord(folder, customerkind::prospect, {{"id", 7}, {"first", "Cy"}, {"last", "Hart"}});
        test::addmessage(folder, {5, 2, "2025-06-15", "08:00", 0, "Call Cy", 7});
        int arms = 0;
        test::mainwindowcountingarms(arms); // the record openers
        form<prospect>();                   // its own view read first
        QVERIFY(showplanner(QDate(2025, 6, 16)));
        planner &page = form<planner>();
        page.td[0]->setText(QStringLiteral("Call Cy"));
        page.tp[0]->setText(QStringLiteral("27"));
        checkmessages();
        generalmessage *reminder = openmessagewindows().value(0);
        QVERIFY(reminder);
        folder.dialogs().reset();
        {
            const test::HeldDatabase held(databasenamed(QStringLiteral("prospect.mdb")));
            page.td_DblClick(0);
            QCOMPARE(messageboxes(folder).size(), 1);
            reminder->Command3_Click();
            QCOMPARE(messageboxes(folder).size(), 2);
        }
        QVERIFY(page.isVisible());
        QCOMPARE(page.td[0]->text(), QStringLiteral("Call Cy"));
        QCOMPARE(page.tp[0]->text(), QStringLiteral("27"));
        QCOMPARE(test::openmessageids(), QStringList{"5"});
        QCOMPARE(test::storedmessages(), QStringList{"5:1"});

        page.td_DblClick(0);
        QVERIFY(!page.isVisible());
        QVERIFY(form<prospect>().isVisible());
        QCOMPARE(messageboxes(folder).size(), 2);
    }
};

QTEST_MAIN(tst_failedreads)
#include "tst_failedreads.moc"
