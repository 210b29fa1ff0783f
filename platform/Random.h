// The one uniform random generator of the program. Every output is defined here (a PCG32 core
// with our own mapping to ranges), not by a standard-library distribution, so that a recorded
// game replays identically on any build.
#pragma once

#include <cstdint>

namespace vz {

// Restarts the sequence from a seed (the clock at start-up, or the player's --seed).
void SeedRandom(std::uint64_t seed);
// A uniform integer 0 .. n-1; 0 when n <= 0.
int Random(int n);
// A uniform real in [0, 1).
double RandomReal();

// The generator's whole state: saved where a game begins, so that a demo can start the game again
// from the same point of the sequence.
std::uint64_t RandomState();
void SetRandomState(std::uint64_t state);

}  // namespace vz
