#include <emscripten.h>

#include "platform/Clock.h"

namespace vz {

// The page has one thread: a sleeping loop would freeze it. Under Asyncify the program's stack is
// put aside, the browser runs its events and frames, and the program resumes afterwards.
void SleepFor(std::chrono::steady_clock::duration time) {
  emscripten_sleep(
      static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(time).count()));
}

}  // namespace vz
