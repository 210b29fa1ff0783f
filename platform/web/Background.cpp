#include "platform/Background.h"

namespace vz {

// The page runs the game on its one thread: the work waits for the moment it is needed.
std::launch BackgroundLaunch() { return std::launch::deferred; }

}  // namespace vz
