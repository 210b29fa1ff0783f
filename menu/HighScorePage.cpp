#include <string>

#include "font/Font.h"
#include "game/GameState.h"
#include "game/GameTypes.h"
#include "game/HighScores.h"
#include "menu/Menu.h"
#include "menu/MenuDraw.h"
#include "platform/TextFile.h"
#include "scene/GameScene.h"

namespace vz {

namespace {

// The blinking cursor of the name entry: shown or not, switched every 300 ms.
bool g_cursorShown = true;
std::int32_t g_cursorTimer = 300;

// The column of the points, from the glass centre.
constexpr float kPointsX = 6.7F;

THighScoreEntry& EditedEntry() { return HighScores[GameState.GameType][GameState.TablePosition]; }

// What a typed character puts into a name: itself when the font draws it, the plain letter for a
// Latin-1 letter with an accent ("\xEB" e, "\xD8" O), nothing for anything else (control
// characters, signs the font lacks), so that a name holds exactly what the page shows.
char NameCharacter(std::uint8_t typed) {
  // The plain letters of 0xC0..0xFF; none for the signs and the letters without one (AE, thorn,
  // sharp s).
  static constexpr char kPlain[] =
      "AAAAAA\0CEEEEIIIIDNOOOOO\0OUUUUY\0\0"
      "aaaaaa\0ceeeeiiiidnooooo\0ouuuuy\0y";
  static_assert(sizeof kPlain == 0x40 + 1);
  const char ch = typed >= 0xC0 ? kPlain[typed - 0xC0] : static_cast<char>(typed);
  return FontCanDraw(ch) ? ch : '\0';
}

// The name an entry keeps when its name entry ends now: blanks around a name would only shift it
// or leave an empty row.
std::string FinishedName(const std::string& typed) {
  std::string name = Trimmed(typed);
  return name.empty() ? "Anonymous" : name;
}

}  // namespace

void FinishNameEntry() {
  if (MenuState.NameEntryActive == 0) return;
  std::string& name = EditedEntry().PlayerName;
  name = FinishedName(name);
  MenuState.NameEntryActive = 0;
}

THighScoreTable TablesAsSaved() {
  THighScoreTable tables = HighScores;
  if (MenuState.NameEntryActive != 0) {
    std::string& name = tables[GameState.GameType][GameState.TablePosition].PlayerName;
    name = FinishedName("");
  }
  return tables;
}

void NameEntryKeyPress(std::uint8_t ch) {
  if (MenuState.NameEntryActive == 0) return;
  std::string& name = EditedEntry().PlayerName;
  if (ch == 13) {
    FinishNameEntry();
    GameState.KeyEnter = 0;  // this Enter is not a menu press
  } else if (ch == 8) {
    if (!name.empty()) name.pop_back();
  } else if (const char c = NameCharacter(ch); c != '\0' && name.size() < kMaxNameLength) {
    name += c;
  }
}

void DrawHighScorePage(int gameType) {
  static constexpr float kTypeNameX[] = {-3, -3.8F, -3.1F, -2.6F};
  auto text = [](int font, int size, const std::string& s, float dx, float dy) {
    DrawFontText(font, size, s, GlassCentreX + dx, GlassCentreY + dy, 0, 240);
  };
  text(4, 10, "---------------------------", -10.3F, 6.7F);
  text(4, 10, "---------------------------", -10.3F, -7.3F);
  DrawPanel();
  text(2, 10, "High scores", -6, 8.7F);
  text(4, 7, GameTypeName(gameType), kTypeNameX[CheckRange(gameType, 1, 4) - 1], 5.8F);
  const bool typing = MenuState.NameEntryActive != 0;
  for (int i = 1; i <= kHighScoreRanks; ++i) {
    const THighScoreEntry& e = HighScores[gameType][i];
    const float dy = 5.5F - 1.2F * static_cast<float>(i);
    std::string name = e.PlayerName;
    if (typing && gameType == GameState.GameType && i == GameState.TablePosition) {
      if (g_cursorTimer < 0) {
        g_cursorShown = !g_cursorShown;
        g_cursorTimer = 300;
      }
      g_cursorTimer -= static_cast<std::int32_t>(GameState.FrameDelta);
      if (g_cursorShown) name += '|';
    }
    text(i <= 3 ? 2 : 1, 6, name, -10, dy);
    // The points end inside the panel: a long score is drawn smaller.
    const std::string points = std::to_string(e.Points);
    DrawFontText(i <= 3 ? 2 : 4, FittedSize(points, 6, kPanelHalfWidth - kPointsX - 0.2F), points,
                 GlassCentreX + kPointsX, GlassCentreY + dy, 0, 240);
  }
  if (typing) {
    text(2, 7, "Enter your name", -6, -9);
    return;
  }
  // What the page can do: the tables, the replays, the way out; a notice stands in for the hint
  // for a moment.
  text(1, 4, "<  >  other tables", -10, -8.3F);
  if (MenuState.NoticeMs > 0) {
    text(2, 4, MenuState.Notice, 0.5F, -8.3F);
  } else {
    text(1, 4, "1 - 9, 0  watch a replay", 0.5F, -8.3F);
  }
  text(2, 7, "Press Esc to exit", -6, -9.6F);
}

}  // namespace vz
