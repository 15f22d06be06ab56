#pragma once

namespace keldo {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C). Until keepworkonendsignals() is
// called they end the process at once with the status 128 + the signal's number: during start-up there
// is nothing typed to keep, and a start-up box waiting for an answer would otherwise outlive them.
// Once per process; later calls do nothing.
void quitonendsignals();

// From now on the end signals ask the application to quit from its event loop, as the desktop's own
// quit does, so the main window keeps the typed work before the end. Called as the main window is shown.
void keepworkonendsignals();

} // namespace keldo
