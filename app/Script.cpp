#include "app/Script.h"

#include <algorithm>
#include <sstream>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/TextFile.h"

namespace vz {

namespace {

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
};

struct TLineReader {
  const std::string& File;
  int Line;
  std::istringstream Words;

  [[noreturn]] void Fail(const std::string& what) const {
    throw InOutError(File + ", line " + std::to_string(Line) + ": " + what);
  }
  std::string Word(const char* what) {
    std::string w;
    if (!(Words >> w)) Fail(std::string("missing ") + what);
    return w;
  }
  long Number(const char* what, long lo, long hi) {
    const std::string w = Word(what);
    std::int32_t v = 0;
    if (!ParseInt(w, v) || v < lo || v > hi) {
      Fail(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi) + ", not " + Quoted(w));
    }
    return v;
  }
  std::uint64_t BigNumber(const char* what) {
    const std::string w = Word(what);
    if (w.empty() || w.size() > 19 ||
        !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      Fail(std::string(what) + " must be a whole number, not '" + w + "'");
    }
    return std::stoull(w);
  }
  // The rest of the line after one separating blank.
  std::string Rest(const char* what) {
    std::string rest;
    std::getline(Words, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (rest.empty()) Fail(std::string("missing ") + what);
    return rest;
  }
  void End() {
    std::string extra;
    if (Words >> extra) Fail("unexpected " + Quoted(extra) + " at the end of the line");
  }
};

constexpr long kMaxFrame = 2000000000L;

// A recorded demo of hours of play stays far below this.
constexpr std::size_t kScriptLimit = std::size_t{16} << 20;

}  // namespace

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

TScript ParseScript(const std::string& fileName, const std::string& text) {
  TScript script;
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  bool sawAt = false;
  while (std::getline(lines, raw)) {
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    TLineReader in{fileName, lineNumber, std::istringstream(raw)};
    const std::string directive = in.Word("directive");
    if (directive == "seed" || directive == "clock" || directive == "step") {
      if (sawAt) in.Fail("'" + directive + "' must come before the first 'at'");
      if (directive == "seed") script.Seed = in.BigNumber("seed");
      if (directive == "clock")
        script.ClockStart = static_cast<std::uint32_t>(in.BigNumber("clock") & 0xFFFFFFFFU);
      if (directive == "step") script.Step = static_cast<std::uint32_t>(in.Number("step", 1, 1000));
      in.End();
      continue;
    }
    if (directive != "at") in.Fail("unknown directive " + Quoted(directive));
    sawAt = true;
    TScriptEvent e;
    e.Line = lineNumber;
    e.Frame = in.Number("frame", 0, kMaxFrame);
    const std::string what = in.Word("action");
    auto key = [&]() -> const TScriptKey& {
      const std::string name = in.Word("key");
      const TScriptKey* k = FindScriptKey(name);
      if (k == nullptr) in.Fail("unknown key " + Quoted(name));
      return *k;
    };
    if (what == "step") {
      e.Kind = TScriptEvent::Step;
      e.Value = static_cast<std::uint32_t>(in.Number("step", 1, 1000));
    } else if (what == "down" || what == "up" || what == "tap") {
      const TScriptKey& k = key();
      e.Kind = what == "up" ? TScriptEvent::Up : TScriptEvent::Down;
      e.ScanCode = k.ScanCode;
      e.Character = k.Character;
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
    if (e.Kind != TScriptEvent::Type && e.Kind != TScriptEvent::Shot &&
        e.Kind != TScriptEvent::Dump)
      in.End();
    script.Events.push_back(e);
  }
  std::stable_sort(script.Events.begin(), script.Events.end(),
                   [](const TScriptEvent& a, const TScriptEvent& b) { return a.Frame < b.Frame; });
  return script;
}

TScript LoadScript(const std::string& fileName) {
  const auto text = ReadFileIfExists(fileName, kScriptLimit);
  if (!text) throw InOutError(fileName + ": cannot open the script");
  return ParseScript(fileName, *text);
}

}  // namespace vz
