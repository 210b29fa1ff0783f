/*
 * Renders characters and lines of text into coverage masks with FreeType. Every path goes through
 * LoadOutline, which sets size and transform and leaves the glyph in the face's single slot;
 * callers then measure or render that slot and copy the result out before the next load. WalkLine
 * moves the pen for both LineBox and Line, so measured and drawn text agree, and CentredLine
 * measures first and draws second. The methods are const but share the slot, so calls on one
 * typeface must not overlap.
 */
#include "tools/kit/Lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cmath>
#include <stdexcept>

namespace vz::content {

std::string DisplayFacePath(const std::string& fileName) { return VZ_DISPLAY_FONT_DIR + fileName; }

struct TTypeface::TFace {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
};

TTypeface::TTypeface(const std::string& path) : Face_(std::make_unique<TFace>()) {
  if (FT_Init_FreeType(&Face_->Library) != 0) throw std::runtime_error("FreeType does not start");
  if (FT_New_Face(Face_->Library, path.c_str(), 0, &Face_->Face) != 0) {
    // The destructor does not run when a constructor throws, so the library is released by hand.
    FT_Done_FreeType(Face_->Library);
    throw std::runtime_error("cannot open the face " + path);
  }
}

TTypeface::~TTypeface() {
  // The face goes first: closing the library also destroys its faces and would leave this handle
  // dangling.
  FT_Done_Face(Face_->Face);
  FT_Done_FreeType(Face_->Library);
}

namespace {

// FreeType's 26.6 format, 64 units to a pixel: 1.5 becomes 96.
FT_Pos ToFixed(float v) { return FT_Pos(std::lround(v * 64)); }

// Loads the outline of `c` into the face's slot, shaped by `style` and moved right by
// `subPixel` (0..1 pixel). Returns false for a character without outline (the space).
bool LoadOutline(FT_Face face, char32_t c, const TGlyphStyle& style, float subPixel) {
  // At 72 dpi a point equals a pixel, so PixelSize is in pixels; the 0 means a width equal to the
  // height.
  if (FT_Set_Char_Size(face, 0, ToFixed(style.PixelSize), 72, 72) != 0)
    throw std::runtime_error("bad glyph size");
  FT_Matrix m{FT_Fixed(std::lround(style.StretchX * 65536.0f)), 0, 0, 0x10000};
  FT_Vector delta{ToFixed(subPixel), 0};
  // The transform stays on the face until it is replaced, so it is set on every load. The matrix
  // also stretches the advance, while the sub-pixel shift moves only the outline.
  FT_Set_Transform(face, &m, &delta);
  if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    throw std::runtime_error("the face has no glyph for a character");
  FT_Outline& outline = face->glyph->outline;
  if (outline.n_points == 0) return false;
  // Thickens the outline alone; the advance keeps its value, so bolder glyphs sit closer together.
  if (style.EmboldenX != 0) FT_Outline_EmboldenXY(&outline, ToFixed(style.EmboldenX), 0);
  return true;
}

}  // namespace

TGlyphImage TTypeface::Glyph(char32_t c, const TGlyphStyle& style) const {
  FT_Face face = Face_->Face;
  TGlyphImage image;
  const bool hasInk = LoadOutline(face, c, style, style.ShiftX);
  // Read before the early return, so a space still has its width.
  image.Advance = float(face->glyph->advance.x) / 64.0f;
  if (!hasInk) return image;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    throw std::runtime_error("FreeType cannot render a glyph");
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  image.Mask = TMask(int(bitmap.width), int(bitmap.rows));
  for (int y = 0; y < int(bitmap.rows); ++y)
    for (int x = 0; x < int(bitmap.width); ++x)
      image.Mask.At(x, y) = float(bitmap.buffer[y * bitmap.pitch + x]) / 255.0f;
  image.Left = face->glyph->bitmap_left;
  image.Top = face->glyph->bitmap_top;
  return image;
}

TInkBox TTypeface::GlyphBox(char32_t c, const TGlyphStyle& style) const {
  if (!LoadOutline(Face_->Face, c, style, style.ShiftX)) return {};
  FT_BBox box;
  FT_Outline_Get_BBox(&Face_->Face->glyph->outline, &box);
  // FreeType's y points up and the box's y points down, so yMax turns into the top: yMax 640 and
  // yMin 0 give top -10 and bottom 0, relative to the baseline.
  return {float(box.xMin) / 64.0f, float(box.xMax) / 64.0f, -float(box.yMax) / 64.0f,
          -float(box.yMin) / 64.0f};
}

namespace {

// Walks a line of text: calls visit(character, pen x) for each character and returns nothing.
template <typename TVisit>
void WalkLine(FT_Face face, const std::string& text, float pixelSize, float tracking,
              TVisit&& visit) {
  float pen = 0;
  FT_UInt previous = 0;
  for (const char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(static_cast<unsigned char>(ch)));
    if (previous != 0 && FT_HAS_KERNING(face)) {
      // Kerning is scaled to the face's current size, so the size is set before asking.
      FT_Set_Char_Size(face, 0, ToFixed(pixelSize), 72, 72);
      FT_Vector kern;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &kern) == 0)
        pen += float(kern.x) / 64.0f;
    }
    visit(char32_t(static_cast<unsigned char>(ch)), pen);
    pen += float(face->glyph->advance.x) / 64.0f + tracking;
    previous = index;
  }
}

}  // namespace

