// The rows of a plain bitmap file, read a band at a time: the layout the game's own pictures have
// (BMP with the 40-byte header, 24 bits a pixel, no compression), whole, and no larger than the
// pictures the loaders take. A picture read this way is never held whole in memory beside the
// texture it becomes. Any other file (another BMP layout, a damaged header, rows cut short) is not
// one: the general decoder reads it, or names what is wrong with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vz {

class TPlainBitmap {
 public:
  // The bitmap at `path`, open for reading; empty when it is not such a file, or is larger than
  // the picture loaders take (Picture.h). Never throws.
  static std::optional<TPlainBitmap> Open(const std::string& path);
  ~TPlainBitmap();
  TPlainBitmap(TPlainBitmap&& other) noexcept;
  TPlainBitmap& operator=(TPlainBitmap&&) = delete;
  TPlainBitmap(const TPlainBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Reads rows first .. first + count - 1 (row 0 the top one); false when the file cannot give
  // them (it changed since it was opened). Row() then points at them.
  bool ReadRows(int first, int count);
  // Row y of the rows read last: Width() pixels of three bytes, blue, green and red.
  const std::uint8_t* Row(int y) const;

 private:
  TPlainBitmap() = default;

  int fd_ = -1;
  int width_ = 0, height_ = 0;
  bool bottomUp_ = true;
  std::uint64_t offset_ = 0;  // where the pixels start in the file
  std::uint64_t stride_ = 0;  // bytes a row takes in the file, padded to four
  int first_ = 0, count_ = 0;
  std::vector<std::uint8_t> rows_;
};

}  // namespace vz
