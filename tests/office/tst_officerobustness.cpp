// Damaged preferences and data files, and odd entries in the preferences window: start-up stops
// with a clear reason instead of going on with made-up values, and what the agent types survives a
// save and a reopening.
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "office/preferenceswindow.h"

#include "support/programfolder.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace keldo;

class tst_officerobustness : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A counter that is not a whole 32-bit number would silently become another number, and the next
    // New would hand out an id already given: the row is refused instead.
    void counters_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("counter");
        QTest::newRow("plain") << QVariant(41) << true << 41;
        QTest::newRow("negative") << QVariant(-5) << true << -5;
        QTest::newRow("digits as text") << QVariant(QStringLiteral("41")) << true << 41;
        QTest::newRow("a word") << QVariant(QStringLiteral("abc")) << false << 0;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false << 0;
        QTest::newRow("beyond 32 bits") << QVariant(qint64(3000000000)) << false << 0;
        QTest::newRow("a fraction") << QVariant(41.5) << false << 0;
    }

    void counters()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, loads);
        QFETCH(int, counter);
        test::ProgramFolder folder;
        folder.sql(QStringLiteral("database.mdb"), QStringLiteral("UPDATE preference_table SET listing_counter = ?"),
                   {stored});
        QString error;
        QCOMPARE(loadpreferences(&error), loads);
        if (loads) {
            QCOMPARE(state().prefs.listing_counter, counter);
            return;
        }
        QVERIFY2(error.contains(QLatin1String("listing_counter")), qPrintable(error));
        // Nothing is handed out from it either.
        QVERIFY(!takenewid(&Preferences::listing_counter, &error));
        QCOMPARE(folder.sqlvalue(QStringLiteral("database.mdb"),
                                 QStringLiteral("SELECT listing_counter FROM preference_table")),
                 stored);
    }

    // A pick-list line opening a double quote it never closes keeps the lines after it as items of
    // their own.
    void unclosedquote_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reopened");
        QTest::newRow("quote never closed") << "Brick\n\"Frame\nStone"
                                            << "Brick\nFrame\nStone\n";
        QTest::newRow("quoted item kept whole") << "\"Brick, red\"\nStone"
                                                << "Brick, red\nStone\n";
        QTest::newRow("blank lines and commas") << "\n\nBrick,Frame\n   \n\nStone  \n"
                                                << "Brick\nFrame\nStone\n";
    }

    void unclosedquote()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reopened);
        test::ProgramFolder folder;
        showpreferences();
        preferences *window = loadedform<preferences>();
        window->construction->setPlainText(typed);
        QVERIFY(window->save());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(readpicklist(folder.datapath(QStringLiteral("construction.txt"))).join(u'\n') + u'\n', reopened);
        showpreferences();
        QCOMPARE(loadedform<preferences>()->construction->toPlainText(), reopened);
    }

    // Feature captions with quotes, commas and great length: all 22 come back in their places.
    void longcaptions()
    {
        test::ProgramFolder folder;
        showpreferences();
        preferences *window = loadedform<preferences>();
        const QString longcaption = QString(500, u'x');
        window->feature[0]->setText(QStringLiteral("Pool, \"heated\""));
        window->feature[1]->setText(longcaption);
        window->feature[2]->setText(QStringLiteral("\""));
        window->feature[21]->setText(QStringLiteral("Last, one"));
        QVERIFY(window->save());
        QStringList features;
        QVERIFY(readfeatures(folder.datapath(QStringLiteral("features.txt")), &features));
        QCOMPARE(features.size(), featurecount);
        QCOMPARE(features.at(0), QStringLiteral("Pool, heated"));
        QCOMPARE(features.at(1), longcaption);
        QCOMPARE(features.at(2), QString());
        QCOMPARE(features.at(21), QStringLiteral("Last, one"));
    }

    // A tick that comes while the day's question is open (its box runs the event loop) checks the
    // messages again but asks nothing more.
    void tickduringquestion()
    {
        test::ProgramFolder folder;
        folder.sql(QStringLiteral("database.mdb"),
                   QStringLiteral("UPDATE preference_table SET lastdate = '2025-06-01'"));
        QVERIFY(loadpreferences());
        struct Reentrant : test::ScriptedDialogs {
            std::function<void()> during;
            bool confirm(QWidget *parent, const QString &title, const QString &text) override
            {
                if (during)
                    std::exchange(during, nullptr)();
                return test::ScriptedDialogs::confirm(parent, title, text);
            }
        };
        auto owned = std::make_unique<Reentrant>();
        Reentrant *dialogs = owned.get();
        setdialogs(std::move(owned));
        Form1 &main = form<Form1>();
        int checks = 0;
        main.checkmessages = [&checks] { ++checks; };
        dialogs->answers.enqueue(false);
        dialogs->during = [&main] { main.MTimer1_Timer(); };
        main.MTimer1_Timer();
        QCOMPARE(checks, 2);
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Are You Sure?: Print Follow Up Letters?")});
        QCOMPARE(
            folder.sqlvalue(QStringLiteral("database.mdb"), QStringLiteral("SELECT lastdate FROM preference_table")),
            QVariant(QStringLiteral("2025-06-16")));
    }
};

QTEST_MAIN(tst_officerobustness)
#include "tst_officerobustness.moc"
