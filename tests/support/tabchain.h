#pragma once

#include <QStringList>

class QWidget;

namespace keldo::test {

// The object names that Tab visits, starting at from and counting it, round the window and back
// to from: widgets that take Tab and are not hidden in their window, whether or not it is shown.
QStringList tabchain(QWidget *from, int count);

} // namespace keldo::test
