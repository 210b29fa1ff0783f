/*
 * Keeps the high-score tables in memory, converts them to and from the masked bytes of their file,
 * and draws and edits them. During play UpdateTablePosition moves the score's rank upwards;
 * InsertHighScore then opens a row at that rank and sets NameEntryActive, after which
 * NameEntryKeyPress writes straight into the row that DrawHighScorePage shows. EncodeHighScores
 * and DecodeHighScores share the masks, the end marks and the order of rows, so they can only
 * change together.
 */
#include <algorithm>
#include <limits>

#include "font/Font.h"
#include "game/GameState.h"
#include "menu/Menu.h"
#include "menu/MenuDraw.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "scene/GameScene.h"

namespace vz {

THighScoreTable HighScores;
bool HighScoresLoaded = false;

// Part of the file format: every byte of an entry is XORed with its rank's mask.
const CheckedArray<std::uint8_t, 1, kHighScoreRanks> RankMask = [] {
  // Changing a value garbles that rank's rows in files already saved.
  static constexpr std::uint8_t kMasks[kHighScoreRanks] = {0x5A, 0xC3, 0x2E, 0x91, 0x6B,
                                                           0xD4, 0x37, 0xA8, 0x1F, 0xE6};
  CheckedArray<std::uint8_t, 1, kHighScoreRanks> masks;
  for (int r = 1; r <= kHighScoreRanks; ++r) masks[r] = kMasks[r - 1];
  return masks;
}();

namespace {

constexpr std::uint8_t kNameEnd = 255;
// A space can end the score because a number's text holds only digits and a minus; a name may
// contain spaces and so needs another mark.
constexpr std::uint8_t kScoreEnd = 32;
constexpr std::size_t kMaxNameLength = 18;

// The blinking cursor of the name entry.
std::string g_cursorText = "|";
std::int32_t g_cursorTimer = 300;

// Needs TablePosition to be a rank of the table. The value 11 means the score has no place, and
// InsertHighScore opens no name entry for it.
THighScoreEntry& EditedEntry() { return HighScores[GameState.GameType][GameState.TablePosition]; }

}  // namespace

std::string HighScoresPath() { return UserFile("highscores.dat"); }

// Rows carry no rank or length of their own, so their order is their identity. "Al" with 50 points
// is written as A, l, 255, 5, 0, 32, each byte XORed with the rank's mask; at rank 1 the A, 0x41,
// becomes 0x1B.
std::string EncodeHighScores(const THighScoreTable& table) {
  std::string bytes;
  for (int type = 1; type <= kGameTypes; ++type) {
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
      const THighScoreEntry& e = table[type][rank];
      const std::string plain = e.PlayerName + static_cast<char>(kNameEnd) +
                                std::to_string(e.Points) + static_cast<char>(kScoreEnd);
      for (char c : plain)
        bytes += static_cast<char>(static_cast<std::uint8_t>(c) ^ RankMask[rank]);
    }
  }
  return bytes;
}

// Accepts input of any length: when the bytes run out, the loops stop reading and the remaining
// fields keep what they hold by then.
THighScoreTable DecodeHighScores(const std::string& bytes) {
  THighScoreTable table;
  std::size_t at = 0;
  for (int type = 1; type <= kGameTypes; ++type) {
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
      THighScoreEntry& e = table[type][rank];
      const std::uint8_t mask = RankMask[rank];
      while (at < bytes.size()) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[at++]) ^ mask);
        if (c == kNameEnd) break;
        // Characters beyond the limit are still read, only not stored, so the score that follows
        // starts at the right byte.
        if (e.PlayerName.size() < kMaxNameLength) e.PlayerName += static_cast<char>(c);
      }
      // The score: an optional minus, then digits; it stops at the first other byte and is held
      // within the 32-bit range. The rest of the field up to its end mark is passed over.
      std::int64_t value = 0;
      bool negative = false, digits = true, first = true;
      while (at < bytes.size()) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[at++]) ^ mask);
        if (c == kScoreEnd) break;
        if (first && c == '-') {
          negative = true;
        } else if (digits && c >= '0' && c <= '9') {
          // The cap at every digit keeps the next multiplication within 64 bits, yet lies above
          // the 32-bit range: 99999999999 is held at 4294967296 and then clamped to 2147483647.
          value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
        } else {
          digits = false;
        }
        first = false;
      }
      if (negative) value = -value;
      e.Points = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()));
    }
  }
  return table;
}

