// The player's keys: which keyboard keys do each of the game's actions. The rules ask "is this
// action's key down", never for a key by its number; the menu keeps its own fixed keys. The table
// is set once at start-up from config.ini's [Keys] section and lives for the whole run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vz {

enum class TAction { Left, Right, Turn, SoftDrop, Drop, DropNoGrace, Pause, Leave };
inline constexpr int kActionCount = 8;

// The action's entry name in [Keys] ("SoftDrop").
const char* ActionName(TAction action);

// Per action, the DirectInput scan codes of its keys (any of them does the action).
struct TActionKeys {
  std::array<std::vector<int>, kActionCount> Codes;
  const std::vector<int>& operator[](TAction a) const { return Codes[static_cast<int>(a)]; }
  std::vector<int>& operator[](TAction a) { return Codes[static_cast<int>(a)]; }
  bool operator==(const TActionKeys&) const = default;
};

// The game's own keys: arrows, Space, either Ctrl, P or Pause, Esc.
const TActionKeys& StandardActionKeys();

// The keys the running game reads; the standard keys until the settings are read.
extern TActionKeys ActionKeys;

// True while the keyboard holds one of the action's keys, or a game controller one of its standard
// keys (controllers keep their buttons whatever keys the keyboard is given).
bool ActionIsDown(const TActionKeys& keys, TAction action);

// The name an action's key goes by on the screen: the usual keys as players call them ("P",
// "Esc"), any other by SDL's name of the action's first key ("F", "Right Shift").
std::string ShownKey(const TActionKeys& keys, TAction action);

// The "How to play" lines for these keys, each action named by the first of its keys: "Left,
// Right: slide", "Up: turn", "Down: fall faster", "Space, Ctrl: drop", "P: pause", "Esc: leave the
// game" for the usual keys; "A, D: slide" when Left is on A and Right on D.
std::array<std::string, 6> HowToPlayLines(const TActionKeys& keys);

// The keys given to more than one action, one line each in the order of the actions' keys: "Space
// is bound to Drop and Pause". Empty when no key does two things at once.
std::vector<std::string> KeyClashes(const TActionKeys& keys);

// One [Keys] value: key names as SDL gives them, separated by commas ("A, Left Ctrl"). Nothing
// when the value holds no key or a name SDL does not know.
std::optional<std::vector<int>> ParseKeyList(const std::string& value);
// The keys as such a value ("Left Ctrl,Right Ctrl").
std::string FormatKeyList(const std::vector<int>& codes);
// Every action's keys as [Keys] lines, one per action in TAction's order ("Left=Left\n..."): what a
// recording needs to play a game again on the same keys.
std::string FormatActionKeys(const TActionKeys& keys);
// Reads what FormatActionKeys writes, its lines also separated by ';' (as a demo's one-line header
// keeps them). Actions it does not name keep the standard keys; nothing when an entry cannot be
// read.
std::optional<TActionKeys> ParseActionKeys(const std::string& text);

}  // namespace vz
