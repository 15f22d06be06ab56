#include "core/storage/recordimport.h"

#include "core/storage/csvfile.h"
#include "core/storage/outsidefile.h"

#include <QDir>

#include <algorithm>
#include <limits>

namespace keldo {

namespace {

// How often a long pass reports, in rows.
constexpr qsizetype progressstep = 250;

// Some hundred thousand rows; a file larger than this is no address list, and reading it whole would
// take memory several times its size.
constexpr qint64 importlimit = 64 << 20;

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool blankrecord(const CsvRecord &record)
{
    return std::all_of(record.values.begin(), record.values.end(), blank);
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

QString valuecount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 value") : QStringLiteral("%1 values").arg(n);
}

// The field each column of the first row names: empty for a column left without a name and for the
// columns the program ignores (unnamed marks the first kind).
struct Columns {
    QStringList fields;
    QVector<bool> unnamed;
};

std::optional<Columns> readheader(const QStringList &header, const ImportRules &rules, QString *error)
{
    QHash<QString, QString> byname;
    for (const QString &field : rules.fields)
        byname.insert(field.toLower(), field);
    for (const QString &field : rules.ignored)
        byname.insert(field.toLower(), QString());

    Columns columns;
    QStringList unknown, seen;
    bool anyfield = false;
    for (const QString &cell : header) {
        const QString name = cell.trimmed();
        const auto known = byname.constFind(name.toLower());
        columns.unnamed << name.isEmpty();
        columns.fields << (known == byname.cend() ? QString() : *known);
        if (name.isEmpty())
            continue;
        if (known == byname.cend()) {
            // A file that is not a table at all would fill the message: a few names, each cut short.
            if (unknown.size() < 5)
                unknown << (name.size() > 40 ? name.left(40) + QStringLiteral("...") : name);
            else if (unknown.size() == 5)
                unknown << QStringLiteral("...");
        } else if (seen.contains(name.toLower())) {
            fail(error, QStringLiteral("The column %1 is named twice in the first row.").arg(name));
            return std::nullopt;
        } else {
            seen << name.toLower();
            anyfield = anyfield || !known->isEmpty();
        }
    }
    const QString fieldlist = rules.fields.join(QStringLiteral(", "));
    if (!unknown.isEmpty()) {
        fail(error, QStringLiteral("The first row names columns that are not fields: %1.\nThe fields are: %2.")
                        .arg(unknown.join(QStringLiteral(", ")), fieldlist));
        return std::nullopt;
    }
    if (!anyfield) {
        fail(error, QStringLiteral("The first row names none of the fields.\nThe fields are: %1.").arg(fieldlist));
        return std::nullopt;
    }
    return columns;
}

// The texts of one row by field; false, with the reason, when it does not fit the columns. A row of
// another length than the first is refused rather than guessed at: a quote left open, or a comma too
// many, would otherwise put its values under the wrong columns.
bool rowtexts(const CsvRecord &record, const Columns &columns, QHash<QString, QString> *texts, QString *error)
{
    texts->clear();
    if (record.values.size() != columns.fields.size())
        return fail(error, QStringLiteral("Row %1: it has %2, but the first row has %3.")
                               .arg(record.row)
                               .arg(valuecount(record.values.size()), valuecount(columns.fields.size())));
    for (qsizetype i = 0; i < record.values.size(); ++i) {
        const QString &value = record.values.at(i);
        if (columns.unnamed.at(i) && !blank(value))
            return fail(error, QStringLiteral("Row %1 has a value in column %2, which the first row leaves "
                                              "without a name.")
                                   .arg(record.row)
                                   .arg(i + 1));
        if (!columns.fields.at(i).isEmpty())
            texts->insert(columns.fields.at(i), value);
    }
    return true;
}

bool goon(const ImportProgress &progress, qsizetype done, qsizetype total)
{
    return !progress || (done % progressstep != 0 && done != total) || progress(done, total);
}

} // namespace

RecordImport::Outcome RecordImport::read(const QByteArray &content, const ImportRules &rules, QString *error,
                                         const ImportProgress &progress)
{
    records_.clear();
    rows_.clear();
    std::optional<QVector<CsvRecord>> file = readcsv(content, error);
    if (!file)
        return Outcome::failed;
    QVector<CsvRecord> &rows = *file;
    rows.erase(std::remove_if(rows.begin(), rows.end(), blankrecord), rows.end());
    if (rows.isEmpty()) {
        fail(error, QStringLiteral("The file is empty."));
        return Outcome::failed;
    }
    if (rows.first().row != 1) {
        fail(error, QStringLiteral("The first row of the file is blank: it must name the fields."));
        return Outcome::failed;
    }
    const std::optional<Columns> columns = readheader(rows.first().values, rules, error);
    if (!columns)
        return Outcome::failed;
    const qsizetype total = rows.size() - 1;
    if (total == 0) {
        fail(error, QStringLiteral("The file holds no rows below the first."));
        return Outcome::failed;
    }

    QVector<QVariantMap> records;
    QVector<int> numbers;
    records.reserve(total);
    numbers.reserve(total);
    QHash<QString, QString> texts;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const CsvRecord &row = rows.at(i);
        if (!rowtexts(row, *columns, &texts, error))
            return Outcome::failed;
        QString reason;
        std::optional<QVariantMap> values = rules.record(texts, &reason);
        if (!values) {
            fail(error, QStringLiteral("Row %1: %2").arg(row.row).arg(reason));
            return Outcome::failed;
        }
        records << *values;
        numbers << row.row;
        if (!goon(progress, i, total))
            return Outcome::stopped;
    }
    records_ = std::move(records);
    rows_ = std::move(numbers);
    return Outcome::done;
}

RecordImport::Outcome RecordImport::readfile(const QString &path, const ImportRules &rules, QString *error,
                                             const ImportProgress &progress)
{
    records_.clear();
    rows_.clear();
    QString reason;
    const std::optional<QByteArray> content = readoutsidefile(path, importlimit, &reason);
    if (!content) {
        fail(error, QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return Outcome::failed;
    }
    return read(*content, rules, error, progress);
}

RecordImport::Outcome RecordImport::store(const RecordStore &records, QString *error,
                                          const ImportProgress &progress) const
{
    const qsizetype total = records_.size();
    if (total == 0)
        return Outcome::done;
    if (total > std::numeric_limits<qint32>::max()) {
        fail(error, QStringLiteral("No more record numbers are available."));
        return Outcome::failed;
    }
    // The ids are taken before the transaction: the counter lives in another file and only grows,
    // so ids of an import that fails are never given out again.
    const std::optional<qint32> first = records.takeids(static_cast<qint32>(total), error);
    if (!first)
        return Outcome::failed;
    Transaction transaction(records.database());
    if (!transaction.isopen()) {
        fail(error,
             QStringLiteral("The %1 table could not be locked for the import.").arg(records.kind().noun.toLower()));
        return Outcome::failed;
    }
    RecordInserter inserter(records.database());
    for (qsizetype i = 0; i < total; ++i) {
        QVariantMap values = records_.at(i);
        values.insert(QStringLiteral("id"), *first + static_cast<qint32>(i));
        QString reason;
        if (!inserter.insert(values, &reason)) {
            fail(error, QStringLiteral("Row %1 could not be stored: %2").arg(rows_.at(i)).arg(reason));
            return Outcome::failed;
        }
        if (!goon(progress, i + 1, total))
            return Outcome::stopped;
    }
    if (!transaction.commit()) {
        fail(error, QStringLiteral("The imported records could not be written."));
        return Outcome::failed;
    }
    return Outcome::done;
}

} // namespace keldo
