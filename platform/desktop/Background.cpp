/*
 * Makes background work start on its own thread, never deferred.
 */
#include "platform/Background.h"

namespace vz {

std::launch BackgroundLaunch() { return std::launch::async; }

}  // namespace vz
