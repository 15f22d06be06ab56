// The due check, the message windows it and Show Today's Messages open, their buttons and close
// rule, and Print Today's Messages.
#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "core/ui/routines.h"
#include "office/form1.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagecheck.h"
#include "support/messagefixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using keldo::test::addmessage;
using keldo::test::openmessageids;
using keldo::test::ProgramFolder;
using keldo::test::storedmessages;

namespace {

// The fixed clock: Monday 16 June 2025, 9:00 in the morning.
const QDate today(2025, 6, 16);

} // namespace

// Drives the due check, the two main-window buttons for today's messages, the message windows they
// open, their Delete and Re-Schedule buttons, and the printed list.
class tst_messagecheck : public QObject {
    Q_OBJECT

    int arms = 0;

    // The main window, not loaded, with its minute timer's arming counted.
    Form1 &mainwindow() { return keldo::test::mainwindowcountingarms(arms); }

    // Both helpers press the main window's buttons through their click handlers: Command12 opens
    // today's message windows and Command13 prints them.
    void showtodaysmessages() { mainwindow().Command12_Click(); }
    void printtodaysmessages() { mainwindow().Command13_Click(); }

private slots:
    // The arm count restarts for each test, so a test sees only whether its own action armed the
    // minute timer.
    void init() { arms = 0; }
    // Destroys message windows whose deletion was deferred, so one test's windows are not counted
    // in the next.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Due means a reminder of types 1 to 4, not yet seen, dated before today or today at or before
    // 9:00; a minute after 9:00 is not due, and letter types 5 and 7 never are, even when past.
    void dueselection_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("due");
        QTest::newRow("yesterday, late") << 4 << QStringLiteral("2025-06-15") << QStringLiteral("23:59") << 0 << true;
        QTest::newRow("last year") << 1 << QStringLiteral("2024-12-31") << QStringLiteral("08:00") << 0 << true;
        QTest::newRow("today, earlier") << 2 << QStringLiteral("2025-06-16") << QStringLiteral("08:59") << 0 << true;
        QTest::newRow("today, exactly now")
            << 3 << QStringLiteral("2025-06-16") << QStringLiteral("09:00") << 0 << true;
        QTest::newRow("today, a minute later")
            << 4 << QStringLiteral("2025-06-16") << QStringLiteral("09:01") << 0 << false;
        QTest::newRow("today, afternoon") << 4 << QStringLiteral("2025-06-16") << QStringLiteral("13:00") << 0 << false;
        QTest::newRow("tomorrow, early") << 4 << QStringLiteral("2025-06-17") << QStringLiteral("00:00") << 0 << false;
        QTest::newRow("seen already") << 4 << QStringLiteral("2025-06-15") << QStringLiteral("08:00") << 1 << false;
        QTest::newRow("listing letter") << 5 << QStringLiteral("2025-06-15") << QStringLiteral("08:00") << 0 << false;
        QTest::newRow("sold letter") << 7 << QStringLiteral("2025-06-16") << QStringLiteral("08:00") << 0 << false;
    }

    void dueselection()
    {
        QFETCH(int, type);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, flag);
        QFETCH(bool, due);
        ProgramFolder folder;
        mainwindow();
        addmessage(folder, {5, type, date, time, flag});
        checkmessages();
        QCOMPARE(arms, 0); // the tick arms the timer, not the check
        QCOMPARE(openmessageids(), due ? QStringList{QStringLiteral("5")} : QStringList{});
        // The check marks a due reminder seen by setting its flag to 1, and leaves any other flag
        // as it was.
        QCOMPARE(storedmessages(), QStringList{QStringLiteral("5:") + QString::number(due ? 1 : flag)});
        // Once seen, a later check does not open it again.
        checkmessages();
        // The second check finds the reminder marked seen and opens no second window.
        QCOMPARE(openmessageids().size(), due ? 1 : 0);
    }

    void openingorder()
    {
        ProgramFolder folder;
        mainwindow();
        // Of these five, ids 1 to 4 are due at 9:00, and 5 at 10:00 is not.
        addmessage(folder, {1, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:00")});
        addmessage(folder, {2, 4, QStringLiteral("2025-06-14"), QStringLiteral("10:00")});
        addmessage(folder, {3, 1, QStringLiteral("2025-06-16"), QStringLiteral("07:15")});
        addmessage(folder, {4, 4, QStringLiteral("2025-06-14"), QStringLiteral("09:30")});
        addmessage(folder, {5, 4, QStringLiteral("2025-06-16"), QStringLiteral("10:00")});
        checkmessages();
        // Due reminders open oldest first by date and time: 14 June 9:30, 14 June 10:00, 16 June
        // 7:15, 16 June 8:00.
        QCOMPARE(openmessageids(), (QStringList{"4", "2", "3", "1"}));
        QCOMPARE(storedmessages(), (QStringList{"1:1", "2:1", "3:1", "4:1", "5:0"}));

        // The clock moves on: the 10:00 reminder opens at the first check at or after 10:00.
        ProgramFolder::setnow(QDateTime(today, QTime(9, 59, 59)));
        // At 9:59:59 the 10:00 reminder is still a second away, so the windows stay four.
        checkmessages();
        QCOMPARE(openmessageids().size(), 4);
        ProgramFolder::setnow(QDateTime(today, QTime(10, 0, 30)));
        checkmessages();
        // At 10:00:30 it is due and opens after the others.
        QCOMPARE(openmessageids().last(), QStringLiteral("5"));
    }

    // Several due reminders open as a cascade: each window a step down and right of the one before.
    void cascade()
    {
        ProgramFolder folder;
        mainwindow();
        // Three reminders due at 8:01, 8:02 and 8:03, which open in that order.
        for (int id = 1; id <= 3; ++id)
            addmessage(folder, {id, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:0%1").arg(id)});
        checkmessages();
        const QList<generalmessage *> windows = openmessagewindows();
        QCOMPARE(windows.size(), 3);
        // Each window sits 360 twips, a quarter inch, right and down from the one before.
        const QPoint step(pixelsfromtwips(360), pixelsfromtwips(360));
        QCOMPARE(windows[1]->frameGeometry().topLeft(), windows[0]->frameGeometry().topLeft() + step);
        QCOMPARE(windows[2]->frameGeometry().topLeft(), windows[1]->frameGeometry().topLeft() + step);
    }

    void nothingdue()
    {
        ProgramFolder folder;
        mainwindow();
        checkmessages();
        QVERIFY(openmessageids().isEmpty());
        // An empty store opens nothing and shows no dialog either.
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    void window_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("viewcaption"); // empty: no view button
        // Listing and sold reminders offer View Customer, prospect reminders View Prospect, and
        // general reminders no view button.
        QTest::newRow("listing reminder") << 1 << QStringLiteral("View Customer");
        QTest::newRow("prospect reminder") << 2 << QStringLiteral("View Prospect");
        QTest::newRow("sold reminder") << 3 << QStringLiteral("View Customer");
        QTest::newRow("general reminder") << 4 << QString();
    }

    void window()
    {
        QFETCH(int, type);
        QFETCH(QString, viewcaption);
        ProgramFolder folder;
        mainwindow();
        // Message 9 for customer 57, with leading blanks and CRLF line ends, due since 3 June at
        // 14:05.
        addmessage(folder, {9, type, QStringLiteral("2025-06-03"), QStringLiteral("14:05"), 0,
                            QStringLiteral("  LISTING EXPIRING NOW!\r\nAnn Lee\r\n"), 57});
        checkmessages();
        const QList<generalmessage *> windows = openmessagewindows();
        QCOMPARE(windows.size(), 1);
        generalmessage *w = windows.first();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Message"));
        QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::yellow));
        QCOMPARE(w->Label3->text(), QStringLiteral("You Have a Message!"));
        // The date shows month/day/year without leading zeros, and the time on a 12-hour clock, so
        // 14:05 shows as 2:05 PM.
        QCOMPARE(w->messagedate->text(), QStringLiteral("6/3/2025"));
        QCOMPARE(w->messagetime->text(), QStringLiteral("2:05 PM"));
        // The leading blanks go and CRLF becomes a newline, while the trailing line end stays.
        QCOMPARE(w->messagetext->toPlainText(), QStringLiteral("LISTING EXPIRING NOW!\nAnn Lee\n"));
        QCOMPARE(w->messageid->text(), QStringLiteral("9"));
        QCOMPARE(w->customerid->text(), QStringLiteral("57"));
        QCOMPARE(w->messagetype->text(), QString::number(type));
        // Command3 is shown exactly when a view caption is expected.
        QCOMPARE(!w->Command3->isHidden(), !viewcaption.isEmpty());
        if (!viewcaption.isEmpty())
            QCOMPARE(w->Command3->text(), viewcaption);
        // Editing the text stores nothing.
        w->messagetext->setPlainText(QStringLiteral("changed"));
        // The stored text is still the original, blanks and CRLF included.
        QCOMPARE(
            folder.sqlvalue(QStringLiteral("messagedata.mdb"), QStringLiteral("SELECT messagetext FROM \"table\"")),
            QVariant(QStringLiteral("  LISTING EXPIRING NOW!\r\nAnn Lee\r\n")));
    }

    // Closing deletes a reminder only when the due check marked it seen.
    void closerule_data()
    {
        QTest::addColumn<bool>("bycheck");
        QTest::addColumn<QStringList>("after");
        // Only the due check sets the seen flag, so only its window deletes the reminder on close;
        // a window from Show Today's Messages leaves the reminder stored and unseen.
        QTest::newRow("opened by the due check") << true << QStringList{};
        QTest::newRow("opened by Show Today's Messages") << false << QStringList{QStringLiteral("1:0")};
    }

    void closerule()
    {
        QFETCH(bool, bycheck);
        QFETCH(QStringList, after);
        ProgramFolder folder;
        mainwindow();
        addmessage(folder, {1, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:00")});
        if (bycheck)
            checkmessages();
        else
            showtodaysmessages();
        QCOMPARE(openmessageids(), QStringList{QStringLiteral("1")});
        // In both cases, closing also takes the window off the open list.
        openmessagewindows().first()->close();
        QCOMPARE(storedmessages(), after);
        QVERIFY(openmessageids().isEmpty());
    }

    // Show Today's Messages: today's unseen reminders, due or not, without marking them; a window
    // closed before its reminder is due leaves it to pop up at its time.
    void showtoday()
    {
        ProgramFolder folder;
        mainwindow();
        // Today and unseen: ids 1 at 16:00 and 3 at 10:00. Left out: 2 already seen, 4 a letter
        // type, 5 tomorrow, and 6 yesterday, though it is due.
        addmessage(folder, {1, 4, QStringLiteral("2025-06-16"), QStringLiteral("16:00")});
        addmessage(folder, {2, 1, QStringLiteral("2025-06-16"), QStringLiteral("08:00"), 1});
        addmessage(folder, {3, 2, QStringLiteral("2025-06-16"), QStringLiteral("10:00")});
        addmessage(folder, {4, 5, QStringLiteral("2025-06-16"), QStringLiteral("07:00")});
        addmessage(folder, {5, 4, QStringLiteral("2025-06-17"), QStringLiteral("07:00")});
        addmessage(folder, {6, 4, QStringLiteral("2025-06-15"), QStringLiteral("07:00")});
        showtodaysmessages();
        // Show Today's Messages arms the main window's minute timer once, which the due check does
        // not.
        QCOMPARE(arms, 1);
        // Ordered by time, so 10:00 comes before 16:00, and every flag stays as it was.
        QCOMPARE(openmessageids(), (QStringList{"3", "1"}));
        QCOMPARE(storedmessages(), (QStringList{"1:0", "2:1", "3:0", "4:0", "5:0", "6:0"}));
        for (generalmessage *w : openmessagewindows())
            w->close();
        // Closing these windows deletes nothing, since none was marked seen.
        QCOMPARE(storedmessages().size(), 6);

        ProgramFolder::setnow(QDateTime(today, QTime(16, 0)));
        checkmessages();
        // At 16:00 all three unseen reminders are due and open oldest first: yesterday's 7:00,
        // then 10:00, then 16:00.
        QCOMPARE(openmessageids(), (QStringList{"6", "3", "1"}));
    }

    void nomessagestoday_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("show") << false;
        QTest::newRow("print") << true;
    }

    void nomessagestoday()
    {
        QFETCH(bool, print);
        ProgramFolder folder;
        mainwindow();
        // A recording backend replaces the printer; the raw pointer is kept because
        // setprinterbackend takes ownership.
        auto backend = std::make_unique<RecordingBackend>();
        RecordingBackend *recording = backend.get();
        setprinterbackend(std::move(backend));
        addmessage(folder, {1, 5, QStringLiteral("2025-06-16"), QStringLiteral("08:00")}); // a letter
        // None of these counts for today: a letter, a reminder already seen, and tomorrow's.
        addmessage(folder, {2, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:00"), 1});
        addmessage(folder, {3, 4, QStringLiteral("2025-06-17"), QStringLiteral("08:00")});
        if (print)
            printtodaysmessages();
        else
            showtodaysmessages();
        // Both buttons answer with the same single message, and neither opens a window nor starts
        // a print job.
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: No Messages Scheduled Today")});
        QVERIFY(openmessageids().isEmpty());
        QCOMPARE(recording->jobs, 0);
    }

    void deletebutton()
    {
        ProgramFolder folder;
        mainwindow();
        addmessage(folder, {1, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:00")});
        addmessage(folder, {2, 4, QStringLiteral("2025-06-16"), QStringLiteral("10:00")});
        // Show Today's Messages opens both of today's reminders without marking them; the check
        // then opens 1 again, because it is due and still unseen.
        showtodaysmessages();
        checkmessages();
        // Two windows on message 1: one from each route. Delete in one leaves the other nothing to do.
        QCOMPARE(openmessageids(), (QStringList{"1", "2", "1"}));
        const QList<generalmessage *> windows = openmessagewindows();
        // Window 2 is the check's window on message 1, and its Delete removes the stored reminder.
        QTest::mouseClick(windows.at(2)->Command2, Qt::LeftButton);
        QCOMPARE(storedmessages(), QStringList{QStringLiteral("2:0")});
        // Delete in the first window finds the reminder gone and stores nothing, yet that window
        // closes too, leaving only message 2's.
        QTest::mouseClick(windows.at(0)->Command2, Qt::LeftButton);
        QCOMPARE(storedmessages(), QStringList{QStringLiteral("2:0")});
        QCOMPARE(openmessageids(), QStringList{QStringLiteral("2")});
    }

    // Re-Schedule hands the reminder to the scheduler with the window's content; the old reminder
    // goes only when the new one is saved.
    void reschedule_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("left with EXIT") << false;
    }

    void reschedule()
    {
        QFETCH(bool, save);
        ProgramFolder folder;
        mainwindow();
        // Reminder 7, type 1 for customer 57 at 8:15, due, so the check marks it seen.
        addmessage(folder,
                   {7, 1, QStringLiteral("2025-06-16"), QStringLiteral("08:15"), 0, QStringLiteral("Call Ann"), 57});
        checkmessages();
        generalmessage *w = openmessagewindows().value(0);
        QVERIFY(w);
        w->messagetext->setPlainText(QStringLiteral("  Call Ann\nabout the offer  "));
        // Re-Schedule closes the message window and leaves the reminder stored, still marked seen.
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QVERIFY(openmessageids().isEmpty());
        QCOMPARE(storedmessages(), QStringList{QStringLiteral("7:1")});

        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        QVERIFY(scheduler && scheduler->isVisible());
        // The scheduler receives the reminder's type, customer, time on a 12-hour clock, date and
        // text.
        QCOMPARE(state().newmessagetype, quint8(1));
        QCOMPARE(scheduler->customerid->text(), QStringLiteral("57"));
        QCOMPARE(scheduler->time1->text(), QStringLiteral("8:15 AM"));
        QCOMPARE(scheduler->Month1->selectedDate(), today);
        // The window's text is trimmed and its line ends turned into CRLF.
        QCOMPARE(scheduler->messagetext(), QStringLiteral("Call Ann\r\nabout the offer"));
        QVERIFY(scheduler->letterpath->isHidden());

        if (save) {
            scheduler->Month1->setSelectedDate(QDate(2025, 6, 18));
            // Saving deletes reminder 7 and stores the new one as 8, unseen, for 18 June with the
            // same type, customer, text and time.
            scheduler->savemessage();
            QCOMPARE(storedmessages(), QStringList{QStringLiteral("8:0")});
            QCOMPARE(folder.sqlvalue(QStringLiteral("messagedata.mdb"),
                                     QStringLiteral("SELECT messagetype || '|' || customerid || '|' || messagetext || "
                                                    "'|' || messagedate || '|' || messagetime FROM \"table\"")),
                     QVariant(QStringLiteral("1|57|Call Ann\r\nabout the offer|2025-06-18|08:15")));
        } else {
            // The scheduler's exit button ends the re-schedule without a save.
            QTest::mouseClick(scheduler->Command2, Qt::LeftButton);
            // Kept, and due again: the next check shows it once more.
            QCOMPARE(storedmessages(), QStringList{QStringLiteral("7:0")});
            checkmessages();
            QCOMPARE(openmessageids(), QStringList{QStringLiteral("7")});
        }
    }

    // Another hand-off taking over the scheduler gives up the re-schedule: the old reminder stays.
    void rescheduletakenover()
    {
        ProgramFolder folder;
        mainwindow();
        addmessage(folder, {7, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:15")});
        checkmessages();
        // Re-Schedule on a general reminder opens the scheduler for it.
        QTest::mouseClick(openmessagewindows().value(0)->Command1, Qt::LeftButton);
        // A listing reminder handed over now takes the scheduler; saving stores it as 8, while
        // reminder 7 stays, its seen flag cleared.
        schedulereminder(MessageType::listingreminder, QStringLiteral("3"), QStringLiteral("Bob\r\n"));
        loadedform<generalmessagecreate>()->savemessage();
        QCOMPARE(storedmessages(), (QStringList{"7:0", "8:0"}));
    }

    void printtoday()
    {
        ProgramFolder folder;
        mainwindow();
        auto backend = std::make_unique<RecordingBackend>();
        RecordingBackend *recording = backend.get();
        setprinterbackend(std::move(backend));
        // Of four messages today, 3 is seen and 4, of type 6, is left out, so 1 and 2 print,
        // ordered by time.
        addmessage(folder,
                   {1, 4, QStringLiteral("2025-06-16"), QStringLiteral("10:00"), 0, QStringLiteral(" Ten o'clock ")});
        addmessage(folder, {2, 1, QStringLiteral("2025-06-16"), QStringLiteral("08:00"), 0,
                            QStringLiteral("LISTING EXPIRING NOW!\r\nAnn Lee\r\n")});
        addmessage(folder, {3, 4, QStringLiteral("2025-06-16"), QStringLiteral("09:00"), 1, QStringLiteral("seen")});
        addmessage(folder,
                   {4, 6, QStringLiteral("2025-06-16"), QStringLiteral("07:00"), 0, QStringLiteral("Sent Letter")});
        printtodaysmessages();
        // Everything goes out as one print job.
        QCOMPARE(recording->jobs, 1);

        QStringList texts;
        double lasty = -1;
        // Only text operations are compared; each must sit lower on the page than the last, in
        // Arial.
        for (const PrintOperation &op : recording->operations) {
            if (op.kind != PrintOperation::Text)
                continue;
            QVERIFY(op.at.y() > lasty);
            lasty = op.at.y();
            QCOMPARE(op.fontname, QStringLiteral("Arial"));
            // Prefixes each line with B for bold and U for underline, plus a space when either is
            // set, so style and text are compared together.
            texts << QStringLiteral("%1%2%3").arg(op.bold ? "B" : "", op.underline ? "U" : "",
                                                  op.bold || op.underline ? " " : "")
                         + op.text;
        }
        // A bold, underlined heading with the date, then for each reminder its bold time and one
        // plain, trimmed line per line of text.
        QCOMPARE(texts, (QStringList{"BU Messages for 6/16/2025", "B 8:00 AM", "LISTING EXPIRING NOW!", "Ann Lee",
                                     "B 10:00 AM", "Ten o'clock"}));
        // Printing leaves the printer's bold and underline turned off.
        QVERIFY(!printer().fontbold());
        QVERIFY(!printer().fontunderline());
        // Printing marks nothing seen and does not arm the timer.
        QCOMPARE(storedmessages(), (QStringList{"1:0", "2:0", "3:1", "4:0"}));
        QCOMPARE(arms, 0);
    }
};

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(tst_messagecheck)
#include "tst_messagecheck.moc"
