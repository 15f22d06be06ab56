#pragma once

#include "core/storage/recordstore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <utility>

// Records of one kind read from a comma-separated file whose first row names the fields, checked as
// a whole and then stored all at once or not at all. However long the file, only its text and one
// row are held at a time: the check keeps no rows, and the store reads them again.
namespace keldo {

// What a file may hold for one kind of record.
struct ImportRules {
    QStringList fields;  // the columns a file may name, as the table names them
    QStringList ignored; // columns a file may name that are not taken (the program's own: id, Flag)
    // Columns every row stores besides the fields, each with its one value (the program's own: Flag).
    QList<std::pair<QString, QVariant>> fixed;
    // The value stored in fields[field] from its text in a row, or false with the reason. A field the
    // file does not name has an empty text. An empty text is always taken and gives the same value in
    // every row, but for one that follows the clock (today's date): it is asked again now and then.
    std::function<bool(int field, const QString &text, QVariant &value, QString *reason)> value;
    // Optional: whether value takes the text, found more cheaply, without making the value.
    std::function<bool(int field, const QString &text, QString *reason)> check;
};

// Told how far a long read or store has come; false asks it to stop.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// One row's values to store, in the order of RecordImport::columns(), and its row in the file, for
// the messages.
struct ImportRow {
    int row = 0;
    QVector<QVariant> values;
    // The places in values that differ from the row before: every place in the first row; after it
    // the file's columns, and those of the fields it leaves out whose values were asked again and
    // changed.
    QVector<int> changed;
};

class RecordImport {
public:
    enum class Outcome { done, failed, stopped };

    // How many rows share the values of the fields the file leaves out before they are asked again.
    static constexpr int askagainrows = 256;

    // Reads and checks every row; on failure error names the row and the reason. Keeps the file's
    // text and the count, not the rows. Progress counts characters of the text.
    Outcome read(const QByteArray &content, const ImportRules &rules, QString *error,
                 const ImportProgress &progress = {});
    Outcome readfile(const QString &path, const ImportRules &rules, QString *error,
                     const ImportProgress &progress = {});

    qsizetype count() const { return count_; }
    // The columns a row stores, in the order of its values: the fields, then the fixed columns.
    QStringList columns() const;

    // The rows read, as values, taken from the text again one at a time in the file's order: take is
    // handed each in turn (the same row, its values changed), and a row it does not finish with done
    // ends the pass with its outcome.
    Outcome eachrow(const std::function<Outcome(const ImportRow &row)> &take, QString *error) const;

    // Stores the rows read, each under a new id of the kind, in one transaction: on any failure, or
    // when stopped, the table is left as it was. Progress counts rows.
    Outcome store(const RecordStore &records, QString *error, const ImportProgress &progress = {}) const;

private:
    QByteArray content_;
    ImportRules rules_;
    qsizetype count_ = 0;
};

} // namespace keldo
