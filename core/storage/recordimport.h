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
// a whole and then stored all at once or not at all.
namespace keldo {

// What a file may hold for one kind of record.
struct ImportRules {
    QStringList fields;  // the columns a file may name, as the table names them
    QStringList ignored; // columns a file may name that are not taken (the program's own: id, Flag)
    // One row's texts by field (the file's columns only) as the values to store, or why it cannot be.
    std::function<std::optional<QVariantMap>(const QHash<QString, QString> &texts, QString *reason)> record;
};

// Told how far a long read or store has come; false asks it to stop.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

class RecordImport {
public:
    enum class Outcome { done, failed, stopped };

    // Reads and checks every row. On failure nothing is kept and error names the row and the reason.
    Outcome read(const QByteArray &content, const ImportRules &rules, QString *error,
                 const ImportProgress &progress = {});
    Outcome readfile(const QString &path, const ImportRules &rules, QString *error,
                     const ImportProgress &progress = {});

    qsizetype count() const { return records_.size(); }
    const QVector<QVariantMap> &records() const { return records_; }

    // Stores the rows read, each under a new id of the kind, in one transaction: on any failure, or
    // when stopped, the table is left as it was.
    Outcome store(const RecordStore &records, QString *error, const ImportProgress &progress = {}) const;

private:
    QVector<QVariantMap> records_;
    QVector<int> rows_; // each record's row in the file, for the messages
};

} // namespace keldo
