#include "platform/Viewport.h"

#include <cstdint>

namespace vz {

namespace {

// a * b / c rounded to nearest, without overflow for any int sizes.
int ScaleRounded(int a, int b, int c) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  return static_cast<int>((p + c / 2) / c);
}

}  // namespace

TViewport FitViewport(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return {};
  TViewport v;
  // Wider target than picture: full height, bars left and right; else full width.
  if (static_cast<std::int64_t>(targetWidth) * pictureHeight >
      static_cast<std::int64_t>(targetHeight) * pictureWidth) {
    v.Height = targetHeight;
    v.Width = ScaleRounded(targetHeight, pictureWidth, pictureHeight);
  } else {
    v.Width = targetWidth;
    v.Height = ScaleRounded(targetWidth, pictureHeight, pictureWidth);
  }
  v.X = (targetWidth - v.Width) / 2;
  v.Y = (targetHeight - v.Height) / 2;
  return v;
}

}  // namespace vz
