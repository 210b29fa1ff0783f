// The one millisecond clock of the program: a 32-bit unsigned counter. Differences between two
// readings are taken in unsigned 32-bit arithmetic, so the wrap after about 49.7 days still gives
// the true small difference.
//
// The clock is real (milliseconds since the program started) or virtual: a virtual clock starts
// at a chosen value and moves only when AdvanceClock is called, once per idle pass. With a
// virtual clock and a fixed seed a run is a pure function of its input.
#pragma once

#include <chrono>
#include <cstdint>

namespace vz {

// The current clock value.
std::uint32_t Clock();

// Milliseconds of the real clock, whatever mode Clock() is in (for recording real time).
std::uint32_t RealClock();

// Switches to a virtual clock that reads `start` and moves by `step` at every AdvanceClock.
void UseVirtualClock(std::uint32_t start, std::uint32_t step);
// Switches back to the real clock.
void UseRealClock();
bool ClockIsVirtual();
// The step a virtual clock moves by at every AdvanceClock.
std::uint32_t ClockStep();
// Moves a virtual clock on by its step (or by `ms` when given); does nothing to the real clock.
void AdvanceClock();
void AdvanceClockBy(std::uint32_t ms);

// later - earlier, in wrap-around arithmetic.
inline std::uint32_t ClockDiff(std::uint32_t later, std::uint32_t earlier) {
  return later - earlier;
}

// Gives up the processor for `time` (the real time, whatever mode Clock() is in): the thread
// sleeps on the desktop; in a browser the page runs meanwhile.
void SleepFor(std::chrono::steady_clock::duration time);

}  // namespace vz
