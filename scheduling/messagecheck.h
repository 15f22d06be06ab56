#pragma once

namespace keldo {

// The due check run by the main window's load and by every minute tick: marks each due, unseen
// reminder seen and opens a message window for it, oldest first. When the messages cannot be read it
// says so once, and again only after a read has worked; the same, on its own, when they cannot be
// marked.
void checkmessages();

} // namespace keldo
