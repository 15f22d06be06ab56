// The message store's lists: the letter batch's due letters and their removal, and the questions
// asked of a message type.

#include "core/storage/database.h"
#include "core/storage/sharedstate.h"
#include "messagefixture.h"
#include "scheduling/messagestore.h"

#include <QTest>

using namespace keldo;
using test::ProgramFolder;

// Each private slot is one Qt Test case; a slot with a matching _data slot runs once for each row
// that slot adds.
class TestMessageStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typequestions_data();
    void typequestions();
    void dueletters();
    void deletedueletterskeepsreminders();
    void storeinsideanoutertransaction();
};

// One row per raw type number: 1 to 3 are reminders for customer kinds 1 to 3, 4 is a reminder
// with kind 0, 5 to 7 are letters for kinds 1 to 3, and 8 is neither.
void TestMessageStore::typequestions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<bool>("letter");
    QTest::addColumn<int>("kind");
    QTest::newRow("listing reminder") << 1 << true << false << 1;
    QTest::newRow("prospect reminder") << 2 << true << false << 2;
    QTest::newRow("sold reminder") << 3 << true << false << 3;
    QTest::newRow("general reminder") << 4 << true << false << 0;
    QTest::newRow("listing letter") << 5 << false << true << 1;
    QTest::newRow("prospect letter") << 6 << false << true << 2;
    QTest::newRow("sold letter") << 7 << false << true << 3;
    QTest::newRow("no such type") << 8 << false << false << 0;
}

void TestMessageStore::typequestions()
{
    QFETCH(int, type);
    QFETCH(bool, reminder);
    QFETCH(bool, letter);
    QFETCH(int, kind);
    // The number goes straight into MessageType, so the row for 8 exercises a value past every
    // listed type.
    const auto t = MessageType(quint8(type));
    QCOMPARE(isreminder(t), reminder);
    QCOMPARE(isletter(t), letter);
    QCOMPARE(customerkindof(t), kind);
    // Kind 0 has no per-kind type, so only rows with a kind do the round trip; for example, "sold
    // letter" checks that lettertype(3) gives back type 7.
    if (kind != 0)
        QCOMPARE(reminder ? remindertype(kind) : lettertype(kind), t);
}

// The batch's list: letters and general reminders dated today or earlier, seen or not, oldest first.
void TestMessageStore::dueletters()
{
    // Each rule is met by one row: id 3 is a letter dated tomorrow and id 4 is a sold reminder
    // (type 3), so both must be left out; ids 1 and 5 share today's date.
    ProgramFolder folder; // today 6/16/2025
    test::addmessage(folder, {1, 5, "2025-06-16", "09:00"});
    test::addmessage(folder, {2, 6, "2025-06-10", "08:00", 1});
    test::addmessage(folder, {3, 7, "2025-06-17", "08:00"});
    test::addmessage(folder, {4, 3, "2025-06-01", "08:00"});
    test::addmessage(folder, {5, 4, "2025-06-16", "08:00"});
    const std::optional<QVector<StoredMessage>> due = keldo::dueletters(QDate(2025, 6, 16));
    QVERIFY(due);
    QList<qint64> ids;
    for (const StoredMessage &m : *due)
        ids << m.messageid;
    // Id 2 (6/10) comes first, then id 5 (08:00) before id 1 (09:00), so messages on the same date
    // are ordered by their time.
    QCOMPARE(ids, (QList<qint64>{2, 5, 1}));
    QCOMPARE(due->first().messagetype, MessageType::prospectletter);
}

void TestMessageStore::deletedueletterskeepsreminders()
{
    ProgramFolder folder;
    test::addmessage(folder, {1, 5, "2025-06-16", "09:00"});
    test::addmessage(folder, {2, 6, "2025-06-10", "08:00"});
    test::addmessage(folder, {3, 7, "2025-06-17", "08:00"});
    test::addmessage(folder, {4, 4, "2025-06-01", "08:00"});
    test::addmessage(folder, {5, 1, "2025-06-01", "08:00"});
    // The cutoff is the same as above, but id 4 (a general reminder due 6/1) and id 5 (a listing
    // reminder) both survive, so the deletion removes only letters dated up to the cutoff; id 3
    // stays because it is due tomorrow.
    QVERIFY(deletedueletters(QDate(2025, 6, 16)));
    QCOMPARE(test::storedmessages(), (QStringList{"3:0", "4:0", "5:0"}));
}

// A message stored inside an outer transaction goes with it.
void TestMessageStore::storeinsideanoutertransaction()
{
    ProgramFolder folder;
    MessageEntry entry;
    entry.type = MessageType::generalreminder;
    entry.text = QStringLiteral("Call");
    entry.date = QDate(2025, 6, 20);
    entry.time = QStringLiteral("8:30 AM");
    {
        Transaction outer(state().message_db);
        QVERIFY(storemessage(entry));
    }
    QVERIFY(test::storedmessages().isEmpty());
    {
        // The same entry under a committed outer transaction leaves exactly one row.
        Transaction outer(state().message_db);
        QVERIFY(storemessage(entry));
        QVERIFY(outer.commit());
    }
    QCOMPARE(test::storedmessages().size(), 1);
}

QTEST_MAIN(TestMessageStore)
#include "tst_messagestore.moc"
