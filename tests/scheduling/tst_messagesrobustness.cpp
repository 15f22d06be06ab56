// Hostile and unlucky use of the messages: odd birthday years, many reminders due at once, two
// windows for one message, odd texts and dates, and a tick that comes while a question is open.
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "listings/listings.h"
#include "listings/newrecordreminders.h"
#include "office/form1.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagecheck.h"
#include "scheduling/messagestore.h"
#include "support/messagefixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using keldo::test::flushdeletes;
using keldo::test::openmessageids;
using keldo::test::ProgramFolder;
using keldo::test::storeddates;
using Boxes = keldo::test::NamedBoxes;

namespace {

// The fixed clock: Monday 16 June 2025, 9:00 in the morning.
const QDate today(2025, 6, 16);

void add(const ProgramFolder &folder, qint64 id, int type, const QString &date, const QString &time,
         const QString &text = QStringLiteral("text"), qint64 customer = 0, int flag = 0)
{
    keldo::test::addmessage(folder, {id, type, date, time, flag, text, customer});
}

} // namespace

class tst_messagesrobustness : public QObject {
    Q_OBJECT

    int arms = 0;

    Form1 &mainwindow() { return keldo::test::mainwindowcountingarms(arms); }

private slots:
    void init() { arms = 0; }
    void cleanup() { flushdeletes(); }

    // The years preference as typed: a number too large to mean anything would write thousands of
    // reminders (and keep the agent waiting); it is held to a lifetime.
    void birthdayyears_data()
    {
        QTest::addColumn<QString>("years");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("not a number") << "abc" << 0 << QString();
        QTest::newRow("negative") << "-3" << 0 << QString();
        QTest::newRow("a fraction") << "2.5" << 3 << "2027-09-01";
        QTest::newRow("a century") << "100" << 101 << "2125-09-01";
        QTest::newRow("a thousand") << "1000" << 101 << "2125-09-01";
        QTest::newRow("exponent") << "1e9" << 101 << "2125-09-01";
    }

