/*
 * Gives the benchmarks their shared tools: memory readings from /proc, median and spread figures,
 * interleaved timing rounds and their printed report, and generators that fill a copied program
 * database with many reproducible rows. A benchmark first copies the shipped data and fills one
 * file (openfilledfolder), then hands its own code and a list of bare SQL forms to againstbare.
 * That picks the fastest bare way to answer the same question: each statement as written, with its
 * order hidden from indexes, and with no index, each on a plain and a tuned connection. interleave
 * then runs the winner and the program's code in alternating rounds and works out per-round ratios
 * against the bare work.
 */
#include "bench/benchsupport.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "office/security.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace keldo::bench {

namespace {

// Reads one "Name:   value kB" line of the process status, e.g. "VmRSS:\t  5120 kB" gives 5120:
// the text after the field name is trimmed, split on spaces, and the first piece is parsed. Gives
// 0 when the file cannot be opened or the field is absent.
long statuskb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

long rsskb()
{
    return statuskb("VmRSS:");
}

// VmHWM is the kernel's high-water mark of resident memory, so this is the peak since the process
// started, not the current figure.
long peakrsskb()
{
    return statuskb("VmHWM:");
}

// Each run is timed on its own, and the middle one of the sorted times is returned, which keeps
// one slow outlier from moving the result.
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
    // For an even count this takes the upper of the two middle times: with four runs sorted as 1,
    // 2, 3, 4 ms it returns 3.
    return times[times.size() / 2];
}

// The vector is taken by value so sorting it leaves the caller's figures in their order. An empty
// vector gives an all-zero Spread.
Spread spread(std::vector<double> figures)
{
    if (figures.empty())
        return {};
    std::sort(figures.begin(), figures.end());
    const size_t n = figures.size();
    // Unlike timed(), an even count averages the two middle figures: 4, 1, 3, 2 sorts to 1, 2, 3,
    // 4 and gives a median of 2.5.
    const double median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    return {figures.front(), median, figures.back()};
}

namespace {

// Ratios pair the two timings round by round, so both must come from the same interleave() call.
// Extra rounds on either side are dropped.
std::vector<double> roundratios(const Timing &of, const Timing &against)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < of.ms.size() && r < against.ms.size(); ++r)
        ratios.push_back(of.ms[r] / std::max(against.ms[r], 1e-6));
    return ratios;
}

} // namespace

// Fewer than five rounds are raised to five, so the median has enough figures behind it.
std::vector<Timing> interleave(const std::vector<Work> &works, int rounds)
{
    rounds = std::max(rounds, 5);
    std::vector<Timing> timings;
    for (const Work &work : works)
        timings.push_back({work.name, {}, {}, work.target});
    // Round -1 is a warm-up: every work runs once, setup included, but its time is dropped, so
    // caches are filled before the first counted round.
    for (int round = -1; round < rounds; ++round) {
        // Inside a round the works run one after another, so a slowdown of the machine during a
        // round falls on each of them alike.
        for (size_t i = 0; i < works.size(); ++i) {
            // The setup runs before the timer starts, so resetting state (such as closing a
            // window) stays out of the figure.
            if (works[i].setup)
                works[i].setup();
            QElapsedTimer timer;
            timer.start();
            works[i].run();
            const double ms = timer.nsecsElapsed() / 1e6;
            if (round >= 0)
                timings[i].ms.push_back(ms);
        }
    }
    for (size_t i = 0; i < timings.size(); ++i)
        timings[i].ratios = roundratios(timings[i], timings[std::min(works[i].against, timings.size() - 1)]);
    return timings;
}

