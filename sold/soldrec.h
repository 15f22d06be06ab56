#pragma once

#include "core/recordwindow/fieldrules.h"

#include <QString>
#include <QStringList>

#include <vector>

// One closed sale: the customer served (with a co-person), the property sold, the agent's part in the
// sale, the other agents and the money made.
namespace keldo::soldrec {

// Fields in the order they are written, each with the rule that takes it from its box and the rule
// that shows it. netcommission is read from the window's label; Flag has no box.
const std::vector<FieldBinding> &fields();
// The boxes of the record view in tab order without the date buttons, the order clearform empties them.
const QStringList &clearorder();
// The agency check boxes: fields agency0 to agency2 in the boxes of the array "agency".
QString agencybox(int index);

// The commission less the expenses, as money text, from the two boxes' texts (a box that holds no
// number reads 0).
QString netcommission(const QString &commission, const QString &expenses);
// A money box's text in money format; an empty box stays empty.
QString moneybox(const QString &text);

} // namespace keldo::soldrec
