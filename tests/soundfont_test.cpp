// The SoundFont subset: which presets, zones and instruments a set of notes keeps (on a small
// SoundFont made here), what a damaged file gives, and that the music sounds the same, sample for
// sample, from the subset as from the whole General MIDI SoundFont.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/Music.h"
#include "audio/PlayedNotes.h"
#include "platform/MidiFile.h"
#include "platform/MidiSynth.h"
#include "platform/SoundFontSubset.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

std::string Le(std::uint32_t v, int size) {
  std::string s;
  for (int i = 0; i < size; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::uint32_t ReadLe(const std::string& s, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(s.at(at + static_cast<std::size_t>(i)));
  return v;
}

std::string Chunk(const std::string& id, const std::string& data) {
  return id + Le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

std::string Name(const std::string& name) { return name + std::string(20 - name.size(), '\0'); }

std::string Gen(int oper, int amount) {
  return Le(static_cast<std::uint32_t>(oper), 2) + Le(static_cast<std::uint32_t>(amount), 2);
}
std::string Range(int oper, int low, int high) { return Gen(oper, low | high << 8); }
constexpr int kKeys = 43, kVelocities = 44, kInstrument = 41, kSample = 53, kPan = 17;

// A zone: its generators (the last one what it plays) and its number of modulators.
struct TZoneSpec {
  std::string Gens;
  int Mods = 0;
};
struct THeaderSpec {
  std::string Name;
  int Program = 0, Bank = 0;
  std::vector<TZoneSpec> Zones;
};

// The headers, bags, modulators and generators of one level (presets or instruments).
std::string Level(const std::vector<THeaderSpec>& headers, bool presets, const char* ids) {
  std::string h, bags, mods, gens;
  int bag = 0, mod = 0, gen = 0;
  for (const THeaderSpec& s : headers) {
    h +=
        Name(s.Name) + (presets ? Le(static_cast<std::uint32_t>(s.Program), 2) +
                                      Le(static_cast<std::uint32_t>(s.Bank), 2) +
                                      Le(static_cast<std::uint32_t>(bag), 2) + std::string(12, '\0')
                                : Le(static_cast<std::uint32_t>(bag), 2));
    for (const TZoneSpec& z : s.Zones) {
      bags += Le(static_cast<std::uint32_t>(gen), 2) + Le(static_cast<std::uint32_t>(mod), 2);
      gens += z.Gens;
      for (int m = 0; m < z.Mods; ++m)
        mods += Le(2, 2) + Le(48, 2) + Le(960, 2) + std::string(4, '\0');
      gen += static_cast<int>(z.Gens.size() / 4);
      mod += z.Mods;
      ++bag;
    }
  }
  h += Name(presets ? "EOP" : "EOI") +
       (presets
            ? std::string(4, '\0') + Le(static_cast<std::uint32_t>(bag), 2) + std::string(12, '\0')
            : Le(static_cast<std::uint32_t>(bag), 2));
  bags += Le(static_cast<std::uint32_t>(gen), 2) + Le(static_cast<std::uint32_t>(mod), 2);
  mods += std::string(10, '\0');
  gens += std::string(4, '\0');
  const std::string id(ids);
  return Chunk(id.substr(0, 4), h) + Chunk(id.substr(4, 4), bags) + Chunk(id.substr(8, 4), mods) +
         Chunk(id.substr(12, 4), gens);
}

// A SoundFont of two samples, two instruments and three presets:
//   Low  (instrument 0): a global zone, keys 0-63 on sample 0, keys 64-127 on sample 1
//   High (instrument 1): velocities 100-127 on sample 1
//   Piano (0:0): a global zone, keys 0-63 on Low, keys 64-127 on High; Other (0:5): High;
//   Kit (128:0): Low.
std::string SmallSoundFont() {
  const std::vector<THeaderSpec> instruments = {
      {"Low",
       0,
       0,
       {{Gen(kPan, 100)},
        {Range(kKeys, 0, 63) + Gen(kSample, 0), 1},
        {Range(kKeys, 64, 127) + Gen(kSample, 1)}}},
      {"High", 0, 0, {{Range(kVelocities, 100, 127) + Gen(kSample, 1)}}}};
  const std::vector<THeaderSpec> presets = {{"Piano",
                                             0,
                                             0,
                                             {{Gen(kPan, 10), 1},
                                              {Range(kKeys, 0, 63) + Gen(kInstrument, 0)},
                                              {Range(kKeys, 64, 127) + Gen(kInstrument, 1)}}},
                                            {"Other", 5, 0, {{Gen(kInstrument, 1)}}},
                                            {"Kit", 0, 128, {{Gen(kInstrument, 0)}}}};
  std::string samples(2000, '\0');
  std::string shdr;
  for (int s = 0; s < 2; ++s)
    shdr += Name(s == 0 ? "A" : "B") + Le(static_cast<std::uint32_t>(s * 500), 4) +
            Le(static_cast<std::uint32_t>(s * 500 + 400), 4) +
            Le(static_cast<std::uint32_t>(s * 500 + 10), 4) +
            Le(static_cast<std::uint32_t>(s * 500 + 300), 4) + Le(44100, 4) + Le(60, 1) + Le(0, 1) +
            Le(0, 2) + Le(1, 2);
  shdr += Name("EOS") + std::string(26, '\0');
  const std::string info = Chunk("LIST", "INFO" + Chunk("ifil", Le(2, 2) + Le(1, 2)) +
                                             Chunk("isng", std::string("EMU8000\0", 8)) +
                                             Chunk("INAM", std::string("Small\0", 6)));
  const std::string sdta = Chunk("LIST", "sdta" + Chunk("smpl", samples));
  const std::string pdta =
      Chunk("LIST", "pdta" + Level(presets, true, "phdrpbagpmodpgen") +
                        Level(instruments, false, "instibagimodigen") + Chunk("shdr", shdr));
  return Chunk("RIFF", "sfbk" + info + sdta + pdta);
}

std::string MakeSubset(const std::string& file, const std::vector<TPlayedNote>& notes,
                       TSoundFontSubset* subset) {
  std::istringstream in(file);
  return MakeSoundFontSubset(in, file.size(), notes, subset);
}

// The whole subset file, read the way the synthesizer reads it.
std::string SubsetBytes(const TSoundFontSubset& subset, const std::string& original) {
  std::string bytes(static_cast<std::size_t>(subset.Size), '\0');
  EXPECT_TRUE(ReadSoundFontSubset(subset, 0, bytes.size(), bytes.data(),
                                  [&](std::uint64_t at, std::size_t n, char* out) {
                                    original.copy(out, n, static_cast<std::size_t>(at));
                                    return true;
                                  }));
  return bytes;
}

// What a SoundFont holds, in short: "Piano[Low,High] Kit[Low] | Low(*,A,B) High(B) | A,B": each
// preset with the instruments of its zones (* for a global zone), each instrument with its zones'
// samples, then the sample headers. The preset data's tables are found by name.
std::string Outline(const std::string& sf2) {
  std::map<std::string, std::string> tables;
  const std::size_t pdta = sf2.rfind("pdta");
  for (std::size_t at = pdta + 4; at + 8 <= sf2.size();) {
    const std::uint32_t size = ReadLe(sf2, at + 4, 4);
    tables[sf2.substr(at, 4)] = sf2.substr(at + 8, size);
    at += 8 + size;
  }
  auto name = [](const std::string& table, std::size_t record, std::size_t size) {
    return std::string(table.substr(record * size, 20).c_str());
  };
  auto level = [&](const char* h, const char* b, const char* g, std::size_t size, std::size_t bagAt,
                   int terminal, auto&& target) {
    std::string out;
    const std::string &headers = tables[h], &bags = tables[b], &gens = tables[g];
    for (std::size_t i = 0; i + 1 < headers.size() / size; ++i) {
      std::vector<std::string> zones;
      for (std::uint32_t bag = ReadLe(headers, i * size + bagAt, 2);
           bag < ReadLe(headers, (i + 1) * size + bagAt, 2); ++bag) {
        std::string plays = "*";
        for (std::uint32_t gen = ReadLe(bags, bag * 4, 2); gen < ReadLe(bags, bag * 4 + 4, 2);
             ++gen)
          if (ReadLe(gens, gen * 4, 2) == static_cast<std::uint32_t>(terminal))
            plays = target(ReadLe(gens, gen * 4 + 2, 2));
        zones.push_back(plays);
      }
      std::string list;
      for (const std::string& z : zones) list += (list.empty() ? "" : ",") + z;
      out += (out.empty() ? "" : " ") + name(headers, i, size) + "(" + list + ")";
    }
    return out;
  };
  const std::string instruments =
      level("inst", "ibag", "igen", 22, 20, kSample,
            [&](std::uint32_t s) { return name(tables["shdr"], s, 46); });
  const std::string presets = level("phdr", "pbag", "pgen", 38, 24, kInstrument,
                                    [&](std::uint32_t i) { return name(tables["inst"], i, 22); });
  std::string samples;
  for (std::size_t i = 0; i + 1 < tables["shdr"].size() / 46; ++i)
    samples += (samples.empty() ? "" : ",") + name(tables["shdr"], i, 46);
  return presets + " | " + instruments + " | " + samples;
}

TEST(SoundFontSubset, KeepsThePresetsZonesAndInstrumentsTheNotesReach) {
  const std::string sf2 = SmallSoundFont();
  ASSERT_EQ(Outline(sf2), "Piano(*,Low,High) Other(High) Kit(Low) | Low(*,A,B) High(B) | A,B");
  struct Case {
    const char* name;
    std::vector<TPlayedNote> notes;  // bank, program, key, velocity
    const char* kept;
  };
  const Case cases[] = {
      {"nothing played", {}, " |  | "},
      {"the highest key of the low range", {{0, 0, 63, 80}}, "Piano(*,Low) | Low(*,A) | A"},
      {"a high piano key too soft for High's only zone",
       {{0, 0, 70, 50}},
       "Piano(*,High) | High() | "},
      {"both piano ranges, and the kit on the same instrument",
       {{0, 0, 30, 80}, {0, 0, 70, 110}, {128, 0, 64, 100}},
       "Piano(*,Low,High) Kit(Low) | Low(*,A,B) High(B) | A,B"},
      {"a bank the file lacks falls back to bank 0",
       {{3, 5, 70, 110}},
       "Other(High) | High(B) | B"},
      {"a program the file lacks falls back to the piano",
       {{0, 9, 30, 80}},
       "Piano(*,Low) | Low(*,A) | A"},
      {"a drum kit the file lacks falls back to the standard kit",
       {{128, 7, 100, 80}},
       "Kit(Low) | Low(*,B) | B"},
  };
  for (const Case& c : cases) {
    TSoundFontSubset subset;
    ASSERT_EQ(MakeSubset(sf2, c.notes, &subset), "") << c.name;
    const std::string bytes = SubsetBytes(subset, sf2);
    EXPECT_EQ(Outline(bytes), c.kept) << c.name;
    // The RIFF size holds, and the samples sit where they sat.
    EXPECT_EQ(ReadLe(bytes, 4, 4), bytes.size() - 8) << c.name;
    const std::size_t samples = sf2.find("smpl");
    EXPECT_EQ(bytes.substr(0, samples + 2008),
              sf2.substr(0, 4) + bytes.substr(4, 4) + sf2.substr(8, samples + 2000))
        << c.name;
  }
}

// A damaged file, however it is damaged, gives a reason and no subset; the reader never reads
// outside what it was given (the sanitizers watch).
TEST(SoundFontSubset, ADamagedFileIsRefusedForWhatIsWrong) {
  const std::string sf2 = SmallSoundFont();
  const std::vector<TPlayedNote> notes = {{0, 0, 30, 80}, {128, 0, 70, 100}};
  auto patched = [&](const std::string& what, std::ptrdiff_t after, const std::string& bytes) {
    std::string s = sf2;
    s.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s.find(what)) + after),
              bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* name;
    std::string file;
    const char* problem;
  };
  const Case cases[] = {
      {"empty", "", "too short for a SoundFont"},
      {"a wave file", "RIFF" + Le(4, 4) + "WAVE", "not a SoundFont"},
      {"cut short", sf2.substr(0, sf2.size() - 10), "its size does not match its header"},
      {"no sample data", patched("sdta", 0, "xdta"), "no sdta list where expected"},
      {"a list larger than the file", patched("pdta", -4, Le(1 << 30, 4)),
       "the pdta list has a wrong size"},
      {"tables out of order", patched("pbag", 0, "pmod"),
       "the preset data has no pbag table where expected"},
      {"a table of a wrong size", patched("pgen", 4, Le(6, 4)), "the pgen table has a wrong size"},
      {"zones going back", patched("Other", 24, Le(7, 2)),
       "the preset lists go back in their zones"},
      {"a preset on a missing instrument", patched("pgen", 8 + 4 * 6 + 2, Le(9, 2)),
       "a preset plays an instrument that is not there"},
      {"a zone played on a missing sample", patched("igen", 8 + 4 * 2 + 2, Le(9, 2)),
       "an instrument plays a sample that is not there"},
  };
  for (const Case& c : cases) {
    TSoundFontSubset subset;
    EXPECT_EQ(MakeSubset(c.file, notes, &subset), c.problem) << c.name;
    EXPECT_TRUE(subset.Pieces.empty()) << c.name;
  }
  // Every shorter file and every byte changed: refused or made, never read out of bounds.
  for (std::size_t n = 0; n < sf2.size(); ++n) {
    TSoundFontSubset subset;
    std::string cut = sf2.substr(0, n);
    MakeSubset(cut, notes, &subset);
    std::string changed = sf2;
    changed[n] = static_cast<char>(changed[n] ^ 0x5A);
    if (MakeSubset(changed, notes, &subset).empty()) SubsetBytes(subset, changed);
  }
}

// The synthesizer loads the subset, or, when the file cannot be cut down but is a SoundFont it
// can read, the whole file, and says why. The whole file then stays for the next songs' notes;
// a subset makes way for the next songs' own.
TEST(SoundFontSubset, ASoundFontThatCannotBeCutDownIsLoadedWhole) {
  const std::string sf2 = SmallSoundFont();
  // A table the preset data should not hold: the synthesizer reads past it, the subset does not.
  std::string extra = sf2 + Chunk("xtra", Le(0, 4));
  extra.replace(4, 4, Le(static_cast<std::uint32_t>(extra.size() - 8), 4));
  const std::size_t pdta = extra.find("pdta") - 4;
  extra.replace(pdta, 4, Le(static_cast<std::uint32_t>(extra.size() - pdta - 4), 4));
  struct Case {
    const char* name;
    std::string file;
    std::string note;
    int heldForTheNextSong;  // SoundFonts held once the next song's notes are loaded as well
  };
  const fs::path path =
      fs::temp_directory_path() / ("vz-soundfont-" + std::to_string(getpid()) + ".sf2");
  const Case cases[] = {
      {"a SoundFont that can be cut down", sf2, "", 2},
      {"one with a table too many", extra,
       path.string() + ": loaded whole, the preset data has more than its nine tables", 1},
  };
  const std::vector<TPlayedNote> played = {{0, 0, 30, 80}}, next = {{0, 5, 70, 110}};
  TMidiSong song;
  song.Events = {{0, 0x90, 30, 80}};
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.file;
    std::string error, note;
    std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(44100, &error);
    ASSERT_TRUE(synth) << error;
    EXPECT_TRUE(synth->LoadSoundFont(path.string(), &error, &played, &note))
        << c.name << ": " << error;
    EXPECT_EQ(note, c.note) << c.name;
    EXPECT_TRUE(synth->Play(song));
    note.clear();
    EXPECT_TRUE(synth->LoadSoundFont(path.string(), &error, &next, &note)) << c.name;
    EXPECT_EQ(note, "") << c.name << ": said once is enough";
    EXPECT_EQ(synth->SoundFontCount(), c.heldForTheNextSong) << c.name;
  }
  fs::remove(path);
}

