#pragma once

#include <QString>
#include <QStringList>

namespace keldo {

class RecordList;

// The current list of the record window of a customer kind (1 listings, 2 prospects, 3 sold), or
// null for any other code, as the record kinds' table says.
RecordList *customerlist(int kind);

// Whether the list's current record takes part in label, envelope and letter printing.
bool includedinprinting(const RecordList &list);

// The three lines of the current record's postal address, each field trimmed: first and last
// name; address; city, ", ", state, " ", zip (the separators stay when the fields are empty).
QStringList mailingaddress(const RecordList &list);

} // namespace keldo
