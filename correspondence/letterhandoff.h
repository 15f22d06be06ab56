#pragma once

#include <QString>

class QWidget;

namespace keldo {

// A record window's "Print Letter(s)" for a customer kind: in record mode (the window has saved its
// record first) the letter window is opened for the kind's current record; in grid mode for its
// whole list, or, when the list is empty, emptyviewtext ("No Active Listings") is shown in a
// "Message" box and nothing opens. True when the letter window was shown.
bool handoffletters(int kind, bool recordmode, const QString &emptyviewtext, QWidget *parent = nullptr);

} // namespace keldo
