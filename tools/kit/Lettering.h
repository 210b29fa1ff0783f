// Lettering with FreeType in the game's one display family, Play (Debian's fonts-play, SIL Open
// Font License): single glyphs (for the bitmap fonts) and lines of text (for pictures), as
// coverage masks. Every word the game shows is set in Play's two weights, so the menu, the HUD
// and the title read as one product.
#pragma once

#include <memory>
#include <string>

#include "tools/kit/Canvas.h"

namespace vz::content {

// The two weights of the display family.
inline constexpr const char* kDisplayBold = "Play-Bold.ttf";
inline constexpr const char* kDisplayRegular = "Play-Regular.ttf";

// Where the display family's faces live.
std::string DisplayFacePath(const std::string& fileName);

// The ink box of a glyph or line, in pixels relative to the pen at the baseline, y downwards
// (Top is negative above the baseline).
struct TInkBox {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
};

// How a glyph is shaped before it is rasterised.
struct TGlyphStyle {
  float PixelSize = 32;  // the em in pixels
  float StretchX = 1;    // horizontal scale of the outline
  float EmboldenX = 0;   // pixels added to the width of every stem (negative thins)
  float ShiftX = 0;      // pixels the outline moves right before it is rasterised
};

// A rasterised glyph: its coverage and where the mask's top-left pixel sits relative to the pen
// at the baseline.
struct TGlyphImage {
  TMask Mask;
  int Left = 0, Top = 0;  // Top counts rows above the baseline
  float Advance = 0;
};

class TTypeface {
 public:
  explicit TTypeface(const std::string& path);  // throws std::runtime_error when it cannot open
  ~TTypeface();
  TTypeface(const TTypeface&) = delete;
  TTypeface& operator=(const TTypeface&) = delete;

  TGlyphImage Glyph(char32_t c, const TGlyphStyle& style) const;
  // Exact outline box of one glyph (no rasterising).
  TInkBox GlyphBox(char32_t c, const TGlyphStyle& style) const;
  // Ink box of a line set at `pixelSize` with `tracking` extra pixels between letters.
  TInkBox LineBox(const std::string& text, float pixelSize, float tracking = 0) const;
  // Renders a line into a width × height mask with the pen starting at (penX, baselineY).
  TMask Line(const std::string& text, float pixelSize, int width, int height, float penX,
             float baselineY, float tracking = 0) const;
  // Renders a line centred (by its ink) on (cx, cy) with its capital height centred on cy.
  TMask CentredLine(const std::string& text, float pixelSize, int width, int height, float cx,
                    float cy, float tracking = 0) const;
  // Height of a capital H at `pixelSize`.
  float CapHeight(float pixelSize) const;
  // The em that gives capitals `cap` pixels high.
  float PixelSizeForCap(float cap) const { return cap * 100 / CapHeight(100); }

 private:
  struct TFace;
  std::unique_ptr<TFace> Face_;
};

}  // namespace vz::content
