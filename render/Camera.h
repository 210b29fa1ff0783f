// Where the camera stands: every placement on screen is measured from the glass centre, and the
// camera looks at it from in front.
#pragma once

namespace vz {

// The glass centre, the reference of every placement on screen, and the camera's depth.
inline constexpr float GlassCentreX = 5.5F;
inline constexpr float GlassCentreY = 10.5F;
inline constexpr float CameraZ = -19.0F;

}  // namespace vz