// FluidSynth's own complaints about a damaged SoundFont, and those of the DLS reader it tries next,
// reach the terminal as the program's messages, not under FluidSynth's or GLib's name.
TEST(SoundFontSubset, TheSynthesizersOwnErrorsCarryTheProgramsName) {
  const fs::path path =
      fs::temp_directory_path() / ("vz-not-a-soundfont-" + std::to_string(getpid()) + ".sf2");
  std::ofstream(path, std::ios::binary)
      << std::string("RIFF\x0c\x00\x00\x00sfbkLIST\x00\x00\x00\x00", 20);
  std::string error;
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(44100, &error);
  ASSERT_TRUE(synth) << error;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(synth->LoadSoundFont(path.string(), &error));
  const std::string said = testing::internal::GetCapturedStderr();
  fs::remove(path);
  EXPECT_FALSE(said.empty()) << "FluidSynth said nothing";
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("vexel-zuriz: FluidSynth: ", 0), 0U) << line;
}

// The notes of a song: each on the program and bank its channel had chosen when it started,
// from program 0 (the drum channel on the drum bank).
TEST(SoundFontSubset, PlayedNotesFollowProgramChangesAndBankSelectsInTime) {
  TMidiSong song;
  auto event = [&](int status, int data1, int data2) {
    song.Events.push_back({static_cast<std::uint32_t>(song.Events.size()),
                           static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                           static_cast<std::uint8_t>(data2)});
  };
  event(0x90, 60, 100);  // channel 1 before any program: program 0
  event(0x99, 36, 90);   // the drum channel: the drum bank
  event(0xB0, 0, 8);     // bank 8 selected: nothing changes before a program change
  event(0x90, 61, 0);    // a note-off
  event(0x90, 62, 100);
  event(0xC0, 24, 0);  // now bank 8, program 24
  event(0x90, 64, 70);
  event(0xB9, 0, 3);  // the drum channel keeps its bank
  event(0xC9, 25, 0);
  event(0x99, 38, 90);
  const std::vector<TPlayedNote> expected = {
      {0, 0, 60, 100}, {0, 0, 62, 100}, {8, 24, 64, 70}, {128, 0, 36, 90}, {128, 25, 38, 90}};
  EXPECT_EQ(PlayedNotes({&song, &song}), expected);
}