    void birthdayyears()
    {
        QFETCH(QString, years);
        QFETCH(int, count);
        QFETCH(QString, last);
        ProgramFolder folder;
        Preferences &p = state().prefs;
        p.p_bday = years;
        p.p_bdayschedule = 2;
        schedulebirthdays(MessageType::soldreminder,
                          customerboxes(Boxes({{"id", "5"}, {"first", "Ann"}, {"birthday", "9/1/1970"}})));
        const QStringList dates = storeddates();
        QCOMPARE(dates.size(), count);
        if (count > 0) {
            QCOMPARE(dates.first(), QStringLiteral("2025-09-01"));
            QCOMPARE(dates.last(), last);
        }
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // Fifty reminders due on one tick: one window each, oldest first, every one marked seen, and
    // a second check opens none of them again.
    void manydue()
    {
        ProgramFolder folder;
        mainwindow();
        QStringList expected;
        for (int i = 50; i >= 1; --i)
            add(folder, i, 1 + i % 4, QDate(2025, 6, 16).addDays(-i).toString(Qt::ISODate), QStringLiteral("08:00"));
        for (int i = 50; i >= 1; --i)
            expected << QString::number(i);
        checkmessages();
        QCOMPARE(openmessageids(), expected);
        QCOMPARE(keldo::test::storedmessages().filter(QStringLiteral(":1")).size(), 50);
        checkmessages();
        QCOMPARE(openmessageids().size(), 50);
        for (generalmessage *w : openmessagewindows())
            w->close();
        flushdeletes();
        QVERIFY(keldo::test::storedmessages().isEmpty());
    }

    // Two windows for one message (Show Today's Messages, then the due check): whatever the one does
    // first, the other's buttons and close neither fail nor bring the message back twice.
    void twowindows_data()
    {
        QTest::addColumn<QString>("steps"); // window A (due check) and B (Show Today's) in order
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("text");
        QTest::newRow("A re-schedules, B closes, saved")
            << "A:reschedule B:close save" << QStringList{"8:0"} << "edited";
        QTest::newRow("B deletes, A re-schedules, saved")
            << "B:delete A:reschedule save" << QStringList{"8:0"} << "edited";
        QTest::newRow("both re-schedule, saved")
            << "A:reschedule B:reschedule save" << QStringList{"8:0"} << "Call Ann";
        QTest::newRow("A re-schedules, B deletes, EXIT") << "A:reschedule B:delete exit" << QStringList{} << QString();
        QTest::newRow("A deletes, B closes") << "A:delete B:close" << QStringList{} << QString();
    }

    void twowindows()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, after);
        QFETCH(QString, text);
        ProgramFolder folder;
        mainwindow();
        add(folder, 7, 1, QStringLiteral("2025-06-16"), QStringLiteral("08:15"), QStringLiteral("Call Ann"), 57);
        mainwindow().Command12_Click();
        checkmessages();
        const QList<generalmessage *> windows = openmessagewindows();
        QCOMPARE(windows.size(), 2);
        QMap<QString, QPointer<generalmessage>> w{{"B", windows.at(0)}, {"A", windows.at(1)}};
        w["A"]->messagetext->setPlainText(QStringLiteral("edited"));
        for (const QString &step : steps.split(u' ')) {
            const QString who = step.section(u':', 0, 0);
            const QString what = step.section(u':', 1, 1);
            if (what == QLatin1String("reschedule"))
                QTest::mouseClick(w[who]->Command1, Qt::LeftButton);
            else if (what == QLatin1String("delete"))
                QTest::mouseClick(w[who]->Command2, Qt::LeftButton);
            else if (what == QLatin1String("close"))
                w[who]->close();
            else if (step == QLatin1String("save")) {
                loadedform<generalmessagecreate>()->Month1->setSelectedDate(today.addDays(1));
                loadedform<generalmessagecreate>()->savemessage();
            } else if (step == QLatin1String("exit"))
                QTest::mouseClick(loadedform<generalmessagecreate>()->Command2, Qt::LeftButton);
            flushdeletes();
        }
        QVERIFY(folder.dialogs().calls.isEmpty());
        QCOMPARE(keldo::test::storedmessages(), after);
        if (!text.isEmpty())
            QCOMPARE(
                folder.sqlvalue(QStringLiteral("messagedata.mdb"), QStringLiteral("SELECT messagetext FROM \"table\"")),
                QVariant(text));
        // Nothing pops up again for what was dealt with.
        checkmessages();
        QVERIFY(openmessageids().isEmpty());
    }

    // The id of a message another window deleted is not handed to a new message in the same run:
    // the window still holding it would delete the new one.
    void deletedidnotreused()
    {
        ProgramFolder folder;
        mainwindow();
        add(folder, 5, 4, QStringLiteral("2025-06-20"), QStringLiteral("08:00"));
        add(folder, 6, 4, QStringLiteral("2025-06-16"), QStringLiteral("08:15"));
        mainwindow().Command12_Click();
        checkmessages();
        QCOMPARE(openmessageids(), (QStringList{"6", "6"}));
        QPointer<generalmessage> later = openmessagewindows().at(0);
        QTest::mouseClick(openmessagewindows().at(1)->Command2, Qt::LeftButton);
        flushdeletes();
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->message1->setPlainText(QStringLiteral("new and unrelated"));
        scheduler->savemessage();
        flushdeletes();
        QCOMPARE(keldo::test::storedmessages(), (QStringList{"5:0", "7:0"}));
        QTest::mouseClick(later->Command2, Qt::LeftButton);
        flushdeletes();
        QCOMPARE(keldo::test::storedmessages(), (QStringList{"5:0", "7:0"}));
    }

    // View Customer from two windows for one listing, the second while the listing window holds an
    // unsaved edit of the first: the edit is saved as Close saves it, and the window shows the listing
    // as stored, once.
    void viewtwice()
    {
        ProgramFolder folder;
        mainwindow().Command9_Click();
        listings *w = loadedform<listings>();
        w->m_newlisting_Click();
        w->settext(QStringLiteral("first"), QStringLiteral("Ann"));
        w->settext(QStringLiteral("last"), QStringLiteral("Lee"));
        const QString id = w->text(QStringLiteral("id"));
        w->button(QStringLiteral("Command5"))->click();
        QVERIFY(w->gridmode());
        folder.dialogs().reset(); // the birthday question of Close Listing
        add(folder, 1, 1, QStringLiteral("2025-06-16"), QStringLiteral("08:00"), QStringLiteral("one"),
            id.toLongLong());
        add(folder, 2, 1, QStringLiteral("2025-06-16"), QStringLiteral("08:05"), QStringLiteral("two"),
            id.toLongLong());
        checkmessages();
        const QList<generalmessage *> windows = openmessagewindows();
        QCOMPARE(windows.size(), 2);
        QTest::mouseClick(windows.at(0)->Command3, Qt::LeftButton);
        QVERIFY(!w->gridmode());
        w->settext(QStringLiteral("first"), QStringLiteral("Changed"));
        QTest::mouseClick(windows.at(1)->Command3, Qt::LeftButton);
        QCOMPARE(loadedform<listings>(), w);
        QVERIFY(!w->gridmode());
        QCOMPARE(w->list().count(), 1);
        QCOMPARE(w->text(QStringLiteral("id")), id);
        QCOMPARE(w->text(QStringLiteral("first")), QStringLiteral("Changed"));
        QCOMPARE(folder.sqlvalue(QStringLiteral("listings.mdb"),
                                 QStringLiteral("SELECT first FROM \"table\" WHERE id = ?"), {id.toLongLong()}),
                 QVariant(QStringLiteral("Changed")));
        QCOMPARE(openmessagewindows().size(), 2);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // Texts of every kind and size go through the scheduler, the store, the message window and a
    // re-schedule unchanged, but for the blanks around them.
    void texts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // with CR LF line ends
        const QString accents = QStringLiteral("Café für Zoë – ½ price 😀👍🏽\n日本語の家");
        QTest::newRow("accents, emoji, CJK") << accents << QString(accents).replace(u'\n', QStringLiteral("\r\n"));
        QString longtext;
        for (int i = 0; longtext.size() < 10000; ++i)
            longtext += QStringLiteral("Line %1 of a long note 🏠\n").arg(i);
        QTest::newRow("10,000 characters") << longtext << QString(longtext).replace(u'\n', QStringLiteral("\r\n"));
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks only") << QStringLiteral("     ") << QString();
        QTest::newRow("blank lines kept inside") << QStringLiteral("  a\n\n  b  ") << QStringLiteral("a\r\n\r\n  b");
        QTest::newRow("quotes and SQL") << QStringLiteral("'); DROP TABLE \"table\"; --")
                                        << QStringLiteral("'); DROP TABLE \"table\"; --");
    }

    void texts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ProgramFolder folder;
        mainwindow();
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->time1->setText(QStringLiteral("8:30"));
        scheduler->message1->setPlainText(typed);
        scheduler->savemessage();
        flushdeletes();
        const QString storedtext = QStringLiteral("SELECT messagetext FROM \"table\"");
        QCOMPARE(folder.sqlvalue(QStringLiteral("messagedata.mdb"), storedtext).toString(), kept);
        checkmessages();
        generalmessage *w = openmessagewindows().value(0);
        QVERIFY(w);
        QCOMPARE(tocrlf(w->messagetext->toPlainText()), kept);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        loadedform<generalmessagecreate>()->savemessage();
        flushdeletes();
        QCOMPARE(keldo::test::storedmessages(), QStringList{QStringLiteral("2:0")});
        QCOMPARE(folder.sqlvalue(QStringLiteral("messagedata.mdb"), storedtext).toString(), kept);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // Dates at the ends of years and on 29 February are stored as picked and fall due on their day.
    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("new year's eve, last minute") << QDate(2025, 12, 31) << "11:59 PM";
        QTest::newRow("new year's day, midnight") << QDate(2026, 1, 1) << "12:00 AM";
        QTest::newRow("29 February") << QDate(2028, 2, 29) << "8:30pm";
    }

    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, time);
        ProgramFolder folder;
        mainwindow();
        schedulegeneralmessage();
        generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
        scheduler->Month1->setSelectedDate(date);
        scheduler->time1->setText(time);
        scheduler->message1->setPlainText(QStringLiteral("x"));
        scheduler->savemessage();
        flushdeletes();
        QCOMPARE(storeddates(), QStringList{date.toString(Qt::ISODate)});
        const QTime at = *parsetime(time);
        ProgramFolder::setnow(QDateTime(date, at).addSecs(-60));
        checkmessages();
        QVERIFY(openmessageids().isEmpty());
        ProgramFolder::setnow(QDateTime(date, at));
        checkmessages();
        QCOMPARE(openmessageids(), QStringList{QStringLiteral("1")});
        QCOMPARE(openmessagewindows().first()->messagedate->text(), datetext(date));
    }
};

QTEST_MAIN(tst_messagesrobustness)
#include "tst_messagesrobustness.moc"