void report(const QString &title, const std::vector<Timing> &timings)
{
    // The round count shown is the first timing's number of figures, which is the same for every
    // timing from one interleave() call.
    std::printf("%s (%zu interleaved rounds)\n", qPrintable(title), timings.empty() ? 0 : timings.front().ms.size());
    std::printf("  %-52s %28s   %-24s %s\n", "", "ms: min / median / max", "ratio: min / median / max", "target");
    for (const Timing &timing : timings) {
        const Spread ms = spread(timing.ms);
        const Spread ratio = spread(timing.ratios);
        std::printf("  %-52s %8.1f / %8.1f / %8.1f   %5.2fx / %5.2fx / %5.2fx", qPrintable(timing.name), ms.min,
                    ms.median, ms.max, ratio.min, ratio.median, ratio.max);
        // A target of zero or less means no target: the column stays empty. Otherwise the median
        // ratio must be at or below it, e.g. 1.42x against 1.5x is "met".
        if (timing.target > 0)
            std::printf("   %.2fx %s", timing.target, ratio.median <= timing.target ? "met" : "MISSED");
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Prints one extra line for a ratio of two timings that interleave() did not pair. The ms column
// is left blank.
void reportratio(const QString &name, const Timing &of, const Timing &against)
{
    const Spread ratio = spread(roundratios(of, against));
    std::printf("  %-52s %28s   %5.2fx / %5.2fx / %5.2fx\n", qPrintable(name), "", ratio.min, ratio.median, ratio.max);
    std::fflush(stdout);
}

// Showing a hidden window only posts its paint, so the single processEvents() pass is what
// delivers the paint before the caller stops timing.
void painted(QWidget &window)
{
    if (!window.isVisible())
        window.show();
    QCoreApplication::processEvents();
}

// Only plain files at the top of the source folder are copied, not subfolders. Each copy is made
// writable by its owner, so a read-only shipped file can still be filled and opened for writing.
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

// Fills the listings table through Qt's SQL layer in one transaction. Every value follows from the
// row number alone, so each run builds the same book. Example for row 6: a couple (6 is a multiple
// of 3), first name "Grace", last "Smith", co-customer "Bob Smith".
void filllistings(const QString &file, int rows, const QDate &today)
{
    // The connection has its own name so it cannot clash with the program's default connection.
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
            // Listing dates cycle through 3650 days after the start day, so large books repeat
            // dates.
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
            // The zip is "4" followed by the row number modulo 10000 padded to four digits: row 37
            // gives "40037".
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
            // One row in fifty gets a Flag of 100 and every other row gets 0.
            insert.addBindValue(i % 50 == 0 ? 100 : 0);
            insert.exec();
        }
        db.commit();
        db.close();
    }
    // The database handle and the query live in the block above, so both are destroyed before the
    // connection is removed, as QSqlDatabase::removeDatabase needs.
    QSqlDatabase::removeDatabase(name);
}

