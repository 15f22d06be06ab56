#pragma once

#include "programfolder.h"

#include <QList>
#include <QString>

namespace keldo::test {

// The name and address fields that letters, labels and envelopes read from any customer kind.
struct Customer {
    QString first, last, address, city, state, zip;
    bool included = true; // includeinprinting
};

// Writes the customers into the database of the customer kind (see recordfixture.h) with
// ids 1, 2, ... in order, and opens the kind's current list on all of them, positioned on the first.
void opencustomers(const ProgramFolder &folder, int kind, const QList<Customer> &customers);

// count customers "First1 Last1" ... with an address on each, all included in printing.
QList<Customer> numberedcustomers(int count);

} // namespace keldo::test
