#include "bench/benchsupport.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "office/security.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace keldo::bench {

long rsskb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double timed(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void copydata(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QFileInfo(source).fileName();
        QFile::copy(source, target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

void filllistings(const QString &file, int rows, const QDate &today)
{
    const QString name = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO \"table\" (id, first, last, co_first, co_last, address, city, state, zip, "
            "homephone, "
            "listingaddress, listingcity, listingstate, listingzip, construction, squarefeet, bedrooms, "
            "bathrooms, listingprice, commission, datelisted, dateexpires, datelastcontact, datenextcontact, "
            "birthday, co_birthday, contacthistory, notes, includeinprinting, Flag) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        const QStringList firsts{"Ann", "Bob", "Carla", "Dmitri", "Eve", "Frank", "Grace", "Hiro"};
        const QStringList lasts{"Smith",  "Jones", "Okafor",    "Lindqvist", "Brown",  "Garcia",
                                "Nguyen", "Adams", "Goldsmith", "O'Brien",   "Kaplee", "Smithers"};
        const QStringList cities{"Springfield", "Fairfield", "Riverside", "Lakewood", "Greenville"};
        const QDate start(2015, 1, 1);
        auto maybe = [](bool has, const QDate &date) {
            return has ? QVariant(date.toString(Qt::ISODate)) : QVariant();
        };
        for (int i = 1; i <= rows; ++i) {
            const QDate listed = start.addDays(i % 3650);
            const bool couple = i % 3 == 0;
            insert.addBindValue(i);
            insert.addBindValue(firsts[i % firsts.size()]);
            insert.addBindValue(lasts[(i / 8) % lasts.size()]);
            insert.addBindValue(couple ? firsts[(i + 3) % firsts.size()] : QString(""));
            insert.addBindValue(couple ? lasts[(i / 7) % lasts.size()] : QString(""));
            insert.addBindValue(QStringLiteral("%1 Seller Road").arg(i));
            insert.addBindValue(cities[i % cities.size()]);
            insert.addBindValue(QStringLiteral("MI"));
            insert.addBindValue(QStringLiteral("4%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("(555) 01%1").arg(i % 100, 2, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("%1 Elm Street").arg(i * 7 % 9000));
            insert.addBindValue(cities[(i / 5) % cities.size()]);
            insert.addBindValue(QStringLiteral("MI"));
            insert.addBindValue(QStringLiteral("49503"));
            insert.addBindValue(QStringLiteral("Brick & Frame"));
            insert.addBindValue(QString::number(1200 + i % 2000));
            insert.addBindValue(QString::number(2 + i % 4));
            insert.addBindValue(QStringLiteral("1.5"));
            insert.addBindValue(static_cast<double>(90000 + (i * 37) % 400000));
            insert.addBindValue(6.0);
            insert.addBindValue(listed.toString(Qt::ISODate));
            insert.addBindValue(maybe(i % 2 == 0, today.addDays(i % 400 - 200)));
            insert.addBindValue(listed.toString(Qt::ISODate));
            insert.addBindValue(maybe(i % 4 == 0, today.addDays(i % 120 - 60)));
            insert.addBindValue(maybe(i % 5 != 0, QDate(1950 + i % 50, 1, 1).addDays(i % 366)));
            insert.addBindValue(maybe(couple, QDate(1952 + i % 50, 1, 1).addDays((i * 13) % 366)));
            insert.addBindValue(QStringLiteral("1/2/2020: called about the open house\r\n3/4/2020: sent comparables"));
            insert.addBindValue(QStringLiteral("Prefers calls after six."));
            insert.addBindValue(1);
            insert.addBindValue(i % 50 == 0 ? 100 : 0);
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Arguments arguments(int argc, char **argv)
{
    Arguments args;
    if (argc > 1)
        args.rows = std::atoi(argv[1]);
    args.shipped = argc > 2 ? QString::fromLocal8Bit(argv[2])
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/../program/data");
    return args;
}

QDate fixtoday()
{
    const QDate today(2025, 6, 16);
    clock::setfixed(QDateTime(today, QTime(9, 0)));
    return today;
}

bool openlistingbook(const QString &folder, const Arguments &args, const QDate &today)
{
    return openfilledfolder(folder, args, QStringLiteral("listings.mdb"), [&](const QString &file) {
        filllistings(file, args.rows, today);
        return true;
    });
}

bool openfilledfolder(const QString &folder, const Arguments &args, const QString &database,
                      const std::function<bool(const QString &file)> &fill)
{
    copydata(args.shipped, folder + QStringLiteral("/data"));
    if (!fill(folder + QStringLiteral("/data/") + database))
        return false;
    beginstate().programfolder = folder;
    QString error;
    if (!opendatabases(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

BareConnection::BareConnection(const QString &file)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare connection: %s\n", sqlite3_errmsg(db_));
}

BareConnection::~BareConnection()
{
    sqlite3_close(db_);
}

long long BareConnection::select(const QString &sql, const QVariantList &params) const
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare select: %s\n", sqlite3_errmsg(db_));
        return 0;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else {
            const QByteArray bound = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, bound.constData(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
        }
    }
    long long characters = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(statement, c);
            characters += sqlite3_column_bytes(statement, c);
        }
    }
    sqlite3_finalize(statement);
    return characters;
}

void BareConnection::exec(const QString &sql) const
{
    char *message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "bare statement: %s\n", message ? message : "?");
        sqlite3_free(message);
    }
}

} // namespace keldo::bench
