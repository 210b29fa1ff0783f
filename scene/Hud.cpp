#include "scene/Hud.h"

#include <cmath>

#include "font/Font.h"
#include "game/GameState.h"
#include "game/GameTypes.h"
#include "game/HighScores.h"
#include "render/Camera.h"
#include "scene/GameScene.h"

namespace vz {

namespace {

constexpr int kHudAlpha = 240;

// Where the two columns must end, from the glass centre: the left one before the glass frame,
// the right one before the picture's edge. A longer line (a score of many digits) is drawn
// smaller, from the same place.
constexpr float kLeftColumnEnd = -5.6F;
constexpr float kEdgeMargin = 0.3F;

// The widest a message over the glass may be: the inside of the glass between the front pillars of
// the frame, as seen at the message's depth, less a small margin each side.
constexpr float kMessageMaxWidth = 9.0F;

void Text(int font, int size, const std::string& text, float dx, float dy) {
  const float end = dx < 0 ? kLeftColumnEnd : VisibleHalfWidth(0) - kEdgeMargin;
  DrawFontText(font, FittedSize(text, static_cast<float>(size), end - dx), text, GlassCentreX + dx,
               GlassCentreY + dy, 0, kHudAlpha);
}

std::string TwoDigits(std::int32_t n) {
  std::string s = std::to_string(n);
  return s.size() == 1 ? "0" + s : s;
}

}  // namespace

std::string FormatGameTime(std::int32_t seconds) {
  const std::int32_t m = seconds / 60;
  return TwoDigits(m) + ":" + TwoDigits(seconds - 60 * m);
}

void DrawHudTexts() {
  const TGameState& g = GameState;
  Text(1, 5, "Next:", -13.3F, 7.8F);
  Text(4, 4, "Lines: " + std::to_string(g.Lines), -13.3F, 1.8F);
  Text(4, 4, "Level: " + std::to_string(g.Level), -13.3F, 0.6F);
  Text(1, 4, "Speed: " + std::to_string(g.FiguresPerMinute), -13.3F, -1.8F);
  Text(1, 4,
       g.TablePosition <= 10 ? "Position: " + std::to_string(g.TablePosition) : "Position: None",
       -13.3F, -3.0F);
  Text(1, 5, "Game Time:", 7.2F, 7.8F);
  Text(4, 5, FormatGameTime(g.GameTimeSec), 8.5F, 6.6F);
  Text(1, 5, "Game Type:", 7.3F, 2.3F);
  static constexpr float kTypeNameX[] = {8.1F, 7.5F, 8.05F, 8.35F};
  if (g.GameType >= 1 && g.GameType <= 4) {
    Text(4, 5, GameTypeName(g.GameType), kTypeNameX[g.GameType - 1], 1.1F);
  }
  if (g.TablePosition >= 2) {
    const auto points = RivalPoints();
    Text(1, 4, "Next Score: " + std::to_string(points[g.TablePosition - 1]), 6.7F, -1.8F);
    Text(1, 4, "Best Score: " + std::to_string(points[1]), 6.7F, -3.0F);
  } else {
    Text(2, 4, "You are the best! ", 6.3F, -1.8F);
    Text(2, 4, "Best Score: " + std::to_string(g.Score), 6.65F, -3.0F);
  }
  if (HasGarbageRows(g.GameType)) {
    Text(3, 4, "Time left: " + std::to_string(g.SecondsToLineAdd), 6.8F, -5.3F);
    Text(3, 4, "Lines Added: " + std::to_string(g.LinesAdded), 6.8F, -6.5F);
  }
}

void DrawHudScore() { Text(4, 4, "Scores: " + std::to_string(GameState.ShownScore), -13.3F, 3.0F); }

void DrawReplayMark() { Text(2, 5, "REPLAY", -13.3F, -6.2F); }

void DrawMessage() {
  const TGameState& g = GameState;
  if (!(g.MessageAlpha > 10)) return;
  const int a = static_cast<int>(std::nearbyint(g.MessageAlpha));
  // A message too wide for the glass is drawn smaller, centred on it.
  const auto designed = static_cast<float>(g.MessageSize);
  const float size = FittedSize(g.MessageText, designed, kMessageMaxWidth);
  const float dx = size < designed ? -kMessageMaxWidth / 2 : g.MessageOffsetX;
  DrawFontText(4, size, g.MessageText, GlassCentreX + dx, GlassCentreY + 6.6F, -1.5F, a);
  if (g.MessageBonus != 0) {
    DrawFontText(2, 4, "Bonus " + std::to_string(g.MessageBonus), GlassCentreX - 2.0F,
                 GlassCentreY + 5.9F, -1.5F, a);
  }
}

}  // namespace vz
