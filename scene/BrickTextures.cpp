#include "scene/BrickTextures.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/Errors.h"
#include "platform/Picture.h"
#include "render/Gpu.h"

namespace vz {

CheckedArray<TTextureRef, 1, 8> BrickTextures;

namespace {

// The picture the textures are made of: read by InitBrickTextures, kept for the textures to come.
std::optional<TPicture> g_brickPicture;

struct TFactors {
  float R, G, B;
};

const CheckedArray<TFactors, 1, 8> kBrickColourFactors = [] {
  CheckedArray<TFactors, 1, 8> f;
  f[1] = {1, 1, 1};
  f[2] = {1, 0, 0};
  f[3] = {0, 1, 0};
  f[4] = {0, 0, 1};
  f[5] = {1, 1, 0};
  f[6] = {1, 0, 1};
  f[7] = {0, 1, 1};
  f[8] = {0.3F, 0.3F, 0.3F};
  return f;
}();

// Rounded to the nearest integer, halves to even, from the exact product with the 32-bit factor.
std::uint32_t Tint(std::uint8_t channel, float factor) {
  // The wide product matters near halves: 255 * 0.3F is just above 76.5 and gives 77, while a
  // float product would round to 76.5 and give 76.
  return static_cast<std::uint32_t>(
      std::nearbyint(static_cast<long double>(channel) * static_cast<long double>(factor)));
}

// Every channel value tinted by `factor`: a brick texture takes its texels from three of these
// rather than rounding a long double for each channel of each texel.
std::array<std::uint32_t, 256> TintTable(float factor) {
  std::array<std::uint32_t, 256> table{};
  for (int v = 0; v < 256; ++v)
    table[static_cast<std::size_t>(v)] = Tint(static_cast<std::uint8_t>(v), factor);
  return table;
}

std::uint32_t PackTexel(TFormat format, std::uint32_t tr, std::uint32_t tg, std::uint32_t tb) {
  switch (format) {
    case FormatA8R8G8B8:
      return 0xFF000000U | tr << 16 | tg << 8 | tb;
    case FormatA4R4G4B4:
      return (tr / 16) << 8 | (tg / 16) << 4 | (tb / 16);
    case FormatA1R5G5B5:
      // Keeps the top five bits of each channel: 77 becomes 9, 255 becomes 31.
      return 0x8000U | (tr >> 3) << 10 | (tg >> 3) << 5 | (tb >> 3);
    default:
      return 0;
  }
}

}  // namespace

std::uint32_t BrickTexel(int k, TFormat format, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const TFactors& f = kBrickColourFactors[k];
  return PackTexel(format, Tint(r, f.R), Tint(g, f.G), Tint(b, f.B));
}

void InitBrickTextures() {
  TPicture picture = LoadPicture(kBrickPictureFile);
  if (picture.Width > kMaxBrickPictureWidth) {
    throw InOutError(std::string(kBrickPictureFile) + ": the picture is wider than " +
                     std::to_string(kMaxBrickPictureWidth) + " pixels");
  }
  for (TTextureRef& t : BrickTextures) t.reset();
  g_brickPicture = std::move(picture);
}

const TTextureRef& BrickTexture(int k) {
  TTextureRef& texture = BrickTextures[k];
  if (texture || !g_brickPicture) return texture;
  const TPicture& picture = *g_brickPicture;
  const TFormat format = Gpu.TextureFormat;
  const int size = TexelSize(format);
  if (Failed(Gpu.Device->CreateTexture(picture.Width, picture.Height, format, &texture)))
    return texture;
  TLockedRect locked;
  if (Failed(texture->LockRect(&locked))) return texture;
  const TFactors& f = kBrickColourFactors[k];
  const auto red = TintTable(f.R), green = TintTable(f.G), blue = TintTable(f.B);
  for (int y = 0; y < picture.Height; ++y) {
    // The texture holds the picture bottom row first.
    std::uint8_t* row =
        locked.Bits + static_cast<std::ptrdiff_t>(picture.Height - 1 - y) * locked.Pitch;
    for (int x = 0; x < picture.Width; ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      const std::uint32_t texel = PackTexel(format, red[p[0]], green[p[1]], blue[p[2]]);
      std::memcpy(row + static_cast<std::ptrdiff_t>(x) * size, &texel,
                  static_cast<std::size_t>(size));
    }
  }
  texture->UnlockRect();
  return texture;
}

}  // namespace vz
