/*
 * Loads a picture file as tightly packed RGB rows, three bytes a pixel, and writes such a picture
 * as an uncompressed 24-bit BMP. Loading decodes, converts to one layout and copies, throwing
 * InOutError when either of the first two steps fails. Saving builds the whole file in memory
 * before it goes to disk.
 */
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
    // SDL may pad its rows, so pitch can exceed w * 3; copying row by row leaves the padding out.
    std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * rgb->pitch, rgb->w * 3,
                picture.Rgb.begin() + static_cast<std::ptrdiff_t>(y) * rgb->w * 3);
  }
  return picture;
}

void SaveBmp(const std::string& path, const TPicture& picture) {
  const std::uint32_t width = static_cast<std::uint32_t>(picture.Width);
  // Rounds a row up to a multiple of four bytes: a width of 5 gives 15, and (15 + 3) & ~3 is 16.
  const std::uint32_t rowSize = (width * 3 + 3) & ~3U;
  const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(picture.Height);
  constexpr std::uint32_t kHeaderSize = 54;
  // Sized once and filled in place: a big picture is millions of bytes.
  std::string data(kHeaderSize + imageSize, '\0');
  std::size_t at = 0;
  auto put16 = [&](std::uint32_t v) {
    data[at++] = static_cast<char>(v & 0xFF);
    data[at++] = static_cast<char>((v >> 8) & 0xFF);
  };
  // Low half first, so the fields come out little-endian on any machine.
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16('B' | ('M' << 8));
  put32(kHeaderSize + imageSize);
  put32(0);
  put32(kHeaderSize);
  put32(40);
  put32(width);
  // A positive height tells BMP readers that the bottom row comes first, as the loop below writes
  // them.
  put32(static_cast<std::uint32_t>(picture.Height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageSize);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // Rows bottom up, blue-green-red, each padded to four bytes (the padding is already zero).
  for (int y = picture.Height - 1; y >= 0; --y, at += rowSize) {
    const std::uint8_t* p = picture.Rgb.data() + static_cast<std::size_t>(y) * width * 3;
    char* out = &data[at];
    for (std::uint32_t x = 0; x < width; ++x, p += 3, out += 3) {
      out[0] = static_cast<char>(p[2]);
      out[1] = static_cast<char>(p[1]);
      out[2] = static_cast<char>(p[0]);
    }
  }
  WriteFileAtomically(path, data);
}

}  // namespace vz
