#include "core/storage/viewread.h"

#include "core/storage/database.h"

namespace keldo {

ViewRead ViewRead::of(const StoredRows &rows, const QString &reason)
{
    if (rows.complete())
        return whole();
    return rows.count() > 0 ? part(rows.count(), reason) : unread(reason);
}

QString ViewRead::failure(const Database &db, const QString &what) const
{
    if (state_ == State::part)
        return partialreadfailure(db, what, reason_, read_);
    return iswhole() ? QString() : readfailure(db, what, reason_);
}

} // namespace keldo
