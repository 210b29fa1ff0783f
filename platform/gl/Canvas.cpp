/*
 * Draws a line of text with nothing but OpenGL clears, so no shader, buffer or texture is needed.
 * CanvasTextInk turns the text into rectangles counted from the top left; DrawCanvasText clears
 * the window to the background, then each rectangle to the ink colour through the scissor box.
 * PaintCanvasText also swaps the buffers.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <array>

#include "GlApi.h"

namespace vz {

namespace {

// A 5 x 7 pixel face: each glyph is seven rows of five bits, the top row first.
struct TGlyph {
  char Ch;
  std::array<std::uint8_t, 7> Rows;
};

// Bit 0x10 is the leftmost column, so 0x1F is a full row.
constexpr TGlyph kFace[] = {
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'g', {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

const TGlyph* FindGlyph(char c) {
  for (const TGlyph& g : kFace) {
    if (g.Ch == c) return &g;
  }
  return nullptr;
}

void SetClearColor(TColor c) {
  glClearColor(static_cast<float>(ColorRed(c)) / 255, static_cast<float>(ColorGreen(c)) / 255,
               static_cast<float>(ColorBlue(c)) / 255, 1);
}

}  // namespace

std::vector<TCanvasRect> CanvasTextInk(int width, int height, const std::string& text, int size) {
  // Whole window pixels per face pixel, at least 1: size 20 gives 2, so glyphs are 14 high.
  const int scale = size / 7 > 0 ? size / 7 : 1;
  const int advance = 6 * scale;
  // Five columns and a gap for each character, less the last gap: 7 characters at scale 2 take 7 *
  // 12 - 2 = 82.
  const int textWidth = static_cast<int>(text.size()) * advance - scale;
  const int left = (width - textWidth) / 2;
  const int top = (height - 7 * scale) / 2;
  std::vector<TCanvasRect> ink;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const TGlyph* g = FindGlyph(text[k]);
    // A character the face lacks, such as a space, leaves its place blank.
    if (g == nullptr) continue;
    for (int row = 0; row < 7; ++row) {
      const unsigned bits = g->Rows[static_cast<std::size_t>(row)];
      for (int col = 0; col < 5;) {
        if ((bits & (0x10U >> col)) == 0) {
          ++col;
          continue;
        }
        const int first = col;
        while (col < 5 && (bits & (0x10U >> col)) != 0) ++col;
        const TCanvasRect run{left + static_cast<int>(k) * advance + first * scale,
                              top + row * scale, (col - first) * scale, scale};
        // A run right below one of the same columns makes that one taller: fewer clears.
        auto above = std::find_if(ink.begin(), ink.end(), [&](const TCanvasRect& r) {
          // The stem of 'L' grows this way over six rows; its wider foot matches no rectangle
          // above and starts its own.
          return r.X == run.X && r.Width == run.Width && r.Y + r.Height == run.Y;
        });
        if (above != ink.end()) {
          above->Height += run.Height;
        } else {
          ink.push_back(run);
        }
      }
    }
  }
  return ink;
}

void DrawCanvasText(TGlContext& context, const std::string& text, int size, TColor ink,
                    TColor background) {
  int width = 0, height = 0;
  context.DrawableSize(&width, &height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear obeys the scissor box, which would otherwise limit the background.
  glDisable(GL_SCISSOR_TEST);
  SetClearColor(background);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  SetClearColor(ink);
  for (const TCanvasRect& r : CanvasTextInk(width, height, text, size)) {
    glScissor(r.X, height - r.Y - r.Height, r.Width, r.Height);  // OpenGL counts from the bottom
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
}

void PaintCanvasText(TGlContext& context, const std::string& text, int size, TColor ink,
                     TColor background) {
  DrawCanvasText(context, text, size, ink, background);
  context.SwapBuffers();
}

}  // namespace vz
