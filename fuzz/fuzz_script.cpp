// A key script or demo through ParseScript. A script it refuses raises InOutError; one it takes
// has its events in frame order, each within the ranges its directive allows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Script.h"
#include "platform/Errors.h"

namespace {

// Checks the fields that matter for the event's kind; the others are ignored, so a Quit needs only
// a valid frame and line.
bool Valid(const vz::TScriptEvent& e) {
  using E = vz::TScriptEvent;
  if (e.Frame < 0 || e.Frame > 2000000001L || e.Line < 1) return false;
  switch (e.Kind) {
    case E::Step:
      return e.Value >= 1 && e.Value <= 1000;
    case E::Down:
    case E::Up:
      return vz::ScriptKeyName(e.ScanCode) != nullptr;
    case E::Type:
    case E::Shot:
    case E::Dump:
      return !e.Text.empty();
    case E::Quit:
      return true;
    case E::Glass:
      // Ten characters, each a dot or a digit 1 to 8: "....12..88" passes, "....12..90" does not.
      return e.Value >= 1 && e.Value <= 20 && e.Text.size() == 10 &&
             e.Text.find_first_not_of(".12345678") == std::string::npos;
    case E::Next:
    case E::Current:
      return e.Value >= 1 && e.Value <= 7 && e.Turn >= 1 && e.Turn <= 4;
    case E::Window:
      return e.Value >= 16 && e.Value <= 16384 && e.Height >= 16 && e.Height <= 16384;
  }
  // Reached only by a kind without a case above, which counts as invalid.
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vz::TScript script;
  try {
    script = vz::ParseScript("fuzz.txt", text);
  } catch (const vz::InOutError&) {
    // Only this exception counts as a refusal; another type would escape and end the run as a
    // failure.
    return 0;
  }
  const auto& events = script.Events;
  // Events may share a frame: 5, 5, 9 is in order, 5, 9, 7 aborts. An empty list passes both
  // tests, leaving only the step to check.
  if (!std::is_sorted(events.begin(), events.end(),
                      [](const auto& a, const auto& b) { return a.Frame < b.Frame; }) ||
      !std::all_of(events.begin(), events.end(), Valid) || script.Step < 1 || script.Step > 1000) {
    std::abort();
  }
  return 0;
}
