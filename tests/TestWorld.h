// Shared set-up for the rule tests: the real figure shapes, a fresh game state on a virtual
// clock with a fixed seed, and small helpers to lay out a glass.
#pragma once

#include <initializer_list>
#include <string>

#include "game/GameState.h"
#include "platform/Keyboard.h"

namespace vz::test {

// The shapes the game ships with (loaded from the build's data tree once).
void LoadShippedShapes();

// A fresh GameState with its rule objects and a new game, on a virtual clock at `clockStart`
// and a generator seeded with `seed`. Clears the recorded sounds.
void StartFreshGame(std::uint32_t clockStart = 1000, std::uint64_t seed = 1);

// Fills the given cells (row, col) with bricks of texture `texture`.
void Fill(std::initializer_list<std::pair<int, int>> cells, int texture = 8);
// Fills every cell of a row except the listed columns.
void FillRow(int row, std::initializer_list<int> holes = {}, int texture = 8);

// Places the current figure with the given kind and turn at (col, row), full size.
void PutFigure(int kind, int turn, int col, int row);

// The glass as text, top row first: '#' filled, '.' empty.
std::string GlassPicture();

// A running game driven the way the idle loop drives it: keys through the keyboard snapshot,
// time through the virtual clock. Starts a fresh game of the given type.
class TPlayer {
 public:
  explicit TPlayer(int gameType = 1, std::uint64_t seed = 1);
  ~TPlayer();
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  void Press(int scanCode) { keyboard_.SetKey(scanCode, true); }
  void Release(int scanCode) { keyboard_.SetKey(scanCode, false); }
  // One idle pass in game mode after `ms` milliseconds: key poll, then the state or game frame.
  void Frame(std::uint32_t ms = 16);
  void Frames(int n, std::uint32_t ms = 16) {
    for (int i = 0; i < n; ++i) Frame(ms);
  }
  TEventKeyboard& Keyboard() { return keyboard_; }

 private:
  TEventKeyboard keyboard_;
};

// Path of a file in the build's game directory.
std::string GameFile(const std::string& relative);

}  // namespace vz::test
