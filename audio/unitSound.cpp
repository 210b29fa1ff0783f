/*
 * Checks each effect number and keeps the request in memory until ClearSoundRequests; nothing is
 * sounded here.
 */
#include "audio/unitSound.h"

#include "platform/Checked.h"

namespace vz {

int SoundVolume = 0;

namespace {

std::vector<TSoundRequest> g_requests;

}  // namespace

void PlaySound(int effect, bool restart) {
  CheckRange(effect, 0, kSoundCount - 1);
  g_requests.push_back({effect, restart});
}

const std::vector<TSoundRequest>& SoundRequests() { return g_requests; }

void ClearSoundRequests() { g_requests.clear(); }

}  // namespace vz
