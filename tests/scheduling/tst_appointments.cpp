// Appointments placed from a record into the planner, and planner entries that open their record.
#include "core/recordwindow/recordwindow.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "scheduling/appointment.h"
#include "scheduling/planner.h"
#include "scheduling/plannerfile.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest>

using namespace keldo;
using keldo::test::flushdeletes;
using keldo::test::ProgramFolder;

namespace {

const QDate pi(2024, 3, 14);
// Derived as (dayOfYear - 1) * 15300, with 15300 bytes per day as datesavesfirst also uses: (74 -
// 1) * 15300 = 1116900. Offsets the tests add to it: 100 bytes per time-period text from 0, 8-byte
// links from 6000, notes from 6480, 8-byte to-do links from 14660.
constexpr qint64 pistart = 1116900; // record 74 of P2024.FIL

// Reads count raw bytes at offset from the planner's 2024 year file in the test folder, opening it
// anew on each call so it sees the planner's last write; a failed open or seek gives an empty
// array, which then fails the comparison that uses it.
QByteArray filebytes(const ProgramFolder &folder, qint64 offset, int count)
{
    QFile file(folder.datapath(QStringLiteral("P2024.FIL")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(count);
}

// Builds the expected fixed-width field, the text followed by spaces up to width, the way the year
// file holds texts and links.
QByteArray padded(const QByteArray &text, int width)
{
    return text + QByteArray(width - text.size(), ' ');
}

// Finds the table view inside the calendar by the object name Qt gives it, so clicks can land on a
// real cell instead of calling the widget's slot.
QAbstractItemView *calendarview(QCalendarWidget *calendar)
{
    return calendar->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
}

// A click on the calendar's cell of this date, as the agent makes it.
void clickdate(QCalendarWidget *calendar, const QDate &date)
{
    // Turning to the date's month first puts its cell into the model the loop scans.
    calendar->setCurrentPage(date.year(), date.month());
    QAbstractItemView *view = calendarview(calendar);
    const QAbstractItemModel *model = view->model();
    // Row 0 of the model holds the weekday headers, so the scan starts at row 1; cells hold only
    // day numbers, so the month is told apart by position.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const int day = cell.data().toInt();
            // Neighbouring months fill the ends of the grid: a day above 20 in the first week row
            // belongs to the month before, and a day below 15 in row 5 or later to the month
            // after. For March 2024 with Sunday first, row 1 holds 25 to 29 February before the
            // 1st, and the 14th sits in row 3.
            const bool othermonth = (row == 1 && day > 20) || (row >= 5 && day < 15);
            if (day == date.day() && !othermonth) {
                // Clicks the cell's centre in the viewport, as a user's click arrives, so the
                // calendar's own click handling runs.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                return;
            }
        }
    }
    // Reached only when no cell of the month shows the day; QFAIL records the failure and leaves
    // this helper.
    QFAIL("no such cell");
}

// Leaves the shared state as a finished Set Appointment does: message, link, and the pending flag
// that makes the planner's next double-click place the appointment.
void pend(const QString &text, const QString &link)
{
    state().appointmenttext = text;
    state().appointmentlink = link;
    state().appointmentpending = true;
}

// A reference must come back, so a failed open ends the whole run with qFatal instead of failing
// one test.
planner &openon(const QDate &date)
{
    if (!showplanner(date))
        qFatal("the planner did not open");
    return form<planner>();
}

} // namespace

// Follows an appointment from a record window's menu through the message, the date click and the
// planner slot into the year file, and back from a planner entry's link to its record.
class tst_appointments : public QObject {
    Q_OBJECT

    QStringList opened; // "kind:id" asked of the prospect and sold stand-ins

private slots:
    // Each test starts with empty opened and fresh openers for the three record kinds: kind 1 goes
    // to the real listing window, while kinds 2 and 3 only note their call, kind 2 answering that
    // it showed the record and kind 3 that it found none.
    void init()
    {
        opened.clear();
        // Clears the planner's in-memory day so entries from an earlier test do not carry over.
        plannerday() = plannerdayrec::blank();
        setrecordopener(1, [](qint64 id, QWidget *parent) { return form<listings>().showrecordbyid(id, parent); });
        // Stand-ins for the prospect window (it shows the record) and the sold window (no such record).
        setrecordopener(2, [this](qint64 id, QWidget *) {
            opened << QStringLiteral("2:%1").arg(id);
            return true;
        });
        setrecordopener(3, [this](qint64 id, QWidget *) {
            opened << QStringLiteral("3:%1").arg(id);
            return false;
        });
    }
    // Destroys windows whose deletion was deferred, so loadedform checks in the next test see only
    // that test's windows.
    void cleanup() { flushdeletes(); }

