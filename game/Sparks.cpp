/*
 * Keeps the spark trail as a singly linked list in which each spark owns the next older one.
 */
#include "game/Sparks.h"

#include "platform/Random.h"

namespace vz {

void AddSpark(std::int32_t dir, float x, float y) {
  auto spark = std::make_unique<TSpark>();
  spark->Dir = dir;
  spark->X = x;
  spark->Y = y;
  spark->Life = 180 + Random(40);
  spark->Next = std::move(GameState.Sparks);
  GameState.Sparks = std::move(spark);
}

void RemoveSpark(TSpark* prev) {
  // A reference to the owning pointer lets the head and later sparks be unlinked the same way.
  std::unique_ptr<TSpark>& link = prev != nullptr ? prev->Next : GameState.Sparks;
  if (!link) return;
  std::unique_ptr<TSpark> gone = std::move(link);
  // Moving Next out first means that only this spark is freed.
  link = std::move(gone->Next);
}

void FreeSparks() { GameState.Sparks.reset(); }

int SparkCount() {
  int n = 0;
  for (const TSpark* s = GameState.Sparks.get(); s != nullptr; s = s->Next.get()) ++n;
  return n;
}

}  // namespace vz
