// Standard MIDI files, read once into a list of timed channel events for the synthesizer's own
// sequencer. The reader is bounded: a file of any content is read in time proportional to its
// size, gives at most kMaxMidiEvents events and lasts at most kMaxMidiSongSeconds, or is refused
// with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz {

inline constexpr std::size_t kMaxMidiEvents = 200000;
inline constexpr double kMaxMidiSongSeconds = 3600;

// What is wrong with the outline of a standard MIDI file (its header and the lengths of its
// chunks), or empty when nothing is. The events inside the tracks are not looked at.
std::string MidiFileProblem(const std::string& midi);

// One channel message (note on and off, key and channel pressure, controller, program change,
// pitch bend) at its time from the start of the file. System exclusive and meta events other
// than tempo and end of track play no part in the music and are left out.
// Eight bytes: the songs of a game hold tens of thousands of them.
struct TMidiEvent {
  std::uint32_t Microseconds = 0;  // a song lasts at most kMaxMidiSongSeconds
  std::uint8_t Status = 0;         // 0x80..0xEF: kind in the high nibble, channel in the low one
  std::uint8_t Data1 = 0;
  std::uint8_t Data2 = 0;  // 0 for the one-byte messages (program change, channel pressure)
};
static_assert(kMaxMidiSongSeconds * 1e6 <= 4294967295.0 && sizeof(TMidiEvent) == 8);

// A file ready to play: its events in the order they sound (events at the same time keep the
// order of their tracks), and its end: the time of its last event, end of track included.
struct TMidiSong {
  std::vector<TMidiEvent> Events;
  std::uint64_t EndMicroseconds = 0;
  // The file it was read from, as the game names it ("music/theme1.mid"); empty when it was not
  // read from one. A synthesizer that plays recordings finds the song's by it.
  std::string File;
};

// Reads every track of `midi`, with running status and the file's tempo changes. An empty string
// when it could be read, else what is wrong (the outline, an event that breaks off or makes no
// sense, too many events, too long a song); *song is then empty.
std::string ReadMidiSong(const std::string& midi, TMidiSong* song);

// Recordings of songs, for a player without a synthesizer of its own (the browser): each holds
// its song once, from its first sample to its end, then kRecordingTailSeconds of release and
// reverb fading to silence, in Ogg Vorbis. A song's recording is its file with the extension ".ogg"
// ("music/theme1.ogg" for "music/theme1.mid"); tools/gen_web_music makes them.
inline constexpr double kRecordingTailSeconds = 2.0;
std::string RecordingFile(const std::string& songFile);

}  // namespace vz
