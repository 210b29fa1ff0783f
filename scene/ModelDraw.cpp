#include "scene/ModelDraw.h"

#include <algorithm>

#include "game/FigShapes.h"
#include "game/GameState.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"

namespace vz {

namespace {

// A textured model: the texture modulates the lit brick material; unbound afterwards.
void DrawTextured(const TDescription& d, const TTextureRef& texture, const TMatrix& world) {
  TRenderDevice& device = *Gpu.Device;
  device.SetTexture(0, texture);
  device.SetTextureStageState(0, TTextureStageState::ColorOp, TopModulate);
  device.SetMaterial(BrickMaterial);
  device.SetStreamSource(0, Gpu.TexModelVertices, sizeof(TTexVertex));
  device.SetVertexShader(kFvfTextured);
  device.SetTransform(TTransformState::World, world);
  device.DrawPrimitive(PtTriangleList, static_cast<std::uint32_t>(d.FirstVertex),
                       static_cast<std::uint32_t>(d.TriangleCount));
  device.SetTexture(0, nullptr);
}

}  // namespace

void DrawModel(const TModel& model) {
  if (!Gpu.Device) return;
  TRenderDevice& device = *Gpu.Device;
  const TDescription& d = Models.ModelDescriptions[model.ModelIndex];
  if (d.Textured) return DrawTextured(d, d.Texture, model.World);
  device.SetStreamSource(0, Gpu.ModelVertices, sizeof(TPlainVertex));
  device.SetVertexShader(kFvfPlain);
  device.SetTransform(TTransformState::World, model.World);
  if (d.SingleMaterial) {
    device.SetMaterial(d.Material);
    device.DrawPrimitive(PtTriangleList, static_cast<std::uint32_t>(d.FirstVertex),
                         static_cast<std::uint32_t>(d.TriangleCount));
    return;
  }
  // One draw per run of triangles of the same material.
  const std::size_t count =
      std::min(static_cast<std::size_t>(d.TriangleCount), d.MaterialIndices.size());
  for (std::size_t i = 0; i < count;) {
    const std::int32_t m = d.MaterialIndices[i];
    std::size_t n = 1;
    while (i + n < count && d.MaterialIndices[i + n] == m) ++n;
    device.SetMaterial(d.Materials[static_cast<std::size_t>(m)]);
    device.DrawPrimitive(
        PtTriangleList,
        static_cast<std::uint32_t>(d.FirstVertex) + 3 * static_cast<std::uint32_t>(i),
        static_cast<std::uint32_t>(n));
    i += n;
  }
}

void DrawBrick(TBrick& brick) {
  // The quality setting takes effect at the next frame for every brick.
  brick.ModelIndex = Scene.BrickQuality;
  if (!Gpu.Device) return;
  DrawTextured(Models.ModelDescriptions[brick.ModelIndex], BrickTexture(brick.TextureNumber),
               brick.World);
}

// The figure is drawn brick by brick: each present cell of its shape, shrunk by Scale about the
// box's centre and, while turning, swung about the pivot 1.5 cells right of the box's left edge
// and 1 cell below its top row.
void DrawFigure(const TFigure& figure) {
  TBrick scratch(CheckRange(figure.TextureNumber, 1, 7), 0, 0, 0);
  const TShapeGrid& shape = Shapes[figure.TextureNumber][CheckRange(figure.Turn, 1, 4)];
  const float shrink = (1 - figure.Scale) * 4 / 2;
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 3; ++j) {
      if (shape[i][j] == 0) continue;
      TMatrix m = figure.ScaleMatrix;
      m._43 = figure.World._43;
      if (figure.Turning) {
        const float px = static_cast<float>(j) - 1.5F, py = 1.0F - static_cast<float>(i);
        m._41 = px;
        m._42 = py;
        m = m * GameState.TurnMatrix;
        m._41 -= px;
        m._42 -= py;
      }
      m._41 += figure.PosX + static_cast<float>(j) * figure.Scale + shrink;
      m._42 += figure.PosY - static_cast<float>(i) * figure.Scale - shrink;
      scratch.World = m;
      DrawBrick(scratch);
    }
  }
}

}  // namespace vz
