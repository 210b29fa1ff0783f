#include "scene/PauseBanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "font/Font.h"
#include "render/Gpu.h"

namespace vz {

namespace {

// The hint line as the other banners have it: its middle row and the height of its capitals in
// picture pixels, the room around the key's name on its cap, the gaps between the parts.
constexpr float kHintMiddle = 154, kHintCap = 28;
constexpr float kCapPadding = kHintCap * 0.55F, kPartGap = kHintCap * 0.7F;
constexpr float kCapHalfHeight = kHintCap * 0.95F, kCapRadius = kHintCap * 0.3F;
constexpr float kOutline = 2;   // the words' dark rim
constexpr float kTracking = 2;  // the room between letters

struct TRgb {
  float R, G, B;
};
TRgb Mix(TRgb a, TRgb b, float t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
// The words: near white at the top, the pause accent whitened at the foot, on a dark rim; the key's
// name dark on a light cap shaded downwards, in a dark rim.
constexpr TRgb kWordTop{250, 252, 255}, kWordFoot{131, 191, 255}, kWordRim{6, 8, 16};
constexpr TRgb kCapTop{240, 243, 250}, kCapFoot{160, 166, 182}, kCapRim{4, 6, 12};
constexpr TRgb kKeyLetters{24, 28, 40};

// How much of each pixel of an area a shape covers, 0..1.
class TCoverage {
 public:
  TCoverage(int width, int height)
      : width_(width), height_(height), value_(static_cast<std::size_t>(width * height)) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  float Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return value_[static_cast<std::size_t>(y * width_ + x)];
  }
  float& At(int x, int y) { return value_[static_cast<std::size_t>(y * width_ + x)]; }

 private:
  int width_, height_;
  std::vector<float> value_;
};

// Each pixel's coverage from 4 x 4 samples of `inside` at its sub-pixel points.
template <class TInside>
TCoverage Sampled(int width, int height, TInside inside) {
  TCoverage c(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int hits = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
          if (inside(static_cast<float>(x) + (static_cast<float>(i) + 0.5F) / 4,
                     static_cast<float>(y) + (static_cast<float>(j) + 0.5F) / 4))
            ++hits;
        }
      }
      c.At(x, y) = static_cast<float>(hits) / 16;
    }
  }
  return c;
}

// The shape grown by `radius` pixels all round.
TCoverage Grown(const TCoverage& shape, int radius) {
  TCoverage out(shape.Width(), shape.Height());
  for (int y = 0; y < shape.Height(); ++y) {
    for (int x = 0; x < shape.Width(); ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          if (dx * dx + dy * dy <= radius * radius)
            best = std::max(best, shape.Get(x + dx, y + dy));
        }
      }
      out.At(x, y) = best;
    }
  }
  return out;
}

// Lays `shape` over the picture with its top left corner at (left, top), in the colour `colour`
// gives for a picture row.
template <class TColourOfRow>
void Paint(TPicture& picture, const TCoverage& shape, int left, int top, TColourOfRow colour) {
  for (int y = 0; y < shape.Height(); ++y) {
    const int py = top + y;
    if (py < 0 || py >= picture.Height) continue;
    const TRgb c = colour(static_cast<float>(py));
    for (int x = 0; x < shape.Width(); ++x) {
      const int px = left + x;
      const float a = shape.Get(x, y);
      if (px < 0 || px >= picture.Width || a <= 0) continue;
      auto* p =
          &picture.Rgb[(static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.Width) +
                        static_cast<std::size_t>(px)) *
                       3];
      const float wanted[3] = {c.R, c.G, c.B};
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<std::uint8_t>(std::lround(p[k] + (wanted[k] - p[k]) * a));
    }
  }
}

