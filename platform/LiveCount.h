// How many objects of a kind are alive: a base that counts its own constructions and
// destructions. Long runs watch these counts to show nothing piles up.
#pragma once

namespace vz {

template <class T>
class TLiveCount {
 public:
  static long Live() { return live_; }

 protected:
  TLiveCount() { ++live_; }
  TLiveCount(const TLiveCount&) { ++live_; }
  TLiveCount& operator=(const TLiveCount&) = default;
  ~TLiveCount() { --live_; }

 private:
  static inline long live_ = 0;
};

}  // namespace vz
