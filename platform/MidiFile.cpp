/*
 * Turns the bytes of a standard MIDI file into one list of channel messages stamped in
 * microseconds. The chunk outline is checked first, and the later steps index the bytes relying on
 * that check. Each track is then read into a shared list stamped in ticks, the list is sorted by
 * tick, and a single pass converts ticks to time while following tempo changes. Problems travel
 * back as text, an empty string meaning success.
 */
#include "platform/MidiFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace vz {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a beat: 120 beats a minute

// A header chunk of six bytes followed by a track chunk.
bool LooksLikeMidi(const std::string& midi) {
  // 22 bytes are the 14 of the header chunk and the 8 that open the first track chunk, so the
  // header fields at offsets 10 and 12 can be read once this passes. The explicit length 8 keeps
  // the zero bytes in the compared string.
  return midi.size() >= 22 && midi.compare(0, 8, std::string("MThd\0\0\0\x06", 8)) == 0 &&
         midi.compare(14, 4, "MTrk") == 0;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

// An event as a track holds it: a channel message, a tempo change (Status 0xFF, Tempo set) or the
// end of a track (Status 0).
struct TTrackEvent {
  std::uint64_t Tick = 0;
  std::uint8_t Status = 0;
  std::uint8_t Data1 = 0;
  std::uint8_t Data2 = 0;
  std::uint32_t Tempo = 0;
};

// Neither marker can be mistaken for a channel message, whose status lies in 0x80..0xEF.
constexpr std::uint8_t kTempoChange = 0xFF;
constexpr std::uint8_t kEndOfTrack = 0;

// Reads one track chunk's bytes [at, end) into *events (ticks from the start of the file).
class TTrackReader {
 public:
  TTrackReader(const std::string& midi, std::size_t at, std::size_t end)
      : midi_(midi), at_(at), end_(end) {}

  // Appends to what earlier tracks left in *events. On a problem the events read so far stay
  // there, so the caller must discard the list.
  std::string Read(std::vector<TTrackEvent>* events) {
    std::uint64_t tick = 0;
    std::uint8_t running = 0;  // the status of the last channel message, for running status
    while (at_ < end_) {
      const std::optional<std::uint32_t> delta = Number();
      if (!delta) return Where() + "a time that breaks off";
      tick += *delta;
      if (at_ >= end_) return Where() + "an event that breaks off";
      std::uint8_t status = Byte(at_);
      if (status >= 0x80) {
        ++at_;
      } else if (running == 0) {
        return Where() + "a data byte without a status";
      } else {
        // The byte at at_ is already the first data byte here, so it is not consumed.
        status = running;
      }
      if (events->size() >= kMaxMidiEvents) {
        return "more than " + std::to_string(kMaxMidiEvents) + " events";
      }
      if (status < 0xF0) {
        running = status;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two.
        const std::size_t size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (end_ - at_ < size) return Where() + "an event that breaks off";
        TTrackEvent e{tick, status, static_cast<std::uint8_t>(Byte(at_) & 0x7F), 0, 0};
        if (size == 2) e.Data2 = Byte(at_ + 1) & 0x7F;
        at_ += size;
        events->push_back(e);
        continue;
      }
      // System exclusive and meta events cancel running status.
      running = 0;
      std::uint8_t type = 0;
      if (status == 0xFF) {
        if (at_ >= end_) return Where() + "an event that breaks off";
        type = Byte(at_++);
      } else if (status != 0xF0 && status != 0xF7) {
        return Where() + "a status byte a file may not hold";
      }
      const std::optional<std::uint32_t> length = Number();
      if (!length || *length > end_ - at_) return Where() + "an event that breaks off";
      if (status == 0xFF && type == 0x51 && *length == 3) {
        // A tempo of zero is raised to one microsecond a beat, so ticks after it still take time.
        events->push_back({tick, kTempoChange, 0, 0, std::max(BigEndian(midi_, at_, 3), 1U)});
      }
      at_ += *length;
      if (status == 0xFF && type == 0x2F) break;
    }
    // Added even when the bytes run out without an end-of-track event. Its tick counts towards the
    // song's length, so silence after the last note is kept.
    events->push_back({tick, kEndOfTrack, 0, 0, 0});
    return {};
  }

 private:
  std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(midi_[at]); }
  std::string Where() const { return "byte " + std::to_string(at_) + " holds "; }

  // A variable-length quantity of at most four bytes.
  std::optional<std::uint32_t> Number() {
    // Seven bits a byte, high ones first, the top bit meaning more follow: 0x81 0x48 gives 1 * 128
    // + 72 = 200. Four bytes make at most 28 bits, so v cannot overflow.
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && at_ < end_; ++i) {
      const std::uint8_t b = Byte(at_++);
      v = v << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return v;
    }
    return std::nullopt;
  }

  const std::string& midi_;
  std::size_t at_;
  std::size_t end_;
};

}  // namespace

