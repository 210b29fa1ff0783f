#include "scene/Models.h"

#include <algorithm>

#include "game/FigShapes.h"
#include "game/GameState.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"

namespace vz {

std::uint8_t BrickQuality = 1;

TMatrix TModel::ClassTurnMatrix = MatrixIdentity();

TModel::TModel(std::uint8_t modelIndex, float x, float y, float z)
    : ModelIndex(modelIndex), World(MatrixTranslation(x, y, z)) {}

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

void TModel::Draw() {
  if (!Gpu.Device) return;
  TRenderDevice& device = *Gpu.Device;
  const TDescription& d = Models.ModelDescriptions[ModelIndex];
  if (d.Textured) return DrawTextured(d, d.Texture, World);
  device.SetStreamSource(0, Gpu.ModelVertices, sizeof(TPlainVertex));
  device.SetVertexShader(kFvfPlain);
  device.SetTransform(TTransformState::World, World);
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

void TModel::TryTurn() { World = ClassTurnMatrix * World; }

TBrick::TBrick(std::int32_t textureNumber, float x, float y, float z)
    : TModel(0, x, y, z), TextureNumber(textureNumber) {}

void TBrick::Draw() {
  // The quality setting takes effect at the next frame for every brick.
  ModelIndex = BrickQuality;
  if (!Gpu.Device) return;
  DrawTextured(Models.ModelDescriptions[ModelIndex], BrickTextures[TextureNumber], World);
}

TFigure::TFigure(std::int32_t kind, std::int32_t turn, std::int32_t col, std::int32_t row, float z,
                 float scale)
    : TBrick(kind, static_cast<float>(col), static_cast<float>(row), z) {
  Place(kind, turn, col, row, z, scale);
}

// The figure is drawn brick by brick: each present cell of its shape, shrunk by Scale about the
// box's centre and, while turning, swung about the pivot 1.5 cells right of the box's left edge
// and 1 cell below its top row.
void TFigure::Draw() {
  TBrick scratch(CheckRange(TextureNumber, 1, 7), 0, 0, 0);
  const TShapeGrid& shape = Shapes[TextureNumber][CheckRange(Turn, 1, 4)];
  const float shrink = (1 - Scale) * 4 / 2;
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 3; ++j) {
      if (shape[i][j] == 0) continue;
      TMatrix m = ScaleMatrix;
      m._43 = World._43;
      if (Turning) {
        const float px = static_cast<float>(j) - 1.5F, py = 1.0F - static_cast<float>(i);
        m._41 = px;
        m._42 = py;
        m = m * GameState.TurnMatrix;
        m._41 -= px;
        m._42 -= py;
      }
      m._41 += PosX + static_cast<float>(j) * Scale + shrink;
      m._42 += PosY - static_cast<float>(i) * Scale - shrink;
      scratch.World = m;
      scratch.Draw();
    }
  }
}

}  // namespace vz
