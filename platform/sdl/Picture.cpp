#include "platform/Picture.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/sdl/PictureDecode.h"

namespace vz {

TPicture LoadPicture(const std::string& path) {
  const TSurface loaded = DecodePicture(path);
  if (!loaded) throw InOutError(path + ": cannot read the picture: " + SDL_GetError());
  const TSurface rgb = ConvertPicture(*loaded, SDL_PIXELFORMAT_RGB24);
  if (!rgb) throw InOutError(path + ": cannot convert the picture: " + SDL_GetError());
  TPicture picture;
  picture.Width = rgb->w;
  picture.Height = rgb->h;
  picture.Rgb.resize(static_cast<std::size_t>(rgb->w) * static_cast<std::size_t>(rgb->h) * 3);
  const auto* pixels = static_cast<const std::uint8_t*>(rgb->pixels);
  for (int y = 0; y < rgb->h; ++y) {
    std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * rgb->pitch, rgb->w * 3,
                picture.Rgb.begin() + static_cast<std::ptrdiff_t>(y) * rgb->w * 3);
  }
  return picture;
}

void SaveBmp(const std::string& path, const TPicture& picture) {
  const std::uint32_t rowSize = (static_cast<std::uint32_t>(picture.Width) * 3 + 3) & ~3U;
  const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(picture.Height);
  std::string data;
  auto put16 = [&](std::uint32_t v) {
    data += static_cast<char>(v & 0xFF);
    data += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  data += "BM";
  put32(54 + imageSize);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(picture.Width));
  put32(static_cast<std::uint32_t>(picture.Height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageSize);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // Rows bottom up, blue-green-red, each padded to four bytes.
  for (int y = picture.Height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < picture.Width; ++x, written += 3) {
      const std::uint8_t* p = picture.Pixel(x, y);
      data += static_cast<char>(p[2]);
      data += static_cast<char>(p[1]);
      data += static_cast<char>(p[0]);
    }
    for (; written < rowSize; ++written) data += '\0';
  }
  WriteFileAtomically(path, data);
}

}  // namespace vz
