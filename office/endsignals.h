#pragma once

namespace keldo {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C). Until keepworkonendsignals() is
// called they end the process at once with the status 128 + the signal's number: during start-up there
// is nothing typed to keep, and a start-up box waiting for an answer would otherwise outlive them.
// Once per process; later calls do nothing.
void quitonendsignals();

// From now on the end signals send the application the quit event the desktop's own quit sends, so
// the main window keeps the typed work before the end; also when the signal is read before the main
// loop runs. The loss of the display connection, which the platform ends the process at, keeps it too.
// Called once the main window exists, as it is shown.
void keepworkonendsignals();

} // namespace keldo
