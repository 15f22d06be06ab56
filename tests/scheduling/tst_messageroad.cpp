// The main road through the real windows: a new listing is closed, its reminders are stored, the
// minute tick pops them up on their day, and View Customer re-opens the listing.
#include "core/storage/sharedstate.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using keldo::test::flushdeletes;
using keldo::test::ProgramFolder;
using keldo::test::storedschedule;

namespace {

QString customerof(const QString &stored)
{
    return stored.section(u' ', 3, 3);
}

QStringList openfirstlines()
{
    QStringList lines;
    for (generalmessage *w : openmessagewindows())
        lines << w->messagetext->toPlainText().section(u'\n', 0, 0);
    return lines;
}

void setpreferences(const ProgramFolder &folder, const QString &expire, const QString &years, int schedule)
{
    folder.sql(QStringLiteral("database.mdb"),
               QStringLiteral("UPDATE preference_table SET p_expire = ?, p_bday = ?, p_bdayschedule = ?"),
               {expire, years, schedule});
    QVERIFY(loadpreferences());
}

// A new listing typed into the window, not yet closed.
QString newlisting(listings &w, const QString &first, const QString &birthday, const QString &expires)
{
    w.m_newlisting_Click();
    w.settext(QStringLiteral("first"), first);
    w.settext(QStringLiteral("last"), QStringLiteral("Lee"));
    w.settext(QStringLiteral("address"), QStringLiteral("12 Elm St"));
    w.settext(QStringLiteral("city"), QStringLiteral("Springfield"));
    w.settext(QStringLiteral("state"), QStringLiteral("IL"));
    w.settext(QStringLiteral("zip"), QStringLiteral("62701"));
    w.settext(QStringLiteral("homephone"), QStringLiteral("555-0101"));
    w.settext(QStringLiteral("birthday"), birthday);
    w.settext(QStringLiteral("dateexpires"), expires);
    w.settext(QStringLiteral("listingaddress"), QStringLiteral("40 Oak Ave"));
    return w.text(QStringLiteral("id"));
}

void openlisting(listings &w, const QString &id)
{
    keldo::test::openrow(w, id.toInt());
}

} // namespace

class tst_messageroad : public QObject {
    Q_OBJECT

    int arms = 0;

    Form1 &mainwindow() { return keldo::test::mainwindowcountingarms(arms); }

private slots:
    void init() { arms = 0; }
    void cleanup() { flushdeletes(); }

    void road()
    {
        ProgramFolder folder; // Monday 16 June 2025, 9:00
        setpreferences(folder, QStringLiteral("10"), QStringLiteral("1"), 2);
        Form1 &main = mainwindow();
        main.load();
        QCOMPARE(arms, 1); // the load, before its first check
        QVERIFY(openmessagewindows().isEmpty());

        main.Command9_Click();
        listings *w = loadedform<listings>();
        QVERIFY(w && w->isVisible());
        const QString id =
            newlisting(*w, QStringLiteral("Ann"), QStringLiteral("6/20/1970"), QStringLiteral("6/30/2025"));
        w->button(QStringLiteral("Command5"))->click(); // Close Listing
        QVERIFY(w->gridmode());
        const QStringList reminders{"2025-06-20 08:00 1 " + id, "2025-06-30 08:00 1 " + id, "2025-06-20 08:30 1 " + id,
                                    "2026-06-20 08:30 1 " + id};
        QCOMPARE(storedschedule(), reminders);

        // Closing it again writes nothing more.
        openlisting(*w, id);
        w->button(QStringLiteral("Command5"))->click();
        QCOMPARE(storedschedule(), reminders);

        // Nothing is due yet; the day's question was answered by the save of New.
        main.MTimer1_Timer();
        QVERIFY(openmessagewindows().isEmpty());
        QVERIFY(folder.dialogs().calls.isEmpty());

        // The window is left; on the warning's day the first tick at 8:00 pops it up, and the
        // birthday half an hour later.
        w->button(QStringLiteral("Command10"))->click();
        flushdeletes();
        QVERIFY(!loadedform<listings>());
        folder.dialogs().answers.enqueue(false); // the first tick of a new day asks about letters
        ProgramFolder::setnow(QDateTime(QDate(2025, 6, 20), QTime(7, 59)));
        main.MTimer1_Timer();
        QVERIFY(openmessagewindows().isEmpty());
        ProgramFolder::setnow(QDateTime(QDate(2025, 6, 20), QTime(8, 0)));
        main.MTimer1_Timer();
        QCOMPARE(openfirstlines(), QStringList{QStringLiteral("LISTING EXPIRING IN 10 DAYS!")});
        ProgramFolder::setnow(QDateTime(QDate(2025, 6, 20), QTime(8, 31)));
        main.MTimer1_Timer();
        QCOMPARE(openfirstlines(), (QStringList{"LISTING EXPIRING IN 10 DAYS!", "HAPPY BIRTHDAY!"}));
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Are You Sure?: Print Follow Up Letters?")});

        // View Customer opens the listing window on that listing alone, in record mode.
        generalmessage *message = openmessagewindows().first();
        QCOMPARE(message->Command3->text(), QStringLiteral("View Customer"));
        QTest::mouseClick(message->Command3, Qt::LeftButton);
        w = loadedform<listings>();
        QVERIFY(w && w->isVisible());
        QVERIFY(!w->gridmode());
        QCOMPARE(w->text(QStringLiteral("id")), id);
        QCOMPARE(w->text(QStringLiteral("first")), QStringLiteral("Ann"));
        QCOMPARE(w->list().count(), 1);
        QVERIFY(message->isVisible());

        // Closing the message windows deletes their reminders; the others stay for their days.
        for (generalmessage *window : openmessagewindows())
            window->close();
        QCOMPARE(storedschedule(), (QStringList{"2025-06-30 08:00 1 " + id, "2026-06-20 08:30 1 " + id}));
    }

