// Writes the desktop icon, vexel-zuriz.png, at the sizes desktops ask for (and browsers, for the
// web page installed as an app: 192 and 512): a T figure of four bricks cut from the game's own
// brick picture (data/models/brick.bmp), tinted red as the game tints its bricks, with rounded
// corners and a soft shadow on a transparent ground. Each size is drawn large and scaled down, so
// small icons stay crisp rather than aliased. The window shows the same picture, from the data
// tree (textures/icon.png), in a portable copy as well.
//
// Usage: gen_icon GAME_DIR OUT_DIR   (writes OUT_DIR/<n>x<n>/apps/vexel-zuriz.png and
//                                     GAME_DIR/textures/icon.png)
#include <stdexcept>
#include <string>

#include "tools/kit/Canvas.h"
#include "tools/kit/Generator.h"
#include "tools/kit/ImageFiles.h"

namespace vz::content {
namespace {

constexpr int kMaster = 512;
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 192, 256, 512};
constexpr int kWindowIconSize = 128;
// The game's brick tint for texture 2 (red: red channel kept, green and blue dropped), lifted a
// little so the icon reads on dark panels.
constexpr TColour kTint = {1.0f, 0.22f, 0.16f, 1};

// The icon at its master size. The transparent ground has the bricks' own dark red, so scaling
// down (which mixes straight colours) leaves no dark fringe around the figure.
TCanvas Icon(const TCanvas& brick) {
  constexpr int kCell = 150;  // one brick
  constexpr int kLeft = (kMaster - 3 * kCell) / 2;
  constexpr int kTop = (kMaster - 2 * kCell) / 2 - 10;
  constexpr int kCells[4][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}};  // a T: three over one
  const TCanvas tile = Resized(brick, kCell, kCell);

  TMask shape(kMaster, kMaster);
  for (const auto& c : kCells) {
    const TMask one = RoundedBoxMask(
        kMaster, kMaster, float(kLeft + c[0] * kCell + 3), float(kTop + c[1] * kCell + 3),
        float(kLeft + (c[0] + 1) * kCell - 3), float(kTop + (c[1] + 1) * kCell - 3), 22);
    for (int y = 0; y < kMaster; ++y)
      for (int x = 0; x < kMaster; ++x) shape.At(x, y) = std::max(shape.At(x, y), one.At(x, y));
  }
  TCanvas icon(kMaster, kMaster, {0.3f, 0.05f, 0.04f, 0});
  icon.Paint(Shifted(Blurred(shape, 10), 8, 14), TColour{0, 0, 0, 0.55f});
  icon.Paint(shape, [&](float x, float y) {
    const int cx = std::clamp(int(x) - kLeft, 0, 3 * kCell - 1) % kCell;
    const int cy = std::clamp(int(y) - kTop, 0, 2 * kCell - 1) % kCell;
    const TColour& t = tile.At(cx, cy);
    return TColour{Clamp01(t.r * kTint.r), Clamp01(t.g * kTint.g + 0.04f),
                   Clamp01(t.b * kTint.b + 0.03f), 1};
  });
  return icon;
}

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(
      argc, argv, "gen_icon GAME_DIR OUT_DIR", [](const std::vector<std::string>& args) {
        const TCanvas icon = Icon(ReadPicture(args[0] + "/data/models/brick.bmp"));
        for (int size : kSizes) {
          const std::string dir = args[1] + "/" + std::to_string(size) + "x" + std::to_string(size);
          WritePng(dir + "/apps/vexel-zuriz.png", Resized(icon, size, size), true);
        }
        WritePng(args[0] + "/textures/icon.png", Resized(icon, kWindowIconSize, kWindowIconSize),
                 true);
      });
}
