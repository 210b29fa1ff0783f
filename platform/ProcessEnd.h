// How the process hands its exit status on. On the desktop main returns it. In a browser the
// program's main returns long after the page started it (its loop yields to the page at every
// frame and sleep), and that late return reaches nobody: the page hears how the run ended only
// when the program says so.
#pragma once

#include <memory>

namespace vz {

class TWindow;

// Called once, with what main returns: returns `status` for main to return on the desktop; in a
// browser ends the program there and then, handing `status` to the page (Module.onExit).
int EndProcess(int status);

// The window of a run after which the process ends. On the desktop it is left as it is, its
// OpenGL context with it, for the process's end to take away: the display server closes a
// window whose program has ended, and the driver's memory goes with the process, so closing
// them first would only hold up the end by a few milliseconds. In a browser, where the page may
// start another run on the same canvas, it is closed at once.
void LeaveWindowToProcessEnd(std::unique_ptr<TWindow> window);

}  // namespace vz
