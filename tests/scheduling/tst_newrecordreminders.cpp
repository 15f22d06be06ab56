// The reminders a record window writes by itself when the record its New made is closed (expiry
// warnings, birthdays with the birthday preference), and the listing's reminder summary.
#include "core/storage/sharedstate.h"
#include "listings/newrecordreminders.h"
#include "prospects/prospectreminders.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"
#include "support/helddatabase.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace keldo;
using keldo::test::ProgramFolder;
using keldo::test::storeddates;
using Boxes = keldo::test::NamedBoxes;

namespace {

// One stored message, cut down to the fields these tests compare.
struct Row {
    int type;
    qint64 customer;
    QString date;
    QString time;
    QString text;
};

// The rows come back in the order test::readmessages gives them, and newlisting compares against
// that order.
QList<Row> storedrows()
{
    QList<Row> rows;
    for (const test::StoredMessage &m : test::readmessages())
        rows.append({m.type, m.customer, m.date, m.time, m.text});
    return rows;
}

// The box texts of a record window, keyed by box name. The id " 57" and the first name "Ann "
// carry stray spaces: stored reminders show customer 57 and "Ann Lee", while handoffs expects the
// untrimmed " 57" to reach the scheduler. The empty cell phone shows that blank fields still get
// their line.
QMap<QString, QString> annlee()
{
    return {{"id", " 57"},
            {"first", "Ann "},
            {"last", "Lee"},
            {"co_first", "Bob"},
            {"co_last", "Lee"},
            {"address", "12 Elm St"},
            {"city", "Springfield"},
            {"state", "IL"},
            {"zip", "62701"},
            {"homephone", "555-0101"},
            {"cellphone", ""},
            {"workphone", "555-0199"},
            {"birthday", "9/1/1970"},
            {"co_birthday", "3/2/1968"},
            {"dateexpires", "8/15/2025"},
            {"listingaddress", "40 Oak Ave "},
            {"listingcity", "Chatham"},
            {"listingstate", "IL"},
            {"listingzip", "62629"}};
}

// Writes straight into the shared preferences. p_expire is the expiry warning's advance in days,
// p_bday is the number of following years of birthdays, and p_bdayschedule selects 0 never, 1 ask
// or 2 always, as question_data shows.
void setprefs(const QString &expire, const QString &bday, int schedule)
{
    Preferences &p = state().prefs;
    p.p_expire = expire;
    p.p_bday = bday;
    p.p_bdayschedule = schedule;
}

using BoxTexts = QMap<QString, QString>;

} // namespace