bool HaveSoundFont() { return fs::is_regular_file(kDefaultSoundFont); }

std::optional<TMidiSong> ShippedTheme(int index) {
  std::ifstream in(fs::path(VZ_GAME_DIR) / ThemeFile(index), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  TMidiSong song;
  if (!ReadMidiSong(s.str(), &song).empty()) return std::nullopt;
  return song;
}

// The songs one after the other on one synthesizer, `seconds` of each (each starts while the
// last notes of the one before ring out), with the whole SoundFont or, loaded as each song
// starts, the part of it that the song plays.
std::vector<std::int16_t> Render(const std::vector<const TMidiSong*>& songs, double seconds,
                                 bool subsets) {
  std::string error, note;
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(44100, &error);
  EXPECT_TRUE(synth) << error;
  synth->SetGain(MusicVolumeGain(9));
  const auto frames = static_cast<std::size_t>(seconds * 44100);
  std::vector<std::int16_t> out(2 * frames * songs.size());
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (subsets || i == 0) {
      const std::vector<TPlayedNote> played = PlayedNotes({songs[i]});
      EXPECT_TRUE(
          synth->LoadSoundFont(kDefaultSoundFont, &error, subsets ? &played : nullptr, &note))
          << error;
      EXPECT_EQ(note, "");
    }
    EXPECT_TRUE(synth->Play(*songs[i]));
    for (std::size_t at = 2 * frames * i; at < 2 * frames * (i + 1); at += 2 * 1024)
      synth->Render(out.data() + at,
                    static_cast<int>(std::min<std::size_t>(1024, (2 * frames * (i + 1) - at) / 2)));
  }
  return out;
}

