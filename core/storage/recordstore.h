#pragma once

#include "core/storage/database.h"
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The record tables of the record windows, by kind, and the one place that changes their records.
// Windows copy between their boxes and values; reading, writing, creating, deleting and the
// one-record views go through here, so the letter batch and the planner change records the same way.
namespace keldo {

// The kinds of record. The customer kinds carry the numbers that messages, planner links, label
// and letter modes store.
namespace customerkind {
inline constexpr int address = 0; // the address book: not a customer kind, no messages refer to it
inline constexpr int listing = 1;
inline constexpr int prospect = 2;
inline constexpr int sold = 3;
} // namespace customerkind

// Everything about one kind of record that is not a widget.
struct RecordKind {
    int kind = customerkind::listing;
    QString noun; // "Listing": in the messages about one record

    Database SharedState::*database = nullptr;
    ShownList SharedState::*list = nullptr;
    View SharedState::*view = nullptr;
    bool SharedState::*firstload = nullptr;
    bool SharedState::*newrecord = nullptr; // null when the kind has no new-record reminders
    qint32 Preferences::*counter = nullptr;

    QString maindate;  // the date the views sort by first; empty when the kind has none
    QStringList order; // the one-record view's order: datelisted, last, first
    QString notfound;  // "That Listing Does Not Exist"
    QString records;   // "the listings": what a failed read could not read (readfailure)
};

// The descriptor of a kind; null for a number that is no kind.
const RecordKind *findrecordkind(int kind);
// The descriptor of a kind that exists (a programming error otherwise).
const RecordKind &recordkind(int kind);

// The records of one kind in the current shared state.
class RecordStore {
public:
    explicit RecordStore(const RecordKind &kind) : kind_(&kind) {}
    explicit RecordStore(int kind) : kind_(&recordkind(kind)) {}

    const RecordKind &kind() const { return *kind_; }
    Database &database() const;
    // The kind's window's list with how it read the view its grid shows; replaced only as one.
    ShownList &list() const;
    View &view() const;
    const ViewRead &viewread() const;

    // Empty when the record is not there or could not be read; *error, when given, says why it could not
    // be read and stays empty when the record is gone.
    std::optional<QSqlRecord> read(qint64 id, QString *error = nullptr) const;
    // False also when the table could not be read: *error then says why (empty when the record is gone).
    bool exists(qint64 id, QString *error = nullptr) const;
    // Writes these fields into the record with this id. False when it could not be written (*error says
    // why) or the record is gone (*error stays empty): a record deleted elsewhere is never made again.
    bool write(qint64 id, const QVariantMap &values, QString *error = nullptr) const;
    bool remove(qint64 id, QString *error = nullptr) const;

    // New's id: the kind's counter reloaded, counted up and saved at once. When the counter fell
    // behind the table (a copied or restored file), it goes on above the table's last id. Empty when no
    // id can be given, with what the agent is told: a read or a save that failed, its file and reason.
    std::optional<qint32> takeid(QString *error = nullptr) const { return takeids(1, error); }
    // The same for count records at once: the first of count ids in a row, none of them in the table.
    std::optional<qint32> takeids(qint32 count, QString *error = nullptr) const;
    // Stores a new record; its values hold the id takeid gave.
    bool create(const QVariantMap &values, QString *error = nullptr) const;
    // takeid and create in one, for callers that have the values without boxes.
    std::optional<qint32> createwithnewid(QVariantMap values, QString *error = nullptr) const;

    // The contact stamp of a letter sent: datelastcontact becomes the day, and "M/d/yyyy: text" with
    // CR LF goes before the trimmed old history (newest first). Open windows are told (contactstamps())
    // once the stamp is stored, after the outermost transaction around it commits.
    // alongside, when given, runs inside the stamp's transaction: the stamp commits only with it.
    bool stampcontact(qint64 id, const QDate &day, const QString &text, QString *error = nullptr,
                      const std::function<bool(QString *error)> &alongside = {}) const;

    // The notes of the scheduled letters whose stamps this kind's database holds (a letter batch cut
    // short): message id to the token of the marking its stamp belongs to; empty, with the reason, when
    // they cannot be read. A note vouches only for the marking with its token, never for a later letter
    // that was given the same message id.
    std::optional<QHash<qint64, qint64>> letterstamps(QString *error = nullptr) const;
    // Notes a letter's stamp; run alongside its stampcontact, so the two commit together.
    bool noteletterstamp(qint64 messageid, qint64 token, QString *error = nullptr) const;
    bool forgetletterstamps(const QList<qint64> &messageids, QString *error = nullptr) const;

    // The records whose field is at least the value (compared as stored), ordered by the fields.
    View atleastview(const QString &field, const QVariant &least, const QStringList &order) const;
    // The record alone, in the kind's order: the view that opening a record by id installs.
    View onerecordview(qint64 id) const;
    // The record New created alone, the list New leaves.
    View newrecordview(qint64 id) const;
    // Makes the one-record view the kind's view and opens it into its list; true when the record exists.
    // A read that fails changes neither and says why in *error, which stays empty when the record is
    // not there. rows and columns as RecordList::open takes them.
    bool openonerecord(qint64 id, QString *error = nullptr, StoredRows *rows = nullptr,
                       const QStringList &columns = {}) const;

private:
    const RecordKind *kind_;
};

} // namespace keldo
