// The state of a run as JSON, for scripts and end-to-end tests: the menu, the game, both figures,
// the glass, the settings, the high scores and the sounds asked for since the previous dump.
#pragma once

#include <string>

namespace vz {

// The dump after frame `frame`. Each call reports the sounds requested since the previous one.
std::string StateDumpJson(long frame);

}  // namespace vz