// The game's music from the part of the General MIDI SoundFont that each theme plays, loaded as
// the theme starts: the same sound, sample for sample, as from the whole file, theme after theme
// in the rotation's order, each with its melodic channels and its drum kit, and each starting over
// the last notes of the one before (a theme that is not built is left out).
TEST(SoundFontSubset, EachThemeSoundsTheSameFromItsOwnSubsetAsFromTheWholeSoundFont) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  std::vector<TMidiSong> themes;
  for (int i = 0; i < kThemeCount; ++i)
    if (std::optional<TMidiSong> theme = ShippedTheme(i)) themes.push_back(std::move(*theme));
  if (themes.empty()) GTEST_SKIP() << "the themes are not built";
  std::vector<const TMidiSong*> rotation;
  for (const TMidiSong& t : themes) rotation.push_back(&t);
  rotation.push_back(&themes.front());
  constexpr double kSeconds = 3;
  const std::vector<std::int16_t> whole = Render(rotation, kSeconds, false);
  const std::vector<std::int16_t> cut = Render(rotation, kSeconds, true);
  const std::size_t each = whole.size() / rotation.size();
  for (std::size_t i = 0; i < rotation.size(); ++i) {
    const auto from = whole.begin() + static_cast<std::ptrdiff_t>(each * i);
    EXPECT_GT(*std::max_element(from, from + static_cast<std::ptrdiff_t>(each)), 1000)
        << "song " << i << " is silent";
  }
  const auto differs = std::mismatch(whole.begin(), whole.end(), cut.begin()).first;
  EXPECT_TRUE(differs == whole.end())
      << "song " << static_cast<std::size_t>(differs - whole.begin()) / each << " differs";
}

