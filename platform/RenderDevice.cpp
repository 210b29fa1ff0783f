/*
 * Does the render device's work that needs no graphics library: vertex layouts, texel conversion,
 * and the main-memory side of vertex buffers and textures. Callers write between a lock and an
 * unlock, and the unlock passes the bytes to a virtual Upload that a device's own subclass can
 * override. A texture's main-memory copy is made on demand, and a subclass may drop it after an
 * upload, so the texture methods first look whether it is there.
 */
#include "platform/RenderDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vz {

// Compares floats exactly, so a light holding a NaN differs even from itself.
bool TLight::operator==(const TLight& o) const {
  auto same = [](TVector3 a, TVector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  return Type == o.Type && Diffuse == o.Diffuse && Specular == o.Specular && Ambient == o.Ambient &&
         same(Position, o.Position) && same(Direction, o.Direction) && Range == o.Range &&
         Attenuation0 == o.Attenuation0 && Attenuation1 == o.Attenuation1 &&
         Attenuation2 == o.Attenuation2;
}

TLight DefaultLight() {
  TLight light;
  light.Type = LightDirectional;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}

TVertexLayout VertexLayout(std::uint32_t fvf) {
  constexpr std::uint32_t known = FvfXyz | FvfNormal | FvfDiffuse | FvfTex1;
  // An unknown flag rejects the whole code, because a part of unknown size would make the record's
  // size wrong.
  if ((fvf & FvfXyz) == 0 || (fvf & ~known) != 0) return {};
  TVertexLayout layout;
  // The position takes the first 12 bytes, and each part present moves the next one on:
  // kFvfTextured gives normal 12, diffuse 24, texture coordinates 28 and size 36, while
  // kFvfColored gives diffuse 12 and size 16.
  int offset = 12;
  if (fvf & FvfNormal) {
    layout.Normal = offset;
    offset += 12;
  }
  if (fvf & FvfDiffuse) {
    layout.Diffuse = offset;
    offset += 4;
  }
  if (fvf & FvfTex1) {
    layout.TexCoord = offset;
    offset += 8;
  }
  layout.Size = offset;
  return layout;
}

std::uint32_t PrimitiveVertexCount(TPrimitiveType type, std::uint32_t count) {
  // Without this, a strip of no triangles would count two vertices.
  if (count == 0) return 0;
  return type == PtTriangleStrip ? count + 2 : count * 3;
}

int TexelSize(TFormat format) {
  switch (format) {
    case FormatA8R8G8B8:
      return 4;
    case FormatA1R5G5B5:
    case FormatA4R4G4B4:
      return 2;
    default:
      return 0;
  }
}

std::uint32_t EncodeTexel(TFormat format, TColor c) {
  const std::uint32_t a = ColorAlpha(c), r = ColorRed(c), g = ColorGreen(c), b = ColorBlue(c);
  switch (format) {
    case FormatA8R8G8B8:
      return c;
    case FormatA4R4G4B4:
      // For example, 0x80FF4020 becomes 0x8F42 here and 0xFD04 in A1R5G5B5.
      return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
    case FormatA1R5G5B5:
      return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    default:
      return 0;
  }
}

TColor DecodeTexel(TFormat format, std::uint32_t t) {
  auto widen4 = [](std::uint32_t v) { return v << 4 | v; };
  // Filling the low bits with the top ones lets the largest value reach full brightness: 31 gives
  // 248 | 7 = 255, and 16 gives 128 | 4 = 132.
  auto widen5 = [](std::uint32_t v) { return v << 3 | v >> 2; };
  switch (format) {
    case FormatA8R8G8B8:
      return t;
    case FormatA4R4G4B4:
      return ColorArgb(widen4(t >> 12 & 0xF), widen4(t >> 8 & 0xF), widen4(t >> 4 & 0xF),
                       widen4(t & 0xF));
    case FormatA1R5G5B5:
      return ColorArgb((t >> 15) ? 0xFF : 0, widen5(t >> 10 & 0x1F), widen5(t >> 5 & 0x1F),
                       widen5(t & 0x1F));
    default:
      return 0;
  }
}

// ---- TVertexBuffer ------------------------------------------------------------------------------

TVertexBuffer::TVertexBuffer(std::uint32_t length, std::uint32_t fvf)
    : bytes_(static_cast<std::uint8_t*>(std::calloc(std::max<std::uint32_t>(length, 1), 1))),
      length_(length),
      fvf_(fvf) {
  // calloc reports failure with null instead of throwing. It is asked for at least one byte
  // because a request for none may also return null, which would look like a failure here.
  if (!bytes_) throw std::bad_alloc();
}

TResult TVertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data) {
  *data = nullptr;
  // Added in 64 bits, so an offset and size near the 32-bit limit cannot wrap round and pass the
  // check. An offset equal to the length is refused even with size 0.
  const std::uint64_t end = size == 0 ? Length() : std::uint64_t{offset} + size;
  if (offset >= Length() || end > Length()) return kResultInvalidCall;
  // The first lock starts the range and later ones stretch it: locking bytes 0 to 16 and then 64
  // to 80 makes Unlock hand over 0 to 80. The bytes between go along with the values they already
  // have.
  if (!locked_) {
    dirtyBegin_ = offset;
    dirtyEnd_ = static_cast<std::uint32_t>(end);
  } else {
    dirtyBegin_ = std::min(dirtyBegin_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, static_cast<std::uint32_t>(end));
  }
  locked_ = true;
  *data = bytes_.get() + offset;
  return kResultOk;
}

