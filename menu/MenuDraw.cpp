#include "menu/MenuDraw.h"

#include <cstring>

#include "scene/D3DFields.h"
#include "scene/ModelLoader.h"

namespace vz {

TVertexBufferRef MenuQuad;

TResult InitMenuQuad() {
  MenuQuad.reset();
  const TResult r =
      D3D.FD3DDevice->CreateVertexBuffer(4 * sizeof(TTexVertex), kFvfTextured, &MenuQuad);
  if (Failed(r)) return r;
  // The last corner's normal leans up: the label quads were always lit that way.
  const TTexVertex corners[4] = {
      {-0.5F, +0.5F, 0, -1, 0, 0, 0xFFFFFFFFU, 0, 0},
      {+0.5F, +0.5F, 0, -1, 0, 0, 0xFFFFFFFFU, 1, 0},
      {-0.5F, -0.5F, 0, -1, 0, 0, 0xFFFFFFFFU, 0, 1},
      {+0.5F, -0.5F, 0, -1, 1, 0, 0xFFFFFFFFU, 1, 1},
  };
  std::uint8_t* data = nullptr;
  if (Succeeded(MenuQuad->Lock(0, 0, &data))) {
    std::memcpy(data, corners, sizeof corners);
    MenuQuad->Unlock();
  }
  return kResultOk;
}

}  // namespace vz
