// A SoundFont cut down to the notes the music plays: the subset is made from the file or refused
// with a reason, and a subset that is made is read back whole, the way the synthesizer reads it.
// Nothing may be read outside the file (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SoundFontSubset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  // A melodic note, one on a program a SoundFont may lack, and drums.
  static const std::vector<vz::TPlayedNote> notes = {
      {0, 0, 60, 100}, {3, 90, 40, 20}, {vz::kDrumBank, 25, 38, 127}};
  std::istringstream in(file);
  vz::TSoundFontSubset subset;
  if (!vz::MakeSoundFontSubset(in, file.size(), notes, &subset).empty()) return 0;
  std::string bytes(static_cast<std::size_t>(subset.Size), '\0');
  vz::ReadSoundFontSubset(subset, 0, bytes.size(), bytes.data(),
                          [&](std::uint64_t at, std::size_t n, char* out) {
                            if (at > file.size() || n > file.size() - at) __builtin_trap();
                            file.copy(out, n, static_cast<std::size_t>(at));
                            return true;
                          });
  return 0;
}
