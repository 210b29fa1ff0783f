// The menu's drawing resources that the game scene shares: the textured unit quad every picture
// (backgrounds, banners, labels) is drawn on.
#pragma once

#include "platform/RenderDevice.h"

namespace vz {

// A unit square centred on the origin, four textured vertices drawn as a strip of two triangles.
extern TVertexBufferRef MenuQuad;

// Creates and fills MenuQuad on the current device.
TResult InitMenuQuad();

}  // namespace vz
