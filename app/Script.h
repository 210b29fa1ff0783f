// Key scripts and demos: a text file of directives that drives a run through the same keyboard
// snapshot, typed characters and clock a player's run uses. A recorded run is written in the same
// format, so a demo replays exactly.
//
//   seed N                 seed of the random generator (before the first 'at')
//   clock MS               first value of the virtual clock
//   step MS                milliseconds the clock advances per frame, from here on
//   at F step MS           change the step from frame F on
//   at F down KEY          KEY goes down before the key poll of frame F (frames count from 0)
//   at F up KEY            KEY goes up
//   at F tap KEY           down at frame F, up at frame F + 1
//                          (KEY as "pad:KEY": a game controller presses it, e.g. "pad:Left")
//   at F type TEXT         the characters of TEXT (the rest of the line) arrive as typed characters
//   at F shot FILE         PNG of the picture frame F presents
//   at F dump FILE         JSON of the state after frame F
//   at F quit              close the window after frame F (the normal shutdown runs)
//   at F window W H        the window's inside becomes W x H pixels before frame F
//   at F glass ROW CELLS   fixture: glass row ROW becomes CELLS ('.' empty, '1'..'8' a brick)
//   at F next KIND TURN    fixture: the preview figure becomes KIND, TURN
//   at F current KIND TURN fixture: the falling figure is placed anew with KIND, TURN
//
// The fixtures go through the rules' ApplyFixture, as the rule tests' do.
//
// A game's demo (what every game records as it goes, and what a high-score entry keeps) starts in
// the middle of a run: its frames count from the game's first frame, and a header before the
// first 'at' says where the game began and where it must end:
//
//   game TYPE              the game type 1..4
//   random A B             the generator when the game began drawing, and after its first frame
//   settings R S T         rotation speed, side-key repeat (ms) and turn direction of the rules
//   start NAME VALUE ...   the rest of the state the game began from (hold timers, fade, flip)
//   held KEY ...           keys that were down when the game began
//   keys TEXT              the key bindings the game was played with
//   end FRAME SCORE LINES  the frame the game ended in, with its score and lines
//   end-glass ROW CELLS    the glass at the end, one line per row (as 'glass' writes them)
//
// Blank lines and lines starting with # are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/GameStart.h"
#include "game/GameState.h"

namespace vz {

// The keys a script may name, with their scan codes and the character a press types (0: none).
struct TScriptKey {
  const char* Name;
  int ScanCode;
  std::uint8_t Character;
};
// The key of a name, or null.
const TScriptKey* FindScriptKey(const std::string& name);
// The name of a scan code's key, or null when scripts cannot name it.
const char* ScriptKeyName(int scanCode);

// A key as a script presses it: from the keyboard, or from a game controller, which scripts name
// with "pad:" before the key's name ("pad:Left").
struct TScriptKeyPress {
  int ScanCode = 0;
  bool ByPad = false;
  bool operator==(const TScriptKeyPress&) const = default;
};
// "Left" or "pad:Left"; "" when scripts cannot name the key.
std::string ScriptKeyPressName(TScriptKeyPress key);
// A script's line for a key going down or up ("down pad:Left"); "" when scripts cannot name it.
std::string ScriptKeyLine(TScriptKeyPress key, bool down);

struct TScriptEvent {
  enum TKind { Step, Down, Up, Type, Shot, Dump, Quit, Glass, Next, Current, Window };
  long Frame = 0;
  TKind Kind = Step;
  int ScanCode = 0;            // Down, Up
  bool ByPad = false;          // Down, Up: a game controller's key
  std::uint8_t Character = 0;  // Down: the character the key types
  std::uint32_t Value = 0;     // Step: ms; Glass: row; Next/Current: kind; Window: width
  int Turn = 0;                // Next/Current
  int Height = 0;              // Window
  std::string Text;            // Type: the characters; Shot/Dump: the file; Glass: the pattern
  int Line = 0;
};

// A fixture event's line as scripts write it ("glass 3 11.1111111", "next 2 1"); "" for any other
// event.
std::string ScriptFixtureLine(const TScriptEvent& e);
// Lays out a fixture event's position through the rules' ApplyFixture; any other event is left
// alone.
void ApplyScriptFixture(const TScriptEvent& e);

// A game's demo header: where the game began and how it ended.
struct TGameDemo {
  TGameStart Start;
  std::vector<TScriptKeyPress> Held;  // keys down when the game began
  std::string Keys;                   // the key bindings, as text
  std::optional<long> EndFrame;
  std::int32_t Score = 0, Lines = 0;
  std::array<std::string, kGlassRows> Glass;  // the glass at the end, top row first
};

// The glass as the demos and state dumps write it: rows from the top, '.' for an empty cell, the
// brick's texture number for a filled one.
std::array<std::string, kGlassRows> GlassRows();

// A game demo's header lines (everything before the first 'at'), ending with its step line.
std::string GameDemoHeader(const TGameDemo& demo, std::uint32_t step);

struct TScript {
  std::optional<TGameDemo> Game;  // a game's demo: the run starts inside its game
  std::optional<std::uint64_t> Seed;
  std::optional<std::uint32_t> ClockStart;
  std::uint32_t Step = 16;           // the step before any 'at F step'
  std::vector<TScriptEvent> Events;  // in frame order (stable: file order within a frame)
  // The last frame any event names.
  long LastFrame() const { return Events.empty() ? 0 : Events.back().Frame; }
};

// Parses a script. Raises InOutError "<file>, line <n>: <what>" for a malformed line.
TScript ParseScript(const std::string& fileName, const std::string& text);
TScript LoadScript(const std::string& fileName);

}  // namespace vz
