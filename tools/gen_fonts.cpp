// Writes the four font bitmaps, data/fonts/font1.bmp to font4.bmp.
//
// Every glyph is cut by the game at fixed column boundaries and drawn with its cell's width as
// its advance, so each glyph is fitted to its cell: its ink spans the cell less a small margin,
// which makes text set with these advances evenly spaced. A glyph is fitted by scaling its
// outline horizontally while widening its stems by what the squeeze takes, so letters squeezed
// into narrow cells keep the stroke weight of the others. Marks narrower than two stems (the full
// stop, the bar, the apostrophe...) keep their shape and sit centred in their cell. The zero's
// cell is as wide as the O's, so the zero is slashed to tell the two apart in scores.
//
// The ink is a vertical colour gradient inside a dark outline. The outline's outer edge is cut
// hard at half coverage: the game keys the white background away and keeps every other pixel
// opaque, so an edge faded towards white would show as a pale fringe on the dark screen, while
// the outline's dark edge vanishes into it.
//
// Usage: gen_fonts GAME_DIR
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/kit/Canvas.h"
#include "tools/kit/Generator.h"
#include "tools/kit/GlyphLayout.h"
#include "tools/kit/ImageFiles.h"
#include "tools/kit/Lettering.h"

namespace vz::content {
namespace {

struct TFontDesign {
  const char* Face;
  TColour Top, Middle, Bottom;  // the fill from the capital height down to the baseline
  TColour Outline;
};

// One family, four roles, told apart by weight and colour. All share the menu's cool neon palette
// except where a role calls attention: font1 ice-blue bold (headings of the display), font2
// amber bold (titles, the best names: the colour of the game-over banner), font3 green bold (the
// garbage-row counters), font4 white regular (values and messages: the lightest weight reads as
// data beside the bold headings).
const TFontDesign kFonts[4] = {
    {kDisplayBold, Rgb(236, 249, 255), Rgb(128, 204, 255), Rgb(44, 112, 222), Rgb(4, 14, 40)},
    {kDisplayBold, Rgb(255, 242, 176), Rgb(255, 172, 60), Rgb(232, 84, 30), Rgb(40, 10, 2)},
    {kDisplayBold, Rgb(222, 255, 196), Rgb(112, 236, 120), Rgb(28, 160, 80), Rgb(2, 30, 12)},
    {kDisplayRegular, Rgb(255, 255, 255), Rgb(228, 234, 255), Rgb(172, 188, 255), Rgb(8, 12, 40)},
};

constexpr float kEm = 52;       // pixels per em: capitals about 38 rows high
constexpr int kBaseline = 48;   // row of the baseline; capitals centred a little above row 32
constexpr float kOutline = 2;   // width of the dark outline
constexpr float kMargin = 1;    // clear columns at each side of a cell
constexpr int kShadowDrop = 1;  // the outline hangs this many rows lower below the ink

// Width of a vertical stem: the first run of ink in the upper part of a capital H.
float StemWidth(const TTypeface& face) {
  const TGlyphImage h = face.Glyph(U'H', {kEm});
  const int row = h.Mask.Height() / 4;
  int x = 0;
  while (x < h.Mask.Width() && h.Mask.At(x, row) < 0.5f) ++x;
  int run = 0;
  while (x + run < h.Mask.Width() && h.Mask.At(x + run, row) >= 0.5f) ++run;
  return float(run);
}

// Stem compensation for a horizontal scale: squeezed glyphs get back the weight they lose;
// stretched ones are thinned a little only, so that thin diagonals (the slash) survive.
float StemCompensation(float scale, float stem) { return std::max(-0.15f, 1 - scale) * stem; }

// Style that fits character c into `width` columns of ink.
TGlyphStyle FitGlyph(const TTypeface& face, char c, float width, float stem) {
  const float natural = face.GlyphBox(char32_t(c), {kEm}).Width();
  if (natural < 1.8f * stem) {
    // A mark: never stretched, squeezed only when it would not fit.
    return {kEm, std::min(1.0f, width / natural), 0, 0};
  }
  // Bisect the horizontal scale. A glyph so wide that even its stems cannot keep their weight
  // (the one with its foot) is squeezed without compensation.
  for (const float compensate : {1.0f, 0.0f}) {
    const auto style = [&](float sx) {
      return TGlyphStyle{kEm, sx, compensate * StemCompensation(sx, stem), 0};
    };
    float lo = 0.2f, hi = 2.0f;
    for (int i = 0; i < 30; ++i) {
      const float mid = (lo + hi) / 2;
      (face.GlyphBox(char32_t(c), style(mid)).Width() < width ? lo : hi) = mid;
    }
    if (face.GlyphBox(char32_t(c), style(lo)).Width() <= width + 0.25f) return style(lo);
  }
  throw std::runtime_error(std::string("the glyph ") + c + " does not fit its cell");
}

// Draws a slash across the counter of a zero whose ink box starts at column x0.
void SlashZero(TMask& ink, float x0, const TInkBox& box, float stem) {
  const float cx = x0 + box.Width() / 2, cy = float(kBaseline) + (box.Top + box.Bottom) / 2;
  const float ax = cx + 0.28f * box.Width(), ay = cy - 0.36f * box.Height();
  const float bx = cx - 0.28f * box.Width(), by = cy + 0.36f * box.Height();
  const TMask slash = ShapeMask(kFontWidth, kFontHeight, [&](float x, float y) {
    // Distance to the segment from a to b, less half the slash's thickness.
    const float dx = bx - ax, dy = by - ay;
    const float t = Clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - 0.3f * stem;
  });
  for (int y = 0; y < kFontHeight; ++y)
    for (int x = int(bx) - 2; x <= int(ax) + 2; ++x)
      ink.At(x, y) = std::max(ink.At(x, y), slash.At(x, y));
}

// The ink of one font as a coverage mask over the whole bitmap.
TMask GlyphInk(const TTypeface& face) {
  TMask ink(kFontWidth, kFontHeight);
  const float stem = StemWidth(face);
  for (int g = 0; g < kGlyphCount; ++g) {
    const int first = kGlyphColumns[std::size_t(g)];
    const int cell = kGlyphColumns[std::size_t(g) + 1] - first;
    const float room = float(cell) - 2 * (kMargin + kOutline);
    TGlyphStyle style = FitGlyph(face, kGlyphChars[g], room, stem);
    const TInkBox box = face.GlyphBox(char32_t(kGlyphChars[g]), style);
    // Centre the ink in its cell, to the sub-pixel.
    const float left = float(first) + (float(cell) - box.Width()) / 2 - box.Left;
    style.ShiftX = left - std::floor(left);
    const TGlyphImage image = face.Glyph(char32_t(kGlyphChars[g]), style);
    const int ox = int(std::floor(left)) + image.Left, oy = kBaseline - image.Top;
    for (int y = 0; y < image.Mask.Height(); ++y)
      for (int x = 0; x < image.Mask.Width(); ++x) {
        const int tx = ox + x, ty = oy + y;
        if (tx >= first && tx < first + cell && ty >= 0 && ty < kFontHeight)
          ink.At(tx, ty) = std::max(ink.At(tx, ty), image.Mask.At(x, y));
      }
    if (kGlyphChars[g] == '0') SlashZero(ink, left + box.Left, box, stem);
  }
  return ink;
}

TCanvas StyledFont(const TFontDesign& design) {
  const TTypeface face(DisplayFacePath(design.Face));
  const TMask ink = GlyphInk(face);
  const TMask grown = Dilated(ink, kOutline);
  const float capTop = float(kBaseline) - face.CapHeight(kEm);
  const auto fill = [&](float y) {
    const float t = (y - capTop) / (float(kBaseline) - capTop);
    return t < 0.45f ? Mix(design.Top, design.Middle, Clamp01(t / 0.45f))
                     : Mix(design.Middle, design.Bottom, Clamp01((t - 0.45f) / 0.55f));
  };
  // The glyphs' silhouettes: the outline and its copy dropped a row as a shadow under the letter.
  std::vector<char> solid(std::size_t(kFontWidth) * kFontHeight);
  const auto at = [&](int x, int y) -> char& {
    return solid[std::size_t(y) * kFontWidth + std::size_t(x)];
  };
  const auto isSolid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kFontWidth && y < kFontHeight && at(x, y);
  };
  const auto around = [&](int x, int y) {
    return int(isSolid(x - 1, y)) + int(isSolid(x + 1, y)) + int(isSolid(x, y - 1)) +
           int(isSolid(x, y + 1));
  };
  for (int y = 0; y < kFontHeight; ++y)
    for (int x = 0; x < kFontWidth; ++x)
      at(x, y) = std::max(grown.At(x, y), grown.Get(x, y - kShadowDrop)) >= 0.5f;
  // A pinhole between two strokes would show the screen through the letter: close it.
  for (int y = 0; y < kFontHeight; ++y)
    for (int x = 0; x < kFontWidth; ++x)
      if (!at(x, y) && around(x, y) == 4) at(x, y) = 1;
  TCanvas picture(kFontWidth, kFontHeight, {1, 1, 1, 0});
  for (int y = 0; y < kFontHeight; ++y)
    for (int x = 0; x < kFontWidth; ++x) {
      if (!at(x, y)) continue;
      // Pixels on the silhouette are pure outline, so the edge the background meets is dark.
      const float cover = around(x, y) == 4 ? ink.At(x, y) : 0;
      picture.At(x, y) = Mix(design.Outline, fill(float(y) + 0.5f), cover);
      picture.At(x, y).a = 1;
    }
  return KeyedOnWhite(picture);
}

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(argc, argv, "gen_fonts GAME_DIR", [](const std::vector<std::string>& args) {
    for (int f = 0; f < 4; ++f)
      WriteBmp24(args[0] + "/data/fonts/font" + std::to_string(f + 1) + ".bmp",
                 StyledFont(kFonts[f]));
  });
}
