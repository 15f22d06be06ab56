#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace keldo {

// Runs the whole program from the given program folder (the folder holding data/ and letters/):
// opens the databases, asks for the password when protection is on, shows the main window and
// runs the event loop. Returns the process exit status.
int startprogram(const QString &programFolder);

// For tests: how long a start, or the end of a run, waits for another start on the same data folder
// (a few seconds unless set; the wait before is returned); and a hook run as the run lets go of its
// data folder, in the folder's turn, just before the lock file is removed (null removes it).
std::chrono::milliseconds setfolderturnwait(std::chrono::milliseconds wait);
void setholdreleasehook(std::function<void()> hook);

} // namespace keldo
