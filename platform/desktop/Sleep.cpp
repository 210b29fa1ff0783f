/*
 * Blocks the calling thread for at least the given time; other threads run on.
 */
#include <thread>

#include "platform/Clock.h"

namespace vz {

void SleepFor(std::chrono::steady_clock::duration time) { std::this_thread::sleep_for(time); }

}  // namespace vz
