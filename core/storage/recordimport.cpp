#include "core/storage/recordimport.h"

#include "core/storage/csvfile.h"
#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/textrules.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace keldo {

namespace {

// How often a long pass reports, in rows.
constexpr qsizetype progressstep = 250;

// A million rows of a short address list; a larger file is no address list, and its text is held
// for the whole import.
constexpr qint64 importlimit = 64 << 20;

bool blankrecord(const CsvRecord &record)
{
    return std::all_of(record.values.begin(), record.values.end(), blank);
}

QString valuecount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 value") : QStringLiteral("%1 values").arg(n);
}

// Where the fields of the rules are in the file's rows, and which columns the first row leaves
// without a name.
struct Columns {
    QVector<int> fieldcolumn; // per field of the rules, its column; -1 where the file names none
    QVector<int> named;       // the fields the file names, in the order of the rules
    QVector<bool> unnamed;    // per column
};

std::optional<Columns> readheader(const QStringList &header, const ImportRules &rules, QString *error)
{
    // Each name to its field's place in the rules; -1 for the columns the program ignores.
    QHash<QString, int> byname;
    for (int field = 0; field < rules.fields.size(); ++field)
        byname.insert(rules.fields.at(field).toLower(), field);
    for (const QString &field : rules.ignored)
        byname.insert(field.toLower(), -1);

    Columns columns;
    columns.fieldcolumn.fill(-1, rules.fields.size());
    QStringList unknown, seen;
    for (int column = 0; column < header.size(); ++column) {
        const QString name = header.at(column).trimmed();
        const auto known = byname.constFind(name.toLower());
        columns.unnamed << name.isEmpty();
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
            if (*known >= 0)
                columns.fieldcolumn[*known] = column;
        }
    }
    const QString fieldlist = rules.fields.join(QStringLiteral(", "));
    if (!unknown.isEmpty()) {
        fail(error, QStringLiteral("The first row names columns that are not fields: %1.\nThe fields are: %2.")
                        .arg(unknown.join(QStringLiteral(", ")), fieldlist));
        return std::nullopt;
    }
    for (int field = 0; field < rules.fields.size(); ++field) {
        if (columns.fieldcolumn.at(field) >= 0)
            columns.named << field;
    }
    if (columns.named.isEmpty()) {
        fail(error, QStringLiteral("The first row names none of the fields.\nThe fields are: %1.").arg(fieldlist));
        return std::nullopt;
    }
    return columns;
}

// Whether a row fits the columns; false, with the reason, when it does not. A row of another length
// than the first is refused rather than guessed at: a quote left open, or a comma too many, would
// otherwise put its values under the wrong columns.
bool fits(const CsvRecord &record, const Columns &columns, QString *error)
{
    if (record.values.size() != columns.unnamed.size())
        return fail(error, QStringLiteral("Row %1: it has %2, but the first row has %3.")
                               .arg(record.row)
                               .arg(valuecount(record.values.size()), valuecount(columns.unnamed.size())));
    for (qsizetype i = 0; i < record.values.size(); ++i) {
        if (columns.unnamed.at(i) && !blank(record.values.at(i)))
            return fail(error, QStringLiteral("Row %1 has a value in column %2, which the first row leaves "
                                              "without a name.")
                                   .arg(record.row)
                                   .arg(i + 1));
    }
    return true;
}

bool goon(const ImportProgress &progress, qsizetype done, qsizetype total)
{
    return !progress || (done % progressstep != 0 && done != total) || progress(done, total);
}

