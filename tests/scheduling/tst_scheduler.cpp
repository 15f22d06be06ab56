// The message scheduler and the message store behind it: what a saved message holds, the id rule,
// rejected entries, EXIT, and the record windows' silent saves next to an open scheduler.
#include "core/storage/sharedstate.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"

#include <QCalendarWidget>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// Every stored message as "id|type|customer|text|date|time|flag|path", in id order, read raw.
QStringList storedrows()
{
    QStringList rows;
    // The query goes straight to the database handle, not through the store's functions, so
    // assertions see exactly what was written; a time typed as " 2:15 pm " shows up here as 14:15.
    QSqlQuery q(state().message_db.handle());
    q.exec(QStringLiteral("SELECT messageid, messagetype, customerid, messagetext, messagedate, messagetime, "
                          "messageflag, letterpath FROM \"table\" ORDER BY messageid"));
    while (q.next()) {
        QStringList fields;
        // Eight columns, matching the SELECT list. Joining them with '|' lets one QStringList
        // comparison check every field and the row order together.
        for (int i = 0; i < 8; ++i)
            fields << q.value(i).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

// Reads lastdate from database.mdb, a database separate from the message store. Tests use it to
// see whether a scheduler action also saved the preferences.
QString storedlastdate(const ProgramFolder &folder)
{
    return folder.sqlvalue(QStringLiteral("database.mdb"), QStringLiteral("SELECT lastdate FROM preference_table"))
        .toString();
}

// Only id, type, date and time vary; the remaining fields are filled with the same fixed values on
// every call.
void addmessage(const ProgramFolder &folder, qint64 id, int type, const QString &date, const QString &time)
{
    keldo::test::addmessage(folder, {id, type, date, time, 0, "x", 0, ""});
}

// A general reminder for customer "0" at "8:30 AM". Tests overwrite single fields to vary the
// type, customer or time.
MessageEntry reminder(const QString &text)
{
    MessageEntry e;
    e.type = MessageType::generalreminder;
    e.customerid = QStringLiteral("0");
    e.text = text;
    e.date = QDate(2025, 7, 1);
    e.time = QStringLiteral("8:30 AM");
    return e;
}

} // namespace

// Each slot creates its own ProgramFolder before it touches the store, and finds the windows
// opened by the schedule functions again with loadedform.
class tst_scheduler : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. It destroys objects scheduled with deleteLater, so they
    // cannot linger into the next test where loadedform might still return them.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void generalreminder()
    {
        ProgramFolder folder;
        folder.sql(QStringLiteral("database.mdb"),
                   QStringLiteral("UPDATE preference_table SET lastdate = '2025-06-01'"));
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        QVERIFY(scheduler && scheduler->isVisible());
        QCOMPARE(scheduler->windowTitle(), QStringLiteral("Enter Message"));
        QCOMPARE(scheduler->Month1->selectedDate(), QDate(2025, 6, 16));
        QCOMPARE(scheduler->time1->text(), QStringLiteral("8:30 AM"));
        QCOMPARE(scheduler->customerid->text(), QStringLiteral("0"));
        QVERIFY(!scheduler->message1->isHidden());
        QVERIFY(scheduler->letterpath->isHidden());
        QVERIFY(scheduler->Command3->isHidden());

        scheduler->Month1->setSelectedDate(QDate(2025, 6, 20));
        // Surrounding spaces, a lower-case "pm" and a bare LF newline. The expected row shows the
        // spaces trimmed, 2:15 pm stored as 14:15 and LF stored as CRLF.
        scheduler->time1->setText(QStringLiteral("  2:15 pm "));
        scheduler->message1->setPlainText(QStringLiteral("  Call the bank\nabout the loan  "));
        QTest::mouseClick(scheduler->Command1, Qt::LeftButton);

        // Row 1 with type 4 and customer 0. The letter path is empty because a general reminder
        // has none.
        QCOMPARE(storedrows(),
                 QStringList{QStringLiteral("1|4|0|Call the bank\r\nabout the loan|2025-06-20|14:15|0|")});
        QCOMPARE(storedlastdate(folder), QStringLiteral("2025-06-16"));
        // After a successful save the window is no longer loaded, and no dialog was shown.
        QVERIFY(!loadedform<generalmessagecreate>());
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    void letter_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("template chosen") << QStringLiteral("/home/agent/letters/thanks.rtf")
                                         << QStringLiteral("/home/agent/letters/thanks.rtf");
        // An empty answer stands for a cancelled browse; the stored letter path is then empty too.
        QTest::newRow("browse cancelled") << QString() << QString();
    }

    void letter()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        ProgramFolder folder;
        scheduleletter(MessageType::listingletter, QStringLiteral(" 57"));
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        QVERIFY(scheduler);
        QVERIFY(scheduler->message1->isHidden());
        QVERIFY(!scheduler->letterpath->isHidden());
        QVERIFY(!scheduler->Command3->isHidden());
        QCOMPARE(scheduler->customerid->text(), QStringLiteral(" 57"));
        // The queued answer is what the dialog fixture returns to the next request, and calls
        // records the request's kind and title.
        folder.dialogs().answers.enqueue(chosen);
        QTest::mouseClick(scheduler->Command3, Qt::LeftButton);
        QCOMPARE(folder.dialogs().calls.value(0).kind, QStringLiteral("open"));
        QCOMPARE(folder.dialogs().calls.value(0).title, QStringLiteral("Open"));
        // Saved without typing any text: a letter stores type 5, the text "Sent Letter" and the
        // default 8:30 AM as 08:30.
        scheduler->savemessage();
        QCOMPARE(storedrows(), QStringList{QStringLiteral("1|5|57|Sent Letter|2025-06-16|08:30|0|") + stored});
    }

    // The letter box takes the message box's place, level with the calendar, not the caption's.
    void letterboxplace()
    {
        ProgramFolder folder;
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        // Showing the window and processing events gives real geometry, so message1's top is a
        // laid-out position.
        scheduler->show();
        QCoreApplication::processEvents();
        const int messagetop = scheduler->message1->mapTo(scheduler, QPoint()).y();
        scheduler->showletterboxes();
        // activate() re-runs the layout right after the boxes are swapped, without waiting for
        // another pass of the event loop.
        scheduler->layout()->activate();
        QCOMPARE(scheduler->letterpath->mapTo(scheduler, QPoint()).y(), messagetop);
        QCOMPARE(scheduler->Month1->mapTo(scheduler, QPoint()).y(), messagetop);
    }

    // The next id is one more than the largest stored or handed out on this opening of the database.
    void ids()
    {
        ProgramFolder folder;
        // Worked case: the largest stored id is 40, so the next ids are 41 and 42. Deleting 42
        // does not let 42 come back, because it was already handed out on this opening; the next
        // id is 43.
        addmessage(folder, 40, 4, QStringLiteral("2025-07-01"), QStringLiteral("09:00"));
        QCOMPARE(storemessage(reminder(QStringLiteral("a"))), std::optional<qint64>(41));
        QCOMPARE(storemessage(reminder(QStringLiteral("b"))), std::optional<qint64>(42));
        QVERIFY(deletemessage(42));
        QCOMPARE(storemessage(reminder(QStringLiteral("c"))), std::optional<qint64>(43));
        QVERIFY(deletemessage(43));
        QVERIFY(deletemessage(41));
        // 41, 42 and 43 are all deleted, but 43 is still the largest id handed out, so the next id
        // is 44.
        QCOMPARE(nextmessageid(), 44);

        // A later run starts from what is stored.
        SharedState &s = state();
        // Clearing the record set and reopening the database drops the memory of handed-out ids.
        // Only the stored 40 is left, so numbering restarts at 41.
        s.message_rs.clear();
        s.message_db.close();
        QVERIFY(
            s.message_db.open(folder.datapath(QStringLiteral("messagedata.mdb")), QStringLiteral("table"), nullptr));
        QCOMPARE(storemessage(reminder(QStringLiteral("d"))), std::optional<qint64>(41));
        QCOMPARE(storemessage(reminder(QStringLiteral("e"))), std::optional<qint64>(42));
    }

    void times_data()
    {
        QTest::addColumn<QString>("typed");
        // Rows with an empty stored value expect the entry to be rejected and nothing saved.
        QTest::addColumn<QString>("stored"); // empty: rejected
        QTest::newRow("default") << QStringLiteral("8:30 AM") << QStringLiteral("08:30");
        QTest::newRow("afternoon, lower case") << QStringLiteral("4:05 pm") << QStringLiteral("16:05");
        QTest::newRow("noon") << QStringLiteral("12:00 PM") << QStringLiteral("12:00");
        // 12 AM maps to hour 00 and 12 PM stays 12. "13:00 PM" further down is rejected, although
        // 13 alone is a valid 24-hour hour.
        QTest::newRow("midnight") << QStringLiteral("12:00 AM") << QStringLiteral("00:00");
        QTest::newRow("24-hour") << QStringLiteral("17:45") << QStringLiteral("17:45");
        QTest::newRow("a word") << QStringLiteral("soon") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("hour out of range") << QStringLiteral("25:00") << QString();
        QTest::newRow("13 PM") << QStringLiteral("13:00 PM") << QString();
        QTest::newRow("minutes out of range") << QStringLiteral("8:75 AM") << QString();
    }

    void times()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ProgramFolder folder;
        folder.sql(QStringLiteral("database.mdb"),
                   QStringLiteral("UPDATE preference_table SET lastdate = '2025-06-01'"));
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->time1->setText(typed);
        scheduler->message1->setPlainText(QStringLiteral("Open house"));
        scheduler->savemessage();
        // Every attempt counts as the day's save of the preferences.
        QCOMPARE(storedlastdate(folder), QStringLiteral("2025-06-16"));
        if (!stored.isEmpty()) {
            QCOMPARE(storedrows().size(), 1);
            // Field 5 of the joined row is the time: fields 0 to 4 are id, type, customer, text
            // and date.
            QCOMPARE(storedrows().first().section(u'|', 5, 5), stored);
            QVERIFY(folder.dialogs().calls.isEmpty());
            return;
        }
        QVERIFY(storedrows().isEmpty());
        // The message quotes the typed text as it was entered, so an empty entry shows as "".
        QCOMPARE(
            folder.dialogs().texts(),
            QStringList{QStringLiteral("Error Message: Error with Data\n\"%1\" is not a time of day.").arg(typed)});
        // The window stays with the entry; corrected, the next try stores it.
        QCOMPARE(loadedform<generalmessagecreate>(), scheduler);
        QCOMPARE(scheduler->time1->text(), typed);
        QCOMPARE(scheduler->message1->toPlainText(), QStringLiteral("Open house"));
        // Corrects only the time. The message typed before the rejection is reused, and the row
        // still gets id 1.
        scheduler->time1->setText(QStringLiteral("9:00 AM"));
        scheduler->savemessage();
        QCOMPARE(storedrows(), QStringList{QStringLiteral("1|4|0|Open house|2025-06-16|09:00|0|")});
    }

    void exitdiscards_data()
    {
        QTest::addColumn<bool>("closebox");
        QTest::newRow("EXIT") << false;
        QTest::newRow("close box") << true;
    }

    void exitdiscards()
    {
        QFETCH(bool, closebox);
        ProgramFolder folder;
        folder.sql(QStringLiteral("database.mdb"),
                   QStringLiteral("UPDATE preference_table SET lastdate = '2025-06-01'"));
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->message1->setPlainText(QStringLiteral("never mind"));
        scheduler->time1->setText(QStringLiteral("3:00 PM"));
        // Both ways of leaving must discard the entry in the same way.
        if (closebox)
            scheduler->close();
        else
            QTest::mouseClick(scheduler->Command2, Qt::LeftButton);
        QVERIFY(storedrows().isEmpty());
        QCOMPARE(storedlastdate(folder), QStringLiteral("2025-06-01"));
        // Nothing typed survives: the next use loads a fresh window.
        schedulegeneralmessage();
        QVERIFY(loadedform<generalmessagecreate>() != scheduler);
        QCOMPARE(loadedform<generalmessagecreate>()->time1->text(), QStringLiteral("8:30 AM"));
        QVERIFY(loadedform<generalmessagecreate>()->message1->toPlainText().isEmpty());
    }

    // A record window's reminders go straight to the store: the agent's open entry stays as typed and
    // is saved afterwards with its own type and customer.
    void silentsavekeepsopenentry()
    {
        ProgramFolder folder;
        // The text arrives with a trailing CRLF, and messagetext() returns it unchanged.
        schedulereminder(MessageType::listingreminder, QStringLiteral("12"), QStringLiteral("Ann Lee\r\n"));
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->time1->setText(QStringLiteral("10:00 AM"));

        MessageEntry birthday = reminder(QStringLiteral("HAPPY BIRTHDAY!\r\n"));
        birthday.type = MessageType::prospectreminder;
        birthday.customerid = QStringLiteral("7");
        // The quiet save writes first, so it takes id 1. The open entry saved later gets id 2.
        QVERIFY(savemessagequietly(birthday));
        // Nor does a type set for another message change what the open entry is saved as.
        state().newmessagetype = quint8(MessageType::prospectreminder);

        QCOMPARE(loadedform<generalmessagecreate>(), scheduler);
        QCOMPARE(scheduler->customerid->text(), QStringLiteral("12"));
        QCOMPARE(scheduler->time1->text(), QStringLiteral("10:00 AM"));
        QCOMPARE(scheduler->messagetext(), QStringLiteral("Ann Lee\r\n"));
        scheduler->savemessage();
        // Each row keeps its own type and customer: 2 and 7 for the quiet save, 1 and 12 for the
        // window. Each also keeps its own time: the fixture's 8:30 AM and the typed 10:00 AM.
        QCOMPARE(storedrows(), (QStringList{QStringLiteral("1|2|7|HAPPY BIRTHDAY!\r\n|2025-07-01|08:30|0|"),
                                            QStringLiteral("2|1|12|Ann Lee\r\n|2025-06-16|10:00|0|")}));
    }

    void silentsavefailure()
    {
        ProgramFolder folder;
        MessageEntry bad = reminder(QStringLiteral("x"));
        bad.time = QStringLiteral("later");
        // A rejected quiet save returns false and shows the same error text the window shows. It
        // writes nothing and opens no scheduler.
        QVERIFY(!savemessagequietly(bad));
        QCOMPARE(folder.dialogs().texts(),
                 QStringList{QStringLiteral("Error Message: Error with Data\n\"later\" is not a time of day.")});
        QVERIFY(storedrows().isEmpty());
        QVERIFY(!loadedform<generalmessagecreate>());
    }

    // A second hand-off to an open scheduler overwrites its customer and message, keeps its date and
    // time, and shows the boxes of the kind of message it will now save.
    void handofftoopenscheduler()
    {
        ProgramFolder folder;
        schedulereminder(MessageType::listingreminder, QStringLiteral("3"), QStringLiteral("first listing\r\n"));
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->Month1->setSelectedDate(QDate(2025, 8, 1));
        // The second call reuses the loaded window instead of opening another one.
        schedulereminder(MessageType::listingreminder, QStringLiteral("4"), QStringLiteral("second listing\r\n"));
        QCOMPARE(loadedform<generalmessagecreate>(), scheduler);
        QCOMPARE(scheduler->customerid->text(), QStringLiteral("4"));
        QCOMPARE(scheduler->messagetext(), QStringLiteral("second listing\r\n"));
        QCOMPARE(scheduler->Month1->selectedDate(), QDate(2025, 8, 1));

        scheduleletter(MessageType::listingletter, QStringLiteral("4"));
        QVERIFY(scheduler->message1->isHidden());
        QVERIFY(!scheduler->letterpath->isHidden());
        scheduler->savemessage();
        QCOMPARE(storedrows(), QStringList{QStringLiteral("1|5|4|Sent Letter|2025-08-01|08:30|0|")});
    }
};

QTEST_MAIN(tst_scheduler)
#include "tst_scheduler.moc"