// Runs SQL that returns no rows. On failure SQLite's message is printed to stderr and freed, and
// false is returned.
bool sqlexec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message ? message : "sqlite error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Each bind moves on to the next parameter, so the calls for a row must follow the INSERT's column
// order exactly. SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary QByteArray may be
// passed.
void RowBinder::text(const QByteArray &value)
{
    sqlite3_bind_text(statement_, column_++, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

void RowBinder::integer(long long value)
{
    sqlite3_bind_int64(statement_, column_++, value);
}

void RowBinder::real(double value)
{
    sqlite3_bind_double(statement_, column_++, value);
}

void RowBinder::null()
{
    sqlite3_bind_null(statement_, column_++);
}

// Opens its own SQLite connection and inserts rows with ids 1 to rows through one prepared
// statement in one transaction, which keeps a large fill from paying a commit per row.
bool fillrows(const QString &file, const char *insert, int rows, const std::function<void(RowBinder &, int id)> &bind)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(qPrintable(file), &db) != SQLITE_OK)
        return false;
    sqlexec(db, "BEGIN");
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, insert, -1, &statement, nullptr);
    for (int id = 1; id <= rows; ++id) {
        // A fresh binder per row starts again at the first parameter. sqlite3_reset keeps old
        // bindings, so a bind callback must set every parameter each time.
        RowBinder row(statement);
        bind(row, id);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // The result is whether the COMMIT went through.
    const bool ok = sqlexec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

namespace {

// Goldsmith: a quick search for "smi" finds names that hold it as well as those that start with it.
const char *const lasts[] = {"Smith",  "Jones",  "Brown",     "Miller", "Davis",
                             "Garcia", "Wilson", "Goldsmith", "Taylor", "Lee"};
// Six cities, chosen by random() % 6 in the fills below.
const char *const cities[] = {"Springfield", "Fairfield", "Chatham", "Riverton", "Lakeside", "Oakdale"};

QByteArray isodate(const QDate &date)
{
    return date.toString(Qt::ISODate).toLatin1();
}

// A birthday from 1950 to 1999.
QByteArray randombirthday(std::mt19937 &random)
{
    // The year is 1950 plus 0 to 49 and the day 0 to 364 after its first day.
    const QDate year(1950 + int(random() % 50), 1, 1);
    return isodate(year.addDays(random() % 365));
}

// A last name, numbered so that names repeat less.
QByteArray randomlast(std::mt19937 &random, int id)
{
    // Example: a draw of 0 and id 200 give "Smith6", because 200 % 97 is 6.
    return QByteArray(lasts[random() % 10]) + QByteArray::number(id % 97);
}

// The values a listing, prospect or sale starts with: id, first and last name, a co-customer on every
// third row, address and city.
void bindcustomer(RowBinder &row, std::mt19937 &random, int id, const QByteArray &last)
{
    // Binds the first seven parameters, in the order id, first, last, co_first, co_last, address,
    // city. A co-customer row takes one more draw from the generator than other rows, which moves
    // every later random value.
    const bool co = id % 3 == 0;
    row.integer(id);
    row.text("Ann");
    row.text(last);
    row.text(co ? QByteArray("Bob") : QByteArray());
    row.text(co ? QByteArray(lasts[random() % 10]) : QByteArray());
    row.text(QByteArray::number(id) + " Main St");
    row.text(cities[random() % 6]);
}

} // namespace

bool fillprospects(const QString &file, int rows, const QDate &today)
{
    // A fixed seed makes every run build the same rows. Each draw depends on the ones before it,
    // so reordering or adding a draw changes all later values.
    std::mt19937 random(7);
    const char *levels[] = {"Hot (In Market Now)", "Warm (In Market Soon)", "Cold (In Market in Future)"};
    const QDate start(2015, 1, 1);
    return fillrows(file,
                    "INSERT INTO \"table\" (id, first, last, co_first, co_last, address, city, homephone, "
                    "dateacquired, datelastcontact, datenextcontact, birthday, co_birthday, interestlevel, "
                    "price, c_price, bedrooms, feature3, c_feature3, feature7, prospecttype0, prospecttype1, Flag, "
                    "notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    rows, [&](RowBinder &row, int id) {
                        // The values are drawn before bindcustomer is called, and the co-birthday
                        // is drawn for every row even though only every third row binds it. This
                        // keeps the draw order the same on every row.
                        const QByteArray last = randomlast(random, id);
                        const QByteArray acquired = isodate(start.addDays(random() % 3650));
                        // Next-contact dates fall from 60 days before to 59 days after today, so
                        // due and overdue contacts both exist.
                        const QByteArray next = isodate(today.addDays(int(random() % 120) - 60));
                        const QByteArray birthday = randombirthday(random);
                        const QByteArray cobirthday = randombirthday(random);
                        bindcustomer(row, random, id, last);
                        row.text("555-0101");
                        row.text(acquired);
                        row.text(acquired);
                        row.text(next);
                        row.text(birthday);
                        if (id % 3 == 0)
                            row.text(cobirthday);
                        else
                            row.null();
                        // The interest level cycles through the three levels by id, so each holds
                        // about a third of the rows.
                        row.text(levels[id % 3]);
                        row.real(100000 + double(random() % 400000));
                        // Only every fifth prospect gets a c_price. The others get 0.
                        row.real(id % 5 == 0 ? 100000 + double(random() % 400000) : 0);
                        row.real(1 + random() % 5);
                        row.integer(random() % 4 == 0);
                        row.integer(random() % 10 == 0);
                        row.integer(random() % 3 == 0);
                        row.integer(random() % 2);
                        row.integer(random() % 2);
                        row.integer(id % 50 == 0 ? 100 : 0);
                        row.text("Wants a garden and a quiet street; call after six.");
                    });
}