void LoadHighScores() {
  const auto bytes = ReadFileIfExists(HighScoresPath());
  if (!bytes) {
    for (auto& table : HighScores) {
      // A row of 0 points gives way to any positive score, as UpdateTablePosition asks for
      // strictly more.
      for (THighScoreEntry& e : table) e = {"Noname", 0};
    }
  } else {
    HighScores = DecodeHighScores(*bytes);
  }
  HighScoresLoaded = true;
}

void SaveHighScores() { WriteFileAtomically(HighScoresPath(), EncodeHighScores(HighScores)); }

void NameEntryKeyPress(std::uint8_t ch) {
  if (MenuState.NameEntryActive == 0) return;
  std::string& name = EditedEntry().PlayerName;
  if (ch == 13) {
    if (name.empty()) name = "Anonymous";
    MenuState.NameEntryActive = 0;
    GameState.KeyEnter = 0;  // this Enter is not a menu press
  } else if (ch == 8) {
    // What the font cannot draw goes first, up to the last drawable character; then one more.
    while (!name.empty() && !FontCanDraw(name.back())) name.pop_back();
    if (!name.empty()) name.pop_back();
  } else if (ch != kNameEnd && name.size() < kMaxNameLength) {
    // Byte 255 ends a name in the file: it can never be part of one.
    name += static_cast<char>(ch);
  }
}

void DrawHighScorePage(int gameType) {
  static constexpr const char* kTypeNames[] = {"Classic", "Advanced", "Special", "Crazy"};
  static constexpr float kTypeNameX[] = {-3, -3.8F, -3.1F, -2.6F};
  auto text = [](int font, int size, const std::string& s, float dx, float dy) {
    DrawFontText(font, size, s, GlassCentreX + dx, GlassCentreY + dy, 0, 240);
  };
  text(4, 10, "---------------------------", -10.3F, 6.7F);
  text(4, 10, "---------------------------", -10.3F, -7.3F);
  DrawPanel();
  text(2, 10, "High scores", -6, 8.7F);
  text(4, 7, kTypeNames[CheckRange(gameType, 1, 4) - 1], kTypeNameX[gameType - 1], 5.8F);
  const bool typing = MenuState.NameEntryActive != 0;
  for (int i = 1; i <= kHighScoreRanks; ++i) {
    const THighScoreEntry& e = HighScores[gameType][i];
    // Rank 1 lies 4.3 above the glass centre and rank 10 lies 6.5 below it.
    const float dy = 5.5F - 1.2F * static_cast<float>(i);
    std::string name = e.PlayerName;
    if (typing && gameType == GameState.GameType && i == GameState.TablePosition) {
      if (g_cursorTimer < 0) {
        g_cursorText = g_cursorText.empty() ? "|" : "";
        g_cursorTimer = 300;
      }
      // Counts down only while the edited row is drawn, so the blinking stands still on the other
      // tables.
      g_cursorTimer -= static_cast<std::int32_t>(GameState.FrameDelta);
      name += g_cursorText;
    }
    text(i <= 3 ? 2 : 1, 6, name, -10, dy);
    text(i <= 3 ? 2 : 4, 6, std::to_string(e.Points), 6.7F, dy);
  }
  text(2, 7, typing ? "Enter your name" : "Press Esc to exit", -6, -9);
}

void UpdateTablePosition() {
  TGameState& g = GameState;
  // Climbs while the row above has fewer points, so a tie stays below the older entry. From 11,
  // with ranks 9 and 10 at 300 and 200, a score of 250 stops at 10. The position never moves back
  // down here.
  for (int k = g.TablePosition - 1; k >= 1 && HighScores[g.GameType][k].Points < g.Score; --k) {
    g.TablePosition = k;
  }
}

void InsertHighScore() {
  TGameState& g = GameState;
  if (g.TablePosition > kHighScoreRanks) {
    MenuState.NameEntryActive = 0;
  } else {
    auto& table = HighScores[g.GameType];
    // Goes from the bottom up so that each row is copied before it is overwritten. For a new rank
    // 8, row 9 moves to 10 and row 8 to 9; the old row 10 drops out.
    for (int rank = kHighScoreRanks; rank > g.TablePosition; --rank) table[rank] = table[rank - 1];
    // Stored before NewGame runs, so the entry does not depend on what that call leaves in the
    // score.
    table[g.TablePosition] = THighScoreEntry{"", g.Score};
    MenuState.NameEntryActive = 1;
    NewGame();
  }
  MenuState.MenuPage = 3;
  MenuState.MenuItem = 1;
  MenuState.HighScoreView = g.GameType;
}

}  // namespace vz
