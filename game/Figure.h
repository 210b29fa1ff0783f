// Bricks and figures, their data and rules: TBrick is one brick in one of the eight brick
// pictures, TFigure a falling figure laid out brick by brick from its shape. The rules (falling,
// turning, sliding) are in Figure.cpp; scene/ModelDraw.h draws them.
#pragma once

#include <cstdint>

#include "render/Model.h"

namespace vz {

class TBrick : public TModel {
 public:
  TBrick(std::int32_t textureNumber, float x, float y, float z);

  std::int32_t TextureNumber = 1;  // which brick picture (1..8) the brick wears

  float DrawnX() const { return World._41; }
  float DrawnY() const { return World._42; }
  float DrawnZ() const { return World._43; }
};

// A figure: up to 16 bricks in a 4 x 4 box. Its TextureNumber is its kind (1..7).
class TFigure : public TBrick {
 public:
  TFigure(std::int32_t kind, std::int32_t turn, std::int32_t col, std::int32_t row, float z,
          float scale);

  // Starts a turn when the turned shape fits, pushed away from the walls.
  void TryTurn() override;

  std::int32_t Kind() const { return TextureNumber; }

  // Re-initialises the figure as its constructor does; Slide keeps its value.
  void Place(std::int32_t kind, std::int32_t turn, std::int32_t col, std::int32_t row, float z,
             float scale);
  // Grows the drawing size towards target; runs every game frame.
  void GrowScale(float target);
  // One step of the turn animation; runs every game frame while Turning.
  void AnimateTurn();
  // Falls by FrameDelta, lands when supported; runs once every game frame for the current figure.
  void Fall();
  // One step of a sideways slide; runs every game frame while Slide is 1 or 2.
  void SlideLeft();
  void SlideRight();

  // The turn the rules use while Turning: the one after Turn in the direction of TurnForward.
  std::int32_t TargetTurn() const;
  // The turn whose shape is in force: TargetTurn() while turning, Turn otherwise.
  std::int32_t TurnInForce() const { return Turning ? TargetTurn() : Turn; }

  float PosX = 0;          // drawn column of the box's left side
  float PosY = 0;          // drawn row of the box's top; never above Row
  std::int32_t Col = 0;    // column of the box's left side
  std::int32_t Row = 0;    // row of the box's top
  std::int32_t Turn = 1;   // 1..4
  std::uint8_t Slide = 0;  // 0 none, 1 stepping left, 2 stepping right
  TMatrix ScaleMatrix;     // uniform scaling by Scale (identity until the first growth step)
  float Scale = 1;         // drawing size, 1.0 = full brick
  bool Turning = false;    // a turn animation is running
  float TurnAngle = 0;     // radians turned so far

 private:
  void SlideBy(int s);
  bool CanDescendAt(std::int32_t k) const;
  void Land();
};

}  // namespace vz