// The threads of this process (FluidSynth starts one of its own to retry unloading a SoundFont
// whose samples still sound).
int Threads() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), {}));
}

// A song's part of the SoundFont waits for the next Play; the part the song before played goes
// once the last notes it started have rung out under the new song, not before (FluidSynth would
// keep it and retry on a thread of its own) and not much after. A part loaded for a song that
// never played goes at once.
TEST(SoundFontSubset, ASongsPartIsLetGoOfOnceItsLastNotesHaveRungOut) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  // A piano chord held, then a string pad; the pad starts as the chord is still held, so that a
  // reset releases the chord and it rings out under the pad.
  auto song = [](int program, std::uint64_t seconds) {
    TMidiSong s;
    s.Events.push_back({0, 0xC0, static_cast<std::uint8_t>(program), 0});
    for (std::uint8_t key : {60, 64, 67}) s.Events.push_back({0, 0x90, key, 100});
    s.EndMicroseconds = seconds * 1000000;
    s.Events.push_back({static_cast<std::uint32_t>(s.EndMicroseconds), 0x80, 60, 0});
    return s;
  };
  const TMidiSong piano = song(0, 10), strings = song(48, 10);
  const int threads = Threads();
  std::string error;
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(44100, &error);
  ASSERT_TRUE(synth) << error;
  auto load = [&](const TMidiSong& s) {
    const std::vector<TPlayedNote> played = PlayedNotes({&s});
    EXPECT_TRUE(synth->LoadSoundFont(kDefaultSoundFont, &error, &played)) << error;
  };
  std::vector<std::int16_t> block(2 * 1024);
  auto render = [&](double seconds) {
    for (int i = 0; i < seconds * 44100 / 1024; ++i) synth->Render(block.data(), 1024);
  };
  load(piano);
  EXPECT_TRUE(synth->Play(piano));
  render(0.5);
  EXPECT_EQ(synth->SoundFontCount(), 1);
  load(piano);
  load(strings);
  EXPECT_EQ(synth->SoundFontCount(), 2) << "the part loaded first and never played stays";
  EXPECT_TRUE(synth->Play(strings));
  render(0.1);
  EXPECT_EQ(synth->SoundFontCount(), 2) << "the piano's part goes while its chord rings";
  int blocks = 0;
  for (; synth->SoundFontCount() > 1 && blocks < 10 * 44100 / 1024; ++blocks)
    synth->Render(block.data(), 1024);
  EXPECT_EQ(synth->SoundFontCount(), 1) << "the piano's part stays after its chord has rung out";
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(Threads(), threads);
}

