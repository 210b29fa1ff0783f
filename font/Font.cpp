/*
 * Cuts four font bitmaps into one texture per glyph and draws text as a row of textured quads. One
 * table of column boundaries serves both steps: it says which bitmap columns a glyph's texture
 * copies and how far the pen moves after it. All state sits in Font; loading fills it at once or
 * is put off by the Pending flag until text is first drawn. The device must exist before the quads
 * are created or glyphs are cut, and after FreeFonts both must be made again before text can
 * appear.
 */
#include "font/Font.h"

#include <cstring>
#include <optional>

#include "common/DebugLog.h"
#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/PlainBitmap.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"

namespace vz {

TFontState Font;

// Glyph g covers columns GlyphColumns[g - 1] up to but not including GlyphColumns[g], so 53
// boundaries make 52 cells: glyph 1, the digit 0, runs from 4 to 44 and is 41 wide. The values
// must keep rising, as LoadFonts divides by the widths, and their order must match the numbers
// GlyphOf gives.
const CheckedArray<int, 0, kGlyphCount> GlyphColumns = [] {
  static constexpr int kColumns[kGlyphCount + 1] = {
      4,    45,   62,   94,   125,  163,  191,  224,  256,  290,  323,  361,  397,  432,
      473,  505,  537,  577,  616,  633,  655,  693,  725,  770,  803,  843,  878,  918,
      957,  984,  1018, 1052, 1088, 1133, 1165, 1198, 1229, 1246, 1264, 1284, 1307, 1330,
      1349, 1372, 1395, 1428, 1468, 1476, 1500, 1526, 1569, 1598, 1613};
  CheckedArray<int, 0, kGlyphCount> columns;
  for (int i = 0; i <= kGlyphCount; ++i) columns[i] = kColumns[i];
  return columns;
}();

namespace {

// The sixteen signs, glyphs 37 to 52 in this order.
constexpr char kSigns[] = ":,!<>'-\"+/|=?@$.";

constexpr int kTextScale = 300;  // bitmap columns per world unit at size 1

// Ink becomes opaque and the white around it fully transparent, while the colour is kept in both
// cases. In A4R4G4B4 an ink pixel of 200, 100, 50 gives 0xFC63. Other formats yield 0.
std::uint32_t FontTexel(TFormat format, const std::uint8_t* rgb) {
  const bool ink = FontInk(rgb);
  const std::uint32_t r = rgb[0], g = rgb[1], b = rgb[2];
  switch (format) {
    case FormatA8R8G8B8:
      return (ink ? 0xFF000000U : 0U) | r << 16 | g << 8 | b;
    case FormatA4R4G4B4:
      return (ink ? 0xF000U : 0U) | (r / 16) << 8 | (g / 16) << 4 | (b / 16);
    case FormatA1R5G5B5:
      return (ink ? 0x8000U : 0U) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    default:
      return 0;
  }
}

void FreeFontTextures() {
  for (auto& font : Font.FontTextures) {
    for (TTextureRef& t : font) t.reset();
  }
  // With Pending cleared, text drawn after a release does not load the fonts again.
  Font.Pending = false;
}

}  // namespace

std::string FontFile(int font) { return "data/fonts/font" + std::to_string(font) + ".bmp"; }

// The white around the glyphs is a little uneven at their edges: near white counts as white.
bool FontInk(const std::uint8_t* rgb) { return rgb[0] < 253 || rgb[1] < 253 || rgb[2] < 253; }

int GlyphOf(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (ch >= '0' && ch <= '9') return ch - 47;
  if (ch >= 'A' && ch <= 'Z') return ch - 54;
  if (ch == ' ') return kGlyphBlank;
  // Must come before strchr, which also matches the terminator of kSigns and would give glyph 53,
  // past the end of the tables.
  if (ch == '\0') return kGlyphSkipped;
  const char* sign = std::strchr(kSigns, ch);
  return sign != nullptr ? 37 + static_cast<int>(sign - kSigns) : kGlyphSkipped;
}

bool FontCanDraw(char ch) { return GlyphOf(ch) != kGlyphSkipped; }

int GlyphWidth(int glyph) { return GlyphColumns[glyph] - GlyphColumns[glyph - 1]; }

int GlyphTextureWidth(int glyph) {
  const int w = GlyphWidth(glyph);
  // A width of 41 gives 64; a width of 8 stays 8.
  int p = 8;
  while (p < w) p *= 2;
  return p;
}

float TextWidth(const std::string& text, float size) {
  int columns = 0;
  for (char ch : text) {
    const int g = GlyphOf(ch);
    if (g == kGlyphBlank) columns += kBlankAdvance;
    if (g > 0) columns += GlyphWidth(g);
  }
  return size * static_cast<float>(columns) / kTextScale;
}

float FittedSize(const std::string& text, float size, float maxWidth) {
  // Blanks at the end advance the pen but draw nothing.
  const float width = TextWidth(text.substr(0, text.find_last_not_of(' ') + 1), size);
  // Width grows in proportion to size, so one scaling fits exactly. For an empty or all-blank text
  // find_last_not_of gives npos, which wraps to 0 when 1 is added; the width is then 0 and size
  // comes back unchanged.
  return width > maxWidth ? size * maxWidth / width : size;
}

// Only makes room for four vertices in each buffer; DrawFontText writes them when it needs an
// opacity.
void InitGlyphQuad() {
  for (TVertexBufferRef& quad : Font.GlyphQuads) {
    quad.reset();
    Gpu.Device->CreateVertexBuffer(4 * sizeof(TTexVertex), kFvfTextured, &quad);
  }
}

void LoadFonts() {
  Font.Pending = false;
  const TFormat format = Gpu.TextureFormat;
  const int texelSize = TexelSize(format);
  for (int f = 1; f <= kFontCount; ++f) {
    const std::string file = FontFile(f);
    const TPicture picture = LoadPicture(file);
    if (picture.Width < GlyphColumns[kGlyphCount] || picture.Height < kGlyphRows) {
      throw InOutError(file + ": a font bitmap must be at least " +
                       std::to_string(GlyphColumns[kGlyphCount]) + " x " +
                       std::to_string(kGlyphRows) + " pixels");
    }
    for (int g = 1; g <= kGlyphCount; ++g) {
      const int w = GlyphWidth(g);
      const int p = GlyphTextureWidth(g);
      // Lets DrawFontText derive the height from the width: with a bitmap 64 high, a cell 41 wide
      // is drawn 41/300 by 64/300 at size 1.
      Font.GlyphAspect[g] = static_cast<float>(picture.Height) / static_cast<float>(w);
      TTextureRef& texture = Font.FontTextures[f][g];
      texture.reset();
      // A glyph whose texture cannot be created is passed over, and the rest still load.
      if (Failed(Gpu.Device->CreateTexture(p, kGlyphRows, format, &texture))) continue;
      TLockedRect locked;
      if (Failed(texture->LockRect(&locked))) continue;
      for (int r = 0; r < kGlyphRows; ++r) {
        // The texture holds the glyph bottom row first; columns are widened by repeating them.
        std::uint8_t* row = locked.Bits + static_cast<std::ptrdiff_t>(r) * locked.Pitch;
        for (int c = 0; c < p; ++c) {
          // Spreads w bitmap columns over p texels: with w = 41 and p = 64, texel 63 reads column
          // 40 of the cell, its last, so the neighbouring glyph is never touched.
          const int source = GlyphColumns[g - 1] + c * w / p;
          const std::uint32_t texel = FontTexel(format, picture.Pixel(source, kGlyphRows - 1 - r));
          // For a two-byte format this copies the low half of the value, which comes first in
          // little-endian memory.
          std::memcpy(row + static_cast<std::ptrdiff_t>(c) * texelSize, &texel,
                      static_cast<std::size_t>(texelSize));
        }
      }
      texture->UnlockRect();
    }
  }
}

void LoadFontsWhenDrawn() {
  for (int f = 1; f <= kFontCount; ++f) {
    const std::optional<TPlainBitmap> bitmap = TPlainBitmap::Open(FontFile(f));
    if (!bitmap || bitmap->Width() < GlyphColumns[kGlyphCount] || bitmap->Height() < kGlyphRows)
      return LoadFonts();
  }
  FreeFontTextures();
  // Set after FreeFontTextures, which clears it.
  Font.Pending = true;
}

void DrawFontText(int font, float size, const std::string& text, float x, float y, float z,
                  int alpha) {
  CheckRange(font, 1, kFontCount);
  CheckRange(alpha, 0, 255);
  if (!Gpu.Device) return;
  if (Font.Pending) {
    // Cleared before loading, so a load that fails is reported once and not tried again for every
    // text.
    Font.Pending = false;
    try {
      LoadFonts();
    } catch (const InOutError& e) {
      // Whole at the start, the file has changed since: the text goes without its glyphs.
      ReportProblem(std::string(e.what()) + " (text drawn without its glyphs)");
    }
  }
  TRenderDevice& device = *Gpu.Device;
  const std::uint32_t colour = ColorArgb(static_cast<std::uint32_t>(alpha), 255, 255, 255);
  const TTexVertex quad[4] = {{0, 0.5F, 0, 0, 0, -1, colour, 0, 1},
                              {1, 0.5F, 0, 0, 0, -1, colour, 1, 1},
                              {0, -0.5F, 0, 0, 0, -1, colour, 0, 0},
                              {1, -0.5F, 0, 0, 0, -1, colour, 1, 0}};
  // The quad that holds this opacity already, or else the one not used last, rewritten.
  const auto holds = [&](const TVertexBufferRef& q) {
    return q && std::memcmp(q->Bytes().data(), quad, sizeof quad) == 0;
  };
  if (!holds(Font.GlyphQuads[Font.LastQuad])) {
    // Switches between quads 0 and 1. With steady text at 255 in one and a message fading from 200
    // to 190, only the message's quad is rewritten; the steady text finds its bytes unchanged.
    Font.LastQuad ^= 1;
    TVertexBufferRef& other = Font.GlyphQuads[Font.LastQuad];
    std::uint8_t* data = nullptr;
    if (other && !holds(other) && Succeeded(other->Lock(0, sizeof quad, &data))) {
      std::memcpy(data, quad, sizeof quad);
      other->Unlock();
    }
  }
  device.SetTextureStageState(0, TTextureStageState::ColorOp, TopModulate);
  device.SetTextureStageState(0, TTextureStageState::ColorArg1, TaTexture);
  device.SetTextureStageState(0, TTextureStageState::ColorArg2, TaDiffuse);
  // Texture alpha times vertex alpha: the paper stays invisible at any opacity, while ink takes
  // the text's alpha.
  device.SetTextureStageState(0, TTextureStageState::AlphaOp, TopModulate);
  device.SetTextureStageState(0, TTextureStageState::AlphaArg1, TaTexture);
  device.SetTextureStageState(0, TTextureStageState::AlphaArg2, TaDiffuse);
  device.SetRenderState(TRenderState::AlphaBlendEnable, 1);
  device.SetRenderState(TRenderState::SrcBlend, BlendSrcAlpha);
  device.SetRenderState(TRenderState::DestBlend, BlendInvSrcAlpha);
  device.SetStreamSource(0, Font.GlyphQuads[Font.LastQuad], sizeof(TTexVertex));
  device.SetVertexShader(kFvfTextured);
  device.SetRenderState(TRenderState::Lighting, 0);

  float penX = x;
  for (char ch : text) {
    const int g = GlyphOf(ch);
    if (g == kGlyphSkipped) continue;
    if (g == kGlyphBlank) {
      penX += size * kBlankAdvance / kTextScale;
      continue;
    }
    const float width = size * static_cast<float>(GlyphWidth(g)) / kTextScale;
    device.SetTexture(0, Font.FontTextures[font][g]);
    // The quad spans 0 to 1 in x and -0.5 to 0.5 in y, so scaling before moving puts its left edge
    // at the pen and its middle on y.
    device.SetTransform(
        TTransformState::World,
        MatrixScaling(width, width * Font.GlyphAspect[g], 1) * MatrixTranslation(penX, y, z));
    device.DrawPrimitive(PtTriangleStrip, 0, 2);
    penX += width;
    device.SetTexture(0, nullptr);
  }
  // Blending ends off and lighting on, whatever they were before; the stage operations and blend
  // factors stay as set here.
  device.SetRenderState(TRenderState::AlphaBlendEnable, 0);
  device.SetRenderState(TRenderState::Lighting, 1);
}

void FreeFonts() {
  FreeFontTextures();
  for (TVertexBufferRef& quad : Font.GlyphQuads) quad.reset();
}

}  // namespace vz
