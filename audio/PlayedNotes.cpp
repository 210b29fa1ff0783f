/*
 * Collects each distinct combination of bank, program, key and velocity that the songs sound, by
 * following the bank and program of every channel through each song's events in order.
 */
#include "audio/PlayedNotes.h"

#include <array>
#include <set>

namespace vz {

namespace {

constexpr int kChannels = 16;
constexpr int kDrumChannel = 9;
constexpr int kBankSelect = 0;  // the controller that selects a bank (its coarse part)

}  // namespace

std::vector<TPlayedNote> PlayedNotes(const std::vector<const TMidiSong*>& songs) {
  std::set<TPlayedNote> played;
  for (const TMidiSong* song : songs) {
    struct TChannel {
      int Selected = 0;  // the bank a program change would take
      int Bank = 0, Program = 0;
    };
    // Made anew for each song, so no program carries over from the one before.
    std::array<TChannel, kChannels> channels{};
    channels[kDrumChannel].Bank = kDrumBank;
    for (const TMidiEvent& e : song->Events) {
      const int number = e.Status & 0x0F;
      TChannel& c = channels[static_cast<std::size_t>(number)];
      switch (e.Status & 0xF0) {
        case 0x90:
          // In MIDI a note-on with velocity 0 is a note-off, so it sounds nothing.
          if (e.Data2 != 0) played.insert({c.Bank, c.Program, e.Data1, e.Data2});
          break;
        case 0xB0:
          if (e.Data1 == kBankSelect) c.Selected = e.Data2;
          break;
        case 0xC0:
          // A selected bank waits for this event: after selecting bank 8, notes stay in the old
          // bank until a program change. The drum channel keeps its bank.
          c.Bank = number == kDrumChannel ? kDrumBank : c.Selected;
          c.Program = e.Data1;
          break;
        default:
          break;
      }
    }
  }
  return {played.begin(), played.end()};
}

}  // namespace vz
