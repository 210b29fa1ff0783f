// The process's memory as the system counts it.
#pragma once

namespace vz {

// Gives the system back the pages of memory the program has freed but the C library still holds
// (in the middle of its heap, where they stay resident). Called when the screen changes between
// the menu and a game, after one screen's pictures have gone and before the next one's come, so
// that what the new screen loads does not stand on top of what the old one left. A no-op where
// the memory cannot be given back (a browser's never shrinks).
void ReturnFreedMemory();

// Makes the C library's heap grow by a megabyte more than it needs, and keep that much when it
// shrinks. The OpenGL driver allocates and frees a frame's worth of blocks every frame; at the
// default the heap's top went back to the system after each frame and was faulted in afresh in the
// next (on Mesa's software renderer the busy time demo's frames took half as long again). Call
// once, first thing in the process. A no-op where the heap is the browser's.
void PadHeapGrowth();

}  // namespace vz
