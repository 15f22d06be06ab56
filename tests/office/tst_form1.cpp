/*
 * Drives the main window through its buttons, menu, timer tick and web label, and checks what it
 * opens, asks, prints and stores. Form1 reaches the rest of the program through function members,
 * which watch() replaces with lambdas that append to a Calls log. A test can therefore read the
 * order of the arm, check, letters, open and view calls. Dialogs are ScriptedDialogs that queue
 * answers and record each call, swapped for subclasses through setdialogs, and printing goes to a
 * RecordingBackend through setprinterbackend. Each test builds its ProgramFolder, which can also
 * set the clock, before it takes form<Form1>().
 */
#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "office/paymentcalculator.h"
#include "office/preferenceswindow.h"
#include "sold/graph.h"

#include "support/messagefixture.h"
#include "support/programfolder.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace keldo;

namespace {

// Records the addresses the desktop was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every address handed to open, in the order received; webLabel counts them.
    QList<QUrl> opened;
public slots:
    // Registered through QDesktopServices::setUrlHandler, which calls this slot by name with the
    // address instead of opening it.
    void open(const QUrl &url) { opened << url; }
};

// Notes what the stored preferences row says at the moment a question is asked.
class QuestionWitness : public test::ScriptedDialogs {
public:
    // Must be set before the first question is asked, since confirm reads the stored row through
    // it.
    test::ProgramFolder *folder = nullptr;
    QStringList lastdateatquestion;
    // Reads lastdate from database.mdb at the moment of asking, then answers as the base class
    // does. dailyQuestion uses this to show that the row was saved before the question.
    bool confirm(QWidget *parent, const QString &title, const QString &text) override
    {
        lastdateatquestion << folder->sqlvalue("database.mdb", "SELECT lastdate FROM preference_table").toString();
        return ScriptedDialogs::confirm(parent, title, text);
    }
};

// A print-setup dialog in which the user picks a PDF file (or cancels).
class PdfChoice : public test::ScriptedDialogs {
public:
    QString path;
    // Logged as a "printsetup" call like any other dialog, so tests can count it.
    bool printersetup(QWidget *, QPrinter *printer) override
    {
        calls.append({"printsetup", QString(), QString()});
        // An empty path acts as cancel: the call returns false and the printer is left untouched.
        if (path.isEmpty())
            return false;
        // Otherwise the printer is pointed at a PDF file at path.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return true;
    }
};

// Takes seen last, with a default of 0, and passes the fields on in the fixture's order: id, type,
// date, time, seen, text.
void addmessage(test::ProgramFolder &folder, int id, int type, const QString &date, const QString &time,
                const QString &text, int seen = 0)
{
    test::addmessage(folder, {id, type, date, time, seen, text});
}

} // namespace

class tst_form1 : public QObject {
    Q_OBJECT

    struct Calls {
        // The hook calls, in the order Form1 made them.
        QStringList log;
    };

