#pragma once

#include <QStringList>

class QWidget;

namespace keldo::test {

// The names of the window's shown text boxes (line edits, editable drop-downs, multi-line boxes)
// whose text is selected when they get the focus, sorted. An empty box is given a text first, so
// that there is something to select. The window must be shown and active.
QStringList boxesselectingonfocus(QWidget *window);

} // namespace keldo::test
