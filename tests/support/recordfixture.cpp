/*
 * Writes and reads record rows directly in the copy's databases through ProgramFolder's fixture
 * SQL; recordfile maps a record kind to its file.
 */
#include "recordfixture.h"

#include "core/storage/recordstore.h"

#include <QStringList>

namespace keldo::test {

QString recordfile(int kind)
{
    switch (kind) {
    case customerkind::address:
        return QStringLiteral("address.mdb");
    case customerkind::prospect:
        return QStringLiteral("prospect.mdb");
    case customerkind::sold:
        return QStringLiteral("sold.mdb");
    // Any kind not named above falls to listings.mdb.
    default:
        return QStringLiteral("listings.mdb");
    }
}

void addrecord(const ProgramFolder &folder, int kind, const QVariantMap &fields)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // Names are double-quoted as SQL identifiers and values bound by position, in the map's
        // key order: {first: Ann, last: Lee} gives ("first","last") VALUES (?,?).
        names << u'"' + it.key() + u'"';
        marks << QStringLiteral("?");
        values << it.value();
    }
    folder.sql(recordfile(kind),
               QStringLiteral("INSERT INTO \"table\" (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
               values);
}

QVariant storedfield(const ProgramFolder &folder, int kind, qint64 id, const QString &field)
{
    // The field name goes into the SQL text; only the id is bound.
    return folder.sqlvalue(recordfile(kind), QStringLiteral("SELECT \"%1\" FROM \"table\" WHERE id = ?").arg(field),
                           {id});
}

} // namespace keldo::test