// The rows below the first of a file, one at a time, each with the text of every field the first row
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
    bool next(CsvRecord *record, QString *error)
    {
        if (!nonblank(record)) {
            if (failed_)
                fail(error, reader_.error());
            return false;
        }
        failed_ = !fits(*record, columns_, error);
        return !failed_;
    }

    // The fields the file names, in the order of the rules.
    const QVector<int> &named() const { return columns_.named; }
    // The text of a field the file names in a row that next() gave.
    const QString &text(const CsvRecord &record, int field) const
    {
        return record.values.at(columns_.fieldcolumn.at(field));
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
    QVariant value; // where there is no check, the value made and dropped
    while (source.next(&record, error)) {
        QString reason;
        for (const int field : source.named()) {
            const QString &text = source.text(record, field);
            if (rules.check ? !rules.check(field, text, &reason) : !rules.value(field, text, value, &reason)) {
                fail(error, rowmessage(record.row, reason));
                return Outcome::failed;
            }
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

QStringList RecordImport::columns() const
{
    QStringList columns = rules_.fields;
    for (const auto &[column, value] : rules_.fixed)
        columns << column;
    return columns;
}

RecordImport::Outcome RecordImport::eachrow(const std::function<Outcome(const ImportRow &row)> &take,
                                            QString *error) const
{
    if (count_ == 0)
        return Outcome::done;
    RowSource source(content_);
    if (!source.start(rules_, error))
        return Outcome::failed;
    const qsizetype fieldcount = rules_.fields.size();
    ImportRow row;
    row.values.resize(fieldcount + rules_.fixed.size());
    QVector<int> everyplace(row.values.size()), leftout;
    for (int place = 0; place < row.values.size(); ++place) {
        everyplace[place] = place;
        if (place < fieldcount && !source.named().contains(place))
            leftout << place;
        else if (place >= fieldcount)
            row.values[place] = rules_.fixed.at(place - fieldcount).second;
    }
    qsizetype taken = 0;
    CsvRecord record;
    while (source.next(&record, error)) {
        row.row = record.row;
        row.changed = taken == 0 ? everyplace : source.named();
        QString reason;
        bool made = true;
        if (taken % askagainrows == 0) {
            for (const int field : std::as_const(leftout)) {
                QVariant value;
                made = rules_.value(field, QString(), value, &reason);
                if (!made)
                    break;
                QVariant &held = row.values[field];
                if (taken > 0 && (value.metaType() != held.metaType() || value != held))
                    row.changed << field;
                held = std::move(value);
            }
        }
        for (const int field : source.named())
            made = made && rules_.value(field, source.text(record, field), row.values[field], &reason);
        if (!made) {
            fail(error, rowmessage(record.row, reason));
            return Outcome::failed;
        }
        const Outcome outcome = take(row);
        if (outcome != Outcome::done)
            return outcome;
        ++taken;
    }
    return source.failed() ? Outcome::failed : Outcome::done;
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
    const Database &db = records.database();
    const QString change = QStringLiteral("store the imported %1s").arg(records.kind().noun.toLower());
    QString reason;
    Transaction transaction(db);
    if (!transaction.isopen(&reason)) {
        fail(error, writefailure(db, change, reason));
        return Outcome::failed;
    }
    const QStringList columns = this->columns();
    const int idplace = static_cast<int>(columns.size());
    RecordInserter inserter(db, columns + QStringList{QStringLiteral("id")});
    qsizetype stored = 0;
    const Outcome outcome = eachrow(
        [&](const ImportRow &row) {
            // The text checked is the text read again, so these are the rows counted, and no row
            // takes an id beyond those taken.
            if (stored == total) {
                fail(error, QStringLiteral("The imported records could not be written."));
                return Outcome::failed;
            }
            // Only what changed is bound: the rest stays bound from the rows before.
            bool bound = true;
            for (const int place : row.changed)
                bound = bound && inserter.bind(place, row.values.at(place), &reason);
            if (!bound || !inserter.bind(idplace, *first + static_cast<qint32>(stored), &reason)
                || !inserter.insert(&reason)) {
                fail(error,
                     writefailure(
                         db, QStringLiteral("store the %1 of row %2").arg(records.kind().noun.toLower()).arg(row.row),
                         reason));
                return Outcome::failed;
            }
            ++stored;
            return goon(progress, stored, total) ? Outcome::done : Outcome::stopped;
        },
        error);
    if (outcome != Outcome::done)
        return outcome;
    if (stored != total) {
        fail(error, QStringLiteral("The imported records could not be written."));
        return Outcome::failed;
    }
    // Another program reading the file holds off only this last step.
    if (!transaction.commit(&reason)) {
        fail(error, writefailure(db, change, reason));
        return Outcome::failed;
    }
    return Outcome::done;
}

} // namespace keldo
