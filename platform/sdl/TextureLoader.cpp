#include "platform/TextureLoader.h"

#include <cstring>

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

}  // namespace

TResult LoadTextureFromFile(TRenderDevice& device, const std::string& path, TFormat format,
                            TColor colorKey, TTextureRef* texture, std::string* error) {
  texture->reset();
  if (format == FormatUnknown) format = FormatA8R8G8B8;

  // Most pictures decode as three bytes a pixel (BMP, JPEG) or as ARGB8888 (TGA with alpha), and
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
  const int pixelSize = threeBytes ? 3 : 4;

  TTextureRef made;
  const TResult created = device.CreateTexture(picture->w, picture->h, format, &made);
  if (Failed(created)) return Fail(created, error, path + ": the device refuses the texture");
  TLockedRect rect;
  const TResult locked = made->LockRect(&rect);
  if (Failed(locked)) return Fail(locked, error, path + ": the texture cannot be locked");

  // The rows: each pixel read by `colorAt`, keyed, and written by `texel`. A loop of its own for
  // each layout, so that the compiler makes every one a tight one (a picture has up to a million
  // pixels).
  const auto convert = [&](auto colorAt, auto texel) {
    for (int y = 0; y < picture->h; ++y) {
      const auto* source = static_cast<const std::uint8_t*>(picture->pixels) +
                           static_cast<std::ptrdiff_t>(y) * picture->pitch;
      std::uint8_t* target = rect.Bits + static_cast<std::ptrdiff_t>(y) * rect.Pitch;
      for (int x = 0; x < picture->w; ++x) {
        TColor pixel = colorAt(source + static_cast<std::ptrdiff_t>(x) * pixelSize);
        if (pixel == colorKey) pixel = 0;  // without a key (0) a pixel of 0 stays as it is
        texel(target, x, pixel);
      }
    }
  };
  const auto to = [&](auto colorAt) {
    if (format == FormatA8R8G8B8) {
      convert(colorAt, [](std::uint8_t* row, int x, TColor pixel) {
        std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &pixel, 4);  // the colour as it is
      });
    } else {
      const int texelSize = TexelSize(format);
      convert(colorAt, [format, texelSize](std::uint8_t* row, int x, TColor pixel) {
        WriteTexel(row + static_cast<std::ptrdiff_t>(x) * texelSize, texelSize,
                   EncodeTexel(format, pixel));
      });
    }
  };
  if (!threeBytes) {
    to([](const std::uint8_t* at) {
      TColor pixel;
      std::memcpy(&pixel, at, 4);
      return pixel;
    });
  } else if (layout.Rshift == 16 && layout.Gshift == 8 && layout.Bshift == 0) {
    // Blue, green, red in that order (a BMP's, a JPEG's as SDL decodes them): the bytes of a
    // TColor.
    to([](const std::uint8_t* at) {
      return 0xFF000000U | at[0] | static_cast<TColor>(at[1]) << 8 |
             static_cast<TColor>(at[2]) << 16;
    });
  } else {
    to([&layout](const std::uint8_t* at) {
      const std::uint32_t value = at[0] | (at[1] << 8) | (at[2] << 16);
      return ColorArgb(255, (value >> layout.Rshift) & 0xFF, (value >> layout.Gshift) & 0xFF,
                       (value >> layout.Bshift) & 0xFF);
    });
  }
  picture.reset();  // before the upload, which holds the texels in the driver beside ours
  made->UnlockRect();
  *texture = std::move(made);
  return kResultOk;
}

}  // namespace vz