// Binds 23 values per sale: the seven from bindcustomer, then sixteen of its own in column order.
bool fillsold(const QString &file, int rows, const QDate &today)
{
    std::mt19937 random(11);
    // Ten years of sales up to today, so this year's view holds a twentieth of them.
    const QDate start = today.addDays(-3650);
    return fillrows(file,
                    "INSERT INTO \"table\" (id, first, last, co_first, co_last, address, city, soldaddress, soldcity, "
                    "homephone, datesold, datelastcontact, datenextcontact, birthday, agency0, agency1, agency2, "
                    "sellingprice, commissionrate, commission, expenses, netcommission, notes) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    rows, [&](RowBinder &row, int id) {
                        const QByteArray last = randomlast(random, id);
                        // Sale dates run from the start day up to today inclusive, 0 to 3650 days
                        // on.
                        const QByteArray sold = isodate(start.addDays(random() % 3651));
                        const QByteArray next = isodate(today.addDays(int(random() % 120) - 60));
                        const QByteArray birthday = randombirthday(random);
                        // Dollars and cents, as sales are kept.
                        const double price = 100000 + double(random() % 40000000) / 100;
                        // Commission is 3% of the price, matching the commissionrate of 3 bound
                        // below, and net commission is commission less expenses. Example:
                        // 250000.00 gives 7500.00, and expenses of 120.50 leave 7379.50.
                        const double commission = price * 0.03;
                        const double expenses = double(random() % 100000) / 100;
                        bindcustomer(row, random, id, last);
                        row.text(QByteArray::number(id * 7 % 9000) + " Oak Ave");
                        row.text(cities[random() % 6]);
                        row.text("555-0101");
                        row.text(sold);
                        row.text(sold);
                        row.text(next);
                        row.text(birthday);
                        // The three agency flags follow the id: agency0 on odd ids, agency1 when
                        // id % 3 is 1, agency2 on every fifth.
                        row.integer(id % 2);
                        row.integer(id % 3 == 1);
                        row.integer(id % 5 == 0);
                        row.real(price);
                        row.real(3);
                        row.real(commission);
                        row.real(expenses);
                        row.real(commission - expenses);
                        row.text("Closed after two counter-offers.");
                    });
}

// Fills the address book with 13 values per row, without bindcustomer. Every fourth entry has a
// business name.
bool filladdresses(const QString &file, int rows)
{
    std::mt19937 random(13);
    const char *firsts[] = {"Ann", "Bob", "Carla", "Dmitri", "Eve", "Frank", "Grace", "Hiro"};
    return fillrows(file,
                    "INSERT INTO \"table\" (id, first, last, businessname, address, city, state, zip, homephone, "
                    "workphone, cellphone, email, notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    rows, [&](RowBinder &row, int id) {
                        row.integer(id);
                        row.text(firsts[random() % 8]);
                        row.text(randomlast(random, id));
                        row.text(id % 4 == 0 ? QByteArray("Acme Title Co.") : QByteArray());
                        row.text(QByteArray::number(id) + " Main St");
                        row.text(cities[random() % 6]);
                        row.text("MI");
                        row.text("49503");
                        row.text("555-0101");
                        row.text("555-0199");
                        row.text("555-0303");
                        row.text("someone@example.com");
                        row.text("Met at the open house on Elm Street; sends referrals.");
                    });
}

// A missing first argument leaves the default row count, and a non-number gives 0 through atoi.
// Without a second argument the shipped data is looked for beside the executable, in
// ../shipped/data.
Arguments arguments(int argc, char **argv)
{
    Arguments args;
    if (argc > 1)
        args.rows = std::atoi(argv[1]);
    args.shipped = argc > 2 ? QString::fromLocal8Bit(argv[2])
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/../shipped/data");
    return args;
}

// Fixes the program's clock at 9:00 on one day, so date-based views and the generated dates agree
// from run to run.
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

// The order matters: the shipped files are copied, the named copy is filled through a connection
// of its own, and only then does the shared state point at the folder and open the databases. This
// way the program opens the filled book.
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

BareConnection::BareConnection(const QString &file, Settings settings)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare connection: %s\n", sqlite3_errmsg(db_));
    if (settings == Settings::Fast)
        exec(QStringLiteral("PRAGMA mmap_size = 4294967296; PRAGMA cache_size = -524288"));
}

BareConnection::~BareConnection()
{
    sqlite3_close(db_);
}

// Binds each parameter by its QVariant type (double, integer, otherwise UTF-8 text) and then reads
// every column of every row, so fetching counts as part of the bare cost. Gives 0 when the SQL
// does not prepare.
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
    // Integers are added to the checksum and text adds its length plus its first byte. Floats are
    // summed per column and truncated only at the end. Example: two rows (3, 2.5, "ab") give 6 + 2
    // × (2 + 97) + 5 = 209.
    long long checksum = 0;
    const int columns = sqlite3_column_count(statement);
    std::vector<double> sums(static_cast<size_t>(columns));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                sums[c] += sqlite3_column_double(statement, c);
                break;
            case SQLITE_NULL:
                break;
            default:
                if (const unsigned char *text = sqlite3_column_text(statement, c))
                    checksum += sqlite3_column_bytes(statement, c) + text[0];
            }
        }
    }
    sqlite3_finalize(statement);
    for (const double sum : sums)
        checksum += static_cast<long long>(sum);
    return checksum;
}

