#include "platform/ProcessEnd.h"

#include <emscripten.h>

#include "platform/Window.h"

namespace vz {

namespace {

// The page's hook for the end of the program, which the runtime itself would call only on an
// exit that ends it: the page keeps the runtime alive between the program's sleeps, and an exit
// forced from inside a sleep's resumption throws past the page's handlers.
// clang-format off
EM_JS(void, TellPageTheRunEnded, (int status), {
  if (Module['onExit']) Module['onExit'](status);
});
// clang-format on

}  // namespace

void LeaveWindowToProcessEnd(std::unique_ptr<TWindow> window) { window.reset(); }

int EndProcess(int status) {
  TellPageTheRunEnded(status);
  return status;
}

}  // namespace vz
