// The eight brick textures: one picture, data/models/brick.bmp, tinted eight ways. Textures 1 to
// 7 are the colours of the figure kinds, texture 8 (the picture at 30 %) marks garbage bricks.
#pragma once

#include "platform/Checked.h"
#include "platform/RenderDevice.h"

namespace vz {

inline constexpr const char* kBrickPictureFile = "data/models/brick.bmp";
inline constexpr int kMaxBrickPictureWidth = 2051;

// The textures made so far (BrickTexture makes them).
extern CheckedArray<TTextureRef, 1, 8> BrickTextures;

// Reads the picture the brick textures are made of and lets the textures go, to be made on the
// current device in Gpu.TextureFormat as they are first drawn: the first screen needs only one of
// the eight. Raises InOutError when the picture is missing, unreadable or wider than 2051 pixels.
void InitBrickTextures();
// Brick texture k (1..8), made from the picture when first asked for.
const TTextureRef& BrickTexture(int k);

// The texel one picture pixel (r, g, b) becomes in texture k (1..8) and the given format: opaque
// A8R8G8B8; A4R4G4B4 with alpha bits 0; A1R5G5B5 with the alpha bit set. 0 for other formats.
std::uint32_t BrickTexel(int k, TFormat format, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace vz
