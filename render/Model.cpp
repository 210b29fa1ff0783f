/*
 * Places a model by translation alone and turns it about its own origin.
 */
#include "render/Model.h"

namespace vz {

TMatrix TModel::ClassTurnMatrix = MatrixIdentity();

TModel::TModel(std::uint8_t modelIndex, float x, float y, float z)
    : ModelIndex(modelIndex), World(MatrixTranslation(x, y, z)) {}

// The turn stands on the left, so it acts before the placement.
void TModel::TryTurn() { World = ClassTurnMatrix * World; }

}  // namespace vz
