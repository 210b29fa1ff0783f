// The process's memory as the system counts it.
#pragma once

namespace vz {

// Gives the system back the pages of memory the program has freed but the C library still holds
// (in the middle of its heap, where they stay resident). Called when the screen changes between
// the menu and a game, after one screen's pictures have gone and before the next one's come, so
// that what the new screen loads does not stand on top of what the old one left. A no-op where
// the memory cannot be given back (a browser's never shrinks).
void ReturnFreedMemory();

}  // namespace vz