// The bytes allocated and not freed (the sanitizers' allocator keeps its own count).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// The part of the SoundFont ringing out and the next one hold a single copy of a sample both
// play: here a string chord over five octaves, then the same again from a part of its own while
// the first one's release rings.
TEST(SoundFontSubset, TwoPartsHoldOneCopyOfTheSamplesTheyBothPlay) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  TMidiSong chord;
  chord.Events.push_back({0, 0xC0, 48, 0});
  for (std::uint8_t key = 36; key <= 96; ++key) chord.Events.push_back({0, 0x90, key, 100});
  chord.EndMicroseconds = 2000000;
  const std::vector<TPlayedNote> played = PlayedNotes({&chord});
  std::string error;
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(44100, &error);
  ASSERT_TRUE(synth) << error;
  std::vector<std::int16_t> block(2 * 1024);
  std::vector<std::size_t> grown;  // by each part, from its loading to its chord sounding
  for (int part = 0; part < 2; ++part) {
    const std::size_t before = HeapInUse();
    ASSERT_TRUE(synth->LoadSoundFont(kDefaultSoundFont, &error, &played)) << error;
    ASSERT_TRUE(synth->Play(chord));
    synth->Render(block.data(), 1024);
    grown.push_back(HeapInUse() - before);
  }
  EXPECT_EQ(synth->SoundFontCount(), 2) << "the first chord no longer rings";
  EXPECT_GT(grown[0], std::size_t{2} << 20) << "the strings' samples are not that small";
  EXPECT_LT(grown[1], grown[0] / 4) << "the second part loads the samples again";
}

// A synthesizer nobody hears (a headless run) loads no SoundFont at all.
TEST(SoundFontSubset, AnUnheardSynthesizerLoadsNothing) {
  TMidiSong song;
  song.Events = {{0, 0x90, 60, 100}};
  Music.Synthesized = false;
  std::string error, silence, note;
  std::unique_ptr<TMidiSynth> synth = MakeMusicSynth(44100, Music.Synthesized, &error);
  ASSERT_TRUE(synth) << error;
  EXPECT_TRUE(LoadThemeSoundFont(*synth, song, &silence, &note));
  EXPECT_TRUE(synth->Play(song));
  EXPECT_EQ(synth->SoundFontCount(), 0);
  Music.Synthesized = true;
}

}  // namespace
}  // namespace vz
