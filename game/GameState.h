// All state of the running game: the glass and its bricks, the two figures, the flying rows, the
// sparks, the key flags and hold timers, the fade and the message. One record, GameState, lives
// from start-up to shutdown; NewGame resets the fields a new game resets and leaves the rest.
// Tests start from a fresh record by assigning TGameState{} and calling CreateRuleObjects.
//
// Units: times in 32-bit unsigned milliseconds of the program clock unless a name says seconds;
// speeds in cells per millisecond; angles in radians. The glass has rows 1 (bottom) to 20 (top)
// and columns 1 (left) to 10; the brick of cell (row, column) stands at x = column, y = row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/Figure.h"
#include "platform/Checked.h"
#include "platform/Matrix.h"

namespace vz {

using flag = std::uint8_t;

inline constexpr int kGlassRows = 20;
inline constexpr int kGlassCols = 10;
inline constexpr int kFlyingSlots = 8;

// Where a new current figure and the preview are placed.
inline constexpr int kSpawnCol = 4, kSpawnRow = 20;
inline constexpr float kSpawnScale = 0.5F;
inline constexpr int kPreviewCol = -6, kPreviewRow = 18;
inline constexpr float kPreviewScale = 0.4F;

inline constexpr float kStartFallSpeed = 0.0019F;

struct TGlassCell {
  flag Empty = 1;                 // 1 empty, 0 a brick of the stack
  std::unique_ptr<TBrick> Brick;  // always present while a game exists
};

using TGlassRow = CheckedArray<TGlassCell, 1, kGlassCols>;
using TGlass = CheckedArray<TGlassRow, 1, kGlassRows>;
// A removed row on its way out of the scene; free while its first brick is null.
using TFlyingRow = CheckedArray<std::unique_ptr<TBrick>, 1, kGlassCols>;

// One particle of a hard drop's trail, in a list newest first.
struct TSpark {
  float X = 0, Y = 0;
  std::int32_t Life = 0;  // 180..219 at birth; dropped below 51
  std::int32_t Dir = 1;   // -1 or +1: the way it drifts
  std::unique_ptr<TSpark> Next;

  TSpark() = default;
  TSpark(const TSpark&) = delete;
  TSpark& operator=(const TSpark&) = delete;
  // Frees the older sparks one by one, so a long trail cannot exhaust the stack.
  ~TSpark() {
    while (Next) Next = std::move(Next->Next);
  }
};

struct TGameState {
  TGameState();

  TGlass Glass;
  std::unique_ptr<TFigure> CurFigure;   // the falling figure
  std::unique_ptr<TFigure> NextFigure;  // the preview beside the glass
  CheckedArray<TFlyingRow, 1, kFlyingSlots> FlyingRows;
  std::unique_ptr<TSpark> Sparks;  // head of the list, newest first

  std::int32_t GameType = 0;  // 1 Classic, 2 Advanced, 3 Special, 4 Crazy
  std::int32_t Level = 1;
  std::int32_t Score = 0;
  std::int32_t ShownScore = 0;  // counts up towards Score
  std::int32_t Lines = 0;
  std::int32_t LinesAdded = 0;        // garbage rows pushed in
  std::int32_t SecondsToLineAdd = 0;  // until the next garbage row
  std::int32_t FiguresLanded = 0;
  std::int32_t FiguresPerMinute = 0;
  std::int32_t GameTimeSec = 0;     // whole seconds of play
  std::uint32_t GameStartTime = 0;  // moved forward by every pause
  std::uint32_t PauseStartTime = 0;
  std::int32_t TablePosition = 0;         // rank 1..10 the score would take; 11 none
  float BaseFallSpeed = kStartFallSpeed;  // the level's speed
  float FallSpeed = kStartFallSpeed;      // this frame's speed
  float SlideSpeed = 0.022F;
  std::uint32_t LastFrameTime = 0;
  std::uint32_t FrameDelta = 0;  // at most 100
  flag Resting = 0;              // the current figure lies on the stack in its landing grace
  std::int32_t LandingGraceTimer = 0;
  flag GameOver = 0;
  flag Paused = 0;
  flag AbortAsked = 0;
  flag MenuMode = 1;     // 1 the menu runs, 0 the game
  flag InputLocked = 0;  // a fade between menu and game runs; no key poll
  flag FadingOut = 0;
  flag FadingIn = 0;
  flag FadeDone = 0;
  std::int32_t FadeAlpha = 0;  // 0..255
  std::string MessageText;
  float MessageAlpha = 0;  // drawn while above 10
  std::int32_t MessageFadeDir = 1;
  float MessageFadeRate = 0.11F;
  float MessageOffsetX = 0;
  std::int32_t MessageSize = 0;
  std::int32_t MessageBonus = 0;
  std::int32_t VoiceCycle = 0;  // 0..6: the praise voice of the next big clear
  flag FlipActive = 0;
  std::int32_t FlipCol = 0, FlipRow = 0;
  std::int32_t FlipKind = 0;  // 0..5: axis and sense
  float FlipAngle = 0;
  TMatrix FlipSavedMatrix;
  TMatrix FlipMatrix;
  TMatrix TurnMatrix;

  // Key flags: 1 while the key is down.
  flag KeyLeft = 0, KeyRight = 0, KeyDown = 0, KeyUp = 0, KeySpace = 0, KeyCtrl = 0, KeyEsc = 0,
       KeyEnter = 0, KeyPause = 0, KeyY = 0, KeyN = 0;
  // Hold timers: loaded on a press, counted down while held.
  std::int32_t SideTimer = 260, DropTimer = 1000, TurnTimer = 600, EscTimer = 1000,
               PauseTimer = 1000, EnterTimer = 1000;

  // Settings the rules read ([Options] and [Settings] of config.ini).
  float RotationSpeed = 0.75F;            // degrees per ms of a turn
  std::int32_t SideRepeatInterval = 340;  // first delay of the side-key repeat, ms
  flag TurnForward = 1;                   // 1: turns go 1, 2, 3, 4; 0: 4, 3, 2, 1

  // The random generator's state when the last NewGame began: where a demo starts the game again.
  std::uint64_t RandomAtNewGame = 0;
};

extern TGameState GameState;

// Start-up: creates the glass bricks and both figures and seeds the flip. Needs the shapes.
void CreateRuleObjects();
// Empties every cell and frees every cell's brick.
void ClearGlass();
// Resets the record for a new game.
void NewGame();
// Fills every cell with a new, empty brick at its home position.
void FillGlassWithBricks();

// Row `to` takes the Empty flag and brick picture of every cell of row `from`; bricks stay put.
void CopyRowContents(int from, int to);
// Marks every cell of a row empty.
void EmptyRow(int row);
// True when no cell of the row is empty / when every cell is.
bool RowFull(int row);
bool RowEmpty(int row);

// Frees every brick of every flying-row slot.
void FreeFlyingRows();

// Kind 1..7 and turn 1..4 of a figure's shape cell (i, j): true when it holds a brick.
bool ShapeCell(std::int32_t kind, std::int32_t turn, int i, int j);
// The glass cell at (row, col), which must be in range.
inline TGlassCell& Cell(int row, int col) { return GameState.Glass[row][col]; }
// True when (row, col) lies in the glass and holds a brick of the stack.
bool CellFilled(int row, int col);

}  // namespace vz
