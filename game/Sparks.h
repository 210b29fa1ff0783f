// The trail of sparks a hard drop leaves behind: a list owned by GameState.Sparks, newest first.
#pragma once

#include <memory>

#include "game/GameState.h"

namespace vz {

// A new spark with Life 180 + random 40 at the head of the list.
void AddSpark(std::int32_t dir, float x, float y);
// Unlinks and frees the spark after prev, or the head when prev is null.
void RemoveSpark(TSpark* prev);
// Frees the whole list.
void FreeSparks();
// Number of sparks in the list.
int SparkCount();

}  // namespace vz
