// Pictures in memory, read from BMP, TGA or JPEG files, and written as 24-bit BMP. The game's
// loaders use them where they need the pixels themselves rather than a texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vz {

// Four times the width and height of the game's largest picture; a picture for a 4K screen fits.
inline constexpr int kMaxPictureSide = 4096;
// The most bytes a picture's file may hold: the largest picture's pixels at four bytes each, and
// room for its header.
inline constexpr std::size_t kMaxPictureFileBytes =
    std::size_t{kMaxPictureSide} * kMaxPictureSide * 4 + (std::size_t{1} << 20);

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;  // three bytes red, green, blue per pixel, top row first

  const std::uint8_t* Pixel(int x, int y) const {
    return &Rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
};

// Reads a picture as 24-bit colour. Raises InOutError naming the file when it is missing or
// cannot be decoded.
TPicture LoadPicture(const std::string& path);
// Lowers the cap on the pictures both loaders take, from 4096 x 4096 pixels to side x side, for the
// picture fuzzer: a few header bytes can ask for millions of pixels, and clearing, converting and
// comparing them would take its time (seconds an input under the sanitizers) from exploring
// what the decoders do with a picture's bytes. The game never calls it.
void LimitPictureSide(int side);
// The most pixels on a side of a picture the loaders take: kMaxPictureSide, unless
// LimitPictureSide lowered it.
int PictureSideLimit();
// Writes a picture as a 24-bit Windows bitmap, safely (old file or new, never a damaged one).
// Raises InOutError on failure.
void SaveBmp(const std::string& path, const TPicture& picture);

}  // namespace vz
