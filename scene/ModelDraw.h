// Drawing the scene's solid objects, one function per kind: a model (the glass frames) with its
// own materials or texture, a brick in its brick picture at the quality setting, a figure brick by
// brick. Each draws into the current scene and does nothing without a device.
#pragma once

#include <cstdint>

#include "game/Figure.h"
#include "render/Model.h"

namespace vz {

void DrawModel(const TModel& model);
// Takes the quality setting (Scene.BrickQuality) into the brick's ModelIndex first, so a change
// shows at the next frame.
void DrawBrick(TBrick& brick);
void DrawFigure(const TFigure& figure);

}  // namespace vz
