// The bitmap font: four font bitmaps cut into 52 glyph textures each at start-up, and the one
// operation that draws text into the scene. Glyphs are the digits, the capital letters and
// sixteen signs; lower case is drawn as upper case, the space is a blank advance, and characters
// without a glyph are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Checked.h"
#include "platform/RenderDevice.h"

namespace vz {

inline constexpr int kFontCount = 4;
inline constexpr int kGlyphCount = 52;
inline constexpr int kGlyphRows = 64;
inline constexpr int kBlankAdvance = 21;  // bitmap columns a space advances the pen

// The column boundaries of the 52 glyph cells in every font bitmap.
extern const CheckedArray<int, 0, kGlyphCount> GlyphColumns;

// The font's textures and tables; they live from LoadFonts to FreeFonts.
struct TFontState {
  CheckedArray<CheckedArray<TTextureRef, 1, kGlyphCount>, 1, kFontCount> FontTextures;
  CheckedArray<float, 1, kGlyphCount> GlyphAspect{};  // bitmap height / cell width
  // The quad every glyph is drawn with, at two opacities: each keeps its bytes until another
  // opacity needs it, so that the texts beside the glass (one opacity) are drawn from the same
  // bytes frame after frame while a message fades on the other, and the device can keep them in
  // its layer.
  std::array<TVertexBufferRef, 2> GlyphQuads;
  std::size_t LastQuad = 0;  // the one written or used last
  bool Pending = false;      // the glyphs are to be cut when text is first drawn
};

extern TFontState Font;

// The glyph a character is drawn with: 1..52, kGlyphBlank for the space, kGlyphSkipped for a
// character the font cannot draw. Lower case maps as upper case.
inline constexpr int kGlyphBlank = 0;
inline constexpr int kGlyphSkipped = -1;
int GlyphOf(char ch);
// The cell width of glyph 1..52 in bitmap columns.
int GlyphWidth(int glyph);
// The width of glyph 1..52's texture: the smallest power of two, at least 8, not below its width.
int GlyphTextureWidth(int glyph);
// True when the font can draw the character (it has a glyph, or it is the space).
bool FontCanDraw(char ch);

// The world-unit width of a text at a size: what DrawFontText advances its pen by.
float TextWidth(const std::string& text, float size);
// `size`, or the smaller size at which the text (less blanks at its end) is `maxWidth` wide when
// it would be wider: text that must stay inside a space is drawn smaller, never cut.
float FittedSize(const std::string& text, float size, float maxWidth);

// The bitmap of font 1..4, "data/fonts/font1.bmp" ..., and whether a pixel of it (red, green,
// blue) is ink rather than the white around the glyphs.
std::string FontFile(int font);
bool FontInk(const std::uint8_t* rgb);

// Creates the glyph quads on the current device.
void InitGlyphQuad();
// Cuts data/fonts/font1.bmp .. font4.bmp into the glyph textures. Raises InOutError naming the
// file when one is missing, unreadable, or smaller than the glyph layout (1613 x 64).
void LoadFonts();
// LoadFonts for the start-up, whose first screen has no text: when every font file opens whole as
// a plain bitmap (PlainBitmap.h) of the glyph layout's size, the glyphs are cut when text is
// first drawn; otherwise LoadFonts runs now, and a damaged file stops the start-up as it would.
void LoadFontsWhenDrawn();
// Draws text with its left edge at x, centred on y, at depth z, in font 1..4 and size (one size
// unit makes one bitmap column 1/300 of a world unit), with opacity alpha 0..255.
void DrawFontText(int font, float size, const std::string& text, float x, float y, float z,
                  int alpha);
// Releases the glyph textures and quads.
void FreeFonts();

}  // namespace vz