void BareConnection::exec(const QString &sql) const
{
    char *message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "bare statement: %s\n", message ? message : "?");
        sqlite3_free(message);
    }
}

namespace {

// The SELECT's last ORDER BY terms with "+" in front, so no index can give the order.
QString hideorder(const QString &sql)
{
    // Only the last ORDER BY is changed, so one inside an earlier subquery is left alone. Without
    // ORDER BY the SQL comes back unchanged, and namedplans then leaves this plan out.
    const qsizetype at = sql.lastIndexOf(QStringLiteral("ORDER BY"), -1, Qt::CaseInsensitive);
    if (at < 0)
        return sql;
    const qsizetype start = at + 8;
    static const QRegularExpression limit(QStringLiteral("^\\s+(LIMIT|OFFSET)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList terms;
    QString term;
    int depth = 0;
    qsizetype end = start;
    // Terms are split at commas outside parentheses. The walk stops at a ')' that closes an
    // enclosing subquery, or where LIMIT or OFFSET begins, and the rest of the text is kept after
    // the terms.
    for (; end < sql.size(); ++end) {
        const QChar c = sql.at(end);
        if (c == u'(')
            ++depth;
        if (c == u')' && --depth < 0)
            break;
        if (depth == 0 && limit.match(sql.mid(end)).hasMatch())
            break;
        if (c == u',' && depth == 0) {
            terms << term.trimmed();
            term.clear();
        } else {
            term += c;
        }
    }
    terms << term.trimmed();
    for (QString &t : terms) {
        bool number = false;
        // A term whose first word is a number is a column position, which a "+" would turn into a
        // constant, so it is left as it is. So is a term already marked.
        t.section(u' ', 0, 0).toInt(&number);
        if (!number && !t.startsWith(u'+'))
            t.prepend(u'+');
    }
    // Example: "... ORDER BY datesold, last, first" becomes "... ORDER BY +datesold, +last, +first
    // " with spaces added around the terms. A "+" makes each term an expression, so SQLite must
    // sort instead of walking an index.
    return sql.left(start) + u' ' + terms.join(QStringLiteral(", ")) + u' ' + sql.mid(end);
}

// Every table named after FROM or JOIN read without its indexes.
QString notindexed(const QString &sql)
{
    static const QRegularExpression table(
        QStringLiteral("\\b(FROM|JOIN)\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)(\\s+AS\\s+[A-Za-z_][A-Za-z0-9_]*)?"),
        QRegularExpression::CaseInsensitiveOption);
    // Matches are found in the original text but inserted into the copy, so shift adds the 12
    // characters of every earlier " NOT INDEXED". Example: 'FROM "table" WHERE' becomes 'FROM
    // "table" NOT INDEXED WHERE'.
    QString out = sql;
    qsizetype shift = 0;
    auto matches = table.globalMatch(sql);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        out.insert(m.capturedEnd() + shift, QStringLiteral(" NOT INDEXED"));
        shift += 12;
    }
    return out;
}

// The plans of plans(), each with a short name.
std::vector<std::pair<QString, QString>> namedplans(const QString &sql)
{
    // The statement as written always comes first. Each rewrite is added only if it changed the
    // text, so the list holds one to three plans.
    std::vector<std::pair<QString, QString>> all{{QStringLiteral("as written"), sql}};
    for (const auto &[name, way] : {std::pair{QStringLiteral("order by +terms"), hideorder(sql)},
                                    std::pair{QStringLiteral("NOT INDEXED"), notindexed(sql)}}) {
        if (way != sql)
            all.emplace_back(name, way);
    }
    return all;
}

} // namespace

QStringList plans(const QString &sql)
{
    QStringList all;
    for (const auto &plan : namedplans(sql))
        all << plan.second;
    return all;
}

// Times every candidate, in every plan from namedplans, on a plain and a tuned connection, two
// runs each, and keeps the fastest single run. One candidate can cost up to twelve runs. Their
// results go into the checksum too, so no run can be skipped.
Work fastestbare(const QString &file, const QStringList &candidates, const QVariantList &params, long long *checksum)
{
    struct Choice {
        std::shared_ptr<BareConnection> connection;
        QString sql;
        QString name;
    };
    const std::shared_ptr<BareConnection> plain = std::make_shared<BareConnection>(file);
    const std::shared_ptr<BareConnection> fast = std::make_shared<BareConnection>(file, BareConnection::Settings::Fast);
    Choice best;
    double besttime = std::numeric_limits<double>::max();
    for (int c = 0; c < candidates.size(); ++c) {
        for (const auto &[plan, sql] : namedplans(candidates[c])) {
            for (const auto &connection : {plain, fast}) {
                double fastest = std::numeric_limits<double>::max();
                for (int trial = 0; trial < 2; ++trial) {
                    QElapsedTimer timer;
                    timer.start();
                    *checksum += connection->select(sql, params);
                    fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
                }
                if (fastest < besttime) {
                    besttime = fastest;
                    // The name says what won, e.g. "bare #2 NOT INDEXED, mmap+cache". The number
                    // shows only when there is more than one candidate, and a single candidate as
                    // written on the plain connection is "bare as written".
                    best = {connection, sql,
                            QStringLiteral("bare %1%2%3")
                                .arg(candidates.size() > 1 ? QStringLiteral("#%1 ").arg(c + 1) : QString(), plan,
                                     connection == fast ? QStringLiteral(", mmap+cache") : QString())};
                }
            }
        }
    }
    // The Work holds a shared pointer to the winning connection, so it stays open while any copy
    // of the Work exists. The losing connection closes when this function returns.
    return {best.name, [best, params, checksum] { *checksum += best.connection->select(best.sql, params); }};
}

std::vector<Timing> againstbare(const QString &file, const QString &sql, const QVariantList &params,
                                const std::vector<Work> &works, long long *checksum, int rounds)
{
    // One statement is treated as a form with one step, which the list overload passes on.
    return againstbare(file, QStringList{sql}, params, works, checksum, rounds);
}

namespace {

// The statements run in turn, each the fastest way.
Work fastestinturn(const QString &file, const QStringList &statements, const QVariantList &params, long long *checksum)
{
    // Each statement gets its own fastest plan and connection, chosen on its own. The work then
    // runs them in the given order, named with " + " between the parts.
    std::vector<Work> parts;
    QStringList names;
    for (const QString &sql : statements) {
        parts.push_back(fastestbare(file, {sql}, params, checksum));
        names << parts.back().name;
    }
    return {names.join(QStringLiteral(" + ")), [parts] {
                for (const Work &part : parts)
                    part.run();
            }};
}

} // namespace

// Each form is a list of statements that together answer the question. The form whose best of
// three runs is fastest is returned. Example from the sold window: the grid read followed by the
// sums, against one read that also fetches the money columns.
Work fastestform(const QString &file, const std::vector<QStringList> &forms, const QVariantList &params,
                 long long *checksum)
{
    Work best;
    double besttime = std::numeric_limits<double>::max();
    for (size_t f = 0; f < forms.size(); ++f) {
        Work form = fastestinturn(file, forms[f], params, checksum);
        double fastest = std::numeric_limits<double>::max();
        for (int trial = 0; trial < 3; ++trial) {
            QElapsedTimer timer;
            timer.start();
            form.run();
            fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
        }
        // The form's shape is added to the name only when there was a choice of forms: "2
        // statements: " or "one pass: ".
        if (forms.size() > 1)
            form.name = (forms[f].size() > 1 ? QStringLiteral("%1 statements: ").arg(forms[f].size())
                                             : QStringLiteral("one pass: "))
                        + form.name;
        if (fastest < besttime) {
            besttime = fastest;
            best = form;
        }
    }
    return best;
}

std::vector<Timing> againstbare(const QString &file, const QStringList &statements, const QVariantList &params,
                                const std::vector<Work> &works, long long *checksum, int rounds)
{
    // The list is one form whose statements run in turn, not a choice between candidates.
    return againstbare(file, std::vector<QStringList>{statements}, params, works, checksum, rounds);
}

std::vector<Timing> againstbare(const QString &file, const std::vector<QStringList> &forms, const QVariantList &params,
                                const std::vector<Work> &works, long long *checksum, int rounds)
{
    // The fastest bare form goes first, at index 0, with the caller's works after it. That is the
    // place a work's against index of zero points to when interleave() works out the ratios.
    std::vector<Work> all{fastestform(file, forms, params, checksum)};
    all.insert(all.end(), works.begin(), works.end());
    return interleave(all, rounds);
}

} // namespace keldo::bench