// The font bitmap's letters, scaled: the widths of a text and its ink.
class TLettering {
 public:
  explicit TLettering(const TPicture& font) : font_(font) {
    // The capitals' height: the ink rows of H.
    const int h = GlyphOf('H');
    int top = kGlyphRows, bottom = -1;
    for (int y = 0; y < kGlyphRows; ++y) {
      for (int x = GlyphColumns[h - 1]; x < GlyphColumns[h]; ++x) {
        if (!FontInk(font.Pixel(x, y))) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // The font's capitals carry a rim of their own, as wide as the words' rim here.
    scale_ = (kHintCap + 2 * kOutline) / static_cast<float>(std::max(bottom - top + 1, 1));
    capMiddle_ = static_cast<float>(top + bottom + 1) / 2 * scale_;
  }
  // Where the capitals' middle lies below the top of a line's ink.
  float CapMiddle() const { return capMiddle_; }
  float Width(const std::string& text) const {
    float width = 0;
    for (char ch : text) width += Advance(GlyphOf(ch));
    return width;
  }
  // The ink of a line, as wide as Width and as high as the scaled glyph cells.
  TCoverage Ink(const std::string& text) const {
    std::vector<float> starts;
    float pen = 0;
    for (char ch : text) {
      starts.push_back(pen);
      pen += Advance(GlyphOf(ch));
    }
    const int height = static_cast<int>(std::ceil(kGlyphRows * scale_));
    return Sampled(static_cast<int>(std::ceil(pen)), height, [&](float x, float y) {
      const auto at = std::upper_bound(starts.begin(), starts.end(), x) - starts.begin() - 1;
      const int g = GlyphOf(text[static_cast<std::size_t>(at)]);
      if (g <= 0) return false;
      const int column = static_cast<int>((x - starts[static_cast<std::size_t>(at)]) / scale_);
      const int row = static_cast<int>(y / scale_);
      if (column >= GlyphWidth(g) || row >= kGlyphRows) return false;
      return FontInk(font_.Pixel(GlyphColumns[g - 1] + column, row));
    });
  }

 private:
  float Advance(int glyph) const {
    if (glyph == kGlyphSkipped) return 0;
    if (glyph == kGlyphBlank) return static_cast<float>(kBlankAdvance) * scale_;
    return static_cast<float>(GlyphWidth(glyph)) * scale_ + kTracking;
  }

  const TPicture& font_;
  float scale_ = 1, capMiddle_ = 0;
};

}  // namespace

TPicture LetterPauseHint(const TPicture& plate, const TPicture& font, const std::string& key) {
  TPicture picture = plate;
  // A font bitmap smaller than the glyph layout has no letters to lend.
  if (font.Width < GlyphColumns[kGlyphCount] || font.Height < kGlyphRows) return picture;
  const TLettering letters(font);
  const std::string words[] = {"PRESS", key, "TO PLAY ON"};
  float widths[3];
  float total = 2 * kPartGap;
  for (int i = 0; i < 3; ++i) {
    widths[i] = letters.Width(words[i]) + (i == 1 ? 2 * kCapPadding : 0);
    total += widths[i];
  }
  const float lineTop = kHintMiddle - letters.CapMiddle();
  const auto constant = [](TRgb c) { return [c](float) { return c; }; };
  float x = (static_cast<float>(plate.Width) - total) / 2;
  for (int i = 0; i < 3; ++i) {
    const TCoverage ink = letters.Ink(words[i]);
    const float inkLeft = i == 1 ? x + kCapPadding : x;
    if (i == 1) {
      // The key cap, rim first.
      const int left = static_cast<int>(std::floor(x)) - 3;
      const int top = static_cast<int>(std::floor(kHintMiddle - kCapHalfHeight)) - 3;
      const float x0 = x - static_cast<float>(left), x1 = x0 + widths[i];
      const float y0 = kHintMiddle - kCapHalfHeight - static_cast<float>(top);
      const float y1 = y0 + 2 * kCapHalfHeight;
      const TCoverage cap =
          Sampled(static_cast<int>(widths[i]) + 7, static_cast<int>(2 * kCapHalfHeight) + 7,
                  [&](float px, float py) {
                    const float dx = std::max({x0 + kCapRadius - px, 0.0F, px - (x1 - kCapRadius)});
                    const float dy = std::max({y0 + kCapRadius - py, 0.0F, py - (y1 - kCapRadius)});
                    return dx * dx + dy * dy <= kCapRadius * kCapRadius;
                  });
      Paint(picture, Grown(cap, 2), left, top, constant(kCapRim));
      Paint(picture, cap, left, top, [&](float row) {
        return Mix(
            kCapTop, kCapFoot,
            std::clamp((row - kHintMiddle + kCapHalfHeight) / (2 * kCapHalfHeight), 0.0F, 1.0F));
      });
      Paint(picture, ink, static_cast<int>(std::lround(inkLeft)),
            static_cast<int>(std::lround(lineTop)), constant(kKeyLetters));
    } else {
      const int left = static_cast<int>(std::lround(inkLeft));
      const int top = static_cast<int>(std::lround(lineTop));
      Paint(picture, Grown(ink, static_cast<int>(kOutline)), left, top, constant(kWordRim));
      Paint(picture, ink, left, top, [&](float row) {
        return Mix(kWordTop, kWordFoot,
                   std::clamp((row - kHintMiddle + kHintCap / 2) / kHintCap, 0.0F, 1.0F));
      });
    }
    x += widths[i] + kPartGap;
  }
  return picture;
}

void LoadPauseBanner(const std::string& key, TTextureRef* texture) {
  texture->reset();
  const TPicture picture =
      LetterPauseHint(LoadPicture(kPauseBannerFile), LoadPicture(FontFile(1)), key);
  const TFormat format = Gpu.TextureFormat == FormatUnknown ? FormatA8R8G8B8 : Gpu.TextureFormat;
  TTextureRef made;
  if (Failed(Gpu.Device->CreateTexture(picture.Width, picture.Height, format, &made))) return;
  TLockedRect rect;
  if (Failed(made->LockRect(&rect))) return;
  const int size = TexelSize(format);
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      const std::uint32_t texel = EncodeTexel(format, ColorArgb(255, p[0], p[1], p[2]));
      std::memcpy(rect.Bits + static_cast<std::ptrdiff_t>(y) * rect.Pitch +
                      static_cast<std::ptrdiff_t>(x) * size,
                  &texel, static_cast<std::size_t>(size));
    }
  }
  made->UnlockRect();
  *texture = std::move(made);
}

}  // namespace vz
