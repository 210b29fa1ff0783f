// The part of a SoundFont 2 file that some known notes play, made at run time so that the
// synthesizer neither parses the instruments nobody plays nor loads the samples of an instrument's
// other keys. A subset is a file of its own shape, served piece by piece: the original's RIFF
// header and INFO list, the original's sample data read from the original file at its own
// offsets (it is never copied), and a new preset/instrument list that keeps only what the notes
// reach. For those notes the subset sounds exactly as the whole file does.
//
// Pure data handling, no synthesizer: the reader checks every length and index, and a file that
// is damaged or shaped otherwise than expected gives a reason instead of a subset.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vz {

// The bank the synthesizer plays on the drum channel, whatever program it is given.
inline constexpr int kDrumBank = 128;

// One note as the synthesizer is asked to play it: the bank and program chosen on its channel
// (the drum channel's bank is kDrumBank) and the key and velocity of its note-on.
struct TPlayedNote {
  int Bank = 0;
  int Program = 0;
  int Key = 0;
  int Velocity = 0;
  auto operator<=>(const TPlayedNote&) const = default;
};

// A piece of the subset file: bytes held here, or Size bytes of the original file from Offset.
struct TSoundFontPiece {
  std::string Bytes;
  bool FromOriginal = false;
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
};

// The subset file: its pieces in order; Size is their sum.
struct TSoundFontSubset {
  std::vector<TSoundFontPiece> Pieces;
  std::uint64_t Size = 0;
};

// Builds the subset of the SoundFont `file` (fileSize bytes) that sounds `notes`. A preset is
// kept when a note asks for it, or when the synthesizer falls back on it for a note whose preset
// the file lacks (the drum bank's program 0 for a drum kit; bank 0's same program, then bank 0's
// program 0, for a melodic one). In a kept preset only the zones whose key and velocity ranges
// hold one of its notes remain, in the instruments they reach only the zones those notes reach,
// and only the headers of the samples those zones play; global zones, modulators and generators
// stay as they are.
// An empty string when it was made, else what is wrong with the file (*subset is then empty).
std::string MakeSoundFontSubset(std::istream& file, std::uint64_t fileSize,
                                const std::vector<TPlayedNote>& notes, TSoundFontSubset* subset);

// Fills `out` with `count` bytes of the subset from `offset`; original(offset, count, out) reads
// the original file. False when the range runs past the subset's end or the original cannot be
// read.
template <typename ReadOriginal>
bool ReadSoundFontSubset(const TSoundFontSubset& subset, std::uint64_t offset, std::size_t count,
                         char* out, ReadOriginal&& original) {
  if (offset > subset.Size || count > subset.Size - offset) return false;
  std::uint64_t start = 0;
  for (const TSoundFontPiece& piece : subset.Pieces) {
    const std::uint64_t end = start + piece.Size;
    if (count > 0 && offset < end) {
      const std::uint64_t within = offset - start;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, end - offset));
      if (piece.FromOriginal) {
        if (!original(piece.Offset + within, n, out)) return false;
      } else {
        piece.Bytes.copy(out, n, static_cast<std::size_t>(within));
      }
      out += n;
      offset += n;
      count -= n;
    }
    start = end;
  }
  return count == 0;
}

}  // namespace vz
