#pragma once

#include <QString>

namespace keldo {

// Runs the whole program from the given program folder (the folder holding data/ and letters/):
// opens the databases, asks for the password when protection is on, shows the main window and
// runs the event loop. Returns the process exit status.
int startprogram(const QString &programFolder);

} // namespace keldo
