// One solid object of the scene: the model slot it is drawn with and its world matrix. Bricks and
// figures (game/Figure.h) build on it; scene/ModelDraw.h draws each kind.
//
// Virtual slot: TryTurn.
#pragma once

#include <cstdint>

#include "platform/LiveCount.h"
#include "platform/Matrix.h"

namespace vz {

class TModel : public TLiveCount<TModel> {
 public:
  TModel(std::uint8_t modelIndex, float x, float y, float z);
  virtual ~TModel() = default;
  TModel(const TModel&) = default;
  TModel& operator=(const TModel&) = default;

  // World := the class-wide turn matrix x World. Only TFigure's own version is called.
  virtual void TryTurn();

  std::uint8_t ModelIndex = 0;  // slot of the model descriptions this object draws (0..4)
  TMatrix World;                // world matrix; its fourth row is the drawn position

  // The turn matrix of TModel's own TryTurn (identity).
  static TMatrix ClassTurnMatrix;
};

}  // namespace vz
