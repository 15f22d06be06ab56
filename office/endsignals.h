#pragma once

namespace keldo {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) ask the application to quit from its
// event loop, as the desktop's own quit does, so the main window keeps the typed work before the end.
// Once per process; later calls do nothing.
void quitonendsignals();

} // namespace keldo