std::string MidiFileProblem(const std::string& midi) {
  if (!LooksLikeMidi(midi)) return "not a standard MIDI file";
  const std::size_t tracks = BigEndian(midi, 10, 2);
  std::size_t found = 0;
  for (std::size_t at = 14; at < midi.size();) {
    if (midi.size() - at < 8) return "a chunk header breaks off at byte " + std::to_string(at);
    const std::uint32_t length = BigEndian(midi, at + 4, 4);
    // The check above leaves at least 8 bytes, so this subtraction cannot wrap below zero.
    if (length > midi.size() - at - 8) {
      return "the chunk at byte " + std::to_string(at) + " runs past the end of the file";
    }
    if (midi.compare(at, 4, "MTrk") == 0) ++found;
    at += 8 + length;
  }
  // Chunks of other kinds were stepped over uncounted; more tracks than the header announces are
  // accepted.
  if (found < tracks) {
    return std::to_string(found) + " of its " + std::to_string(tracks) + " tracks are there";
  }
  return {};
}

std::string ReadMidiSong(const std::string& midi, TMidiSong* song) {
  *song = {};
  if (std::string problem = MidiFileProblem(midi); !problem.empty()) return problem;
  const std::uint32_t division = BigEndian(midi, 12, 2);
  // Ticks a beat, or (top bit set) frames a second and ticks a frame: time without tempo.
  if (division == 0 || (division & 0x80FF) == 0x8000) return "no time division";
  // Stays 0 when ticks divide a beat, which later marks that tempo applies.
  double secondsPerTick = 0;
  if ((division & 0x8000) != 0) {
    // The high byte is the frame rate negated in two's complement: 0xE728 gives 256 - 231 = 25
    // frames of 40 ticks, a millisecond a tick. With the top bit set, frames is 1 to 128, never
    // zero.
    const int frames = 256 - static_cast<int>(division >> 8);
    secondsPerTick = 1.0 / (frames * static_cast<int>(division & 0xFF));
  }

  std::vector<TTrackEvent> events;
  for (std::size_t at = 14; at < midi.size();) {
    const std::size_t length = BigEndian(midi, at + 4, 4);
    if (midi.compare(at, 4, "MTrk") == 0) {
      if (std::string problem = TTrackReader(midi, at + 8, at + 8 + length).Read(&events);
          !problem.empty()) {
        return "track at byte " + std::to_string(at) + ": " + problem;
      }
    }
    at += 8 + length;
  }
  // Tracks play together: merge them by time, each one's order kept.
  std::stable_sort(events.begin(), events.end(),
                   [](const TTrackEvent& a, const TTrackEvent& b) { return a.Tick < b.Tick; });

  double microseconds = 0;
  double microsecondsPerTick =
      secondsPerTick > 0 ? 1e6 * secondsPerTick : static_cast<double>(kDefaultTempo) / division;
  std::uint64_t tick = 0;
  std::vector<TMidiEvent> out;
  out.reserve(events.size());
  for (const TTrackEvent& e : events) {
    // The gap is charged at the tempo in force before this event. With 480 ticks a beat, a change
    // to 250000 at tick 480 comes at 500000 microseconds, and tick 960 at 750000.
    microseconds += static_cast<double>(e.Tick - tick) * microsecondsPerTick;
    tick = e.Tick;
    if (microseconds > kMaxMidiSongSeconds * 1e6) {
      return "it lasts more than " + std::to_string(static_cast<int>(kMaxMidiSongSeconds)) +
             " seconds";
    }
    if (e.Status == kTempoChange) {
      if (secondsPerTick == 0) microsecondsPerTick = static_cast<double>(e.Tempo) / division;
    } else if (e.Status != kEndOfTrack) {
      // Rounded down from the running total, so rounding errors do not add up; the limit above
      // keeps it within 32 bits.
      out.push_back({static_cast<std::uint32_t>(microseconds), e.Status, e.Data1, e.Data2});
    }
  }
  // Filled only after the last possible failure, so an early return leaves *song empty.
  song->Events = std::move(out);
  song->EndMicroseconds = static_cast<std::uint64_t>(microseconds);
  return {};
}

std::string RecordingFile(const std::string& songFile) {
  return std::filesystem::path(songFile).replace_extension(".ogg").string();
}

}  // namespace vz
