// Laying out a position directly, past the normal course of a game: what a key script's fixtures
// and the rule tests use to start from a chosen glass and chosen figures. Nothing in a player's
// game calls it.
#pragma once

#include <string>

namespace vz {

struct TFixture {
  enum TKind { GlassRow, NextFigure, CurrentFigure };
  TKind Kind = GlassRow;
  int Value = 0;      // GlassRow: the row 1..20; a figure: its kind 1..7
  int Turn = 1;       // a figure's turn 1..4
  std::string Cells;  // GlassRow: one character a column, '.' empty, '1'..'8' a brick's picture
};

// GlassRow: each cell of the row becomes empty or a brick of the stack in the given picture (an
// emptied cell keeps its picture). NextFigure: the preview becomes the kind and turn, at its
// place and size. CurrentFigure: the falling figure is placed anew at the top of the glass.
void ApplyFixture(const TFixture& fixture);

}  // namespace vz