TInkBox TTypeface::LineBox(const std::string& text, float pixelSize, float tracking) const {
  // Starts inside out so that the first inked glyph replaces all four sides; text without ink
  // leaves it so and yields an empty box.
  TInkBox total{1e9f, -1e9f, 1e9f, -1e9f};
  WalkLine(Face_->Face, text, pixelSize, tracking, [&](char32_t c, float pen) {
    const TInkBox b = GlyphBox(c, {pixelSize});
    if (b.Width() <= 0) return;
    total = {std::min(total.Left, pen + b.Left), std::max(total.Right, pen + b.Right),
             std::min(total.Top, b.Top), std::max(total.Bottom, b.Bottom)};
  });
  return total.Left > total.Right ? TInkBox{} : total;
}

TMask TTypeface::Line(const std::string& text, float pixelSize, int width, int height, float penX,
                      float baselineY, float tracking) const {
  TMask mask(width, height);
  FT_Face face = Face_->Face;
  WalkLine(face, text, pixelSize, tracking, [&](char32_t c, float pen) {
    const float x = penX + pen;
    // A pen at 10.75 renders the outline shifted by 0.75 and places it at column 10, which keeps
    // letter spacing even. The baseline is rounded to a whole row.
    const float whole = std::floor(x);
    if (!LoadOutline(face, c, {pixelSize}, x - whole)) return;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      throw std::runtime_error("FreeType cannot render a glyph");
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int left = int(whole) + face->glyph->bitmap_left;
    const int top = int(std::lround(baselineY)) - face->glyph->bitmap_top;
    for (int y = 0; y < int(bitmap.rows); ++y)
      for (int bx = 0; bx < int(bitmap.width); ++bx) {
        const int tx = left + bx, ty = top + y;
        if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
        float& m = mask.At(tx, ty);
        // Coverage of touching glyphs adds up, capped at 1: 0.6 and 0.6 give 1.
        m = std::min(1.0f, m + float(bitmap.buffer[y * bitmap.pitch + bx]) / 255.0f);
      }
  });
  return mask;
}

TMask TTypeface::CentredLine(const std::string& text, float pixelSize, int width, int height,
                             float cx, float cy, float tracking) const {
  const TInkBox box = LineBox(text, pixelSize, tracking);
  const float cap = CapHeight(pixelSize);
  // Centres the ink, not the advances: with Left 1, width 20 and cx 50 the pen starts at 39 and
  // the ink spans 40 to 60. Vertically the cap height is centred, so descenders do not move the
  // baseline.
  return Line(text, pixelSize, width, height, cx - box.Left - box.Width() / 2, cy + cap / 2,
              tracking);
}

float TTypeface::CapHeight(float pixelSize) const { return GlyphBox(U'H', {pixelSize}).Height(); }

}  // namespace vz::content
