/*
 * Builds a ViewRead from how a read ended, and replaces ShownList's records and that state
 * together. of() gives whole when the read reached the end, part when some records came, and
 * unread when none came. ShownList::open reads into a local list first, so a read that gets
 * nothing leaves the shown list and its state as they were.
 */
#include "core/storage/viewread.h"

#include <QtGlobal>

namespace keldo {

ViewRead ViewRead::of(const StoredRows &rows, const QString &reason)
{
    if (rows.complete())
        return whole();
    return rows.count() > 0 ? part(rows.count(), reason) : unread(reason);
}

ViewRead ViewRead::of(const RecordList &list, bool whole, const QString &reason)
{
    if (whole)
        return ViewRead::whole();
    return list.count() > 0 ? part(list.count(), reason) : unread(reason);
}

QString ViewRead::failure(const Database &db, const QString &what) const
{
    switch (state_) {
    case State::part:
        return partialreadfailure(db, what, reason_, read_);
    case State::unread:
        return readfailure(db, what, reason_);
    case State::whole:
        return QString();
    case State::pending:
    case State::otherrecords:
        break;
    }
    // Pending and otherrecords carry no reason, so asking either for a failure is a caller's
    // error, caught in debug builds.
    Q_ASSERT_X(false, "ViewRead::failure", "a view not read yet has no failure to tell: read it first");
    return QString();
}

void ShownList::setread(RecordList &&list, const ViewRead &read)
{
    Q_ASSERT(read.wasread());
    RecordList::operator=(std::move(list));
    read_ = read;
}

bool ShownList::open(const Database &db, const View &view, QString *error, StoredRows *rows, const QStringList &columns)
{
    RecordList read;
    QString reason;
    const bool whole = read.open(db, view, QStringLiteral("id"), &reason, rows, columns);
    if (error)
        *error = reason;
    if (!whole && read.count() == 0)
        return false;
    const ViewRead outcome = ViewRead::of(read, whole, reason);
    setread(std::move(read), outcome);
    return whole;
}

void ShownList::setotherrecords(RecordList &&list)
{
    RecordList::operator=(std::move(list));
    read_ = ViewRead::otherrecords();
}

void ShownList::clear()
{
    RecordList::clear();
    // An empty list counts as read whole, as a default ViewRead does.
    read_ = ViewRead::whole();
}

} // namespace keldo
