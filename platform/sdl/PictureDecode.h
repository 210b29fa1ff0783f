// Decoding picture files with SDL2_image, for the game's two picture loaders (Picture.h and
// TextureLoader.h). The game reads the formats of its data, TGA, known by the name's ".tga" ending
// (it has no mark of its own), and BMP and JPEG, and the PNG of its screenshots, these three known
// by their first bytes; SDL2_image's other decoders are never used. A decoder reads a picture's
// size from its header and allocates (and clears) all of its pixels before it reads any, so a few
// damaged header bytes could make it take gigabytes. While a picture decodes or converts, no single
// allocation through SDL may exceed what kMaxPictureSide x kMaxPictureSide pixels of four bytes
// need, and a picture of more pixels than that does not load.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Picture.h"

namespace vz {

struct TSurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TSurface = std::unique_ptr<SDL_Surface, TSurfaceFree>;

// The picture at `path` as its decoder gives it; empty when it is missing, is no regular file
// (read as every data file, see Files.h), cannot be decoded or is too large, with the reason in
// SDL_GetError().
TSurface DecodePicture(const std::string& path);
// The picture in another SDL pixel format; empty, with the reason in SDL_GetError(), when there
// is not the memory for it.
TSurface ConvertPicture(SDL_Surface& picture, std::uint32_t pixelFormat);

}  // namespace vz
