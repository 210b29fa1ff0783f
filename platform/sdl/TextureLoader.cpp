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

  TSurface argb;
  {
    const TSurface loaded = DecodePicture(path);
    if (!loaded) return Fail(kResultFail, error, path + ": " + SDL_GetError());
    // ARGB8888 is SDL's name for a 32-bit value with alpha on top: a TColor. Pictures without
    // alpha come out opaque. The decoded picture goes before the texture is made.
    argb = ConvertPicture(*loaded, SDL_PIXELFORMAT_ARGB8888);
    if (!argb) return Fail(kResultOutOfMemory, error, path + ": " + SDL_GetError());
  }

  TTextureRef made;
  const TResult created = device.CreateTexture(argb->w, argb->h, format, &made);
  if (Failed(created)) return Fail(created, error, path + ": the device refuses the texture");
  TLockedRect rect;
  const TResult locked = made->LockRect(&rect);
  if (Failed(locked)) return Fail(locked, error, path + ": the texture cannot be locked");

  const int texelSize = TexelSize(format);
  for (int y = 0; y < argb->h; ++y) {
    const auto* source = static_cast<const std::uint8_t*>(argb->pixels) +
                         static_cast<std::ptrdiff_t>(y) * argb->pitch;
    std::uint8_t* target = rect.Bits + static_cast<std::ptrdiff_t>(y) * rect.Pitch;
    for (int x = 0; x < argb->w; ++x) {
      TColor pixel;
      std::memcpy(&pixel, source + static_cast<std::ptrdiff_t>(x) * 4, 4);
      if (colorKey != kNoColorKey && pixel == colorKey) pixel = 0;
      WriteTexel(target + static_cast<std::ptrdiff_t>(x) * texelSize, texelSize,
                 EncodeTexel(format, pixel));
    }
  }
  argb.reset();  // before the upload, which holds the texels in the driver beside ours
  made->UnlockRect();
  *texture = std::move(made);
  return kResultOk;
}

}  // namespace vz
