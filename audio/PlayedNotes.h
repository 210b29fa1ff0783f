// The notes a set of songs asks the synthesizer to play, each with the bank and program its
// channel has chosen by then: what the music's SoundFont must be able to sound.
#pragma once

#include <vector>

#include "platform/MidiFile.h"
#include "platform/SoundFontSubset.h"

namespace vz {

// Every distinct note-on of `songs` (velocity 0 is a note-off and does not count), in no
// particular order, as the synthesizer sees it when it plays each song from a reset: every channel
// starts on program 0 of bank 0, the drum channel (channel 10, index 9) on kDrumBank; a program
// change takes the bank last selected on its channel (controller 0; the drum channel's bank stays
// kDrumBank), a bank select alone changes nothing until the next program change.
std::vector<TPlayedNote> PlayedNotes(const std::vector<const TMidiSong*>& songs);

}  // namespace vz
