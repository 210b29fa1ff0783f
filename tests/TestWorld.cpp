/*
 * Puts the game's globals into a known state and steps them under a test's control. StartFreshGame
 * resets shapes, clock, random seed and GameState; the glass helpers then edit or print cells, and
 * TPlayer adds a fake keyboard and advances the clock frame by frame. Everything acts on shared
 * globals, so a test has to start a fresh game before it uses the glass helpers.
 */
#include "tests/TestWorld.h"

#include "audio/Sound.h"
#include "common/KeySnapshot.h"
#include "game/FigShapes.h"
#include "game/Fixture.h"
#include "game/GameFrame.h"
#include "game/HighScores.h"
#include "game/StateScreens.h"
#include "menu/Menu.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace vz::test {

std::string GameFile(const std::string& relative) {
  return std::string(VZ_GAME_DIR) + "/" + relative;
}

void LoadShippedShapes() {
  // The file is read on the first call only; later calls copy the saved table back, undoing
  // changes a test made to Shapes.
  static const TShapeTable shipped = [] {
    LoadFigImagesFrom(GameFile(kFigImagesFile));
    return Shapes;
  }();
  Shapes = shipped;
}

void StartFreshGame(std::uint32_t clockStart, std::uint64_t seed) {
  LoadShippedShapes();
  UseVirtualClock(clockStart, 16);
  SeedRandom(seed);
  GameState = TGameState{};
  ReplayedRank = 0;
  CreateRuleObjects();
  NewGame();
  ClearSoundRequests();
}

namespace {

// A glass row as a fixture's cells: '.' empty, otherwise the brick's picture number.
std::string RowCells(int row) {
  std::string cells;
  for (int col = 1; col <= kGlassCols; ++col) {
    const TGlassCell& cell = Cell(row, col);
    cells += cell.Empty != 0 ? '.' : static_cast<char>('0' + cell.Brick->TextureNumber);
  }
  return cells;
}

}  // namespace

void Fill(std::initializer_list<std::pair<int, int>> cells, int texture) {
  for (auto [row, col] : cells) {
    // The fixture takes a whole row, so the present cells are read first and kept. On an empty
    // row, column 3 with texture 8 gives "..8" followed by dots.
    std::string rowCells = RowCells(row);
    rowCells[static_cast<std::size_t>(col - 1)] = static_cast<char>('0' + texture);
    ApplyFixture({TFixture::GlassRow, row, 0, rowCells});
  }
}

void FillRow(int row, std::initializer_list<int> holes, int texture) {
  for (int col = 1; col <= kGlassCols; ++col) {
    bool hole = false;
    for (int h : holes) hole = hole || h == col;
    if (!hole) Fill({{row, col}}, texture);
  }
}

void PutFigure(int kind, int turn, int col, int row) {
  GameState.CurFigure->Place(kind, turn, col, row, 0.0F, 1.0F);
  GameState.CurFigure->Slide = 0;
}

std::string GlassPicture() {
  std::string s;
  // Row 1 is the bottom of the glass, so counting down prints the top first.
  for (int row = kGlassRows; row >= 1; --row) {
    for (int col = 1; col <= kGlassCols; ++col) s += CellFilled(row, col) ? '#' : '.';
    s += '\n';
  }
  return s;
}

TPlayer::TPlayer(int gameType, std::uint64_t seed) {
  // This replaces the whole GameState, so the fields below must be set after it.
  StartFreshGame(1000, seed);
  GameState.GameType = gameType;
  GameState.TablePosition = 11;
  GameState.MenuMode = 0;
  MenuState = TMenuState{};
  for (auto& table : HighScores) {
    for (THighScoreEntry& entry : table) entry = {"Noname", 0};
  }
  SetKeyboardSource(&keyboard_);
  CreateKeyboard();
  InitKeyboard();
  AcquireKeyboard(true);
  KeySnapshot.Ready = true;
}

TPlayer::~TPlayer() {
  ReleaseKeyboard();
  // The source points at the member keyboard_, which is about to be destroyed.
  SetKeyboardSource(nullptr);
  KeySnapshot = TKeySnapshot{};
}

void TPlayer::Frame(std::uint32_t ms) {
  AdvanceClockBy(ms);
  TGameState& g = GameState;
  if (g.InputLocked == 0) PollGameKeys();
  // The flags are read after the key poll, so a change the poll makes to them counts in this same
  // pass.
  if (g.Paused != 0 || g.GameOver != 0 || g.AbortAsked != 0) {
    ReturnToMenu(StateFrame());
  } else {
    GameFrame();
  }
}

}  // namespace vz::test
