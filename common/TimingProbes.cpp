/*
 * Adds up ticks and calls per slot and turns them into a text table of averages. RecordTiming
 * fills the slots, TimingReportText formats them, and WriteTimingReport supplies the clock's
 * frequency and saves the result.
 */
#include "common/TimingProbes.h"

#include <chrono>
#include <cstdio>

#include "platform/Checked.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vz {

namespace {

// Marks a slot nobody has recorded into; a probe given this very name would end the report at its
// slot.
constexpr const char* kUnnamed = "No defined";

struct TTimingSlot {
  std::string Name = kUnnamed;
  std::uint32_t Time = 0;  // performance-counter ticks
  std::int32_t Count = 0;
};

CheckedArray<TTimingSlot, 1, kTimingSlots> g_slots;

std::string Padded(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

void RecordTiming(int slot, const std::string& name, std::uint64_t ticks) {
  TTimingSlot& s = g_slots[slot];
  s.Name = name;
  s.Time += static_cast<std::uint32_t>(ticks);
  s.Count += 1;
}

std::string TimingReportText(std::uint64_t frequency) {
  std::string text;
  for (const TTimingSlot& s : g_slots) {
    // Slots must be used from 1 up without gaps: with slot 2 unnamed, slot 3 is not reported.
    if (s.Name == kUnnamed) break;
    const double perCall = s.Count != 0 ? static_cast<double>(s.Time) / s.Count : 0.0;
    text += s.Name;
    // Name and number share 30 columns: a 4-letter name leaves 26 for the number. A name over 30
    // makes the width negative, and Padded then adds no blanks.
    text += Padded(Fixed(perCall, 3), 30 - static_cast<int>(s.Name.size()));
    text += Padded(Fixed(perCall / static_cast<double>(frequency), 7), 15);
    text += "\r\n";
  }
  return text;
}

void WriteTimingReport() {
  // The steady clock's tick is the performance counter here.
  const auto frequency = static_cast<std::uint64_t>(std::chrono::steady_clock::period::den /
                                                    std::chrono::steady_clock::period::num);
  WriteFileAtomically(UserFile("result.txt"), TimingReportText(frequency));
}

}  // namespace vz
