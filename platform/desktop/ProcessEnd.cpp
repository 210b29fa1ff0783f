#include "platform/ProcessEnd.h"

#include "platform/Window.h"

namespace vz {

int EndProcess(int status) { return status; }

void LeaveWindowToProcessEnd(std::unique_ptr<TWindow> window) {
  // Held here and never destroyed, not even by the exit's destructors of statics; still
  // reachable at the end, so no leak checker counts it.
  static TWindow* left = nullptr;
  if (left == nullptr) left = window.release();  // a second one closes as usual
}

}  // namespace vz
