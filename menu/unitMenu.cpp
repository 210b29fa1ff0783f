#include "menu/unitMenu.h"

namespace vz {

TMenuState MenuState;

}  // namespace vz
