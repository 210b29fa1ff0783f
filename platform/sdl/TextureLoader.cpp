#include "platform/TextureLoader.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/Background.h"
#include "platform/PlainBitmap.h"
#include "platform/sdl/PictureDecode.h"

namespace vz {

namespace {

TResult Fail(TResult result, std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return result;
}

void WriteTexel(std::uint8_t* at, int size, std::uint32_t texel) {
  if (size == 4) {
    std::memcpy(at, &texel, 4);
  } else {
    const auto half = static_cast<std::uint16_t>(texel);
    std::memcpy(at, &half, 2);
  }
}

// Rows of this many texels are converted and handed to the texture at a time: the texels of a
// whole picture are never held in memory beside the texture's own (only a picture read ahead is
// held whole, until its texture takes it).
constexpr std::size_t kBandTexels = 1 << 16;

// Converts the width x height picture whose row y `row(y)` gives, `pixelSize` bytes a pixel read
// by `colorAt`, after readRows(first, count) has made rows first .. first + count - 1 readable,
// into texels of `format`, handing them on a band at a time: put(first, texels of whole rows).
// Every pixel equal to colorKey becomes 0. False when readRows fails.
template <typename ReadRows, typename RowAt, typename ColorAt, typename Put>
bool ConvertRows(int width, int height, TFormat format, TColor colorKey, int pixelSize,
                 ReadRows readRows, RowAt row, ColorAt colorAt, Put put) {
  const auto pitch = static_cast<std::size_t>(width * TexelSize(format));
  const int band = static_cast<int>(std::max<std::size_t>(1, kBandTexels / std::size_t(width)));
  std::vector<std::uint8_t> texels;
  // A loop of its own for each layout and format, so that the compiler makes every one a tight
  // one (a picture has up to a million pixels).
  const auto convert = [&](int first, int count, auto texel) {
    for (int y = first; y < first + count; ++y) {
      const std::uint8_t* source = row(y);
      std::uint8_t* target = texels.data() + static_cast<std::size_t>(y - first) * pitch;
      for (int x = 0; x < width; ++x) {
        TColor pixel = colorAt(source + static_cast<std::ptrdiff_t>(x) * pixelSize);
        if (pixel == colorKey) pixel = 0;  // without a key (0) a pixel of 0 stays as it is
        texel(target, x, pixel);
      }
    }
  };
  for (int first = 0; first < height; first += band) {
    const int count = std::min(band, height - first);
    if (!readRows(first, count)) return false;
    texels.resize(static_cast<std::size_t>(count) * pitch);
    if (format == FormatA8R8G8B8) {
      convert(first, count, [](std::uint8_t* at, int x, TColor pixel) {
        std::memcpy(at + static_cast<std::ptrdiff_t>(x) * 4, &pixel, 4);  // the colour as it is
      });
    } else {
      const int texelSize = TexelSize(format);
      convert(first, count, [format, texelSize](std::uint8_t* at, int x, TColor pixel) {
        WriteTexel(at + static_cast<std::ptrdiff_t>(x) * texelSize, texelSize,
                   EncodeTexel(format, pixel));
      });
    }
    put(first, std::span<const std::uint8_t>(texels));
  }
  return true;
}

// What ConvertRows hands on, put into `texture`.
auto IntoTexture(TTexture& texture) {
  return [&texture](int first, std::span<const std::uint8_t> texels) {
    texture.WriteRows(first, texels);
  };
}

// Fills `texture` with the picture ConvertRows reads, at the texture's size and in its format.
template <typename ReadRows, typename RowAt, typename ColorAt>
bool WritePicture(TTexture& texture, TColor colorKey, int pixelSize, ReadRows readRows, RowAt row,
                  ColorAt colorAt) {
  return ConvertRows(texture.Width(), texture.Height(), texture.Format(), colorKey, pixelSize,
                     readRows, row, colorAt, IntoTexture(texture));
}

// Blue, green, red in that order (a BMP's, and a JPEG's as SDL decodes it): the bytes of a
// TColor.
TColor BlueGreenRed(const std::uint8_t* at) {
  return 0xFF000000U | at[0] | static_cast<TColor>(at[1]) << 8 | static_cast<TColor>(at[2]) << 16;
}

// ConvertRows for a plain bitmap, read from its file a band at a time.
template <typename Put>
bool ConvertPlainBitmap(TPlainBitmap& plain, TFormat format, TColor colorKey, Put put) {
  return ConvertRows(
      plain.Width(), plain.Height(), format, colorKey, 3,
      [&](int first, int count) { return plain.ReadRows(first, count); },
      [&](int y) { return plain.Row(y); }, BlueGreenRed, put);
}

// A picture read ahead: the whole texels of its A8R8G8B8 texture, top row first.
struct TReadAhead {
  std::string Path;
  TColor ColorKey = kNoColorKey;
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Texels;
};

// Being read (ReadPicturesAhead), then read and not yet taken; both touched by the main thread
// only.
std::future<std::vector<TReadAhead>> g_reading;
std::vector<TReadAhead> g_read;

// The picture at `path` as a texture of `format` keyed with colorKey, if it was read ahead so.
std::optional<TReadAhead> TakeReadAhead(const std::string& path, TFormat format, TColor colorKey) {
  if (g_reading.valid()) g_read = g_reading.get();
  if (format != FormatA8R8G8B8) return std::nullopt;
  const auto found = std::find_if(g_read.begin(), g_read.end(), [&](const TReadAhead& p) {
    return p.Path == path && p.ColorKey == colorKey;
  });
  if (found == g_read.end()) return std::nullopt;
  std::optional<TReadAhead> taken(std::move(*found));
  g_read.erase(found);
  return taken;
}

}  // namespace

void ReadPicturesAhead(std::vector<TPictureAhead> pictures) {
  if (g_reading.valid()) g_reading.wait();
  g_read.clear();
  g_reading = std::async(BackgroundLaunch(), [pictures = std::move(pictures)] {
    std::vector<TReadAhead> read;
    for (const TPictureAhead& p : pictures) {
      std::optional<TPlainBitmap> plain = TPlainBitmap::Open(p.Path);
      if (!plain) continue;
      TReadAhead ahead{p.Path, p.ColorKey, plain->Width(), plain->Height(), {}};
      ahead.Texels.reserve(static_cast<std::size_t>(ahead.Width) *
                           static_cast<std::size_t>(ahead.Height) * 4);
      if (ConvertPlainBitmap(
              *plain, FormatA8R8G8B8, p.ColorKey, [&](int, std::span<const std::uint8_t> texels) {
                ahead.Texels.insert(ahead.Texels.end(), texels.begin(), texels.end());
              })) {
        read.push_back(std::move(ahead));
      }
    }
    return read;
  });
}

TResult LoadTextureFromFile(TRenderDevice& device, const std::string& path, TFormat format,
                            TColor colorKey, TTextureRef* texture, std::string* error) {
  texture->reset();
  if (format == FormatUnknown) format = FormatA8R8G8B8;
  TTextureRef made;
  const auto make = [&](int width, int height) {
    const TResult created = device.CreateTexture(width, height, format, &made);
    if (Failed(created)) Fail(created, error, path + ": the device refuses the texture");
    return created;
  };

  if (std::optional<TReadAhead> ahead = TakeReadAhead(path, format, colorKey)) {
    if (const TResult created = make(ahead->Width, ahead->Height); Failed(created)) return created;
    made->WriteRows(0, ahead->Texels);
    *texture = std::move(made);
    return kResultOk;
  }

  // The game's own pictures are plain bitmaps: read a band at a time, straight into the texture.
  if (std::optional<TPlainBitmap> plain = TPlainBitmap::Open(path)) {
    if (const TResult created = make(plain->Width(), plain->Height()); Failed(created))
      return created;
    if (!ConvertPlainBitmap(*plain, format, colorKey, IntoTexture(*made))) {
      return Fail(kResultFail, error, path + ": cannot read the file");
    }
    *texture = std::move(made);
    return kResultOk;
  }

  // Other pictures decode as three bytes a pixel (BMP, JPEG) or as ARGB8888 (TGA with alpha), and
  // are read from there; any other layout is converted to ARGB8888 (SDL's name for a 32-bit value
  // with alpha on top: a TColor) first. Pictures without alpha come out opaque.
  TSurface picture = DecodePicture(path);
  if (!picture) return Fail(kResultFail, error, path + ": " + SDL_GetError());
  const SDL_PixelFormat layout = *picture->format;
  const bool threeBytes = layout.BytesPerPixel == 3 && layout.palette == nullptr;
  if (!threeBytes && layout.format != SDL_PIXELFORMAT_ARGB8888) {
    // The decoded picture goes before the texture is made.
    picture = ConvertPicture(*picture, SDL_PIXELFORMAT_ARGB8888);
    if (!picture) return Fail(kResultOutOfMemory, error, path + ": " + SDL_GetError());
  }
  if (const TResult created = make(picture->w, picture->h); Failed(created)) return created;
  const auto all = [](int, int) { return true; };
  const auto row = [&](int y) {
    return static_cast<const std::uint8_t*>(picture->pixels) +
           static_cast<std::ptrdiff_t>(y) * picture->pitch;
  };
  if (!threeBytes) {
    WritePicture(*made, colorKey, 4, all, row, [](const std::uint8_t* at) {
      TColor pixel;
      std::memcpy(&pixel, at, 4);
      return pixel;
    });
  } else if (layout.Rshift == 16 && layout.Gshift == 8 && layout.Bshift == 0) {
    WritePicture(*made, colorKey, 3, all, row, BlueGreenRed);
  } else {
    WritePicture(*made, colorKey, 3, all, row, [&layout](const std::uint8_t* at) {
      const std::uint32_t value = at[0] | (at[1] << 8) | (at[2] << 16);
      return ColorArgb(255, (value >> layout.Rshift) & 0xFF, (value >> layout.Gshift) & 0xFF,
                       (value >> layout.Bshift) & 0xFF);
    });
  }
  *texture = std::move(made);
  return kResultOk;
}

}  // namespace vz