    void viewmissinglisting()
    {
        ProgramFolder folder;
        keldo::test::addmessage(folder, {1, 1, "2025-06-16", "08:00", 0, "gone", 999, ""});
        mainwindow().checkmessages();
        generalmessage *message = openmessagewindows().value(0);
        QVERIFY(message);
        QTest::mouseClick(message->Command3, Qt::LeftButton);
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: That Listing Does Not Exist")});
        QVERIFY(message->isVisible());
        listings *w = loadedform<listings>();
        QVERIFY(w && !w->isVisible());
        QCOMPARE(w->list().count(), 0);
        QCOMPARE(w->view().params, QVariantList{999});
    }

    // Close schedules only for the listing New made: a new listing left unclosed (window unloaded)
    // gives no reminders to the next listing closed; one that another listing viewed in its place
    // closed gets its own, and the next listing closed none either.
    void newrecordflag_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::newRow("window unloaded") << true;
        QTest::newRow("another listing viewed") << false;
    }

    void newrecordflag()
    {
        QFETCH(bool, unload);
        ProgramFolder folder;
        setpreferences(folder, QStringLiteral("10"), QStringLiteral("1"), 2);
        mainwindow();
        listings &first = form<listings>();
        first.show();
        const QString old = newlisting(first, QStringLiteral("Carl"), QString(), QStringLiteral("7/30/2025"));
        first.button(QStringLiteral("Command5"))->click();
        QCOMPARE(storedschedule().size(), 2);

        const QString dora =
            newlisting(first, QStringLiteral("Dora"), QStringLiteral("9/1/1960"), QStringLiteral("8/30/2025"));
        first.m_savelisting_Click();
        if (unload) {
            first.close();
            flushdeletes();
        } else {
            keldo::test::addmessage(folder, {100, 1, "2025-06-16", "08:00", 0, "x", old.toInt(), ""});
            mainwindow().checkmessages();
            QTest::mouseClick(openmessagewindows().value(0)->Command3, Qt::LeftButton);
            openmessagewindows().value(0)->Command2->click();
        }
        listings &w = form<listings>();
        w.show();
        if (w.gridmode())
            openlisting(w, old);
        QCOMPARE(w.text(QStringLiteral("id")), old);
        const QStringList before = storedschedule();
        w.button(QStringLiteral("Command5"))->click();
        QCOMPARE(storedschedule(), before);
        QStringList customers;
        for (const QString &row : storedschedule())
            customers << customerof(row);
        QCOMPARE(customers.count(old), 2);
        QCOMPARE(customers.count(dora), unload ? 0 : 4); // the expiry pair and two birthdays
        QCOMPARE(customers.size(), unload ? 2 : 6);
    }

    // Schedule Message Reminder from the listing window, saved in the scheduler, pops up when due.
    void listingreminder()
    {
        ProgramFolder folder;
        setpreferences(folder, QStringLiteral("10"), QStringLiteral("0"), 0);
        mainwindow();
        listings &w = form<listings>();
        w.show();
        const QString id = newlisting(w, QStringLiteral("Ann"), QString(), QString());
        w.action(QStringLiteral("m_schmess"))->trigger();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        QVERIFY(scheduler && scheduler->isVisible());
        QVERIFY(
            scheduler->messagetext().startsWith(QStringLiteral("Ann Lee\r\n \r\nListing Address:\r\n40 Oak Ave\r\n")));
        scheduler->time1->setText(QStringLiteral("8:45 AM"));
        scheduler->savemessage();
        QCOMPARE(storedschedule(), QStringList{"2025-06-16 08:45 1 " + id});
        mainwindow().checkmessages();
        QCOMPARE(openfirstlines(), QStringList{QStringLiteral("Ann Lee")});
    }
};

QTEST_MAIN(tst_messageroad)
#include "tst_messageroad.moc"