class tst_newrecordreminders : public QObject {
    Q_OBJECT

private slots:
    // Delivers pending deferred deletions, so a window a test closed is gone before the next test
    // looks for loaded forms.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Every reminder of a new listing, in order, with its whole text.
    void newlisting()
    {
        ProgramFolder folder;
        // The stale lastdate lets the check further down show that scheduling rewrote it to today,
        // 6/16/2025.
        folder.sql(QStringLiteral("database.mdb"),
                   QStringLiteral("UPDATE preference_table SET lastdate = '2025-06-01'"));
        // A 30-day advance, one following year of birthdays, and birthdays always scheduled
        // without a question.
        setprefs(QStringLiteral("30"), QStringLiteral("1"), 2);
        const Boxes window(annlee());
        schedulenewlistingreminders(window);

        const QString contact = QStringLiteral("12 Elm St\r\nSpringfield, IL 62701\r\nHome: 555-0101\r\nCell: \r\n"
                                               "Work: 555-0199\r\n");
        const QString expiry = QStringLiteral("Date Lease Expires: 8/15/2025\r\nAnn Lee\r\nBob Lee\r\n") + contact;
        const QString ann = QStringLiteral("HAPPY BIRTHDAY!\r\nAnn Lee\r\nBirthday: 9/1/1970\r\n") + contact;
        const QString bob = QStringLiteral("HAPPY BIRTHDAY!\r\nBob Lee\r\nBirthday: 3/2/1968\r\n") + contact;
        const QList<Row> rows = storedrows();
        // The 8/15/2025 expiry minus 30 days gives 7/16, and both warnings are set for 08:00.
        // Ann's 9/1 birthday is still ahead on 6/16, so it gets 2025 plus one following year.
        // Bob's 3/2 has passed, so only 2026 remains. Birthdays are set for 08:30.
        const QList<Row> expected{
            {1, 57, "2025-07-16", "08:00", QStringLiteral("LISTING EXPIRING IN 30 DAYS!\r\n") + expiry},
            {1, 57, "2025-08-15", "08:00", QStringLiteral("LISTING EXPIRING NOW!\r\n") + expiry},
            {1, 57, "2025-09-01", "08:30", ann},
            {1, 57, "2026-09-01", "08:30", ann},
            {1, 57, "2026-03-02", "08:30", bob},
        };
        // The rows are compared one field at a time, so a failure names the field that differs.
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].type, expected[i].type);
            QCOMPARE(rows[i].customer, expected[i].customer);
            QCOMPARE(rows[i].date, expected[i].date);
            QCOMPARE(rows[i].time, expected[i].time);
            QCOMPARE(rows[i].text, expected[i].text);
        }
        QCOMPARE(
            folder.sqlvalue(QStringLiteral("database.mdb"), QStringLiteral("SELECT lastdate FROM preference_table")),
            QVariant(QStringLiteral("2025-06-16")));
        // With the schedule set to always, no dialog appears and no scheduler window is left open.
        QVERIFY(folder.dialogs().calls.isEmpty());
        QVERIFY(!loadedform<generalmessagecreate>());
    }

    void expiry_data()
    {
        QTest::addColumn<QString>("expire");
        QTest::addColumn<QString>("dateexpires");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("firstline");
        QTest::newRow("thirty days") << "30"
                                     << "8/15/2025" << QStringList{"2025-07-16", "2025-08-15"}
                                     << "LISTING EXPIRING IN 30 DAYS!";
        // With no advance, both warnings fall on the expiry date, and the empty number stays in
        // the first line as a double space.
        QTest::newRow("no advance") << ""
                                    << "8/15/2025" << QStringList{"2025-08-15", "2025-08-15"}
                                    << "LISTING EXPIRING IN  DAYS!";
        // An expiry nearer than the advance still stores its warning, even though 5/21 is already
        // past.
        QTest::newRow("nearer than the advance")
            << "30"
            << "6/20/2025" << QStringList{"2025-05-21", "2025-06-20"} << "LISTING EXPIRING IN 30 DAYS!";
        // 3/1/2028 minus one day lands on the leap day, 2/29.
        QTest::newRow("across a leap day")
            << "1"
            << "3/1/2028" << QStringList{"2028-02-29", "2028-03-01"} << "LISTING EXPIRING IN 1 DAYS!";
        // A missing expiry date or an impossible one (2/30) stores nothing.
        QTest::newRow("no expiry date") << "30"
                                        << "" << QStringList{} << "";
        QTest::newRow("impossible expiry date") << "30"
                                                << "2/30/2025" << QStringList{} << "";
    }

    void expiry()
    {
        QFETCH(QString, expire);
        QFETCH(QString, dateexpires);
        QFETCH(QStringList, dates);
        QFETCH(QString, firstline);
        ProgramFolder folder;
        // Zero following years stores no birthdays, as the "no following years" row shows, so only
        // the expiry dates are left to compare.
        setprefs(expire, QStringLiteral("0"), 2);
        QMap<QString, QString> texts = annlee();
        texts[QStringLiteral("dateexpires")] = dateexpires;
        schedulenewlistingreminders(Boxes(texts));
        QCOMPARE(storeddates(), dates);
        if (!dates.isEmpty())
            QCOMPARE(storedrows().first().text.section(QStringLiteral("\r\n"), 0, 0), firstline);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    void birthdays_data()
    {
        QTest::addColumn<QString>("years");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QStringList>("dates");
        // With today at 6/16/2025, a birthday still ahead gives this year plus the given number of
        // years, 4 dates for 3 years; one already past gives only the following years, 3 dates.
        QTest::newRow("later this year, 3 years")
            << "3"
            << "9/1/1970" << QStringList{"2025-09-01", "2026-09-01", "2027-09-01", "2028-09-01"};
        QTest::newRow("past this year, 3 years") << "3"
                                                 << "3/1/1970" << QStringList{"2026-03-01", "2027-03-01", "2028-03-01"};
        // A birthday falling today counts as this year's, while yesterday's moves to next year.
        QTest::newRow("today") << "1"
                               << "6/16/1980" << QStringList{"2025-06-16", "2026-06-16"};
        QTest::newRow("yesterday") << "1"
                                   << "6/15/1980" << QStringList{"2026-06-15"};
        // 2/29 has passed this year, so the reminders start in 2026; non-leap years use 2/28 and
        // 2028 keeps 2/29.
        QTest::newRow("29 February") << "4"
                                     << "2/29/1980"
                                     << QStringList{"2026-02-28", "2027-02-28", "2028-02-29", "2029-02-28"};
        QTest::newRow("no following years") << "0"
                                            << "9/1/1970" << QStringList{};
        // Only the leading number of "2 years" is used; text with no number, a missing birthday or
        // month 13 stores nothing.
        QTest::newRow("years read as a number")
            << "2 years"
            << "12/31/1999" << QStringList{"2025-12-31", "2026-12-31", "2027-12-31"};
        QTest::newRow("years not a number") << "some"
                                            << "9/1/1970" << QStringList{};
        QTest::newRow("no birthday") << "3"
                                     << "" << QStringList{};
        QTest::newRow("not a date") << "3"
                                    << "13/1/1970" << QStringList{};
    }

    void birthdays()
    {
        QFETCH(QString, years);
        QFETCH(QString, birthday);
        QFETCH(QStringList, dates);
        ProgramFolder folder;
        setprefs(QStringLiteral("30"), years, 2);
        QMap<QString, QString> texts = annlee();
        texts[QStringLiteral("birthday")] = birthday;
        // The co-owner's birthday is cleared so the dates come from the main birthday alone.
        texts[QStringLiteral("co_birthday")] = QString();
        schedulebirthdays(MessageType::soldreminder, customerboxes(Boxes(texts)));
        QCOMPARE(storeddates(), dates);
        // Every birthday row takes the type handed to schedulebirthdays and the 08:30 time.
        for (const Row &row : storedrows()) {
            QCOMPARE(row.type, int(MessageType::soldreminder));
            QCOMPARE(row.time, QStringLiteral("08:30"));
        }
    }

    // The birthday preference: never, ask (asked once per close, even with no birthday), always.
    void question_data()
    {
        QTest::addColumn<int>("schedule");
        QTest::addColumn<BoxTexts>("boxes");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("count");
        QMap<QString, QString> none = annlee();
        none[QStringLiteral("birthday")] = QString();
        none[QStringLiteral("co_birthday")] = QString();
        QTest::newRow("never") << 0 << annlee() << true << false << 0;
        // With one following year, Ann gives 2025 and 2026 and Bob gives 2026, which makes 3.
        QTest::newRow("ask, OK") << 1 << annlee() << true << true << 3;
        QTest::newRow("ask, Cancel") << 1 << annlee() << false << true << 0;
        // With "ask", the question appears even when neither birthday is filled in, and then
        // nothing is stored.
        QTest::newRow("ask, no birthday filled in") << 1 << none << true << true << 0;
        QTest::newRow("always") << 2 << annlee() << true << false << 3;
        // A setting outside 0 to 2 neither asks nor stores.
        QTest::newRow("unknown setting") << 3 << annlee() << true << false << 0;
    }

    void question()
    {
        QFETCH(int, schedule);
        QFETCH(BoxTexts, boxes);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(int, count);
        ProgramFolder folder;
        setprefs(QStringLiteral("30"), QStringLiteral("1"), schedule);
        // The queued answer is what the recording dialogs return to the question; rows that never
        // ask leave it unused.
        folder.dialogs().answers.enqueue(answer);
        schedulebirthdays(MessageType::prospectreminder, customerboxes(Boxes(boxes)));
        QCOMPARE(folder.dialogs().texts(),
                 asked ? QStringList{QStringLiteral("Are You Sure?: Automatically Schedule Birthday Reminders?")}
                       : QStringList{});
        QCOMPARE(storedrows().size(), count);
    }

    // With the agent's Cancel the expiry reminders still stand.
    void cancelkeepsexpiry()
    {
        ProgramFolder folder;
        setprefs(QStringLiteral("30"), QStringLiteral("3"), 1);
        // The Cancel answers the birthday question, yet both expiry dates are stored.
        folder.dialogs().answers.enqueue(false);
        schedulenewlistingreminders(Boxes(annlee()));
        QCOMPARE(storeddates(), (QStringList{"2025-07-16", "2025-08-15"}));
    }

    void summary_data()
    {
        QTest::addColumn<BoxTexts>("changes");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << BoxTexts{}
                              << QStringLiteral("Ann Lee\r\nBob Lee\r\nListing Address:\r\n40 Oak Ave\r\n"
                                                "Chatham, IL 62629\r\n\r\nHome Phone: 555-0101\r\nCell Phone: \r\n"
                                                "Work Phone: 555-0199\r\n");
        // Names look trimmed and joined by one space, so an empty co-owner leaves a line holding
        // just that space, and an empty listing city leaves ", IL 62629".
        QTest::newRow("no co-owner, no listing city")
            << BoxTexts{{"co_first", ""}, {"co_last", " "}, {"listingcity", ""}}
            << QStringLiteral("Ann Lee\r\n \r\nListing Address:\r\n40 Oak Ave\r\n, IL 62629\r\n\r\n"
                              "Home Phone: 555-0101\r\nCell Phone: \r\nWork Phone: 555-0199\r\n");
    }

    void summary()
    {
        QFETCH(BoxTexts, changes);
        QFETCH(QString, text);
        ProgramFolder folder;
        QMap<QString, QString> texts = annlee();
        // insert replaces the keys named in changes and keeps the other annlee texts.
        texts.insert(changes);
        QCOMPARE(listingsummary(Boxes(texts)), text);
    }

    // Schedule Message Reminder and Schedule Letter hand the untrimmed id to the scheduler.
    // A file that refuses the reminders of a new record is told once, and the rest are not tried; a
    // reminder whose own date cannot be stored is told alone and the others still go.
    void refusedfiletoldonce_data()
    {
        QTest::addColumn<bool>("prospect");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("expire");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("all"); // the record's reminders
        // The "all" counts are for when the file is free: a listing gives 2 expiry warnings plus 3
        // birthdays under these preferences.
        QTest::newRow("listing, messages held") << false << "messagedata.mdb"
                                                << "30" << QStringList{"KELDO could not", "messagedata.mdb"} << 0 << 5;
        // Holding the file that also holds preference_table blocks every reminder as well, with
        // one message naming it.
        QTest::newRow("listing, preferences held") << false << "database.mdb"
                                                   << "30" << QStringList{"KELDO could not", "database.mdb"} << 0 << 5;
        QTest::newRow("prospect, messages held") << true << "messagedata.mdb"
                                                 << "30" << QStringList{"KELDO could not", "messagedata.mdb"} << 0 << 4;
        // A 9999999-day advance pushes one warning's date out of range; that reminder alone is
        // reported, and the other 4 are stored.
        QTest::newRow("a warning date out of range")
            << false << ""
            << "9999999" << QStringList{"The message date is out of range."} << 4 << 5;
    }

    void refusedfiletoldonce()
    {
        QFETCH(bool, prospect);
        QFETCH(QString, held);
        QFETCH(QString, expire);
        QFETCH(QStringList, boxes);
        QFETCH(int, stored);
        QFETCH(int, all);
        ProgramFolder folder;
        setprefs(expire, QStringLiteral("1"), 2);
        BoxTexts texts = annlee();
        // dateinmarket is added on top of annlee's boxes, which lack it.
        texts.insert(QStringLiteral("dateinmarket"), QStringLiteral("10/1/2025"));
        const Boxes window(texts);
        const auto schedule = [&] {
            if (prospect)
                prospectreminders::schedulenewprospectreminders(window);
            else
                schedulenewlistingreminders(window);
        };
        {
            // The hold is taken only when a file is named and is released at the end of this
            // block. waits() <= 1 checks that the scheduler waits on the held file at most once
            // instead of once per reminder.
            std::optional<test::HeldDatabase> hold;
            if (!held.isEmpty())
                hold.emplace(test::databasenamed(held));
            schedule();
            if (hold)
                QVERIFY(hold->waits() <= 1);
        }
        // Exactly one dialog appears, and its text has to contain every expected part.
        QCOMPARE(folder.dialogs().calls.size(), 1);
        for (const QString &part : boxes)
            QVERIFY2(folder.dialogs().calls.first().text.contains(part),
                     qPrintable(folder.dialogs().calls.first().text));
        QCOMPARE(storedrows().size(), stored);

        // Once the file is free again the same record's reminders are all written.
        folder.dialogs().reset();
        // Only a held file can be freed; the same record's second run must then write everything
        // with no dialog, which also shows the refused run left no partial rows.
        if (!held.isEmpty()) {
            schedule();
            QVERIFY2(folder.dialogs().calls.isEmpty(), qPrintable(folder.dialogs().texts().join('\n')));
            QCOMPARE(storedrows().size(), all);
        }
    }

    void handoffs()
    {
        ProgramFolder folder;
        const Boxes window(annlee());
        // Schedule Message Reminder opens the general scheduler with type 1, the untrimmed id, and
        // listingsummary as the text.
        schedulelistingreminder(window);
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        QVERIFY(scheduler && scheduler->isVisible());
        QCOMPARE(state().newmessagetype, quint8(1));
        QCOMPARE(scheduler->customerid->text(), QStringLiteral(" 57"));
        QCOMPARE(scheduler->messagetext(), listingsummary(window));
        scheduler->unload();

        // Schedule Letter sets type 5 and hides message1. Saving stores one row with the customer
        // as 57 and the text "Sent Letter".
        schedulelistingletter(window);
        scheduler = loadedform<generalmessagecreate>();
        QCOMPARE(state().newmessagetype, quint8(5));
        QCOMPARE(scheduler->customerid->text(), QStringLiteral(" 57"));
        QVERIFY(scheduler->message1->isHidden());
        scheduler->savemessage();
        QCOMPARE(storedrows().size(), 1);
        QCOMPARE(storedrows().first().customer, 57);
        QCOMPARE(storedrows().first().text, QStringLiteral("Sent Letter"));
    }
};

QTEST_MAIN(tst_newrecordreminders)
#include "tst_newrecordreminders.moc"
