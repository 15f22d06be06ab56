#pragma once

#include <functional>

class QFile;

namespace keldo {

// For tests only: runs just before a year file that was written is closed, with the file still open
// (null removes it). A test can close the descriptor there, so that the close fails as a network
// folder's close may fail after every write went through.
void setplannercloseseam(std::function<void(QFile &file)> seam);

} // namespace keldo
