// Fitting the game's picture into a window or screen of another shape: the picture keeps its
// proportions, centred, with black bars on the sides (pillarbox) or above and below (letterbox).
#pragma once

namespace vz {

struct TViewport {
  int X = 0, Y = 0;  // from the target's lower-left (or upper-left: the bars are symmetric)
  int Width = 0, Height = 0;
  bool operator==(const TViewport&) const = default;
};

// The largest rectangle of the proportions pictureWidth : pictureHeight inside a
// targetWidth x targetHeight area, centred, sizes rounded to the nearest pixel. An empty picture
// or target gives an empty rectangle.
TViewport FitViewport(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight);

// The game's picture is 4:3 (its camera's projection is).
constexpr int kPictureAspectWidth = 4, kPictureAspectHeight = 3;

}  // namespace vz