    // The two first names are joined with " & " only when the last names match once blanks are
    // trimmed, compared with letter case; otherwise only the owner's first name is returned.
    void names_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("cofirst");
        QTest::addColumn<QString>("colast");
        QTest::addColumn<QString>("names");
        QTest::newRow("co-owner of the same name") << "Ann"
                                                   << "Lee"
                                                   << "Bob"
                                                   << "Lee"
                                                   << "Ann & Bob";
        QTest::newRow("blanks around the names") << " Ann "
                                                 << "Lee "
                                                 << " Bob"
                                                 << " Lee"
                                                 << "Ann & Bob";
        QTest::newRow("co-owner of another name") << "Ann"
                                                  << "Lee"
                                                  << "Bob"
                                                  << "Hart"
                                                  << "Ann";
        QTest::newRow("letter case counts") << "Ann"
                                            << "Lee"
                                            << "Bob"
                                            << "lee"
                                            << "Ann";
        QTest::newRow("no co-owner") << "Ann"
                                     << "Lee"
                                     << ""
                                     << ""
                                     << "Ann";
        // An empty last name equals the empty co-owner last name, so the join still happens and
        // the empty co-owner first name follows " & ".
        QTest::newRow("no co-owner, no last name") << "Ann"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "Ann & ";
        // With every part empty, the same rule yields the separator alone.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << " & ";
    }
    void names()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, cofirst);
        QFETCH(QString, colast);
        QFETCH(QString, names);
        QCOMPARE(appointmentfirstnames(first, last, cofirst, colast), names);
    }

    // Checks the fixed texts, and that the calendar opens on the folder's fixed day with weeks
    // starting on Sunday.
    void window()
    {
        ProgramFolder folder(false); // 16 June 2025
        appointment &w = form<appointment>();
        QCOMPARE(w.windowTitle(), QStringLiteral("Set Appointment"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Step #1: Enter Appointment Message"));
        QCOMPARE(w.Label2->text(), QStringLiteral("Step #2: Click Appointment Date"));
        QCOMPARE(w.Label3->text(),
                 QStringLiteral("Step #3: Click the Text Box on the Planner or the To-Do List to Set the Appointment"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("apptmessage")), w.apptmessage);
        QCOMPARE(w.Month1->selectedDate(), QDate(2025, 6, 16));
        QCOMPARE(w.Month1->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(w.Command1->text(), QStringLiteral("E&XIT w/o Setting Appointment"));

        // Leaving without a date keeps an earlier appointment pending.
        pend(QStringLiteral("earlier"), QStringLiteral("157"));
        w.show();
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        // Exit only defers the window's deletion, so loadedform is empty only after the flush.
        flushdeletes();
        QVERIFY(!loadedform<appointment>());
        // The exit leaves the shared appointment state as pend set it, and opens no planner.
        QVERIFY(state().appointmentpending);
        QCOMPARE(state().appointmenttext, QStringLiteral("earlier"));
        QVERIFY(!loadedform<planner>());
    }

    // The whole road: Set Appointment on a listing, the message, the date, the slot's double-click,
    // the bytes in the year file, and a second double-click that opens the listing.
    void road()
    {
        ProgramFolder folder;
        form<Form1>(); // its window services open the listing from the planner
        listings &w = form<listings>();
        w.show();
        // A new listing supplies the id that the link will carry.
        w.m_newlisting_Click();
        const QString id = w.text(QStringLiteral("id"));
        w.settext(QStringLiteral("first"), QStringLiteral("Ann"));
        w.settext(QStringLiteral("last"), QStringLiteral("Lee"));
        w.settext(QStringLiteral("co_first"), QStringLiteral("Bob"));
        w.settext(QStringLiteral("co_last"), QStringLiteral("Lee"));
        // The blanks around the phone must not reach the appointment text.
        w.settext(QStringLiteral("homephone"), QStringLiteral(" 555-0100 "));
        // The menu item saves the listing, hands over the link and opens the appointment window.
        w.action(QStringLiteral("m_appointment"))->trigger();

        // The listing is saved first, and the customer handed over.
        QCOMPARE(folder
                     .sqlvalue(QStringLiteral("listings.mdb"),
                               QStringLiteral("SELECT homephone FROM \"table\" WHERE id = ?"), {id.toLongLong()})
                     .toString()
                     .trimmed(),
                 QStringLiteral("555-0100"));
        // The link is the record kind's digit followed by the id, kind 1 being the listing window.
        QCOMPARE(state().appointmentlink, QStringLiteral("1") + id);
        appointment *a = loadedform<appointment>();
        QVERIFY(a && a->isVisible());

        // Typed with blanks so that the trimmed message can be checked in the composed text.
        QTest::keyClicks(a->apptmessage, QStringLiteral("  walk-through  "));
        // The date click closes the appointment window and shows the planner on that day, titled
        // month/day/year.
        clickdate(a->Month1, pi);
        flushdeletes();
        QVERIFY(!loadedform<appointment>());
        planner *p = loadedform<planner>();
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->windowTitle(), QStringLiteral("3/14/2024"));
        QVERIFY(state().appointmentpending);
        // Composed from the joined first names, the shared last name, the trimmed phone and the
        // trimmed message.
        QCOMPARE(state().appointmenttext, QStringLiteral("Ann & Bob Lee, 555-0100: walk-through"));

        p->TabStrip1->setCurrentIndex(1);
        QTest::mouseDClick(p->timeperiod[12], Qt::LeftButton); // 10:00
        // With an appointment pending, the first double-click places it and clears the flag, so
        // the next double-click on the slot follows the link instead.
        QVERIFY(!state().appointmentpending);
        QCOMPARE(p->timeperiod[12]->text(), QStringLiteral("Ann & Bob Lee, 555-0100: walk-through"));
        QCOMPARE(p->d[12]->text(), QStringLiteral("1") + id);
        // Slot 12's text lies at 12 * 100 = 1200 into the day's record, padded to 100 bytes; its
        // link lies at 6000 + 12 * 8 = 6096, padded to 8.
        QCOMPARE(filebytes(folder, pistart + 1200, 100), padded("Ann & Bob Lee, 555-0100: walk-through", 100));
        QCOMPARE(filebytes(folder, pistart + 6000 + 12 * 8, 8), padded(("1" + id).toLatin1(), 8));
        QVERIFY(p->isVisible()); // placing opens nothing

        // Another view in the listing window, then the entry opens its listing alone, in record mode.
        w.m_alllistings_Click();
        // After the listing window has switched to all listings and been hidden, the link must
        // still bring back this one record.
        w.hide();
        QTest::mouseDClick(p->timeperiod[12], Qt::LeftButton);
        // Following a link whose record was shown hides the planner but keeps it loaded on the
        // same page.
        QVERIFY(!p->isVisible());
        QCOMPARE(loadedform<planner>(), p); // hidden with its page, not unloaded
        QVERIFY(w.isVisible());
        // The listing window returns in record mode with a list of this id alone, its query bound
        // to it.
        QVERIFY(!w.gridmode());
        QCOMPARE(w.text(QStringLiteral("id")), id);
        QCOMPARE(w.list().count(), 1);
        QCOMPARE(w.view().params, QVariantList{id.toLongLong()});
    }

    // Set Appointment opens over the record window that asked, wholly on the screen, also when that
    // window lies against the screen's bottom-right corner.
    void opensoverrecordwindow()
    {
        ProgramFolder folder;
        listings &w = form<listings>();
        const QRect available = w.screen()->availableGeometry();
        w.resize(500, 400);
        // The window's bottom-right corner meets the available area's, so there is no room below
        // or to its right.
        w.move(available.bottomRight() - QPoint(500, 400));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.m_newlisting_Click();
        w.action(QStringLiteral("m_appointment"))->trigger();
        appointment *a = loadedform<appointment>();
        QVERIFY(a && a->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(a));
        // The appointment window must lie wholly inside the available area, yet still overlap the
        // window it was opened from.
        QVERIFY(available.contains(a->frameGeometry()));
        QVERIFY(a->frameGeometry().intersects(w.frameGeometry()));
        a->close();
    }

    // The same hand-off from the prospect and sold windows, and their links opening the record
    // through the main window's table of record windows.
    void fromrecordwindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("menuitem");
        QTest::addColumn<QString>("datefield");
        // The prospect and sold windows name the menu item differently and date their records by
        // different fields, which addrecord fills.
        QTest::newRow("prospect") << int(customerkind::prospect) << "m_appointment"
                                  << "dateacquired";
        QTest::newRow("sold") << int(customerkind::sold) << "m_setappointment"
                              << "datesold";
    }
    void fromrecordwindows()
    {
        QFETCH(int, kind);
        QFETCH(QString, menuitem);
        QFETCH(QString, datefield);
        ProgramFolder folder;
        // Record 7 of the given kind, with both owners sharing a last name so the composed text
        // joins the first names.
        keldo::test::addrecord(folder, kind,
                               {{"id", 7},
                                {"first", "Cy"},
                                {"last", "Hart"},
                                {"co_first", "Di"},
                                {"co_last", "Hart"},
                                {"homephone", "555-0177"},
                                {datefield, "2019-03-02"}});
        // With the main window loaded, openrecord and the planner's links reach the real record
        // windows, not the recording openers set in init.
        form<Form1>();
        QVERIFY(openrecord(kind, 7));
        RecordWindow *w = nullptr;
        // The last visible record window among the top-level widgets is taken as the one
        // openrecord showed.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *record = qobject_cast<RecordWindow *>(top); record && record->isVisible())
                w = record;
        }
        QVERIFY(w);
        w->action(menuitem)->trigger();
        // The link is the kind's digit followed by the id 7.
        QCOMPARE(state().appointmentlink, QString::number(kind) + QStringLiteral("7"));
        appointment *a = loadedform<appointment>();
        QVERIFY(a && a->isVisible());
        a->apptmessage->setText(QStringLiteral("closing papers"));
        // Calls the calendar's date slot directly instead of clicking a cell.
        a->Month1_DateClick(pi);
        planner *p = loadedform<planner>();
        QVERIFY(p && p->isVisible());
        // With the appointment pending, double-clicking to-do entry 0 places it there.
        p->td_DblClick(0);
        QCOMPARE(p->td[0]->text(), QStringLiteral("Cy & Di Hart, 555-0177: closing papers"));
        // To-do links lie at 14660 + slot * 8 in the day's record, so slot 0 is at 14660.
        QCOMPARE(filebytes(folder, pistart + 14660, 8), padded(QByteArray::number(kind) + "7", 8));

        // Hidden, so that the next double-click, with nothing pending, must show it again in
        // record mode on record 7.
        w->hide();
        p->td_DblClick(0);
        QVERIFY(!p->isVisible());
        QVERIFY(w->isVisible() && !w->gridmode());
        QCOMPARE(w->text(QStringLiteral("id")).trimmed(), QStringLiteral("7"));
        // Unloads the main window before the next data row loads it again.
        unloadform<Form1>();
    }

    // With an appointment pending, a double-click places it, even over a linked entry, and opens nothing.
    void pendingoverlink()
    {
        // Open, so that the listing the link names is looked up and found missing.
        ProgramFolder folder;
        planner &p = openon(pi);
        // An existing to-do entry linked to kind 2, id 417, which the pending appointment must
        // replace, not follow.
        p.td[4]->setText(QStringLiteral("old entry"));
        p.tp[4]->setText(QStringLiteral("2417"));
        // Both carry blanks: the text is trimmed, and the link loses every blank, so " 1 57"
        // becomes "157".
        pend(QStringLiteral("  new entry  "), QStringLiteral(" 1 57"));
        p.td_DblClick(4);
        // The kind-2 opener was never asked, so the old link was not followed.
        QVERIFY(opened.isEmpty());
        QVERIFY(p.isVisible());
        QCOMPARE(p.td[4]->text(), QStringLiteral("new entry"));
        QCOMPARE(p.tp[4]->text(), QStringLiteral("157"));
        QCOMPARE(filebytes(folder, pistart + 14660 + 4 * 8, 8), padded("157", 8));

        // Only the first double-click places it; the next one follows the new link.
        p.td_DblClick(4);
        // The second double-click finds nothing pending and follows "157", kind 1 id 57, which the
        // listing window cannot find; a message is shown and the planner stays.
        QCOMPARE(folder.dialogs().texts().last(), QStringLiteral("Message: That Listing Does Not Exist"));
        QVERIFY(p.isVisible());
    }

    // Without an appointment pending, a double-click saves the page and follows the entry's link.
    void follow_data()
    {
        // A link is split into its kind digit and id once blanks are removed: "2 41 7" asks kind 2
        // for 417 like "2417", a lone "3" asks kind 3 for id 0, and an empty link or the unknown
        // kind 9 asks no opener. The planner steps aside only when the opener reports it showed
        // the record.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("stepsaside");
        QTest::newRow("prospect, shown") << "2417" << QStringList{"2:417"} << true;
        QTest::newRow("blanks inside") << "2 41 7" << QStringList{"2:417"} << true;
        QTest::newRow("sold, not found") << "3" << QStringList{"3:0"} << false;
        QTest::newRow("no link") << "" << QStringList{} << false;
        QTest::newRow("unknown kind") << "9123" << QStringList{} << false;
    }
    void follow()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, asked);
        QFETCH(bool, stepsaside);
        ProgramFolder folder(false);
        planner &p = openon(pi);
        // Typed into slot 0 before following, to show the page is saved first: the day's record
        // must then begin with these five bytes.
        p.timeperiod[0]->setText(QStringLiteral("typed"));
        p.d[0]->setText(link);
        p.timeperiod_DblClick(0);
        QCOMPARE(opened, asked);
        QCOMPARE(p.isVisible(), !stepsaside);
        QCOMPARE(filebytes(folder, pistart, 5), QByteArray("typed"));
    }

    // A listing deleted since its appointment was placed.
    void deletedrecord()
    {
        ProgramFolder folder;
        listings &w = form<listings>();
        w.show();
        w.m_newlisting_Click();
        const QString id = w.text(QStringLiteral("id"));
        w.m_deletelisting_Click(); // confirmed by the scripted dialogs
        // Deleting leaves the listing window in grid mode with no listing loaded.
        QVERIFY(w.gridmode());
        planner &p = openon(pi);
        // Links the to-do entry to the deleted listing's id.
        p.tp[0]->setText(QStringLiteral("1") + id);
        // Clears the dialogs recorded so far, so only the double-click's message is compared.
        folder.dialogs().reset();
        p.td_DblClick(0);
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: That Listing Does Not Exist")});
        QVERIFY(p.isVisible());
        // The failed lookup leaves the listing window's empty list and its grid of one blank row
        // as they were.
        QCOMPARE(w.list().count(), 0);
        QCOMPARE(w.grid().rows(), 2); // header and one blank row
    }

    // A link that does not fit 8 characters is never cut: the appointment goes in without it.
    void longlink()
    {
        ProgramFolder folder(false);
        planner &p = openon(pi);
        folder.dialogs().reset();
        // A kind digit plus an eight-digit id makes nine characters, one more than the link field
        // holds.
        pend(QStringLiteral("Big customer"), QStringLiteral("112345678"));
        p.timeperiod_DblClick(2);
        QCOMPARE(p.timeperiod[2]->text(), QStringLiteral("Big customer"));
        // The text is placed with an empty link, and a single message says so.
        QCOMPARE(p.d[2]->text(), QString());
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls[0].title, QStringLiteral("Message"));
        QVERIFY(folder.dialogs().calls[0].text.contains(QStringLiteral("without a link")));
        // Slot 2's link field, at 6000 + 2 * 8 = 6016, stays all blanks.
        QCOMPARE(filebytes(folder, pistart + 6000 + 2 * 8, 8), QByteArray(8, ' '));

        // A too-long link typed straight into a slot is treated alike: the save writes blanks, not
        // its first eight characters.
        p.d[3]->setText(QStringLiteral("212345678"));
        p.m_save->trigger();
        QCOMPARE(filebytes(folder, pistart + 6000 + 3 * 8, 8), QByteArray(8, ' '));
    }

    // The date click saves the planner's page before showing the appointment's day; when that save
    // fails the appointment window stays and nothing is pending.
    void datesavesfirst()
    {
        ProgramFolder folder(false);
        const QDate other(2024, 3, 20);
        planner &p = openon(other);
        // Typed on the 20th's page and left unsaved before the appointment's date click.
        p.notes->setText(QStringLiteral("typed on the 20th"));
        appointment &a = form<appointment>();
        a.Month1_DateClick(pi);
        // The 20th is day 80, so its notes lie at (80 - 1) * 15300 + 6480 = 1215180.
        QCOMPARE(filebytes(folder, (other.dayOfYear() - 1) * 15300 + 6480, 17), QByteArray("typed on the 20th"));
        // After the save, the planner has moved to the appointment's day and the appointment is
        // pending.
        QCOMPARE(p.pagedate(), pi);
        QVERIFY(state().appointmentpending);
        flushdeletes();

        // Reset by hand so that the second click's effect on the flag can be seen.
        state().appointmentpending = false;
        p.notes->setText(QStringLiteral("kept on screen"));
        const QString path = folder.datapath(QStringLiteral("P2024.FIL"));
        // A directory where the year file was makes the next page save fail.
        QVERIFY(QFile::remove(path) && QDir().mkpath(path));
        appointment &again = form<appointment>();
        // With the save failing, the click must keep the page, its unsaved notes and the flag as
        // they were, and keep the appointment window open.
        again.Month1_DateClick(other);
        flushdeletes();
        QVERIFY(loadedform<appointment>());
        QVERIFY(!state().appointmentpending);
        QCOMPARE(p.pagedate(), pi);
        QCOMPARE(p.notes->text(), QStringLiteral("kept on screen"));
    }
};

// Creates the application object the widget tests need and runs each private slot as a test.
QTEST_MAIN(tst_appointments)
#include "tst_appointments.moc"
