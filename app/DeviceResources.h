// The resources every layer keeps on the render device, handled as one: the application releases
// them all at a fatal error and at shutdown, and makes them again after a full-screen restore.
#pragma once

namespace vz {

// Drops every device resource, the device itself, the sparks, the music and the effects.
void ReleaseAll();

}  // namespace vz
