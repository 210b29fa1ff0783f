/*
 * Writes a chosen glass row or figure straight into the shared GameState, without the falling and
 * landing rules.
 */
#include "game/Fixture.h"

#include "game/GameState.h"

namespace vz {

void ApplyFixture(const TFixture& fixture) {
  TGameState& g = GameState;
  switch (fixture.Kind) {
    case TFixture::GlassRow:
      for (int col = 1; col <= kGlassCols; ++col) {
        TGlassCell& cell = Cell(fixture.Value, col);
        // Glass columns count from 1 and the string from 0, so Cells must hold at least kGlassCols
        // characters.
        const char c = fixture.Cells[static_cast<std::size_t>(col - 1)];
        cell.Empty = c == '.' ? 1 : 0;
        if (c != '.') cell.Brick->TextureNumber = c - '0';
      }
      break;
    case TFixture::NextFigure:
      g.NextFigure->Place(fixture.Value, fixture.Turn, kPreviewCol, kPreviewRow, 0, kPreviewScale);
      break;
    case TFixture::CurrentFigure:
      g.CurFigure->Place(fixture.Value, fixture.Turn, kSpawnCol, kSpawnRow, 0, kSpawnScale);
      break;
  }
}

}  // namespace vz
