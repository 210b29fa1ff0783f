/*
 * Answers whether an action's keys are down and turns key tables into text and back. Each action
 * indexes a list of scan codes; ActionIsDown tests that list against the shared keyboard snapshot,
 * so its answer is as fresh as the last keyboard read. Saved text has two layers: FormatActionKeys
 * and ParseActionKeys handle the name=value entries and leave each value to FormatKeyList and
 * ParseKeyList. A bad entry makes the whole parse give nothing, never a half-filled table.
 */
#include "game/ActionKeys.h"

#include <algorithm>
#include <initializer_list>

#include "common/KeySnapshot.h"
#include "platform/TextFile.h"

namespace vz {

// A copy, so changing it leaves the standard keys alone. The function's local static is built on
// first call, which makes this initialiser independent of the order in which source files set up
// their globals.
TActionKeys ActionKeys = StandardActionKeys();

const char* ActionName(TAction action) {
  static constexpr const char* kNames[kActionCount] = {"Left", "Right",       "Turn",  "SoftDrop",
                                                       "Drop", "DropNoGrace", "Pause", "Leave"};
  return kNames[static_cast<int>(action)];
}

const TActionKeys& StandardActionKeys() {
  static const TActionKeys keys{{{{SC_LEFT},
                                  {SC_RIGHT},
                                  {SC_UP},
                                  {SC_DOWN},
                                  {SC_SPACE},
                                  {SC_LCONTROL, SC_RCONTROL},
                                  {SC_P, SC_PAUSE},
                                  {SC_ESCAPE}}}};
  return keys;
}

bool ActionIsDown(const TActionKeys& keys, TAction action) {
  const auto key = [](int code) { return KeySnapshot.Keys[static_cast<std::size_t>(code)]; };
  for (int code : keys[action]) {
    // The source of the press matters as well as the press. With Space given to Turn, a controller
    // button that presses Space must not turn the figure; it still drops it through the loop
    // below.
    if (KeyIsDown(code) && DownByKeyboard(key(code))) return true;
  }
  // A game controller presses the standard keys: its buttons keep their actions whatever keys
  // the keyboard is given.
  for (int code : StandardActionKeys()[action]) {
    if (KeyIsDown(code) && DownByPad(key(code))) return true;
  }
  return false;
}

std::string ShownKey(const TActionKeys& keys, TAction action) {
  static constexpr const char* kUsual[kActionCount] = {"Left",  "Right", "Up", "Down",
                                                       "Space", "Ctrl",  "P",  "Esc"};
  // The whole list must match for the usual name: DropNoGrace on the left Ctrl alone shows that
  // key's own name, not "Ctrl". The empty test also keeps front() off an empty list.
  if (keys[action] == StandardActionKeys()[action] || keys[action].empty())
    return kUsual[static_cast<int>(action)];
  return KeyNameOfScanCode(keys[action].front());
}

std::array<std::string, 6> HowToPlayLines(const TActionKeys& keys) {
  // "Left, Right: slide": the actions' keys, then what they do.
  const auto line = [&](std::initializer_list<TAction> actions, const char* what) {
    std::string text;
    for (const TAction a : actions) {
      if (!text.empty()) text += ", ";
      text += ShownKey(keys, a);
    }
    text += ": ";
    text += what;
    return text;
  };
  return {line({TAction::Left, TAction::Right}, "slide"),
          line({TAction::Turn}, "turn"),
          line({TAction::SoftDrop}, "fall faster"),
          line({TAction::Drop, TAction::DropNoGrace}, "drop"),
          line({TAction::Pause}, "pause"),
          line({TAction::Leave}, "leave the game")};
}

std::vector<std::string> KeyClashes(const TActionKeys& keys) {
  // Each key with the actions it does, in the order the keys first come.
  std::vector<std::pair<int, std::vector<TAction>>> uses;
  for (int a = 0; a < kActionCount; ++a) {
    const auto action = static_cast<TAction>(a);
    for (const int code : keys[action]) {
      auto use =
          std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == code; });
      // insert may move the vector's storage, so the iterator it returns replaces the old one
      // before use.
      if (use == uses.end()) use = uses.insert(uses.end(), {code, {}});
      // A key listed twice for one action counts once, so "A,A" is no clash.
      if (std::find(use->second.begin(), use->second.end(), action) == use->second.end())
        use->second.push_back(action);
    }
  }
  std::vector<std::string> clashes;
  for (const auto& [code, actions] : uses) {
    if (actions.size() < 2) continue;
    std::string line = KeyNameOfScanCode(code) + " is bound to ";
    for (std::size_t i = 0; i < actions.size(); ++i) {
      // The last name is joined by "and", the earlier ones by commas: "Left, Right and Turn".
      if (i > 0) line += i + 1 == actions.size() ? " and " : ", ";
      line += ActionName(actions[i]);
    }
    clashes.push_back(line);
  }
  return clashes;
}

std::optional<std::vector<int>> ParseKeyList(const std::string& value) {
  std::vector<int> codes;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = value.find(',', at);
    const std::string piece =
        Trimmed(value.substr(at, comma == std::string::npos ? comma : comma - at));
    // One empty piece rejects the whole value, as in "", "A," or "A,,B". A list that parses
    // therefore holds at least one key.
    if (piece.empty()) return std::nullopt;
    const int code = ScanCodeFromKeyName(piece);
    if (code == 0) return std::nullopt;
    codes.push_back(code);
    if (comma == std::string::npos) return codes;
    at = comma + 1;
  }
}

std::string FormatKeyList(const std::vector<int>& codes) {
  std::string text;
  for (int code : codes) {
    if (!text.empty()) text += ',';
    text += KeyNameOfScanCode(code);
  }
  return text;
}

std::string FormatActionKeys(const TActionKeys& keys) {
  std::string text;
  for (int a = 0; a < kActionCount; ++a) {
    const auto action = static_cast<TAction>(a);
    text += std::string(ActionName(action)) + "=" + FormatKeyList(keys[action]) + "\n";
  }
  return text;
}

std::optional<TActionKeys> ParseActionKeys(const std::string& text) {
  TActionKeys keys = StandardActionKeys();
  std::size_t at = 0;
  while (at < text.size()) {
    // The nearer separator ends the entry. npos is the largest size_t, so a separator that is not
    // found loses to one that is, and npos remains only when neither follows.
    const std::size_t end = std::min(text.find(';', at), text.find('\n', at));
    const std::string entry = text.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    // Blank entries, such as those from doubled separators, are skipped rather than refused.
    if (Trimmed(entry).empty()) continue;
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::string name = Trimmed(entry.substr(0, equals));
    int action = 0;
    while (action < kActionCount && name != ActionName(static_cast<TAction>(action))) ++action;
    if (action == kActionCount) return std::nullopt;
    const auto codes = ParseKeyList(entry.substr(equals + 1));
    if (!codes) return std::nullopt;
    // Replaces the action's standard keys rather than adding to them; if an action is named twice,
    // the later entry wins.
    keys[static_cast<TAction>(action)] = *codes;
  }
  return keys;
}

}  // namespace vz
