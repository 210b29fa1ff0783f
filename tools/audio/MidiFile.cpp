/*
 * Collects one track's events and notes in memory and serialises a set of tracks into the bytes of
 * a MIDI file. Channel set-up and meta calls encode their bytes at once and queue them through
 * Push, while notes stay as tick and length until Chunk, because where a note ends can depend on a
 * later strike of the same key. Calls may therefore come in any time order. MidiFileBytes finds
 * the latest tick over all tracks first, then lets each track write itself up to that tick.
 */
#include "tools/audio/MidiFile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vz::content {

namespace {

// The values rank events that share a tick. Note-offs before note-ons let a key be struck again at
// the very tick it ends, and set-up before note-ons lets a program change apply to the note beside
// it.
enum TOrder { kMeta, kNoteOff, kSetUp, kNoteOn };

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(char(v & 0xFF));
  return s;
}

// Seven bits go into each byte, highest group first, with the top bit set on all but the last
// byte. 480 is 3 * 128 + 96, so it becomes 0x83 0x60; zero still writes one byte.
void PutVarLength(std::string& out, std::uint32_t v) {
  char groups[5];
  int n = 0;
  do {
    groups[n++] = char(v & 0x7F);
    v >>= 7;
  } while (v > 0);
  while (n > 1) out.push_back(char(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void PutBe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string Meta(int type, const std::string& data) {
  std::string s = Bytes({0xFF, type});
  PutVarLength(s, std::uint32_t(data.size()));
  return s + data;
}

// Throws instead of masking, since a byte with its top bit set would be read as a status byte.
int Data(int v) {
  if (v < 0 || v > 127) throw std::runtime_error("MIDI data byte out of range");
  return v;
}

}  // namespace

void TMidiTrack::Push(std::uint32_t tick, int order, std::string bytes) {
  Events_.push_back({tick, order, std::move(bytes)});
}

void TMidiTrack::Note(std::uint32_t tick, std::uint32_t length, int channel, int key,
                      int velocity) {
  if (length == 0) throw std::runtime_error("empty note");
  // Velocity is clamped from 1 because a note-on with velocity 0 means a note-off.
  Notes_.push_back({tick, length, channel, Data(key), std::clamp(velocity, 1, 127)});
}

void TMidiTrack::Program(std::uint32_t tick, int channel, int program) {
  Push(tick, kSetUp, Bytes({0xC0 | channel, Data(program)}));
}

void TMidiTrack::Controller(std::uint32_t tick, int channel, int controller, int value) {
  Push(tick, kSetUp, Bytes({0xB0 | channel, Data(controller), Data(value)}));
}

void TMidiTrack::Name(const std::string& name) { Push(0, kMeta, Meta(0x03, name)); }

void TMidiTrack::Tempo(std::uint32_t tick, double quartersPerMinute) {
  const auto micros = std::uint32_t(std::lround(60'000'000.0 / quartersPerMinute));
  std::string data;
  PutBe(data, micros, 3);
  Push(tick, kMeta, Meta(0x51, data));
}

void TMidiTrack::TimeSignature(std::uint32_t tick, int beats, int beatUnit) {
  // The file stores the beat unit as a power of two: 4 gives 2 and 8 gives 3.
  int power = 0;
  while ((1 << power) < beatUnit) ++power;
  Push(tick, kMeta, Meta(0x58, Bytes({beats, power, 24, 8})));
}

void TMidiTrack::KeySignature(std::uint32_t tick, int sharps, bool minor) {
  // Flats are negative and rely on the mask in Bytes for two's complement: -3 is written as 0xFD.
  Push(tick, kMeta, Meta(0x59, Bytes({sharps, minor ? 1 : 0})));
}

void TMidiTrack::Marker(std::uint32_t tick, const std::string& text) {
  Push(tick, kMeta, Meta(0x06, text));
}

std::uint32_t TMidiTrack::LastTick() const {
  std::uint32_t last = 0;
  for (const TEvent& e : Events_) last = std::max(last, e.Tick);
  for (const TNote& n : Notes_) last = std::max(last, n.Tick + n.Length);
  return last;
}

std::string TMidiTrack::Chunk(std::uint32_t endTick) const {
  std::vector<TEvent> events = Events_;
  std::vector<TNote> notes = Notes_;
  // Sorting by channel, key and then tick puts the next strike of a key right after the current
  // one, so the loop below needs to look only one note ahead.
  std::stable_sort(notes.begin(), notes.end(), [](const TNote& a, const TNote& b) {
    return a.Channel != b.Channel ? a.Channel < b.Channel
           : a.Key != b.Key       ? a.Key < b.Key
                                  : a.Tick < b.Tick;
  });
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const TNote& n = notes[i];
    std::uint32_t end = n.Tick + n.Length;
    if (i + 1 < notes.size() && notes[i + 1].Channel == n.Channel && notes[i + 1].Key == n.Key)
      end = std::min(end, notes[i + 1].Tick);
    if (end <= n.Tick) continue;  // struck twice at once: the later one sounds
    events.push_back({n.Tick, kNoteOn, Bytes({0x90 | n.Channel, n.Key, n.Velocity})});
    events.push_back({end, kNoteOff, Bytes({0x80 | n.Channel, n.Key, 64})});
  }
  std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
  });
  std::string body;
  std::uint32_t now = 0;
  for (const TEvent& e : events) {
    PutVarLength(body, e.Tick - now);
    body += e.Bytes;
    now = e.Tick;
  }
  // The end-of-track event carries the remaining wait; taking the later of the two ticks keeps the
  // unsigned subtraction from wrapping.
  PutVarLength(body, std::max(endTick, now) - now);
  body += Meta(0x2F, "");
  std::string chunk = "MTrk";
  PutBe(chunk, std::uint32_t(body.size()), 4);
  return chunk + body;
}

std::string MidiFileBytes(const std::vector<TMidiTrack>& tracks, int division) {
  std::uint32_t end = 0;
  for (const TMidiTrack& t : tracks) end = std::max(end, t.LastTick());
  std::string out = "MThd";
  PutBe(out, 6, 4);
  PutBe(out, 1, 2);
  PutBe(out, std::uint32_t(tracks.size()), 2);
  PutBe(out, std::uint32_t(division), 2);
  for (const TMidiTrack& t : tracks) out += t.Chunk(end);
  return out;
}

}  // namespace vz::content