TResult TVertexBuffer::Unlock() {
  if (!locked_) return kResultInvalidCall;
  locked_ = false;
  Upload(dirtyBegin_, dirtyEnd_ - dirtyBegin_);
  return kResultOk;
}

// ---- TTexture -----------------------------------------------------------------------------------

TTexture::TTexture(int width, int height, TFormat format)
    : width_(width), height_(height), format_(format) {}

// An existing copy is left alone, since Download could overwrite texels written to it. The resize
// zeroes a new copy, and the zeros stay where Download does nothing.
void TTexture::HoldTexels() {
  if (!texels_.empty()) return;
  texels_.resize(static_cast<std::size_t>(height_) * static_cast<std::size_t>(Pitch()));
  Download(texels_);
}

TResult TTexture::LockRect(TLockedRect* locked) {
  *locked = {};
  if (locked_) return kResultInvalidCall;
  HoldTexels();
  locked_ = true;
  locked->Pitch = Pitch();
  locked->Bits = texels_.data();
  return kResultOk;
}

TResult TTexture::UnlockRect() {
  if (!locked_) return kResultInvalidCall;
  locked_ = false;
  // Upload may drop the texels, so the pointer LockRect gave must not be used after this.
  Upload();
  return kResultOk;
}

TResult TTexture::WriteRows(int first, std::span<const std::uint8_t> rows) {
  const auto pitch = static_cast<std::size_t>(Pitch());
  // `first` may equal the height, but then only an empty span fits. Testing it beforehand keeps
  // the difference from going negative and turning into a huge unsigned number.
  if (locked_ || first < 0 || first > height_ || rows.size() % pitch != 0 ||
      rows.size() / pitch > static_cast<std::size_t>(height_ - first)) {
    return kResultInvalidCall;
  }
  if (rows.empty()) return kResultOk;
  // Rows go through the main-memory copy when there is one, so that it does not fall behind what
  // the device holds.
  if (texels_.empty()) {
    UploadRows(first, rows);
  } else {
    PutRows(first, rows);
  }
  return kResultOk;
}

void TTexture::UploadRows(int first, std::span<const std::uint8_t> rows) { PutRows(first, rows); }

void TTexture::PutRows(int first, std::span<const std::uint8_t> rows) {
  // Upload takes the whole texture, so the other rows must be in memory before the new ones are
  // put in.
  HoldTexels();
  std::copy(
      rows.begin(), rows.end(),
      texels_.begin() + static_cast<std::ptrdiff_t>(first) * static_cast<std::ptrdiff_t>(Pitch()));
  Upload();
}

std::uint32_t TTexture::Texel(int x, int row) const {
  const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(Pitch()) +
                         static_cast<std::size_t>(x) * static_cast<std::size_t>(TexelSize(format_));
  if (TexelSize(format_) == 4) {
    std::uint32_t v;
    // at() checks the texel's last byte, which covers the earlier ones too, and throws when the
    // copy has been dropped. The copy by memcpy needs no alignment.
    std::memcpy(&v, &texels_.at(at + 3) - 3, 4);
    return v;
  }
  std::uint16_t v;
  std::memcpy(&v, &texels_.at(at + 1) - 1, 2);
  return v;
}

// ---- TImage -------------------------------------------------------------------------------------

TColor TImage::Pixel(int x, int y) const {
  // The bounds check covers the buffer as a whole, so x must be below Width: x equal to Width
  // would give the first pixel of the next row.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                          static_cast<std::size_t>(x)) *
                         4;
  return ColorArgb(Rgba.at(at + 3), Rgba.at(at), Rgba.at(at + 1), Rgba.at(at + 2));
}

}  // namespace vz
