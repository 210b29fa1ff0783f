// Loads a picture file (BMP, TGA or JPEG; PNG for screenshots) into a new texture of a render
// device, the way the game's pictures are loaded: the texture takes the picture's size, holds it
// top row first (row 0 is v = 0) in the requested format, and with a colour key every pixel equal
// to the key becomes transparent black.
#pragma once

#include <string>
#include <vector>

#include "platform/RenderDevice.h"

namespace vz {

// No colour key.
inline constexpr TColor kNoColorKey = 0;
// The key of pictures drawn on white: opaque white becomes transparent black.
inline constexpr TColor kOpaqueWhiteKey = 0xFFFFFFFFU;

// Creates *texture from the picture at `path` (relative to the working directory). `format`
// FormatUnknown means A8R8G8B8. `colorKey` is compared with each pixel as a TColor (pictures
// without alpha read as opaque); kNoColorKey turns keying off. A file that is missing or cannot
// be decoded, or a texture the device refuses, leaves *texture empty and returns a failure code,
// with the reason in *error when error is not null. Nothing is thrown.
TResult LoadTextureFromFile(TRenderDevice& device, const std::string& path, TFormat format,
                            TColor colorKey, TTextureRef* texture, std::string* error = nullptr);

// A picture to read ahead, and the colour key its texture is to have.
struct TPictureAhead {
  std::string Path;
  TColor ColorKey = kNoColorKey;
};
// Begins reading the game's own plain bitmaps among `pictures` beside the main thread
// (Background.h), each converted whole into the texels of an A8R8G8B8 texture with its key:
// LoadTextureFromFile, asked for one of them as such a texture with the same key, then only
// hands the texels over (waiting for the reading if it is not done). Whatever cannot be read
// ahead so, LoadTextureFromFile reads as always, and names what is wrong with it there. Each
// picture is taken once; a new call forgets whatever the last one read and was not taken.
void ReadPicturesAhead(std::vector<TPictureAhead> pictures);

}  // namespace vz