    // Hooks that log instead of calling into other folders.
    static void watch(Form1 &window, Calls &calls)
    {
        // The lambdas hold calls by reference, so it must stay alive as long as the window can
        // fire these hooks. Each hook only adds one entry, such as "open 2" for message 2, and
        // opens or prints nothing.
        window.armMTimer1 = [&calls] { calls.log << "arm"; };
        window.checkmessages = [&calls] { calls.log << "check"; };
        window.printfollowupletters = [&calls] { calls.log << "letters"; };
        window.openmessagewindow = [&calls](const keldo::StoredMessage &m) {
            calls.log << "open " + QString::number(m.messageid);
        };
        window.viewdocument = [&calls](const QString &path) { calls.log << "view " + path; };
    }

private slots:
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Rows and columns count from the top left, where Command9 sits.
        QTest::newRow("Command9") << "Command9"
                                  << "Current Listings" << 0 << 0;
        QTest::newRow("Command3") << "Command3"
                                  << "Prospects" << 0 << 1;
        QTest::newRow("Command7") << "Command7"
                                  << "Homes Sold" << 0 << 2;
        QTest::newRow("Command2") << "Command2"
                                  << "Daily Planner && To Do List" << 0 << 3;
        QTest::newRow("Command1") << "Command1"
                                  << "Address Book" << 1 << 0;
        QTest::newRow("Command5") << "Command5"
                                  << "Word Processor" << 1 << 1;
        QTest::newRow("Command4") << "Command4"
                                  << "Payment Calculator" << 1 << 2;
        QTest::newRow("Command6") << "Command6"
                                  << "Graphs" << 1 << 3;
        QTest::newRow("Command10") << "Command10"
                                   << "Preferences" << 2 << 0;
        QTest::newRow("Command11") << "Command11"
                                   << "Schedule Message" << 2 << 1;
        QTest::newRow("Command12") << "Command12"
                                   << "Show Today's Messages" << 2 << 2;
        QTest::newRow("Command13") << "Command13"
                                   << "Print Today's Messages" << 2 << 3;
        QTest::newRow("Command14") << "Command14"
                                   << "Print Scheduled Letters" << 3 << 0;
        QTest::newRow("Command8") << "Command8"
                                  << "EXIT" << 3 << 3;
    }

    // Each button in its place of the 4 by 4 grid, found by its name.
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, row);
        QFETCH(int, column);
        test::ProgramFolder folder;
        Form1 &window = form<Form1>();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's title must read exactly as shown once it is exposed.
        QCOMPARE(window.windowTitle(), QString("KELDO: Brovik"));
        auto *button = window.findChild<QPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        // The grid's pitch is measured from three buttons: Command9 at (0,0), Command3 beside it
        // and Command1 below it. Each pitch must exceed the button's size so neighbours cannot
        // overlap. Command8 at (3,3) must then sit three pitches right of and three pitches below
        // Command9.
        const QPoint origin = window.Command9->geometry().topLeft();
        const int columnpitch = window.Command3->x() - origin.x();
        const int rowpitch = window.Command1->y() - origin.y();
        QVERIFY(columnpitch > button->width() && rowpitch > button->height());
        QCOMPARE(button->x() - origin.x(), column * columnpitch);
        QCOMPARE(button->y() - origin.y(), row * rowpitch);
    }

    void tabOrderAndMenu()
    {
        test::ProgramFolder folder;
        Form1 &window = form<Form1>();
        const QStringList order{"Command9",  "Command3",  "Command7",  "Command2",  "Command1",
                                "Command5",  "Command4",  "Command6",  "Command10", "Command11",
                                "Command12", "Command13", "Command14", "Command8"};
        // Walks the focus chain from Command9, noting only push buttons, until it comes back to
        // Command9 or has 14 names, the length of the expected order.
        QWidget *w = window.Command9;
        QStringList seen;
        do {
            if (qobject_cast<QPushButton *>(w))
                seen << w->objectName();
            w = w->nextInFocusChain();
        } while (w != window.Command9 && seen.size() < 14);
        QCOMPARE(seen, order);

        QCOMPARE(window.mfile->title(), QString("&File"));
        QStringList items;
        // Each item is given as objectName=text, so both the name and the caption with its &
        // mnemonic are checked.
        for (QAction *action : window.mfile->actions())
            items << action->objectName() + "=" + action->text();
        QCOMPARE(items, (QStringList{"mviewinstr=View &Instructions", "mviewtutorial=View &Tutorial",
                                     "m_changeprinter=Change Default &Printer", "m_version=&Version && Build Date"}));
        window.m_version->trigger();
        // The version item shows one box and nothing else.
        QCOMPARE(folder.dialogs().texts(), QStringList{"KELDO: KELDO 1.0 Build Date 11/23/05"});
    }

    void loadArmsAndChecks()
    {
        test::ProgramFolder folder;
        addmessage(folder, 7, 1, "2020-01-01", "08:00", "old");
        Form1 &window = form<Form1>();
        Calls calls;
        watch(window, calls);
        // load runs twice, yet the log holds one arm and one check, so the second load does no
        // work. The old 2020 message gives a load something it could read.
        window.load();
        window.load();
        QCOMPARE(calls.log, (QStringList{"arm", "check"}));
        QVERIFY(!state().message_rs.isopen()); // the check reads the messages, not the load
    }

    void buttonsThatOpen()
    {
        test::ProgramFolder folder;
        Form1 &window = form<Form1>();
        Calls calls;
        watch(window, calls);
        QTest::mouseClick(window.Command4, Qt::LeftButton);
        QVERIFY(loadedform<paymentcalculator>() && loadedform<paymentcalculator>()->isVisible());
        QTest::mouseClick(window.Command6, Qt::LeftButton);
        QVERIFY(loadedform<graph>() && loadedform<graph>()->isVisible());
        QTest::mouseClick(window.Command10, Qt::LeftButton);
        QVERIFY(loadedform<preferences>() && loadedform<preferences>()->isVisible());
        QTest::mouseClick(window.Command11, Qt::LeftButton);
        // Schedule Message sets the type of the new message to 4.
        QCOMPARE(int(state().newmessagetype), 4);
        // Print Scheduled Letters goes straight to the letters hook. "letters" is first in the log
        // because the three window buttons above call no hook.
        QTest::mouseClick(window.Command14, Qt::LeftButton);
        window.mviewinstr->trigger();
        window.mviewtutorial->trigger();
        // Instructions and tutorial open documents under the folder's data directory through
        // viewdocument.
        QCOMPARE(calls.log, (QStringList{"letters", "view " + folder.path() + "/data/KELDO_Documentation.rtf",
                                         "view " + folder.path() + "/data/KELDO_Tutorial.rtf"}));
        QVERIFY(folder.dialogs().calls.isEmpty()); // no question before the batch
    }

    // The main window guards every window of the run: Alt with a letter that is no mnemonic types
    // nothing into a box of a window it opened.
    void altLettersTypeNothing()
    {
        test::ProgramFolder folder;
        Form1 &window = form<Form1>();
        QTest::mouseClick(window.Command4, Qt::LeftButton);
        paymentcalculator *calculator = loadedform<paymentcalculator>();
        QVERIFY(calculator);
        auto *box = calculator->findChild<QLineEdit *>();
        QVERIFY(box);
        box->setText("John");
        box->selectAll();
        // With the text selected, Alt+U must leave "John" in place. A plain U then replaces the
        // selection with "u", showing that the box still takes typing.
        QTest::keyClick(box, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(box->text(), QString("John"));
        QTest::keyClick(box, Qt::Key_U);
        QCOMPARE(box->text(), QString("u"));
    }

    void exitEndsProgram_data()
    {
        QTest::addColumn<bool>("closebox");
        QTest::newRow("EXIT") << false;
        QTest::newRow("close box") << true;
    }

    void exitEndsProgram()
    {
        // Both the EXIT button and the window's close box must end the run with exit code 0 and
        // ask nothing.
        QFETCH(bool, closebox);
        test::ProgramFolder folder;
        Form1 &window = form<Form1>();
        window.show();
        QVERIFY(!state().programended);
        if (closebox)
            window.close();
        else
            QTest::mouseClick(window.Command8, Qt::LeftButton);
        QVERIFY(state().programended);
        QCOMPARE(state().exitcode, 0);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    void webLabel_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        // Only http and https addresses with a host open, whatever the case of the scheme. Local
        // files, programs, other schemes, scripts, a missing host and an empty address open
        // nothing.
        QTest::newRow("https") << "https://www.example.com/keldo" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("other scheme") << "ftp://example.org" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void webLabel()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        test::ProgramFolder folder;
        QFile settings(folder.datapath("keldo.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The address is written quoted under [Program] in keldo.ini, which the window reads when
        // it is shown.
        settings.write("[Program]\nWebAddress=\"" + address.toUtf8() + "\"\n");
        settings.close();
        UrlRecorder recorder;
        // Handlers are set for every scheme the rows use, so an address that would open reaches
        // the recorder and never a real browser.
        for (const char *scheme : {"http", "https", "HTTPS", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        Form1 &window = form<Form1>();
        window.show();
        QCOMPARE(window.Label4->text(), address);
        QTest::mouseClick(window.Label4, Qt::LeftButton);
        QCOMPARE(recorder.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(recorder.opened[0].toString().toLower(), QUrl(address).toString().toLower());
        // Removed again so the handlers do not outlive recorder.
        for (const char *scheme : {"http", "https", "HTTPS", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void shippedWebAddress()
    {
        test::ProgramFolder folder;
        // The default settings of a new folder give an https address.
        QVERIFY(form<Form1>().webaddress().startsWith("https://"));
    }

    // The once-a-day question: only when the row was last saved before today, saved before asking,
    // asked at most once a day whatever the answer; the due-message check runs on every tick first.
    void dailyQuestion()
    {
        // The clock stands at 9:00 on 16 June 2025.
        test::ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        auto witness = std::make_unique<QuestionWitness>();
        QuestionWitness &dialogs = *witness;
        dialogs.folder = &folder;
        setdialogs(std::move(witness));
        // The row was last saved on 13 June, before today, so the first tick must ask.
        // loadpreferences makes the program read that date.
        folder.sql("database.mdb", "UPDATE preference_table SET lastdate = '2025-06-13'");
        QVERIFY(loadpreferences());
        Form1 &window = form<Form1>();
        Calls calls;
        watch(window, calls);

        dialogs.answers.enqueue(false);
        // The first tick arms and checks, then asks the question, answered no. The witness shows
        // lastdate already set to 16 June when the question is asked.
        window.MTimer1_Timer();
        QCOMPARE(calls.log, (QStringList{"arm", "check"}));
        QCOMPARE(dialogs.texts(), QStringList{"Are You Sure?: Print Follow Up Letters?"});
        QCOMPARE(dialogs.lastdateatquestion, QStringList{"2025-06-16"});

        // Two more ticks that day arm and check each time but ask nothing more.
        window.MTimer1_Timer();
        window.MTimer1_Timer();
        QCOMPARE(calls.log, (QStringList{"arm", "check", "arm", "check", "arm", "check"}));
        QCOMPARE(dialogs.calls.size(), 1);

        // Just after midnight on the 17th the question comes again; answered yes, the letters hook
        // follows the check. mid(6) skips the six entries from the three earlier ticks.
        test::ProgramFolder::setnow(QDateTime(QDate(2025, 6, 17), QTime(0, 1)));
        dialogs.answers.enqueue(true);
        window.MTimer1_Timer();
        QCOMPARE(calls.log.mid(6), (QStringList{"arm", "check", "letters"}));
        QCOMPARE(dialogs.lastdateatquestion, (QStringList{"2025-06-16", "2025-06-17"}));
        // A further tick that day asks nothing, leaving two questions in all.
        window.MTimer1_Timer();
        QCOMPARE(dialogs.calls.size(), 2);
    }

    // Something saved the row earlier today: no question at all.
    void noQuestionAfterSaveToday()
    {
        test::ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        // savepreferences stamps today's date, so the tick checks and asks nothing.
        QVERIFY(savepreferences());
        Form1 &window = form<Form1>();
        Calls calls;
        watch(window, calls);
        window.MTimer1_Timer();
        QCOMPARE(calls.log, (QStringList{"arm", "check"}));
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    void todaysMessages()
    {
        test::ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(12, 0)));
        Form1 &window = form<Form1>();
        Calls calls;
        watch(window, calls);
        // With no messages, the button says so in one box and calls only arm.
        window.Command12_Click();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Messages Scheduled Today"});
        QCOMPARE(calls.log, QStringList{"arm"});

        // Six messages; only the unseen ones of today with types 1, 4 and 2 should open.
        addmessage(folder, 1, 1, "2025-06-16", "16:00", "call back");
        addmessage(folder, 2, 4, "2025-06-16", "08:00", "coffee");
        addmessage(folder, 3, 5, "2025-06-16", "07:00", "a scheduled letter");
        addmessage(folder, 4, 2, "2025-06-17", "07:00", "tomorrow");
        addmessage(folder, 5, 3, "2025-06-16", "09:00", "already seen", 1);
        addmessage(folder, 6, 2, "2025-06-16", "13:30", "after lunch");
        calls.log.clear();
        window.Command12_Click();
        // Only messages 2, 6 and 1 open, in order of time: 08:00, 13:30, 16:00. Message 3 of type
        // 5, message 4 dated tomorrow and the seen message 5 stay shut.
        QCOMPARE(calls.log, (QStringList{"arm", "open 2", "open 6", "open 1"}));
        // Showing them marks nothing.
        QCOMPARE(folder.sqlvalue("messagedata.mdb", "SELECT sum(messageflag) FROM \"table\"").toInt(), 1);
    }

    void printTodaysMessages()
    {
        test::ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(12, 0)));
        // recording keeps a reference into the backend that setprinterbackend now owns.
        auto backend = std::make_unique<RecordingBackend>();
        RecordingBackend &recording = *backend;
        setprinterbackend(std::move(backend));
        Form1 &window = form<Form1>();
        window.Command13_Click();
        // No job is started when there is nothing to print.
        QCOMPARE(recording.jobs, 0);
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Messages Scheduled Today"});

        // The padding around "call back" is trimmed, the CR LF in message 2 splits it into two
        // printed lines, and message 3 of type 6 is left out.
        addmessage(folder, 1, 1, "2025-06-16", "16:00", "  call back  ");
        addmessage(folder, 2, 4, "2025-06-16", "08:00", "coffee\r\nwith Sam");
        addmessage(folder, 3, 6, "2025-06-16", "07:00", "a scheduled letter");
        // The font size is set to 14 beforehand. Every printed line must still come out in Arial
        // at size 10, and the printer must be left at size 10, neither bold nor underlined.
        printer().setfontsize(14);
        window.Command13_Click();
        QCOMPARE(recording.jobs, 1);
        QStringList printed;
        double previous = -1;
        double lineheight = 0;
        for (const PrintOperation &op : recording.operations) {
            if (op.kind != PrintOperation::Text)
                continue;
            printed << QString("%1%2%3").arg(op.bold ? "B " : "", op.underline ? "U " : "", op.text);
            QCOMPARE(op.fontname, QString("Arial"));
            QCOMPARE(op.fontsize, 10.0);
            // Every text operation must sit lower on the page than the one before it.
            QVERIFY(op.at.y() > previous);
            if (previous >= 0 && lineheight == 0)
                lineheight = op.at.y() - previous;
            previous = op.at.y();
        }
        // The heading is bold and underlined, with the date as m/d/yyyy. Each time is bold in
        // 12-hour form and followed by its text lines in plain type, ordered by time, so 8:00 AM
        // comes before 4:00 PM.
        QCOMPARE(printed, (QStringList{"B U Messages for 6/16/2025", "B 8:00 AM", "coffee", "with Sam", "B 4:00 PM",
                                       "call back"}));
        // The heading, then an empty line before the first time.
        const auto texts = std::count_if(recording.operations.begin(), recording.operations.end(),
                                         [](const PrintOperation &op) { return op.kind == PrintOperation::Text; });
        QCOMPARE(texts, 6);
        QCOMPARE(recording.operations.back().kind, PrintOperation::End);
        QVERIFY(!printer().fontbold() && !printer().fontunderline());
        QCOMPARE(printer().fontsize(), 10.0);
    }

    void changePrinter()
    {
        test::ProgramFolder folder;
        auto choice = std::make_unique<PdfChoice>();
        PdfChoice &dialogs = *choice;
        setdialogs(std::move(choice));
        setprinterbackend(std::make_unique<RecordingBackend>());
        Form1 &window = form<Form1>();
        // printerok is set to 0 so the later check shows that the choice leaves it alone.
        state().printerok = 0;

        // A cancelled choice keeps the recording backend, though the setup dialog was still shown
        // once.
        window.m_changeprinter->trigger(); // cancelled
        QCOMPARE(printer().backend().description(), QString("Recording"));
        QCOMPARE(dialogs.calls.size(), 1);

        dialogs.path = folder.path() + "/printout.pdf";
        window.m_changeprinter->trigger();
        QVERIFY(!QFile::exists(dialogs.path)); // choosing prints nothing
        QCOMPARE(dialogs.calls.at(1).kind, QString("printsetup"));
        // Printing after the choice writes the PDF, so a non-empty file proves the choice took
        // effect.
        printer().print("to the file");
        QVERIFY(printer().enddoc());
        QVERIFY(QFile(dialogs.path).size() > 0);
        QCOMPARE(dialogs.calls.size(), 2);   // no message after the choice
        QCOMPARE(int(state().printerok), 0); // not re-evaluated

        // The choice is kept for the next run.
        setprinterbackend(std::make_unique<RecordingBackend>());
        // A fresh backend followed by restoreprinter mirrors the next run, which must bring back
        // the PDF choice by its path.
        QVERIFY(restoreprinter());
        QCOMPARE(printer().backend().description(), "PDF file " + dialogs.path);
    }
};

QTEST_MAIN(tst_form1)
#include "tst_form1.moc"
