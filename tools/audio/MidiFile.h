// Standard MIDI Files for the music generator: tracks of timed channel and meta events, written
// as a format-1 file (every track with its end-of-track event).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz::content {

class TMidiTrack {
 public:
  // Channel events; `channel` 0..15 (9 is the General MIDI drum channel). A note that is still
  // sounding when the same key of the same channel is struck again ends there.
  void Note(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity);
  void Program(std::uint32_t tick, int channel, int program);
  void Controller(std::uint32_t tick, int channel, int controller, int value);
  // Meta events.
  void Name(const std::string& name);
  void Tempo(std::uint32_t tick, double quartersPerMinute);
  void TimeSignature(std::uint32_t tick, int beats, int beatUnit);
  void KeySignature(std::uint32_t tick, int sharps, bool minor);
  // A marker: a label for a place in the piece (a section, the ending) that players show.
  void Marker(std::uint32_t tick, const std::string& text);

  // The track's events sorted by time (at one tick: meta, then note-offs, set-up, note-ons),
  // with an end of track at `endTick` or after the last event, whichever is later.
  std::string Chunk(std::uint32_t endTick) const;
  std::uint32_t LastTick() const;

 private:
  struct TEvent {
    std::uint32_t Tick;
    int Order;
    std::string Bytes;
  };
  struct TNote {
    std::uint32_t Tick, Length;
    int Channel, Key, Velocity;
  };
  void Push(std::uint32_t tick, int order, std::string bytes);
  std::vector<TEvent> Events_;
  std::vector<TNote> Notes_;
};

// A format-1 file of the tracks, `division` ticks per quarter note; every track ends at the same
// tick (the latest event of any track).
std::string MidiFileBytes(const std::vector<TMidiTrack>& tracks, int division);

}  // namespace vz::content
