#include "scene/Models.h"

namespace vz {

std::uint8_t BrickQuality = 1;

TMatrix TModel::ClassTurnMatrix = MatrixIdentity();

TModel::TModel(std::uint8_t modelIndex, float x, float y, float z)
    : ModelIndex(modelIndex), World(MatrixTranslation(x, y, z)) {}

// Drawing needs the render device, which the scene hands in when it draws; until a scene is
// attached there is nothing to draw into.
void TModel::Draw() {}

void TModel::TryTurn() { World = ClassTurnMatrix * World; }

TBrick::TBrick(std::int32_t textureNumber, float x, float y, float z)
    : TModel(0, x, y, z), TextureNumber(textureNumber) {}

void TBrick::Draw() {}

TFigure::TFigure(std::int32_t kind, std::int32_t turn, std::int32_t col, std::int32_t row, float z,
                 float scale)
    : TBrick(kind, static_cast<float>(col), static_cast<float>(row), z) {
  Place(kind, turn, col, row, z, scale);
}

void TFigure::Draw() {}

}  // namespace vz
