#pragma once

#include <QString>

class QWidget;

namespace keldo {

class RecordWindow;

// A record window's "Print Letter(s)" for a customer kind: in record mode (the window has saved its
// record first) the letter window is opened for the record the window shows; in grid mode for its
// whole list, or, when the list is empty, emptyviewtext ("No Active Listings") is shown in a
// "Message" box and nothing opens. True when the letter window was shown.
bool handoffletters(int kind, bool recordmode, const QString &emptyviewtext, QWidget *parent = nullptr);

// The Print Letter(s) menu of the listing, prospect and sold windows. In record mode the record is
// saved first; a failed check only skips the save (its message was shown) and the letter window
// still opens, reading the record as last stored.
bool printletters(RecordWindow &window, const QString &emptyviewtext);

} // namespace keldo
