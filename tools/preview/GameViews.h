// Views of the game drawn from the generated files for the review sheet: the game screen of each
// game type, the menu pages, bitmap-font text, and close looks at the meshes. They follow the
// game's drawing steps (placements, render states, lights) so what the sheet shows is close to
// what a player sees.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/kit/Canvas.h"
#include "tools/kit/ModelFile.h"
#include "tools/preview/SoftRaster.h"

namespace vz::content {

// Everything the views draw, read from the game's data tree.
struct TContent {
  explicit TContent(const std::string& gameDir);
  TCanvas BrickPicture;
  std::array<TTexture, 8> Bricks;
  std::array<TMesh, 5> Models;
  std::array<TExpandedMesh, 5> Expanded;
  TTexture MenuBackground;
  std::array<TTexture, 4> GameBackgrounds, Sparks;
  std::array<TTexture, 3> States;
  std::vector<TTexture> MainLabels, OptionLabels, TypeLabels, Values;  // in the game's order
  TTexture Title;
  std::array<TCanvas, 4> Fonts;
  std::array<std::array<TTexture, 52>, 4> Glyphs;
};

constexpr int kViewWidth = 640, kViewHeight = 480;

// The game screen of game type 1..4 with a sample glass; `state` 0 none, else the state
// picture 1 game over, 2 pause, 3 abort.
TCanvas GameView(const TContent& content, int gameType, int state);
// Menu pages: 0 main, 1 options, 4 game types (selected row 1 or 2), 3 high scores.
TCanvas MenuView(const TContent& content, int page);
// The three brick qualities close up, and the eight brick colours in a row.
TCanvas BrickView(const TContent& content);
// One glass frame alone, from the front as in the game or turned to show its depth.
TCanvas FrameView(const TContent& content, int slot, bool turned);
// Lines of text in the four fonts on a dark ground.
TCanvas FontView(const TContent& content, int width, int height);

}  // namespace vz::content
