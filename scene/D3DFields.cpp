#include "scene/D3DFields.h"

namespace vz {

TD3DFields D3D;

}  // namespace vz
