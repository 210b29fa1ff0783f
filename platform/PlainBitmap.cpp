/*
 * Checks the header and length of an uncompressed 24-bit BMP once, then reads bands of its rows by
 * position from the open descriptor. Open settles the size, row order, pixel offset and stride,
 * from which ReadRows works out a single range of the file. ReadRows also notes which band it
 * loaded, and Row finds its row from that, so Row needs a successful ReadRows first and a row
 * inside that band.
 */
#include "platform/PlainBitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "platform/Picture.h"

namespace vz {

namespace {

// Goes from the last byte to the first, so the first ends up lowest: 36 01 gives 0x0136. More than
// four bytes would push the high ones out of the result.
std::uint32_t Le(const std::uint8_t* at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  // pread may give fewer bytes than asked, so the loop carries on after them. A return of 0 is the
  // end of the file and fails, as the caller needs the full size.
  while (size > 0) {
    const ssize_t n = pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<TPlainBitmap> TPlainBitmap::Open(const std::string& path) {
  const int maxSide = PictureSideLimit();
  const std::uint64_t maxBytes = kMaxPictureFileBytes;
  TPlainBitmap bitmap;
  // Opened without waiting, as every data file is: a FIFO is not one.
  bitmap.fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // From here on, an early return destroys `bitmap`, and its destructor closes the descriptor.
  if (bitmap.fd_ < 0) return std::nullopt;
  struct stat info {};
  if (fstat(bitmap.fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);
  std::array<std::uint8_t, 54> head{};
  if (fileSize > maxBytes || !ReadAt(bitmap.fd_, 0, head.data(), head.size())) return std::nullopt;
  // The file header (14 bytes), then the 40-byte one: size, width, height, planes, bits a pixel,
  // compression.
  const auto width = static_cast<std::int32_t>(Le(&head[18], 4));
  const auto height = static_cast<std::int32_t>(Le(&head[22], 4));
  // The height is bounded before it is negated below, so the lowest 32-bit value, which has no
  // positive counterpart, never gets there.
  if (head[0] != 'B' || head[1] != 'M' || Le(&head[14], 4) != 40 || Le(&head[26], 2) != 1 ||
      Le(&head[28], 2) != 24 || Le(&head[30], 4) != 0 || width < 1 || width > maxSide ||
      height == 0 || height < -maxSide || height > maxSide) {
    return std::nullopt;
  }
  bitmap.width_ = width;
  bitmap.height_ = height < 0 ? -height : height;
  bitmap.bottomUp_ = height > 0;
  bitmap.offset_ = Le(&head[10], 4);
  // Rounds the row up to four bytes: a width of 5 has 15 bytes of colour and a stride of 16.
  bitmap.stride_ = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
  if (bitmap.offset_ < head.size() ||
      bitmap.offset_ + bitmap.stride_ * static_cast<std::uint64_t>(bitmap.height_) > fileSize) {
    return std::nullopt;
  }
  return bitmap;
}

TPlainBitmap::~TPlainBitmap() {
  if (fd_ >= 0) close(fd_);
}

// Leaves -1 behind, so that the destructor of `other` does not close the descriptor this object
// now owns.
TPlainBitmap::TPlainBitmap(TPlainBitmap&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      width_(other.width_),
      height_(other.height_),
      bottomUp_(other.bottomUp_),
      offset_(other.offset_),
      stride_(other.stride_),
      first_(other.first_),
      count_(other.count_),
      rows_(std::move(other.rows_)) {}

bool TPlainBitmap::ReadRows(int first, int count) {
  if (first < 0 || count < 1 || count > height_ - first) return false;
  // The band lies in one piece in the file: from its last row on, in a bitmap stored bottom up.
  const int fileRow = bottomUp_ ? height_ - first - count : first;
  rows_.resize(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(count));
  first_ = first;
  count_ = count;
  return ReadAt(fd_, offset_ + stride_ * static_cast<std::uint64_t>(fileRow), rows_.data(),
                rows_.size());
}

const std::uint8_t* TPlainBitmap::Row(int y) const {
  // With 10 rows stored bottom up, rows 2 to 4 are file rows 5 to 7 and arrive with row 4 first,
  // so row 2 is at index 2 + 3 - 1 - 2 = 2.
  const int within = bottomUp_ ? first_ + count_ - 1 - y : y - first_;
  return rows_.data() + static_cast<std::size_t>(stride_) * static_cast<std::size_t>(within);
}

}  // namespace vz
