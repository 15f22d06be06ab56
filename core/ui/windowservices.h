#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

// Services the windows reach without knowing the window that provides them: the main window fills
// them in at start-up, so no lower layer includes the main window or a record window.
namespace keldo {

// Brings the main window to the front; does nothing before a main window exists.
void bringmainwindowforward();
void setmainwindowforwarder(std::function<void()> forwarder);

// Opens the record of this customer kind (1 listing, 2 prospect, 3 sold) by its id in its record
// window, or says that it does not exist. An opener returns true when its window shows the record;
// openrecord returns false when the record does not exist or no window is known for the kind, so a
// caller can tell whether to step aside for the record window.
using RecordOpener = std::function<bool(qint64 id, QWidget *parent)>;
void setrecordopener(int kind, RecordOpener opener);
bool hasrecordopener(int kind);
bool openrecord(int kind, qint64 id, QWidget *parent = nullptr);

} // namespace keldo
