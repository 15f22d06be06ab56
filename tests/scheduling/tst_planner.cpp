// The daily planner window over its year files: the page shown and saved by its date, the day
// switch, Clear, the ways out, the done marks and Print.
#include "core/storage/sharedstate.h"
#include "core/storage/testseams.h"
#include "core/ui/windowservices.h"
#include "office/form1.h"
#include "scheduling/planner.h"
#include "scheduling/plannerfile.h"
#include "support/programfolder.h"
#include "support/recordingprinter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QtTest>

#include <unistd.h>

using namespace keldo;
using keldo::test::flushdeletes;
using keldo::test::ProgramFolder;

namespace {

// A date in a leap year, day 74, used as the default page.
const QDate pi(2024, 3, 14);

// One planner file per year, P<year>.FIL, in the data folder.
QString yearfile(const ProgramFolder &folder, const QDate &date)
{
    return folder.datapath(QStringLiteral("P%1.FIL").arg(date.year()));
}

// The day's record as the file holds it.
QByteArray record(const ProgramFolder &folder, const QDate &date)
{
    // Each day is a fixed 15300-byte record at (dayOfYear - 1) * 15300; for pi that is 73 * 15300
    // = 1116900. An open or seek that fails returns an empty array.
    QFile file(yearfile(folder, date));
    if (!file.open(QIODevice::ReadOnly) || !file.seek((date.dayOfYear() - 1) * 15300))
        return {};
    return file.read(15300);
}

QByteArray blankrecord()
{
    // A blank page as the tests expect it on disk: all spaces except 80 '0' done marks at offset
    // 14580, one for each to-do line.
    QByteArray bytes(15300, ' ');
    bytes.replace(14580, 80, QByteArray(80, '0'));
    return bytes;
}

// Writes a day straight into its year file, as an earlier run left it.
void storeday(const QDate &date, const std::function<void(plannerdayrec &)> &fill)
{
    // The record is built in the shared plannerday buffer and saved with saveplannerday. The
    // buffer is then blanked again, so the window under test starts without it.
    plannerday() = plannerdayrec::blank();
    fill(plannerday());
    QVERIFY(saveplannerday(date));
    plannerday() = plannerdayrec::blank();
}

planner &openon(const QDate &date)
{
    // The helper returns a reference, so a planner that fails to open ends the run rather than
    // hand back no window.
    if (!showplanner(date))
        qFatal("the planner did not open");
    return form<planner>();
}

QAbstractItemView *calendarview(QCalendarWidget *calendar)
{
    // QCalendarWidget's internal view has this object name; it is the widget that takes the keys
    // and clicks.
    return calendar->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
}

} // namespace

class tst_planner : public QObject {
    Q_OBJECT

    int forwards = 0;

private slots:
    void init()
    {
        forwards = 0;
        // Counts each time the main window is brought forward, so the exit tests can check there
        // was exactly one.
        setmainwindowforwarder([this] { ++forwards; });
        plannerday() = plannerdayrec::blank();
    }
    void cleanup() { flushdeletes(); }

