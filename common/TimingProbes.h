// Timing probes: forty named slots of accumulated time, reported in result.txt when the process
// ends. Nothing in the game records into them today; the report is then an empty file.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

inline constexpr int kTimingSlots = 40;

// Adds `ticks` of the performance counter and one call to slot 1..40, naming it.
void RecordTiming(int slot, const std::string& name, std::uint64_t ticks);
// Writes result.txt (in the user directory): one line per named slot, up to the first unnamed.
void WriteTimingReport();
// The report's text, for tests: frequency in ticks per second.
std::string TimingReportText(std::uint64_t frequency);

}  // namespace vz
