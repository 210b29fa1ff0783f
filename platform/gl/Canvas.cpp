/*
 * Draws a line of text into an RGBA image in plain memory, then shows such an image in the window
 * through OpenGL. CanvasText needs no OpenGL; PaintCanvas needs a current context, and makes its
 * program and texture for one frame only.
 */
#include "platform/Canvas.h"

#include <array>
#include <cctype>

#include "platform/gl/GlProgram.h"

namespace vz {

namespace {

// A 5 x 7 pixel face: each glyph is seven rows of five bits, the top row first.
struct TGlyph {
  char Ch;
  std::array<std::uint8_t, 7> Rows;
};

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

// A character without a glyph gives null, which CanvasText leaves as a blank cell.
const TGlyph* FindGlyph(char c) {
  for (const TGlyph& g : kFace) {
    if (g.Ch == c) return &g;
  }
  return nullptr;
}

// Clips at the edges, so text too large for the image is cut off instead of written outside Rgba.
// Alpha is 255 whatever c holds.
void Put(TImage& image, int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
  std::uint8_t* p = &image.Rgba[static_cast<std::size_t>((y * image.Width + x) * 4)];
  p[0] = static_cast<std::uint8_t>(ColorRed(c));
  p[1] = static_cast<std::uint8_t>(ColorGreen(c));
  p[2] = static_cast<std::uint8_t>(ColorBlue(c));
  p[3] = 255;
}

}  // namespace

TImage CanvasText(int width, int height, const std::string& text, int size, TColor ink,
                  TColor background) {
  TImage image;
  image.Width = width;
  image.Height = height;
  image.Rgba.resize(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(image, x, y, background);
  // Whole pixels only: size 30 gives scale 4, so glyphs of 20 x 28; a size below 7 still gives 1.
  const int scale = size / 7 > 0 ? size / 7 : 1;
  const int advance = 6 * scale;
  // A cell is five columns and a gap, and the last gap is not counted: 7 characters at scale 4
  // take 7 * 24 - 4 = 164 pixels.
  const int textWidth = static_cast<int>(text.size()) * advance - scale;
  const int left = (width - textWidth) / 2;
  const int top = (height - 7 * scale) / 2;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const TGlyph* g = FindGlyph(text[k]);
    if (g == nullptr) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        // Bit 0x10 is the leftmost column.
        if ((g->Rows[static_cast<std::size_t>(row)] & (0x10 >> col)) == 0) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            Put(image, left + static_cast<int>(k) * advance + col * scale + dx,
                top + row * scale + dy, ink);
      }
    }
  }
  return image;
}

void PaintCanvas(TGlContext& context, const TImage& image) {
  TPicturePass pass;
  std::string error;
  // A program that does not build leaves the window as it is: the device, made next with the
  // same compiler, says why.
  if (!pass.Make(TRowOrder::TopFirst, &error)) return;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Rows are width * 4 bytes, so this alignment never expects padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.Rgba.data());

  TViewport window;
  context.DrawableSize(&window.Width, &window.Height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  pass.Draw(texture, window, GL_LINEAR);
  context.SwapBuffers();

  // A sampler left on unit 0 would override the filters of textures bound there later.
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glUseProgram(0);
  glDeleteTextures(1, &texture);
}

}  // namespace vz
