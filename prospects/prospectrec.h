#pragma once

#include "core/recordwindow/fieldrules.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace keldo::prospectrec {

inline constexpr int featurecount = 22;
inline constexpr int typecount = 2;

// The yes/no fields of the 22 features and the two prospect types ("feature3", "prospecttype1").
QString featurefield(int index);
QString typefield(int index);
// The check boxes that edit them, members of the arrays "feature" and "prospecttype" ("feature_3").
QString featurebox(int index);
QString typebox(int index);
// Every field whose box has another name, to that box.
const QHash<QString, QString> &fieldboxes();

// Fields 1 to 65 in the order they are written, each with the rule that takes it from its box and the
// rule that shows it. Flag has no box; the search-only columns (c_city, c_feature0, ...) have none
// either and are never written.
const std::vector<FieldBinding> &fields();
// The boxes of the record view in the order clearform empties them, the id among them.
const QStringList &clearorder();

// The three interest levels offered by the prospect and search windows, "Hot (In Market Now)" first.
const QStringList &interestlevels();

} // namespace keldo::prospectrec
