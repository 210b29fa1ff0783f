// How the process hands its exit status on. On the desktop main returns it. In a browser the
// program's main returns long after the page started it (its loop yields to the page at every
// frame and sleep), and that late return reaches nobody: the page hears how the run ended only
// when the program says so.
#pragma once

namespace vz {

// Called once, with what main returns: returns `status` for main to return on the desktop; in a
// browser ends the program there and then, handing `status` to the page (Module.onExit).
int EndProcess(int status);

}  // namespace vz
