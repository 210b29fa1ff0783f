// Where the camera stands: every placement on screen is measured from the glass centre, and the
// camera looks at it from in front.
#pragma once

#include <cmath>

namespace vz {

// The glass centre, the reference of every placement on screen, and the camera's depth.
inline constexpr float GlassCentreX = 5.5F;
inline constexpr float GlassCentreY = 10.5F;
inline constexpr float CameraZ = -19.0F;

// The lens: the vertical field of view in radians, and the picture's height over its width.
inline constexpr float FieldOfViewY = 1.0F;
inline constexpr float HeightOverWidth = 0.75F;

// Half the width of what the camera sees at depth z, in world units either side of GlassCentreX.
inline float VisibleHalfWidth(float z) {
  return (z - CameraZ) * std::tan(FieldOfViewY / 2) / HeightOverWidth;
}

}  // namespace vz
