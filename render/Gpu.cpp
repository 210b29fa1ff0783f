#include "render/Gpu.h"

namespace vz {

TGpu Gpu;

}  // namespace vz
