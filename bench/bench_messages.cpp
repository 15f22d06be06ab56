// The minute's due check on a large messages database: reminders for years ahead (birthdays), a few
// due, the rest seen or letters; against the bare indexed query on a connection of the benchmark's own.
//
//   bench_messages [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "office/security.h"
#include "scheduling/messagecheck.h"
#include "scheduling/messagestore.h"

#include <QApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace keldo;

namespace {

// rows messages: nine in ten unseen reminders over the next ten years, the rest seen reminders and
// letters of the past year; none due, so each check finds nothing, as almost every minute does.
void fillmessages(const QString &file, int rows, const QDate &today)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO \"table\" (messageid, messagetype, customerid, messagetext, "
                                      "messagedate, messagetime, messageflag) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            const bool ahead = i % 10 != 0;
            const QDate date = ahead ? today.addDays(1 + i % 3650) : today.addDays(-(i % 365));
            insert.addBindValue(i);
            insert.addBindValue(ahead ? 1 + i % 4 : 1 + i % 7);
            insert.addBindValue(i % 1000);
            insert.addBindValue(QStringLiteral("HAPPY BIRTHDAY!\r\nAnn Lee\r\nBirthday: 6/16/1970\r\n"));
            insert.addBindValue(date.toString(Qt::ISODate));
            insert.addBindValue(QStringLiteral("%1:30").arg(8 + i % 10, 2, 10, QLatin1Char('0')));
            insert.addBindValue(ahead ? 0 : 1);
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const QDate today = bench::fixtoday();
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/data/messagedata.mdb");
    if (!bench::openfilledfolder(folder.path(), args, QStringLiteral("messagedata.mdb"), [&](const QString &path) {
            fillmessages(path, args.rows, today);
            return true;
        }))
        return 1;
    const int runs = 21;

    // The bare query: the same due selection on the index of unseen messages, every column read.
    const bench::BareConnection bare(file);
    const QString day = today.toString(Qt::ISODate);
    const QString indexed = QStringLiteral("SELECT * FROM \"table\" WHERE messageflag = 0 AND messagedate <= '%1' "
                                           "AND (messagedate < '%1' OR messagetime <= '09:00') AND messagetype <= 4 "
                                           "ORDER BY messagedate, messagetime, messageid")
                                .arg(day);
    // The selection as it ran before the index of unseen messages: on the date index alone, through
    // every message dated up to today, seen or not.
    const QString scan = QStringLiteral("SELECT * FROM \"table\" INDEXED BY message_due WHERE messageflag = 0 AND "
                                        "messagetype <= 4 AND "
                                        "(messagedate < '%1' OR (messagedate = '%1' AND messagetime <= '09:00')) "
                                        "ORDER BY messagedate, messagetime, messageid")
                             .arg(day);
    long long checksum = 0;
    const double bareindexed = bench::timed(runs, [&] { checksum += bare.select(indexed); });
    const double barescan = bench::timed(runs, [&] { checksum += bare.select(scan); });
    const double check = bench::timed(runs, [&] { checkmessages(); });
    const double today_ = bench::timed(runs, [&] { todaysmessages(today); });
    const QString letterlist = QStringLiteral("SELECT * FROM \"table\" WHERE messagetype > 3 AND messagedate <= '%1' "
                                              "ORDER BY messagedate, messagetime")
                                   .arg(day);
    const double bareletters = bench::timed(5, [&] { checksum += bare.select(letterlist); });
    const double letters =
        bench::timed(5, [&] { checksum += dueletters(today).value_or(QVector<StoredMessage>{}).size(); });

    std::printf("messages: %d rows, checksum %lld\n", args.rows, checksum);
    std::printf("  bare indexed due query              %9.3f ms   1.00x\n", bareindexed);
    std::printf("  due check (the minute tick)         %9.3f ms   %.2fx\n", check, check / bareindexed);
    std::printf("  bare due query without that index   %9.3f ms   %.2fx\n", barescan, barescan / bareindexed);
    std::printf("  today's messages list               %9.3f ms   %.2fx\n", today_, today_ / bareindexed);
    std::printf("  bare read of the due letters        %9.3f ms   1.00x\n", bareletters);
    std::printf("  the letter batch's due letters      %9.3f ms   %.2fx\n", letters, letters / bareletters);
    endstate();
    return 0;
}
