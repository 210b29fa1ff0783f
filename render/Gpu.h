// The render device and the vertex buffers that every drawing module shares. The main window
// owns them for the whole run: it creates them at start-up, re-creates them on a full-screen
// restore and drops them all at shutdown. Tests put a recording device here.
#pragma once

#include <memory>

#include "platform/RenderDevice.h"

namespace vz {

struct TGpu {
  std::unique_ptr<TRenderDevice> Device;
  TVertexBufferRef ModelVertices;     // untextured model vertices (position, normal), 24 bytes each
  TVertexBufferRef TexModelVertices;  // textured model vertices, 36 bytes each
  TVertexBufferRef FadeQuad;          // the black fade quad, 16-byte vertices
  TVertexBufferRef EffectsQuad;       // the quad the spark and state pictures are drawn on
  TVertexBufferRef PictureQuad;       // a unit square centred on the origin: labels and backgrounds
  std::int32_t AdapterFormat = 0;     // the pixel format of the screen in use
  std::int32_t BackBufferFormat = 0;  // the full-screen back buffer's format
  TFormat TextureFormat = FormatUnknown;  // every texture is made in this format
};

extern TGpu Gpu;

// Vertices of the model buffers.
inline constexpr std::uint32_t kModelBufferVertices = 300000;

}  // namespace vz
