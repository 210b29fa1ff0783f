#include "platform/TouchControls.h"

namespace vz {

// The desktop is played by keyboard and game controllers.
void ShowTouchScreen(const TTouchScreen& /*screen*/, std::uint32_t /*clockMs*/) {}
void SetTouchKeys(const std::string& /*keyLines*/) {}

}  // namespace vz
