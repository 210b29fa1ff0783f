/*
 * Serves one millisecond reading from either the steady clock or a counter that callers advance;
 * both modes share the state behind State().
 */
#include "platform/Clock.h"

#include <chrono>

namespace vz {

namespace {

struct TClockState {
  bool Virtual = false;
  std::uint32_t Now = 0;    // the virtual clock's reading
  std::uint32_t Step = 16;  // the virtual clock's step per idle pass
  std::chrono::steady_clock::time_point Origin = std::chrono::steady_clock::now();
};

// Built on the first call, which also fixes Origin, the real clock's zero.
TClockState& State() {
  static TClockState state;
  return state;
}

}  // namespace

std::uint32_t RealClock() {
  const auto elapsed = std::chrono::steady_clock::now() - State().Origin;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // Keeps the low 32 bits, so 4294967296 ms reads as 0.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

std::uint32_t Clock() {
  const TClockState& s = State();
  return s.Virtual ? s.Now : RealClock();
}

void UseVirtualClock(std::uint32_t start, std::uint32_t step) {
  TClockState& s = State();
  s.Virtual = true;
  s.Now = start;
  s.Step = step;
}

// Now and Step stay as they were, so ClockStep still gives the last virtual step.
void UseRealClock() { State().Virtual = false; }

bool ClockIsVirtual() { return State().Virtual; }

std::uint32_t ClockStep() { return State().Step; }

void AdvanceClock() { AdvanceClockBy(State().Step); }

void AdvanceClockBy(std::uint32_t ms) {
  TClockState& s = State();
  if (s.Virtual) s.Now += ms;  // unsigned: wraps like the real counter
}

}  // namespace vz
