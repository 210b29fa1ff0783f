// Writing pictures in the formats the game reads (24-bit BMP, 32-bit TGA, JPEG) and the review
// sheet's PNG, and reading any of them back through SDL2_image, the library the game loads them
// with. Every writer throws std::runtime_error naming the file when it cannot write it.
#pragma once

#include <string>

#include "tools/kit/Canvas.h"

namespace vz::content {

// 8-bit value of a 0..1 channel (clamped, rounded to nearest).
int ToByte(float v);

// A 24-bit Windows bitmap, bottom-up rows, alpha ignored.
void WriteBmp24(const std::string& path, const TCanvas& picture);
// An uncompressed 32-bit Targa with 8 alpha bits, top-left origin.
void WriteTga32(const std::string& path, const TCanvas& picture);
// A baseline JPEG; a faint fixed dither keeps dark gradients from banding.
void WriteJpeg(const std::string& path, const TCanvas& picture, int quality);
// Opaque RGB unless withAlpha (icons, which sit on any desktop colour).
void WritePng(const std::string& path, const TCanvas& picture, bool withAlpha = false);

// Reads a BMP, TGA, JPEG or PNG (alpha is 1 where the file has none).
TCanvas ReadPicture(const std::string& path);

// Creates the folders of a file's path.
void MakeParentFolders(const std::string& path);

}  // namespace vz::content
