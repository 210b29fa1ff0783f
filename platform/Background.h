// Work done beside the main thread: on a thread of its own where the platform has threads (the
// desktop), and where it has none (a browser's page) when its result is first asked for.
#pragma once

#include <future>

namespace vz {

// How std::async should launch work meant to run beside the main thread.
std::launch BackgroundLaunch();

}  // namespace vz
