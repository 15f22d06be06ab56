#include "core/storage/schema.h"

#include "core/storage/database.h"
#include "core/storage/failure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace keldo {

namespace {

struct Step {
    const char *file;
    int version; // the version the file has after the step
    const char *sql;
};

// Every step ever shipped, in order per file. The schema files under data/schema/ hold the result.
std::vector<Step> shippedsteps()
{
    std::vector<Step> all{
        // The due check reads only unseen messages, by date and time.
        {"messagedata.mdb", 2,
         R"(CREATE INDEX IF NOT EXISTS message_unseen ON "table" (messagedate, messagetime) WHERE messageflag = 0)"},
        // The flag passes clear and list the few marked records without reading every row.
        {"listings.mdb", 2, R"(CREATE INDEX IF NOT EXISTS listings_flag ON "table" (Flag))"},
        {"prospect.mdb", 2, R"(CREATE INDEX IF NOT EXISTS prospect_flag ON "table" (Flag))"},
        {"sold.mdb", 2, R"(CREATE INDEX IF NOT EXISTS sold_flag ON "table" (Flag))"},
        // The sold window's totals of a date view read the index alone, not every row of the table.
        {"sold.mdb", 3,
         R"(CREATE INDEX IF NOT EXISTS sold_money ON "table" (datesold, sellingprice, commission, expenses, )"
         R"(netcommission))"},
        // The letter batch marks a letter whose job is going out (1) and once it is printed (2), so a
        // pass cut short never prints it again unasked.
        {"messagedata.mdb", 3,
         R"(ALTER TABLE "table" ADD COLUMN jobstate INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (jobstate IN (0, 1, 2)))"},
        // Each marking of a letter carries a token of its own, kept in the note of its stamp, so a note
        // left over never vouches for a later letter given the same message id.
        {"messagedata.mdb", 4,
         R"(ALTER TABLE "table" ADD COLUMN jobtoken INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0)"},
    };
    // The scheduled letters whose contact stamp a customer database holds, written with the stamps,
    // so a pass cut short never stamps a letter twice; from layout 4 with the token of each letter's
    // marking. A sold.mdb of one earlier release reached layout 3 without the table: layout 4 makes it.
    const char *const makestamps = "CREATE TABLE IF NOT EXISTS letterstamps (messageid INTEGER PRIMARY KEY)";
    const char *const addtoken = "ALTER TABLE letterstamps ADD COLUMN jobtoken INTEGER NOT NULL DEFAULT 0";
    const char *const customerfiles[] = {"listings.mdb", "prospect.mdb", "sold.mdb"};
    for (const char *file : customerfiles)
        all.push_back({file, 3, makestamps});
    for (const char *file : customerfiles) {
        all.push_back({file, 4, makestamps});
        all.push_back({file, 4, addtoken});
    }
    return all;
}

const std::vector<Step> &steps()
{
    static const std::vector<Step> all = shippedsteps();
    return all;
}

bool isfile(const Step &step, const QString &filename)
{
    return filename.compare(QLatin1String(step.file), Qt::CaseInsensitive) == 0;
}

} // namespace

int schemaversion(const QString &filename)
{
    static const char *const known[] = {"database.mdb", "listings.mdb", "address.mdb",    "prospect.mdb",
                                        "sold.mdb",     "zipcodes.mdb", "messagedata.mdb"};
    int version = 0;
    for (const char *name : known) {
        if (filename.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            version = 1;
    }
    for (const Step &step : steps()) {
        if (isfile(step, filename))
            version = std::max(version, step.version);
    }
    return version;
}

namespace {

// The steps of one version and the version itself, unless the file already has it; false when one
// fails, with the reason in the query.
bool applysteps(QSqlQuery &query, const QString &filename, int version)
{
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return false;
    const int stored = query.value(0).toInt();
    query.finish();
    if (stored >= version)
        return true;
    for (const Step &step : steps()) {
        if (step.version == version && isfile(step, filename) && !query.exec(QString::fromLatin1(step.sql)))
            return false;
    }
    return query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// One version in one transaction: a step that fails, or a start cut short, leaves the file as it was,
// and the next open tries the whole version again. The version is read again under the write lock,
// so a second program opening the file at the same moment finds the steps done instead of running
// them twice.
bool upgradeto(const QSqlDatabase &db, const QString &filename, int version, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(error, sqlitereason(query.lastError()));
    if (applysteps(query, filename, version) && query.exec(QStringLiteral("COMMIT")))
        return true;
    const QString reason = sqlitereason(query.lastError());
    query.finish();
    query.exec(QStringLiteral("ROLLBACK")); // fails harmlessly where SQLite already rolled back
    return fail(error, reason);
}

} // namespace

bool upgradeschema(const QSqlDatabase &db, const QString &filename, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return fail(error, sqlitereason(query.lastError()));
    const int stored = query.value(0).toInt();
    query.finish();
    const int current = schemaversion(filename);
    if (current == 0)
        return true; // not a file of the data folder: no layout to keep
    if (stored > current)
        return fail(error, QStringLiteral("the file was written by a newer version of KELDO (layout %1; this "
                                          "version knows up to %2).")
                               .arg(stored)
                               .arg(current));
    for (int version = stored + 1; version <= current; ++version) {
        QString reason;
        if (!upgradeto(db, filename, version, &reason))
            return fail(error, QStringLiteral("its layout could not be brought up to date: %1").arg(reason));
    }
    return true;
}

} // namespace keldo
