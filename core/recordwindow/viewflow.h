#pragma once

// How a record window installs a view: the caption, the grid emptied, the view query and list in
// shared state replaced, the grid rebuilt; and how a flag pass falls back to the previous view.

#include "core/recordwindow/flagpass.h"
#include "core/storage/database.h"
#include "core/storage/viewread.h"

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace keldo {

// The parts of a record window a view touches.
struct RecordViews {
    const Database *db = nullptr;
    QString records;         // "the listings": what a read that fails names
    View *sql = nullptr;     // the window's view query in shared state
    ShownList *rs = nullptr; // the window's list in shared state, with how its view was read
    std::function<void(const QString &)> setcaption;
    // Makes the view current (view query and list) and rebuilds the grid from it.
    std::function<void(const View &)> setview;
    QWidget *parent = nullptr; // for the boxes
};

class RecordWindow;
// A record window's own parts.
RecordViews recordviews(RecordWindow &window);

// Runs the pass under its caption. Marked records: the flag view becomes current. Nothing marked:
// the pass's message, then the previous view again. No record to reset: the grid is left alone, and
// the list is re-opened on the previous view only when the grid shows it read whole (a view read in
// part or not at all stays so, list and grid together). A table that cannot be read or marked is said,
// and the grid and list stay as they were.
FlagOutcome showflagpass(const RecordViews &window, const FlagPass &pass, const QDate &today);

} // namespace keldo
