#pragma once

#include "programfolder.h"

#include <QVariantMap>

namespace keldo::test {

// The database file of a kind of record (customerkind): "listings.mdb", "prospect.mdb", ...
QString recordfile(int kind);

// A record written straight into the copy's database of that kind, outside the program's
// connections: the fields given, the others as the table's defaults.
void addrecord(const ProgramFolder &folder, int kind, const QVariantMap &fields);

// A field of a stored record, read outside the program's connections.
QVariant storedfield(const ProgramFolder &folder, int kind, qint64 id, const QString &field);

} // namespace keldo::test