    void controls()
    {
        ProgramFolder folder(false);
        planner &w = openon(pi);
        QCOMPARE(w.windowTitle(), QStringLiteral("3/14/2024"));
        QCOMPARE(w.MonthView1->selectedDate(), pi);
        QCOMPARE(w.MonthView1->firstDayOfWeek(), Qt::Sunday);
        // 80 to-do lines, each with a check box, a text box and a hidden tp box, looked up by
        // object name.
        for (int j = 0; j < 80; ++j) {
            QCOMPARE(w.findChild<QCheckBox *>(QStringLiteral("cb_%1").arg(j)), w.cb[j]);
            QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("td_%1").arg(j)), w.td[j]);
            QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("tp_%1").arg(j)), w.tp[j]);
            QVERIFY(w.tp[j]->isHidden());
        }
        // 60 time slots, each with a label from slotlabel and a hidden d_ box.
        for (int i = 0; i < 60; ++i) {
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label1_%1").arg(i))->text(), planner::slotlabel(i));
            QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("timeperiod_%1").arg(i)), w.timeperiod[i]);
            QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("d_%1").arg(i))->isHidden());
        }
        QCOMPARE(w.td[0]->maxLength(), 100);
        QCOMPARE(w.Command1->text(), QStringLiteral("EXIT"));
        QCOMPARE(w.plannerframe->title(), QStringLiteral("Today's To Do Items"));
        QCOMPARE(w.appointmentframe->title(), QStringLiteral("Appointments"));
        QCOMPARE(w.Frame2->title(), QStringLiteral("Notes"));

        QStringList items;
        for (QAction *a : w.m_file->actions())
            items << a->objectName() + u'=' + a->text();
        QCOMPARE(items, (QStringList{QStringLiteral("m_Clear=&Clear"), QStringLiteral("m_save=&Save"),
                                     QStringLiteral("m_print=&Print"), QStringLiteral("m_exit=E&xit")}));
        QCOMPARE(w.m_file->title(), QStringLiteral("&File"));
        QVERIFY(w.menuBar()->actions().contains(w.m_reschedule));
        QCOMPARE(w.m_reschedule->text(), QStringLiteral("Re-Schedule To Do List"));

        // The to-do page first; the tabs show one page each.
        QCOMPARE(w.TabStrip1->tabText(0), QStringLiteral("To-Do List"));
        QCOMPARE(w.TabStrip1->tabText(1), QStringLiteral("Planner"));
        QVERIFY(w.plannerframe->isVisible() && !w.appointmentframe->isVisible());
        // Switching tabs shows only the frame of the chosen page.
        w.TabStrip1->setCurrentIndex(1);
        QVERIFY(!w.plannerframe->isVisible() && w.appointmentframe->isVisible());
        w.TabStrip1->setCurrentIndex(0);
        QVERIFY(w.plannerframe->isVisible() && !w.appointmentframe->isVisible());
    }

    void slotlabels_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("label");
        // Slots are 15 minutes apart from 7:00, so slot 11 is 165 minutes later at 9:45. Labels
        // use a 12-hour clock with no AM or PM, so slot 48 (19:00) reads "7:00" and slot 59 reads
        // "9:45".
        QTest::newRow("first") << 0 << QStringLiteral("7:00");
        QTest::newRow("morning") << 11 << QStringLiteral("9:45");
        QTest::newRow("ten") << 12 << QStringLiteral("10:00");
        QTest::newRow("noon") << 20 << QStringLiteral("12:00");
        QTest::newRow("12:45") << 23 << QStringLiteral("12:45");
        QTest::newRow("one") << 24 << QStringLiteral("1:00");
        QTest::newRow("evening, no PM") << 48 << QStringLiteral("7:00");
        QTest::newRow("last") << 59 << QStringLiteral("9:45");
    }
    void slotlabels()
    {
        QFETCH(int, slot);
        QFETCH(QString, label);
        QCOMPARE(planner::slotlabel(slot), label);
    }

    // The main window's button opens today's page; a page on screen is saved before it is replaced.
    void mainbutton()
    {
        ProgramFolder folder; // Monday 16 June 2025
        const QDate today(2025, 6, 16), other(2025, 6, 20);
        storeday(today, [](plannerdayrec &r) { r.setslot(4, QStringLiteral("stored for today")); });
        Form1 &main = form<Form1>();
        // The main window's button opens today's page and shows the text stored for it.
        main.Command2_Click();
        planner *w = loadedform<planner>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("6/16/2025"));
        QCOMPARE(w->MonthView1->selectedDate(), today);
        QCOMPARE(w->timeperiod[4]->text(), QStringLiteral("stored for today"));

        // 6/20 is on screen with unsaved typing. Pressing the button again reuses the same window
        // and saves 6/20 first: td[2] lies at 6580 + 2 * 100.
        w->MonthView1_DateClick(other);
        w->td[2]->setText(QStringLiteral("typed, not saved"));
        main.Command2_Click();
        QCOMPARE(loadedform<planner>(), w);
        QCOMPARE(w->windowTitle(), QStringLiteral("6/16/2025"));
        QCOMPARE(record(folder, other).mid(6580 + 200, 16), QByteArray("typed, not saved"));

        w->notes->setText(QStringLiteral("saved by the menu"));
        // File > Save writes the notes, which start at offset 6480.
        w->m_save->trigger();
        QCOMPARE(record(folder, today).mid(6480, 17), QByteArray("saved by the menu"));
    }

    // Switching the day saves the page under its own date, by a click or by the keys alike.
    void dayswitch_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("click") << false;
        QTest::newRow("keyboard") << true;
    }
    void dayswitch()
    {
        QFETCH(bool, keyboard);
        ProgramFolder folder(false);
        planner &w = openon(pi);
        w.timeperiod[0]->setText(QStringLiteral("typed at 7:00"));
        const QDate next = pi.addDays(1);
        if (keyboard)
            QTest::keyClick(calendarview(w.MonthView1), Qt::Key_Right);
        else
            QTest::mouseClick(calendarview(w.MonthView1)->viewport(), Qt::LeftButton, {},
                              calendarview(w.MonthView1)
                                  ->visualRect(calendarview(w.MonthView1)->model()->index(3, 5))
                                  .center()); // the row and column of Friday 15 March
        // The new day shows an empty slot 0, and slot 0 of the old day, at offset 0, holds the
        // typing.
        QCOMPARE(w.pagedate(), next);
        QCOMPARE(w.windowTitle(), QStringLiteral("3/15/2024"));
        QCOMPARE(w.timeperiod[0]->text(), QString());
        QCOMPARE(record(folder, pi).left(13), QByteArray("typed at 7:00"));

        // Going back reads the saved page, so the typed text returns.
        w.MonthView1_DateClick(pi);
        QCOMPARE(w.timeperiod[0]->text(), QStringLiteral("typed at 7:00"));
        QCOMPARE(w.MonthView1->selectedDate(), pi);
    }

    // A switch across the year end saves into the old year's file and creates the new year's.
    void yearend()
    {
        ProgramFolder folder(false);
        const QDate last(2024, 12, 31), first(2025, 1, 1);
        planner &w = openon(last);
        QCOMPARE(folder.dialogs().calls.size(), 1); // the 2024 file is created
        w.td[79]->setText(QStringLiteral("last line of the year"));
        // The switch saves 12/31 into the 2024 file, then creates the 2025 file behind a second
        // "Please Wait" dialog.
        w.MonthView1_DateClick(first);
        QCOMPARE(folder.dialogs().texts().last(), QStringLiteral("Please Wait: Creating Planner Database"));
        QCOMPARE(folder.dialogs().calls.size(), 2);
        QCOMPARE(w.windowTitle(), QStringLiteral("1/1/2025"));
        // 366 * 15300 = 5599800, so even 2025 with its 365 days gets room for 366 records.
        QCOMPARE(QFileInfo(yearfile(folder, first)).size(), 5599800);
        // td[79] lies at 6580 + 79 * 100 in the last day's record.
        QCOMPARE(record(folder, last).mid(6580 + 7900, 21), QByteArray("last line of the year")); // record 366
    }

    // A page whose save fails stays on screen with its edits; closing then asks before edits are lost.
    void failedsave()
    {
        ProgramFolder folder(false);
        planner &w = openon(pi);
        w.timeperiod[5]->setText(QStringLiteral("not lost"));
        const QString path = yearfile(folder, pi);
        // A directory now stands at the file's path, so opening it for writing fails.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path)); // the file cannot be written now

        // The failed switch shows an Error box naming the path, and the window keeps its date,
        // calendar selection and edits.
        w.MonthView1_DateClick(pi.addDays(3));
        QCOMPARE(folder.dialogs().calls.last().title, QStringLiteral("Error"));
        QVERIFY(folder.dialogs().calls.last().text.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(w.pagedate(), pi);
        QCOMPARE(w.windowTitle(), QStringLiteral("3/14/2024"));
        QCOMPARE(w.MonthView1->selectedDate(), pi);
        QCOMPARE(w.timeperiod[5]->text(), QStringLiteral("not lost"));

        folder.dialogs().reset();
        // The close asks yes/no. No keeps the window; yes closes it and brings the main window
        // forward once.
        folder.dialogs().answers << false;
        QVERIFY(!w.close());
        QCOMPARE(folder.dialogs().calls.last().kind, QStringLiteral("yesno"));
        QVERIFY(loadedform<planner>());
        folder.dialogs().answers << true;
        QVERIFY(w.close());
        QCOMPARE(forwards, 1);
        flushdeletes();
        QVERIFY(!loadedform<planner>());

        // A planner that cannot read its first page is not left open on a blank one.
        QVERIFY(!showplanner(pi));
        QVERIFY(!loadedform<planner>());
    }

    // A write that fails only at the year file's close (as a network folder may report it) is a failed
    // write: the box names the file and the reason, the page stays on screen with its edits and the
    // window asks before it goes.
    void failedclose_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("question"); // after the reason, for the steps that ask
        QTest::newRow("File > Save") << "save" << QString();
        QTest::newRow("day switch") << "day switch" << QString();
        QTest::newRow("planner's EXIT") << "EXIT"
                                        << "\n\nClose the planner anyway and lose its changes?";
        QTest::newRow("main window's EXIT") << "end"
                                            << "\n\nEnd KELDO anyway and lose the planner page's changes?";
    }
    void failedclose()
    {
        QFETCH(QString, step);
        QFETCH(QString, question);
        ProgramFolder folder(false);
        planner &w = openon(pi);
        w.timeperiod[5]->setText(QStringLiteral("not lost"));
        folder.dialogs().reset();
        int closes = 0;
        // The descriptor goes underneath the file, so its own close fails.
        setplannercloseseam([&closes](QFile &file) {
            ++closes;
            ::close(file.handle());
        });
        // The queued No answers the question in the two rows that ask and is unused otherwise.
        folder.dialogs().answers << false;
        if (step == QLatin1String("save"))
            w.m_save->trigger();
        else if (step == QLatin1String("day switch"))
            w.MonthView1_DateClick(pi.addDays(1));
        else if (step == QLatin1String("EXIT"))
            w.Command1_Click();
        else
            form<Form1>().Command8_Click();
        // The seam is removed so the save below can close normally.
        setplannercloseseam(nullptr);

        QCOMPARE(closes, 1);
        QCOMPARE(folder.dialogs().calls.size(), 1);
        const QString text = folder.dialogs().calls[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("The planner file %1 could not be written.\n\n")
                                     .arg(QDir::toNativeSeparators(yearfile(folder, pi)))),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Bad file descriptor") + question), qPrintable(text));
        QCOMPARE(folder.dialogs().calls[0].kind,
                 question.isEmpty() ? QStringLiteral("message") : QStringLiteral("yesno"));
        // After the No, even the main window's EXIT leaves the program running with the page still
        // open.
        QVERIFY(!state().programended);
        QCOMPARE(loadedform<planner>(), &w);
        QCOMPARE(w.pagedate(), pi);
        QCOMPARE(w.timeperiod[5]->text(), QStringLiteral("not lost"));

        // Once the close goes through, the page is saved with no word.
        folder.dialogs().reset();
        w.m_save->trigger();
        QVERIFY(folder.dialogs().calls.isEmpty());
        // Slot 5 lies at 5 * 100 = 500.
        QCOMPARE(record(folder, pi).mid(500, 8), QByteArray("not lost"));
    }

    // Clear empties the page, and each way out saves it and brings the main window forward.
    void clearandleave_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("EXIT") << QStringLiteral("EXIT");
        QTest::newRow("File Exit") << QStringLiteral("menu");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void clearandleave()
    {
        QFETCH(QString, way);
        ProgramFolder folder(false);
        storeday(pi, [](plannerdayrec &r) {
            r.setslot(0, QStringLiteral("slot"));
            r.setslotlink(0, QStringLiteral("157"));
            r.setnotes(QStringLiteral("note"));
            r.settask(3, QStringLiteral("task"));
            r.setdone(3, true);
            r.settasklink(3, QStringLiteral("2417"));
        });
        planner &w = openon(pi);
        // The slot link stored with slot 0 shows in its hidden d box.
        QCOMPARE(w.d[0]->text(), QStringLiteral("157"));
        w.m_Clear->trigger();
        QVERIFY(w.timeperiod[0]->text().isEmpty() && w.d[0]->text().isEmpty() && w.notes->text().isEmpty());
        QVERIFY(w.td[3]->text().isEmpty() && w.tp[3]->text().isEmpty() && !w.cb[3]->isChecked());
        // The record still differs from a blank one, so Clear by itself wrote nothing.
        QVERIFY(record(folder, pi) != blankrecord()); // Clear saves nothing by itself

        if (way == QLatin1String("EXIT"))
            QTest::mouseClick(w.Command1, Qt::LeftButton);
        else if (way == QLatin1String("menu"))
            w.m_exit->trigger();
        else
            w.close();
        // Leaving by any of the three ways saves the cleared page, which matches the blank record
        // exactly.
        QCOMPARE(record(folder, pi), blankrecord());
        QCOMPARE(forwards, 1);
        flushdeletes();
        QVERIFY(!loadedform<planner>());
    }

    // Only "1" marks a line done: it shows checked and struck out until the page is shown again.
    void donemarks()
    {
        ProgramFolder folder(false);
        storeday(pi, [](plannerdayrec &r) {
            for (int j = 0; j < 5; ++j)
                r.settask(j, QStringLiteral("line %1").arg(j));
        });
        {
            QFile file(yearfile(folder, pi));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((pi.dayOfYear() - 1) * 15300 + 14580));
            file.write("10 2x"); // done, not done, blank, and two damaged marks
        }
        planner &w = openon(pi);
        const bool expected[] = {true, false, false, false, false};
        for (int j = 0; j < 5; ++j) {
            QCOMPARE(w.cb[j]->isChecked(), expected[j]);
            QCOMPARE(w.td[j]->font().strikeOut(), expected[j]);
        }
        // Unchecking keeps the strike-out until the page is shown again.
        w.cb[0]->setChecked(false);
        QVERIFY(w.td[0]->font().strikeOut());
        w.m_save->trigger();
        // Saving writes '0' for every unchecked line, the damaged marks included.
        QCOMPARE(record(folder, pi).mid(14580, 5), QByteArray("00000"));
        w.MonthView1_DateClick(pi.addDays(1));
        w.MonthView1_DateClick(pi);
        QVERIFY(!w.td[0]->font().strikeOut());
    }

    // A tool tip shows the entry's text as typed, markup included.
    void tooltips()
    {
        ProgramFolder folder(false);
        const QString text = QStringLiteral("<b>Lee</b> & <i>Hart</i> <br>");
        storeday(pi, [&](plannerdayrec &r) {
            r.setslot(7, text);
            r.settask(7, text);
        });
        planner &w = openon(pi);
        // Read back as HTML, the tip must give the raw text, so the markup is shown as typed and
        // not rendered.
        for (const QLineEdit *box : {w.timeperiod[7], w.td[7]}) {
            QTextDocument shown;
            shown.setHtml(box->toolTip());
            QCOMPARE(shown.toPlainText(), text);
        }
        // An empty slot gets no tip.
        QVERIFY(w.timeperiod[8]->toolTip().isEmpty());
    }

    // Print: the slots in time order as label and text, then the unchecked to-do lines as typed.
    void print()
    {
        ProgramFolder folder(false);
        RecordingBackend *paper = keldo::test::installrecordingprinter();
        planner &w = openon(pi);
        // Clears the notice shown when the year file is created on opening, so only the print
        // question is left to check.
        folder.dialogs().reset(); // the new year file's notice
        w.timeperiod[59]->setText(QStringLiteral("late call"));
        w.timeperiod[3]->setText(QStringLiteral("  call the bank "));
        w.timeperiod[10]->setText(QStringLiteral("   ")); // blanks count as an entry
        w.timeperiod[20]->setText(QStringLiteral("lunch"));
        w.td[0]->setText(QStringLiteral("  unchecked, as typed "));
        w.td[1]->setText(QStringLiteral("checked"));
        w.cb[1]->setChecked(true);
        w.td[79]->setText(QStringLiteral("last line"));
        w.tp[79]->setText(QStringLiteral("157"));
        w.notes->setText(QStringLiteral("the note"));
        w.m_print->trigger();

        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Are You Sure?: Print Daily Planner?")});
        const auto lines = keldo::test::operationsofkind(*paper, PrintOperation::Text);
        QStringList texts;
        for (const auto &op : lines) {
            texts << op.text;
            QCOMPARE(op.fontsize, 12.0);
            QCOMPARE(op.bold,
                     op.text.startsWith(QStringLiteral("Daily")) || op.text.startsWith(QStringLiteral("To Do")));
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Daily Planner 3/14/2024"), QStringLiteral("7:45: call the bank"),
                                     QStringLiteral("9:30: "), QStringLiteral("12:00: lunch"),
                                     QStringLiteral("9:45: late call"), QStringLiteral("To Do List for 3/14/2024"),
                                     QStringLiteral("  unchecked, as typed "), QStringLiteral("last line")}));
        // One line step; the gap between the two lists is 3 steps, so two empty lines sit between
        // them.
        const double step = lines[2].at.y() - lines[1].at.y();
        QCOMPARE(lines[5].at.y() - lines[4].at.y(), 3 * step); // two empty lines between the lists
        QCOMPARE(paper->jobs, 1);
        QCOMPARE(keldo::test::operationsofkind(*paper, PrintOperation::End).size(), std::size_t(1));
    }

    void nothingtoprint()
    {
        ProgramFolder folder(false);
        RecordingBackend *paper = keldo::test::installrecordingprinter();
        planner &w = openon(pi);
        folder.dialogs().reset();
        w.td[0]->setText(QStringLiteral("a to-do line"));
        w.notes->setText(QStringLiteral("a note"));
        w.m_print->trigger();
        // A page with no slot text counts as nothing to print even with to-do lines and notes; the
        // confirmation comes first.
        QCOMPARE(folder.dialogs().texts(), (QStringList{QStringLiteral("Are You Sure?: Print Daily Planner?"),
                                                        QStringLiteral("Message: There is nothing to print")}));
        folder.dialogs().reset();
        // After Cancel only the question appears, and nothing reaches the printer.
        folder.dialogs().answers << false; // Cancel
        w.timeperiod[0]->setText(QStringLiteral("slot"));
        w.m_print->trigger();
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QVERIFY(paper->operations.empty());
    }
};

QTEST_MAIN(tst_planner)
#include "tst_planner.moc"
