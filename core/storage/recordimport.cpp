#include "core/storage/recordimport.h"

#include "core/storage/csvfile.h"
#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"

#include <QDir>

#include <algorithm>
#include <limits>

namespace keldo {

namespace {

// How often a long pass reports, in rows.
constexpr qsizetype progressstep = 250;

// A million rows of a short address list; a larger file is no address list, and its text is held
// for the whole import.
constexpr qint64 importlimit = 64 << 20;

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool blankrecord(const CsvRecord &record)
{
    return std::all_of(record.values.begin(), record.values.end(), blank);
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

// The rows below the first of a file, one at a time, each as its texts by the field the first row
// names above it. Blank rows are passed over.
class RowSource {
public:
    explicit RowSource(const QByteArray &content) : reader_(content) {}

    // Reads the first row; false, with the reason, when the file has none or it names no field.
    bool start(const ImportRules &rules, QString *error)
    {
        CsvRecord first;
        if (!nonblank(&first))
            return fail(error, failed_ ? reader_.error() : QStringLiteral("The file is empty."));
        if (first.row != 1)
            return fail(error, QStringLiteral("The first row of the file is blank: it must name the fields."));
        std::optional<Columns> columns = readheader(first.values, rules, error);
        if (!columns)
            return false;
        columns_ = std::move(*columns);
        return true;
    }

    // The next row; false at the end of the file, or, with failed() and the reason, at a bad row.
    bool next(CsvRecord *record, QHash<QString, QString> *texts, QString *error)
    {
        if (!nonblank(record)) {
            if (failed_)
                fail(error, reader_.error());
            return false;
        }
        failed_ = !rowtexts(*record, columns_, texts, error);
        return !failed_;
    }

    bool failed() const { return failed_; }
    qsizetype position() const { return reader_.position(); }
    qsizetype size() const { return reader_.size(); }

private:
    bool nonblank(CsvRecord *record)
    {
        while (reader_.next(record)) {
            if (!blankrecord(*record))
                return true;
        }
        failed_ = !reader_.error().isEmpty();
        return false;
    }

    CsvReader reader_;
    Columns columns_;
    bool failed_ = false;
};

QString rowmessage(int row, const QString &reason)
{
    return QStringLiteral("Row %1: %2").arg(row).arg(reason);
}

} // namespace

RecordImport::Outcome RecordImport::read(const QByteArray &content, const ImportRules &rules, QString *error,
                                         const ImportProgress &progress)
{
    content_.clear();
    rules_ = ImportRules();
    count_ = 0;
    RowSource source(content);
    if (!source.start(rules, error))
        return Outcome::failed;
    // Each row is checked and let go: what names a bad row is its number, which the reader keeps.
    qsizetype rows = 0;
    CsvRecord record;
    QHash<QString, QString> texts;
    while (source.next(&record, &texts, error)) {
        QString reason;
        if (rules.check ? !rules.check(texts, &reason) : !rules.record(texts, &reason)) {
            fail(error, rowmessage(record.row, reason));
            return Outcome::failed;
        }
        ++rows;
        if (progress && rows % progressstep == 0 && !progress(source.position(), source.size()))
            return Outcome::stopped;
    }
    if (source.failed())
        return Outcome::failed;
    if (rows == 0) {
        fail(error, QStringLiteral("The file holds no rows below the first."));
        return Outcome::failed;
    }
    if (progress && !progress(source.size(), source.size()))
        return Outcome::stopped;
    content_ = content;
    rules_ = rules;
    count_ = rows;
    return Outcome::done;
}

RecordImport::Outcome RecordImport::readfile(const QString &path, const ImportRules &rules, QString *error,
                                             const ImportProgress &progress)
{
    content_.clear();
    count_ = 0;
    QString reason;
    const std::optional<QByteArray> content = readoutsidefile(path, importlimit, &reason);
    if (!content) {
        fail(error, QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return Outcome::failed;
    }
    return read(*content, rules, error, progress);
}

RecordImport::Outcome RecordImport::eachbatch(const std::function<Outcome(QVector<ImportRow> &batch)> &take,
                                              QString *error) const
{
    if (count_ == 0)
        return Outcome::done;
    RowSource source(content_);
    if (!source.start(rules_, error))
        return Outcome::failed;
    QVector<ImportRow> batch;
    batch.reserve(batchrows);
    CsvRecord record;
    QHash<QString, QString> texts;
    while (source.next(&record, &texts, error)) {
        QString reason;
        std::optional<QVariantMap> values = rules_.record(texts, &reason);
        if (!values) {
            fail(error, rowmessage(record.row, reason));
            return Outcome::failed;
        }
        batch.append(ImportRow{record.row, std::move(*values)});
        if (batch.size() == batchrows) {
            const Outcome outcome = take(batch);
            if (outcome != Outcome::done)
                return outcome;
            batch.clear();
        }
    }
    if (source.failed())
        return Outcome::failed;
    return batch.isEmpty() ? Outcome::done : take(batch);
}

RecordImport::Outcome RecordImport::store(const RecordStore &records, QString *error,
                                          const ImportProgress &progress) const
{
    const qsizetype total = count_;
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
    qsizetype stored = 0;
    const Outcome outcome = eachbatch(
        [&](QVector<ImportRow> &batch) {
            for (ImportRow &row : batch) {
                // The text checked is the text read again, so these are the rows counted, and no row
                // takes an id beyond those taken.
                if (stored == total) {
                    fail(error, QStringLiteral("The imported records could not be written."));
                    return Outcome::failed;
                }
                row.values.insert(QStringLiteral("id"), *first + static_cast<qint32>(stored));
                QString reason;
                if (!inserter.insert(row.values, &reason)) {
                    fail(error, QStringLiteral("Row %1 could not be stored: %2").arg(row.row).arg(reason));
                    return Outcome::failed;
                }
                ++stored;
                if (!goon(progress, stored, total))
                    return Outcome::stopped;
            }
            return Outcome::done;
        },
        error);
    if (outcome != Outcome::done)
        return outcome;
    if (stored != total || !transaction.commit()) {
        fail(error, QStringLiteral("The imported records could not be written."));
        return Outcome::failed;
    }
    return Outcome::done;
}

} // namespace keldo
