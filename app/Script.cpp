/*
 * Turns the text of key scripts and game demos into a TScript, and turns games, keys and fixtures
 * back into that text. ParseScript goes line by line: a TLineReader hands out the words in order,
 * ParseGameDemoLine takes the lines of a game's header, and the 'at' lines become events sorted by
 * frame. GameDemoHeader writes what ParseGameDemoLine reads, so the two must change together; they
 * share the key names and the table of start fields. A line that breaks the grammar throws
 * InOutError with the file name and line number, and no part of the script is returned.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <utility>

#include "game/Fixture.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/TextFile.h"

namespace vz {

namespace {

// What a script writes before a key's name when a game controller presses it.
constexpr std::string_view kPadPrefix = "pad:";

// Searched from the top in both directions, by exact name (case counts) and by scan code. The last
// value is the character that a keyboard press types along with the key, 0 for none. Demos store
// these names, so renaming an entry makes existing demos that use it fail to load.
const TScriptKey kKeys[] = {
    {"Esc", SC_ESCAPE, 27},
    {"Enter", SC_RETURN, 13},
    {"Space", SC_SPACE, 0},
    {"Up", SC_UP, 0},
    {"Down", SC_DOWN, 0},
    {"Left", SC_LEFT, 0},
    {"Right", SC_RIGHT, 0},
    {"LCtrl", SC_LCONTROL, 0},
    {"RCtrl", SC_RCONTROL, 0},
    {"Pause", SC_PAUSE, 0},
    {"Backspace", SC_BACK, 8},
    {"Tab", SC_TAB, 9},
    {"A", SC_A, 0},
    {"B", SC_B, 0},
    {"C", SC_C, 0},
    {"D", SC_D, 0},
    {"E", SC_E, 0},
    {"F", SC_F, 0},
    {"G", SC_G, 0},
    {"H", SC_H, 0},
    {"I", SC_I, 0},
    {"J", SC_J, 0},
    {"K", SC_K, 0},
    {"L", SC_L, 0},
    {"M", SC_M, 0},
    {"N", SC_N, 0},
    {"O", SC_O, 0},
    {"P", SC_P, 0},
    {"Q", SC_Q, 0},
    {"R", SC_R, 0},
    {"S", SC_S, 0},
    {"T", SC_T, 0},
    {"U", SC_U, 0},
    {"V", SC_V, 0},
    {"W", SC_W, 0},
    {"X", SC_X, 0},
    {"Y", SC_Y, 0},
    {"Z", SC_Z, 0},
    {"0", SC_0, 0},
    {"1", SC_1, 0},
    {"2", SC_2, 0},
    {"3", SC_3, 0},
    {"4", SC_4, 0},
    {"5", SC_5, 0},
    {"6", SC_6, 0},
    {"7", SC_7, 0},
    {"8", SC_8, 0},
    {"9", SC_9, 0},
    // The rest of the keyboard, so that a demo keeps whatever keys a game was played with.
    {"Minus", SC_MINUS, 0},
    {"Equals", SC_EQUALS, 0},
    {"LBracket", SC_LBRACKET, 0},
    {"RBracket", SC_RBRACKET, 0},
    {"Semicolon", SC_SEMICOLON, 0},
    {"Apostrophe", SC_APOSTROPHE, 0},
    {"Grave", SC_GRAVE, 0},
    {"Backslash", SC_BACKSLASH, 0},
    {"Comma", SC_COMMA, 0},
    {"Period", SC_PERIOD, 0},
    {"Slash", SC_SLASH, 0},
    {"LShift", SC_LSHIFT, 0},
    {"RShift", SC_RSHIFT, 0},
    {"LAlt", SC_LMENU, 0},
    {"RAlt", SC_RMENU, 0},
    {"Multiply", SC_MULTIPLY, 0},
    {"CapsLock", SC_CAPITAL, 0},
    {"NumLock", SC_NUMLOCK, 0},
    {"ScrollLock", SC_SCROLL, 0},
    {"F1", SC_F1, 0},
    {"F2", SC_F2, 0},
    {"F3", SC_F3, 0},
    {"F4", SC_F4, 0},
    {"F5", SC_F5, 0},
    {"F6", SC_F6, 0},
    {"F7", SC_F7, 0},
    {"F8", SC_F8, 0},
    {"F9", SC_F9, 0},
    {"F10", SC_F10, 0},
    {"F11", SC_F11, 0},
    {"F12", SC_F12, 0},
    {"KeypadEnter", SC_NUMPADENTER, 0},
    {"Keypad0", SC_NUMPAD0, 0},
    {"Keypad1", SC_NUMPAD1, 0},
    {"Keypad2", SC_NUMPAD2, 0},
    {"Keypad3", SC_NUMPAD3, 0},
    {"Keypad4", SC_NUMPAD4, 0},
    {"Keypad5", SC_NUMPAD5, 0},
    {"Keypad6", SC_NUMPAD6, 0},
    {"Keypad7", SC_NUMPAD7, 0},
    {"Keypad8", SC_NUMPAD8, 0},
    {"Keypad9", SC_NUMPAD9, 0},
    {"KeypadMinus", SC_SUBTRACT, 0},
    {"KeypadPlus", SC_ADD, 0},
    {"KeypadPeriod", SC_DECIMAL, 0},
    {"KeypadDivide", SC_DIVIDE, 0},
    {"Home", SC_HOME, 0},
    {"End", SC_END, 0},
    {"PageUp", SC_PRIOR, 0},
    {"PageDown", SC_NEXT, 0},
    {"Insert", SC_INSERT, 0},
    {"Delete", SC_DELETE, 0},
};

// The whole-number fields of a game's start, by the names its demo gives them.
const std::pair<const char*, std::int64_t TGameStart::*> kStartFields[] = {
    {"GameStartTime", &TGameStart::GameStartTime},
    {"LastFrameTime", &TGameStart::LastFrameTime},
    {"FrameDelta", &TGameStart::FrameDelta},
    {"SideTimer", &TGameStart::SideTimer},
    {"DropTimer", &TGameStart::DropTimer},
    {"TurnTimer", &TGameStart::TurnTimer},
    {"EscTimer", &TGameStart::EscTimer},
    {"PauseTimer", &TGameStart::PauseTimer},
    {"EnterTimer", &TGameStart::EnterTimer},
    {"LandingGraceTimer", &TGameStart::LandingGraceTimer},
    {"Resting", &TGameStart::Resting},
    {"FadeAlpha", &TGameStart::FadeAlpha},
    {"FadingIn", &TGameStart::FadingIn},
    {"FadingOut", &TGameStart::FadingOut},
    {"FadeDone", &TGameStart::FadeDone},
    {"InputLocked", &TGameStart::InputLocked},
    {"SecondsToLineAdd", &TGameStart::SecondsToLineAdd},
    {"FlipActive", &TGameStart::FlipActive},
    {"FlipCol", &TGameStart::FlipCol},
    {"FlipRow", &TGameStart::FlipRow},
    {"FlipKind", &TGameStart::FlipKind},
};

// A float written so that reading it back gives the same bits.
std::string FloatText(float value) {
  // Nine significant digits tell any two floats apart: 0.1f is written as 0.100000001, where the
  // default six digits would lose its last bits.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// One line being taken apart from left to right: each read consumes words from the stream, so the
// order of the calls is the grammar of the line. File is a reference, so the name must outlive the
// reader.
struct TLineReader {
  const std::string& File;
  int Line;
  std::istringstream Words;

  // Callers count on this not returning: ReadKey, for one, dereferences its pointer right after
  // the check that calls it.
  [[noreturn]] void Fail(const std::string& what) const {
    throw InOutError(File + ", line " + std::to_string(Line) + ": " + what);
  }
  std::string Word(const char* what) {
    std::string w;
    if (!(Words >> w)) Fail(std::string("missing ") + what);
    return w;
  }
  // Both bounds are allowed values. The word is parsed into 32 bits, so a limit above 2147483647
  // could not be reached; larger values need Signed or BigNumber.
  long Number(const char* what, long lo, long hi) {
    const std::string w = Word(what);
    std::int32_t v = 0;
    if (!ParseInt(w, v) || v < lo || v > hi) {
      Fail(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi) + ", not " + Quoted(w));
    }
    return v;
  }
  // Goes through 64 bits and allows 2^32 either way, so that signed and unsigned 32-bit values
  // both fit. The check on `last` refuses a number with something behind it, such as 12x.
  std::int64_t Signed(const char* what) {
    const std::string w = Word(what);
    std::int64_t v = 0;
    const char* end = w.data() + w.size();
    const auto [last, ec] = std::from_chars(w.data(), end, v);
    if (ec != std::errc() || last != end || v < -4294967296LL || v > 4294967296LL)
      Fail(std::string(what) + " must be a whole number, not " + Quoted(w));
    return v;
  }
  float Real(const char* what) {
    const std::string w = Word(what);
    char* last = nullptr;
    const float v = std::strtof(w.c_str(), &last);
    // strtof stops quietly at the first character it cannot use, hence the look at what is left.
    // The finite check refuses "inf" and "nan", which strtof accepts, and also a number too large
    // for a float, which comes back as infinity.
    if (w.empty() || *last != '\0' || !std::isfinite(v))
      Fail(std::string(what) + " must be a number, not " + Quoted(w));
    return v;
  }
  // For values that need all 64 bits, such as the generator's state. A minus sign, trailing
  // characters or an overflow fails the line. Word never returns an empty string, so front() has a
  // character to look at.
  std::uint64_t BigNumber(const char* what) {
    const std::string w = Word(what);
    std::uint64_t v = 0;
    const char* end = w.data() + w.size();
    const auto [last, ec] = std::from_chars(w.data(), end, v);
    if (w.front() == '+' || ec != std::errc() || last != end)
      Fail(std::string(what) + " must be a whole number, not '" + w + "'");
    return v;
  }
  // The rest of the line after one separating blank.
  std::string Rest(const char* what) {
    // Blanks beyond the first belong to the text: two blanks before "a" give " a". The stream is
    // used up afterwards, so a later End finds nothing to complain about.
    std::string rest;
    std::getline(Words, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (rest.empty()) Fail(std::string("missing ") + what);
    return rest;
  }
  // To be called once a directive has read all its words; a stray word then fails the line instead
  // of being ignored.
  void End() {
    std::string extra;
    if (Words >> extra) Fail("unexpected " + Quoted(extra) + " at the end of the line");
  }
};

// The key a script names, "pad:" before the name for a game controller's; an unknown name fails
// the line.
const TScriptKey& ReadKey(TLineReader& in, const std::string& word, bool* byPad) {
  // For "pad:Enter" the flag is set and "Enter" is looked up; the error message quotes the word as
  // written, prefix included.
  std::string_view name = word;
  *byPad = name.substr(0, kPadPrefix.size()) == kPadPrefix;
  if (*byPad) name.remove_prefix(kPadPrefix.size());
  const TScriptKey* k = FindScriptKey(std::string(name));
  if (k == nullptr) in.Fail("unknown key " + Quoted(word));
  return *k;
}

// Stays under the 32-bit limit of Number and leaves room for the extra frame that 'tap' adds.
constexpr long kMaxFrame = 2000000000L;

// A recorded demo of hours of play stays far below this.
constexpr std::size_t kScriptLimit = std::size_t{16} << 20;

// One line of a game demo's header; false when the directive is not one of them.
bool ParseGameDemoLine(const std::string& directive, TLineReader& in, TScript& script) {
  // Looked up before any word is read, so that on false the caller can still read the line as
  // something else. A name listed here without a branch of its own below would be read as
  // 'end-glass', which is the final else.
  static const char* const kDirectives[] = {"game", "random", "settings", "start",
                                            "held", "keys",   "end",      "end-glass"};
  if (std::find_if(std::begin(kDirectives), std::end(kDirectives),
                   [&](const char* d) { return directive == d; }) == std::end(kDirectives)) {
    return false;
  }
  if (directive != "game" && !script.Game) in.Fail("'" + directive + "' must follow 'game'");
  if (directive == "game") {
    // Starts from a fresh TGameDemo: a second 'game' line drops whatever header was read before
    // it.
    script.Game.emplace();
    script.Game->Start.GameType = in.Number("game type", 1, 4);
    return true;
  }
  TGameDemo& demo = *script.Game;
  TGameStart& start = demo.Start;
  if (directive == "random") {
    start.RandomAtNewGame = in.BigNumber("generator state");
    start.RandomAfter = in.BigNumber("generator state");
  } else if (directive == "settings") {
    start.RotationSpeed = in.Real("rotation speed");
    start.SideRepeatInterval = in.Number("side-key repeat", 0, 100000);
    start.TurnForward = in.Number("turn direction", 0, 1);
  } else if (directive == "start") {
    std::string name;
    // Fields may come in any order and a repeated one takes its last value; one that is left out
    // keeps the default of TGameStart.
    while (in.Words >> name) {
      const auto field = std::find_if(std::begin(kStartFields), std::end(kStartFields),
                                      [&](const auto& f) { return name == f.first; });
      if (field != std::end(kStartFields)) {
        start.*(field->second) = in.Signed(field->first);
      } else if (name == "FlipAngle") {
        start.FlipAngle = in.Real("FlipAngle");
      } else if (name == "FlipSavedMatrix") {
        for (float& v : start.FlipSavedMatrix) v = in.Real("FlipSavedMatrix");
      } else {
        in.Fail("unknown start field " + Quoted(name));
      }
    }
    // Checked only after the loop, because FlipActive may stand before or after the column and
    // row. Without an active flip the two may hold any number.
    if (start.FlipActive != 0 && (start.FlipCol < 1 || start.FlipCol > kGlassCols ||
                                  start.FlipRow < 1 || start.FlipRow > kGlassRows)) {
      in.Fail("the flipping brick lies outside the glass");
    }
  } else if (directive == "held") {
    std::string name;
    while (in.Words >> name) {
      TScriptKeyPress held;
      held.ScanCode = ReadKey(in, name, &held.ByPad).ScanCode;
      demo.Held.push_back(held);
    }
  } else if (directive == "keys") {
    demo.Keys = in.Rest("key bindings");
  } else if (directive == "end") {
    // Setting EndFrame is what marks the demo as whole: TReplay refuses a demo without it.
    demo.EndFrame = in.Number("frame", 0, kMaxFrame);
    demo.Score = static_cast<std::int32_t>(in.Number("score", 0, 2147483647L));
    demo.Lines = static_cast<std::int32_t>(in.Number("lines", 0, 2147483647L));
  } else {
    const auto row = in.Number("row", 1, kGlassRows);
    std::string cells = in.Word("cells");
    if (cells.size() != kGlassCols || cells.find_first_not_of(".12345678") != std::string::npos)
      in.Fail("a glass row is 10 characters of '.' and '1' to '8', not " + Quoted(cells));
    // The highest row comes first: row kGlassRows goes to index 0 and row 1 to the last. GlassRows
    // uses the same order, and TReplay::Check compares the two arrays directly.
    demo.Glass[static_cast<std::size_t>(kGlassRows - row)] = cells;
  }
  return true;
}

}  // namespace

// The running game's glass in the form of the 'end-glass' lines, highest row number first. A cell
// that is marked empty or has no brick gives '.', otherwise the brick's texture number becomes one
// digit, 3 giving '3'. That holds only for numbers of one digit, and the parser accepts just 1 to
// 8.
std::array<std::string, kGlassRows> GlassRows() {
  std::array<std::string, kGlassRows> rows;
  for (int row = kGlassRows; row >= 1; --row) {
    std::string& line = rows[static_cast<std::size_t>(kGlassRows - row)];
    for (int col = 1; col <= kGlassCols; ++col) {
      const TGlassCell& cell = GameState.Glass[row][col];
      line +=
          cell.Empty != 0 || !cell.Brick ? '.' : static_cast<char>('0' + cell.Brick->TextureNumber);
    }
  }
  return rows;
}

// The 'game' line has to come first, since ParseGameDemoLine refuses the other header lines before
// it. All of this must also stand before the first 'at' line of the demo.
std::string GameDemoHeader(const TGameDemo& demo, std::uint32_t step) {
  const TGameStart& s = demo.Start;
  // Built by appending only: GCC 12 at -O3 takes "literal" + temporary for an overlapping copy.
  std::string text = "# Vexel Zuriz demo\ngame ";
  auto add = [&text](std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) text += part;
  };
  add({std::to_string(s.GameType), "\nrandom ", std::to_string(s.RandomAtNewGame), " ",
       std::to_string(s.RandomAfter), "\nsettings ", FloatText(s.RotationSpeed), " ",
       std::to_string(s.SideRepeatInterval), " ", std::to_string(s.TurnForward), "\nstart"});
  // Driven by the table the parser searches, so a whole-number field added there is both written
  // and read.
  for (const auto& [name, field] : kStartFields) add({" ", name, " ", std::to_string(s.*field)});
  add({" FlipAngle ", FloatText(s.FlipAngle), " FlipSavedMatrix"});
  for (float v : s.FlipSavedMatrix) add({" ", FloatText(v)});
  text += "\nheld";
  for (const TScriptKeyPress& key : demo.Held) {
    // A held key that kKeys does not name is left out, as the parser would fail on it.
    if (const std::string name = ScriptKeyPressName(key); !name.empty()) add({" ", name});
  }
  add({"\nkeys ", demo.Keys, "\n"});
  // A game without a recorded end gets no 'end' and no 'end-glass' lines; the header still parses,
  // but cannot be replayed.
  if (demo.EndFrame) {
    add({"end ", std::to_string(*demo.EndFrame), " ", std::to_string(demo.Score), " ",
         std::to_string(demo.Lines), "\n"});
    for (std::size_t i = 0; i < demo.Glass.size(); ++i)
      add({"end-glass ", std::to_string(kGlassRows - static_cast<int>(i)), " ", demo.Glass[i],
           "\n"});
  }
  add({"step ", std::to_string(step), "\n"});
  return text;
}

// The pointer leads into the static table and stays valid for the whole run; nullptr means an
// unknown name.
const TScriptKey* FindScriptKey(const std::string& name) {
  for (const TScriptKey& k : kKeys) {
    if (name == k.Name) return &k;
  }
  return nullptr;
}

const char* ScriptKeyName(int scanCode) {
  for (const TScriptKey& k : kKeys) {
    if (k.ScanCode == scanCode) return k.Name;
  }
  return nullptr;
}

// Gives the form ReadKey takes back, "Enter" or "pad:Enter"; empty when the table has no name for
// the scan code.
std::string ScriptKeyPressName(TScriptKeyPress key) {
  const char* name = ScriptKeyName(key.ScanCode);
  if (name == nullptr) return {};
  std::string text = key.ByPad ? std::string(kPadPrefix) : std::string();
  text += name;
  return text;
}

// Only the action, such as "down pad:Enter": the 'at' and the frame are not part of it. Empty for
// a key without a name, which callers have to check before writing a line.
std::string ScriptKeyLine(TScriptKeyPress key, bool down) {
  std::string name = ScriptKeyPressName(key);
  if (name.empty()) return {};
  std::string line = down ? "down " : "up ";
  line += name;
  return line;
}

// The action part of an 'at' line for the three fixture kinds, for example "next 3 1" for kind 3
// in turn 1. Other kinds of event give an empty string.
std::string ScriptFixtureLine(const TScriptEvent& e) {
  switch (e.Kind) {
    case TScriptEvent::Glass:
      return "glass " + std::to_string(e.Value) + " " + e.Text;
    case TScriptEvent::Next:
    case TScriptEvent::Current:
      return (e.Kind == TScriptEvent::Next ? "next " : "current ") + std::to_string(e.Value) + " " +
             std::to_string(e.Turn);
    default:
      return {};
  }
}

// Value is the row for Glass and the figure's kind for Next and Current. Other events do nothing
// here, which lets TReplay::BeforeFrame pass in each event without sorting them out first.
void ApplyScriptFixture(const TScriptEvent& e) {
  const int value = static_cast<int>(e.Value);
  switch (e.Kind) {
    case TScriptEvent::Glass:
      return ApplyFixture({TFixture::GlassRow, value, 0, e.Text});
    case TScriptEvent::Next:
      return ApplyFixture({TFixture::NextFigure, value, e.Turn, {}});
    case TScriptEvent::Current:
      return ApplyFixture({TFixture::CurrentFigure, value, e.Turn, {}});
    default:
      return;
  }
}

TScript ParseScript(const std::string& fileName, const std::string& text) {
  TScript script;
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  bool sawAt = false;
  while (std::getline(lines, raw)) {
    // Counted before blank and comment lines are skipped, so that messages give the line as an
    // editor shows it.
    ++lineNumber;
    // A file with Windows line ends would otherwise keep the '\r' in texts and file names, which
    // are taken up to the end of the line.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    TLineReader in{fileName, lineNumber, std::istringstream(raw)};
    const std::string directive = in.Word("directive");
    if (directive == "seed" || directive == "clock" || directive == "step") {
      if (sawAt) in.Fail("'" + directive + "' must come before the first 'at'");
      if (directive == "seed") script.Seed = in.BigNumber("seed");
      // Only the low 32 bits are kept, as the clock is a 32-bit count: 4294967297 becomes 1.
      if (directive == "clock")
        script.ClockStart = static_cast<std::uint32_t>(in.BigNumber("clock") & 0xFFFFFFFFU);
      if (directive == "step") script.Step = static_cast<std::uint32_t>(in.Number("step", 1, 1000));
      in.End();
      continue;
    }
    if (ParseGameDemoLine(directive, in, script)) {
      if (sawAt) in.Fail("'" + directive + "' must come before the first 'at'");
      in.End();
      continue;
    }
    if (directive != "at") in.Fail("unknown directive " + Quoted(directive));
    sawAt = true;
    TScriptEvent e;
    e.Line = lineNumber;
    e.Frame = in.Number("frame", 0, kMaxFrame);
    const std::string what = in.Word("action");
    // Also sets e.ByPad, so it must run before the character is chosen below.
    auto key = [&]() -> const TScriptKey& { return ReadKey(in, in.Word("key"), &e.ByPad); };
    if (what == "step") {
      e.Kind = TScriptEvent::Step;
      e.Value = static_cast<std::uint32_t>(in.Number("step", 1, 1000));
    } else if (what == "down" || what == "up" || what == "tap") {
      const TScriptKey& k = key();
      e.Kind = what == "up" ? TScriptEvent::Up : TScriptEvent::Down;
      e.ScanCode = k.ScanCode;
      // A controller's key types nothing by itself: its characters come as their own events.
      e.Character = e.ByPad ? 0 : k.Character;
      // One line makes two events: "at 10 tap Enter" gives a Down at frame 10 with character 13
      // and an Up at frame 11 with none. The Down is stored here, after checking the line's end so
      // that a bad line fails first; the same event, changed into the Up, is stored by the common
      // code after the branches.
      if (what == "tap") {
        in.End();
        script.Events.push_back(e);
        e.Kind = TScriptEvent::Up;
        e.Character = 0;
        e.Frame += 1;
      }
    } else if (what == "type") {
      e.Kind = TScriptEvent::Type;
      e.Text = in.Rest("text");
    } else if (what == "shot" || what == "dump") {
      e.Kind = what == "shot" ? TScriptEvent::Shot : TScriptEvent::Dump;
      e.Text = in.Rest("file name");
    } else if (what == "quit") {
      e.Kind = TScriptEvent::Quit;
    } else if (what == "window") {
      e.Kind = TScriptEvent::Window;
      e.Value = static_cast<std::uint32_t>(in.Number("width", 16, 16384));
      e.Height = static_cast<int>(in.Number("height", 16, 16384));
    } else if (what == "glass") {
      e.Kind = TScriptEvent::Glass;
      e.Value = static_cast<std::uint32_t>(in.Number("row", 1, 20));
      e.Text = in.Word("pattern");
      if (e.Text.size() != 10 || e.Text.find_first_not_of(".12345678") != std::string::npos) {
        in.Fail("a glass row is 10 characters of '.' and '1' to '8', not " + Quoted(e.Text));
      }
    } else if (what == "next" || what == "current") {
      e.Kind = what == "next" ? TScriptEvent::Next : TScriptEvent::Current;
      e.Value = static_cast<std::uint32_t>(in.Number("kind", 1, 7));
      e.Turn = static_cast<int>(in.Number("turn", 1, 4));
    } else {
      in.Fail("unknown action " + Quoted(what));
    }
    // These three have already taken the rest of the line as their text, blanks included, so there
    // is no end left to check.
    if (e.Kind != TScriptEvent::Type && e.Kind != TScriptEvent::Shot &&
        e.Kind != TScriptEvent::Dump)
      in.End();
    script.Events.push_back(e);
  }
  // Lines may stand in any order, and the Up of a tap lies a frame after its line: "at 5 tap A"
  // followed by "at 5 down B" must become A down, B down, A up. TReplay::BeforeFrame walks the
  // events with one forward index and depends on this order. The sort is stable so that events of
  // the same frame keep the order of the file.
  std::stable_sort(script.Events.begin(), script.Events.end(),
                   [](const TScriptEvent& a, const TScriptEvent& b) { return a.Frame < b.Frame; });
  return script;
}

// A file that does not exist is an error here, unlike in ReadReplay, where it means that the entry
// has no demo.
TScript LoadScript(const std::string& fileName) {
  const auto text = ReadFileIfExists(fileName, kScriptLimit);
  if (!text) throw InOutError(fileName + ": cannot open the script");
  return ParseScript(fileName, *text);
}

}  // namespace vz
