#pragma once

#include "core/storage/recordstore.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <optional>

// Records of one kind read from a comma-separated file whose first row names the fields, checked as
// a whole and then stored all at once or not at all. However long the file, only its text and a
// batch of rows are held at a time: the check keeps no rows, and the store reads them again.
namespace keldo {

// What a file may hold for one kind of record.
struct ImportRules {
    QStringList fields;  // the columns a file may name, as the table names them
    QStringList ignored; // columns a file may name that are not taken (the program's own: id, Flag)
    // One row's texts by field (the file's columns only) as the values to store, or why it cannot be.
    std::function<std::optional<QVariantMap>(const QHash<QString, QString> &texts, QString *reason)> record;
    // Optional: whether record takes the row, found more cheaply, without making its values.
    std::function<bool(const QHash<QString, QString> &texts, QString *reason)> check;
};

// Told how far a long read or store has come; false asks it to stop.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// One row's values to store, and its row in the file, for the messages.
struct ImportRow {
    int row = 0;
    QVariantMap values;
};

class RecordImport {
public:
    enum class Outcome { done, failed, stopped };

    // The most rows held as values at once.
    static constexpr int batchrows = 256;

    // Reads and checks every row; on failure error names the row and the reason. Keeps the file's
    // text and the count, not the rows. Progress counts characters of the text.
    Outcome read(const QByteArray &content, const ImportRules &rules, QString *error,
                 const ImportProgress &progress = {});
    Outcome readfile(const QString &path, const ImportRules &rules, QString *error,
                     const ImportProgress &progress = {});

    qsizetype count() const { return count_; }

    // The rows read, as values in the file's order, handed to take a batch at a time; a batch it does
    // not finish with done ends the pass with its outcome.
    Outcome eachbatch(const std::function<Outcome(QVector<ImportRow> &batch)> &take, QString *error) const;

    // Stores the rows read, each under a new id of the kind, in one transaction: on any failure, or
    // when stopped, the table is left as it was. Progress counts rows.
    Outcome store(const RecordStore &records, QString *error, const ImportProgress &progress = {}) const;

private:
    QByteArray content_;
    ImportRules rules_;
    qsizetype count_ = 0;
};

} // namespace keldo
