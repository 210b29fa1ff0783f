// The layout every font bitmap follows: 52 glyph cells side by side in a 2048 x 64 picture, cut
// by the game at these fixed column boundaries. Background is white; a pixel with all three
// channels at 253 or more is background, anything else ink.
#pragma once

#include <array>

namespace vz::content {

constexpr int kFontWidth = 2048;
constexpr int kFontHeight = 64;
constexpr int kGlyphCount = 52;
constexpr int kBackgroundFloor = 253;

// Glyph g (0-based) spans columns kGlyphColumns[g] up to, not including, kGlyphColumns[g + 1].
constexpr std::array<int, kGlyphCount + 1> kGlyphColumns = {
    4,    45,   62,   94,   125,  163,  191,  224,  256,  290,  323,  361,  397,  432,
    473,  505,  537,  577,  616,  633,  655,  693,  725,  770,  803,  843,  878,  918,
    957,  984,  1018, 1052, 1088, 1133, 1165, 1198, 1229, 1246, 1264, 1284, 1307, 1330,
    1349, 1372, 1395, 1428, 1468, 1476, 1500, 1526, 1569, 1598, 1613};

// The character of each cell: digits, capitals, then sixteen signs.
constexpr char kGlyphChars[kGlyphCount + 1] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:,!<>'-\"+/|=?@$.";

// The cell of a character as the game maps it (lower case folds to upper), or -1 for none.
constexpr int GlyphOf(char c) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (int g = 0; g < kGlyphCount; ++g)
    if (kGlyphChars[g] == c) return g;
  return -1;
}

// The advance of a space, in bitmap columns.
constexpr int kSpaceColumns = 21;

}  // namespace vz::content
