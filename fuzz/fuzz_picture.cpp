// A picture file through the game's two picture readers: LoadTextureFromFile (into a texture of
// a recording device, keyed on opaque white as the menu labels are) and LoadPicture. The file is
// named as the game names such a picture: .bmp, .jpg or .png after the format's mark, otherwise
// .tga, the one format known only by its name. Both readers see the same picture: same size,
// and every texel the picture's colour (within a step) or keyed away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/RecordingDevice.h"
#include "platform/TextureLoader.h"

namespace {

const char* Extension(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ".bmp";
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ".jpg";
  if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return ".png";
  return ".tga";
}

// Large enough for every seed (24 pixels on the longest side) and for the decoders' paths that
// only show in larger pictures (runs, blocks of 8 x 8 and 16 x 16, rows that wrap); a picture that
// asks for more goes the way of one larger than the game takes.
constexpr int kFuzzPictureSide = 96;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vz::LimitPictureSide(kFuzzPictureSide);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file =
      vz::fuzz::WriteInput(std::string("picture") + Extension(data, size), data, size);

  static vz::TRecordingDevice device;
  device.ClearRecord();
  vz::TTextureRef texture;
  std::string error;
  const vz::TResult result = vz::LoadTextureFromFile(device, file, vz::FormatA8R8G8B8,
                                                     vz::kOpaqueWhiteKey, &texture, &error);
  if (vz::Succeeded(result) != (texture != nullptr)) std::abort();

  std::optional<vz::TPicture> picture;
  try {
    picture = vz::LoadPicture(file);
  } catch (const vz::InOutError&) {
  }
  // A picture without pixels is read, but no device makes a texture of it.
  const bool empty = picture && picture->Width * picture->Height == 0;
  if (picture.has_value() != (texture != nullptr || empty)) std::abort();
  if (!texture) return 0;
  if (texture->Width() != picture->Width || texture->Height() != picture->Height) std::abort();
  for (int y = 0; y < picture->Height; ++y) {
    for (int x = 0; x < picture->Width; ++x) {
      const vz::TColor texel = texture->TexelColor(x, y);
      if (texel == 0) continue;  // keyed away, or black and transparent
      // SDL widens the channels of a 16-bit picture by one rule into 24 bits and by a slightly
      // different one into 32: a step apart at most.
      const std::uint8_t* p = picture->Pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        if (std::abs(static_cast<int>((texel >> shift) & 0xFF) - p[c]) > 1) std::abort();
      }
    }
  }
  return 0;
}
