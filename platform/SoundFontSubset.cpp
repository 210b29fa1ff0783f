#include "platform/SoundFontSubset.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace vz {

namespace {

// The INFO list holds names and comments; the preset and instrument lists of a General MIDI
// SoundFont take a few megabytes. Anything larger is not a SoundFont we expect.
constexpr std::uint64_t kMaxInfoBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kMaxPresetDataBytes = std::uint64_t{64} << 20;

// Generator numbers: the ranges a zone answers to, and the generators that end a preset zone (the
// instrument it plays) and an instrument zone (the sample it plays).
constexpr int kKeyRange = 43;
constexpr int kVelocityRange = 44;
constexpr int kInstrument = 41;
constexpr int kSampleId = 53;
// Where a sample header holds the index of its stereo partner.
constexpr std::size_t kSampleLinkField = 42;

std::uint32_t Le(const std::string& s, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

void PutLe(std::string* s, std::size_t at, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i)
    (*s)[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}

std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  PutLe(&s, 0, v, 4);
  return s;
}

bool ReadAt(std::istream& file, std::uint64_t offset, std::uint64_t size, std::string* out) {
  out->assign(static_cast<std::size_t>(size), '\0');
  file.clear();
  if (!file.seekg(static_cast<std::streamoff>(offset))) return false;
  file.read(out->data(), static_cast<std::streamsize>(size));
  return static_cast<std::uint64_t>(file.gcount()) == size;
}

// One of the nine tables of the preset data: records of a fixed size, the last a terminal one.
struct TTable {
  const std::string* Data = nullptr;
  std::size_t Begin = 0;  // where its records start in *Data
  std::size_t Count = 0;  // records, the terminal one included
  std::size_t Size = 0;   // bytes per record

  std::uint32_t Field(std::size_t record, std::size_t at, int size) const {
    return Le(*Data, Begin + record * Size + at, size);
  }
  std::string Record(std::size_t record) const { return Data->substr(Begin + record * Size, Size); }
};

struct TTableKind {
  const char* Id;
  std::size_t Size;
};
// In the order the file must hold them.
constexpr std::array<TTableKind, 9> kTables = {{{"phdr", 38},
                                                {"pbag", 4},
                                                {"pmod", 10},
                                                {"pgen", 4},
                                                {"inst", 22},
                                                {"ibag", 4},
                                                {"imod", 10},
                                                {"igen", 4},
                                                {"shdr", 46}}};
enum { kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr };

// A header table (presets or instruments) with its bags, modulators and generators. Header
// record h's zones are bags [Start(h), Start(h + 1)); bag b's generators [Gen(b), Gen(b + 1)).
struct TLevel {
  TTable Headers, Bags, Mods, Gens;
  std::size_t BagField = 0;  // where a header record holds its first bag's index
  int Terminal = 0;          // the generator that ends a zone

  std::size_t Start(std::size_t header) const { return Headers.Field(header, BagField, 2); }
  std::size_t Gen(std::size_t bag) const { return Bags.Field(bag, 0, 2); }
  std::size_t Mod(std::size_t bag) const { return Bags.Field(bag, 2, 2); }
};

// Every index within its table and never going back, each terminal record closing its table.
std::string LevelProblem(const TLevel& l, const char* name) {
  const std::string what = std::string("the ") + name + " lists";
  for (std::size_t h = 0; h + 1 < l.Headers.Count; ++h)
    if (l.Start(h) > l.Start(h + 1)) return what + " go back in their zones";
  if (l.Start(l.Headers.Count - 1) != l.Bags.Count - 1) return what + " miss zones";
  for (std::size_t b = 0; b + 1 < l.Bags.Count; ++b)
    if (l.Gen(b) > l.Gen(b + 1) || l.Mod(b) > l.Mod(b + 1))
      return what + " go back in their generators or modulators";
  if (l.Gen(l.Bags.Count - 1) != l.Gens.Count - 1 || l.Mod(l.Bags.Count - 1) != l.Mods.Count - 1)
    return what + " miss generators or modulators";
  return "";
}

// A zone as the synthesizer reads it: the range of keys and velocities it answers to, and what it
// plays (an instrument or a sample), or none for a global zone. A range generator counts only
// where the synthesizer honours it (the key range first, the velocity range first or after it);
// elsewhere the zone is taken to answer to every note, so that it is kept.
struct TZone {
  int KeyLow = 0, KeyHigh = 127, VelocityLow = 0, VelocityHigh = 127;
  std::optional<std::size_t> Plays;
  std::size_t GenEnd = 0;  // one past its last generator that matters (the one that ends it)

  bool Hears(int key, int velocity) const {
    return KeyLow <= key && key <= KeyHigh && VelocityLow <= velocity && velocity <= VelocityHigh;
  }
};

TZone ReadZone(const TLevel& l, std::size_t bag) {
  TZone z;
  const std::size_t begin = l.Gen(bag), end = l.Gen(bag + 1);
  z.GenEnd = end;
  for (std::size_t g = begin; g < end; ++g) {
    const auto oper = static_cast<int>(l.Gens.Field(g, 0, 2));
    const auto low = static_cast<int>(l.Gens.Field(g, 2, 1));
    const auto high = static_cast<int>(l.Gens.Field(g, 3, 1));
    if (oper == kKeyRange && g == begin) {
      z.KeyLow = low;
      z.KeyHigh = high;
    } else if (oper == kVelocityRange &&
               (g == begin || (g == begin + 1 && l.Gens.Field(begin, 0, 2) == kKeyRange))) {
      z.VelocityLow = low;
      z.VelocityHigh = high;
    } else if (oper == l.Terminal) {
      z.Plays = l.Gens.Field(g, 2, 2);
      z.GenEnd = g + 1;  // the synthesizer reads nothing after it
      break;
    }
  }
  return z;
}

using TKeys = std::set<std::pair<int, int>>;  // (key, velocity)

bool HearsAny(const TZone& z, const TKeys& keys) {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const auto& k) { return z.Hears(k.first, k.second); });
}

// The new tables of one level as they are written.
struct TLevelOut {
  std::string Headers, Bags, Mods, Gens;
};

// Copies zone `bag` of level l: its modulators and its generators up to the one that ends it,
// with the instrument or sample it plays renumbered by `renumber`.
void CopyZone(const TLevel& l, std::size_t bag, const TZone& z,
              const std::map<std::size_t, std::size_t>& renumber, TLevelOut* out) {
  std::string record(4, '\0');
  PutLe(&record, 0, static_cast<std::uint32_t>(out->Gens.size() / 4), 2);
  PutLe(&record, 2, static_cast<std::uint32_t>(out->Mods.size() / 10), 2);
  out->Bags += record;
  for (std::size_t m = l.Mod(bag); m < l.Mod(bag + 1); ++m) out->Mods += l.Mods.Record(m);
  for (std::size_t g = l.Gen(bag); g < z.GenEnd; ++g) {
    std::string gen = l.Gens.Record(g);
    if (l.Gens.Field(g, 0, 2) == static_cast<std::uint32_t>(l.Terminal))
      PutLe(&gen, 2, static_cast<std::uint32_t>(renumber.at(*z.Plays)), 2);
    out->Gens += gen;
  }
}

// Copies header h with the zones `keep` chooses (keep(bag, zone) is true to keep it).
template <typename Keep>
void CopyHeader(const TLevel& l, std::size_t h, Keep&& keep,
                const std::map<std::size_t, std::size_t>& renumber, TLevelOut* out) {
  std::string header = l.Headers.Record(h);
  PutLe(&header, l.BagField, static_cast<std::uint32_t>(out->Bags.size() / 4), 2);
  out->Headers += header;
  for (std::size_t bag = l.Start(h); bag < l.Start(h + 1); ++bag) {
    const TZone z = ReadZone(l, bag);
    // A first zone that plays nothing is the global one; elsewhere the synthesizer drops it.
    const bool global = !z.Plays && bag == l.Start(h);
    if (global || (z.Plays && keep(z))) CopyZone(l, bag, z, renumber, out);
  }
}

// Closes the level's tables with their terminal records, which point past the last entries.
void Terminate(const TLevel& l, TLevelOut* out) {
  std::string header = l.Headers.Record(l.Headers.Count - 1);
  PutLe(&header, l.BagField, static_cast<std::uint32_t>(out->Bags.size() / 4), 2);
  out->Headers += header;
  std::string bag(4, '\0');
  PutLe(&bag, 0, static_cast<std::uint32_t>(out->Gens.size() / 4), 2);
  PutLe(&bag, 2, static_cast<std::uint32_t>(out->Mods.size() / 10), 2);
  out->Bags += bag;
  out->Mods += l.Mods.Record(l.Mods.Count - 1);
  out->Gens += l.Gens.Record(l.Gens.Count - 1);
}

std::string SubChunk(const char* id, const std::string& data) {
  return std::string(id, 4) + Le32(static_cast<std::uint32_t>(data.size())) + data;
}

// The new preset data list ("LIST" header included) from the old list's body, or a reason.
std::string SubsetPresetData(const std::string& body, const std::vector<TPlayedNote>& notes,
                             std::string* list) {
  std::array<TTable, 9> t;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kTables.size(); ++i) {
    if (body.size() - at < 8 || body.compare(at, 4, kTables[i].Id) != 0)
      return std::string("the preset data has no ") + kTables[i].Id + " table where expected";
    const std::uint32_t size = Le(body, at + 4, 4);
    if (size > body.size() - at - 8 || size % kTables[i].Size != 0 || size == 0)
      return std::string("the ") + kTables[i].Id + " table has a wrong size";
    t[i] = {&body, at + 8, size / kTables[i].Size, kTables[i].Size};
    at += 8 + size;
  }
  if (at != body.size()) return "the preset data has more than its nine tables";
  if (t[kPhdr].Count > 0xFFFF || t[kInst].Count > 0xFFFF) return "too many presets";
  const TLevel presets{t[kPhdr], t[kPbag], t[kPmod], t[kPgen], 24, kInstrument};
  const TLevel instruments{t[kInst], t[kIbag], t[kImod], t[kIgen], 20, kSampleId};
  for (const auto& [level, name] : {std::pair{&presets, "preset"}, {&instruments, "instrument"}})
    if (std::string problem = LevelProblem(*level, name); !problem.empty()) return problem;
  for (std::size_t bag = 0; bag + 1 < presets.Bags.Count; ++bag) {
    const TZone z = ReadZone(presets, bag);
    if (z.Plays && *z.Plays + 1 >= instruments.Headers.Count)
      return "a preset plays an instrument that is not there";
  }

  // The preset each note ends up on, as the synthesizer chooses it.
  std::map<std::pair<int, int>, TKeys> keysOf;  // (bank, program) -> the notes it plays
  for (std::size_t p = 0; p + 1 < presets.Headers.Count; ++p)
    keysOf[{static_cast<int>(presets.Headers.Field(p, 22, 2)),
            static_cast<int>(presets.Headers.Field(p, 20, 2))}];
  for (const TPlayedNote& n : notes) {
    std::vector<std::pair<int, int>> choices = {{n.Bank, n.Program}};
    if (n.Bank == kDrumBank) {
      choices.emplace_back(kDrumBank, 0);
    } else {
      choices.insert(choices.end(), {{0, n.Program}, {0, 0}});
    }
    for (const auto& choice : choices) {
      if (auto found = keysOf.find(choice); found != keysOf.end()) {
        found->second.emplace(n.Key, n.Velocity);
        break;
      }
    }
  }

  // The notes that reach each instrument through the preset zones that are kept.
  std::map<std::size_t, TKeys> instrumentKeys;
  auto presetKeys = [&](std::size_t p) -> const TKeys& {
    return keysOf.at({static_cast<int>(presets.Headers.Field(p, 22, 2)),
                      static_cast<int>(presets.Headers.Field(p, 20, 2))});
  };
  for (std::size_t p = 0; p + 1 < presets.Headers.Count; ++p) {
    for (std::size_t bag = presets.Start(p); bag < presets.Start(p + 1); ++bag) {
      const TZone z = ReadZone(presets, bag);
      if (!z.Plays) continue;
      for (const auto& [key, velocity] : presetKeys(p))
        if (z.Hears(key, velocity)) instrumentKeys[*z.Plays].emplace(key, velocity);
    }
  }
  std::map<std::size_t, std::size_t> renumber;
  for (const auto& [instrument, keys] : instrumentKeys)
    renumber.emplace(instrument, renumber.size());
  // An instrument zone sounds for a note that reaches the instrument and lies in its own range;
  // the samples of those zones are kept, renumbered in their order.
  std::map<std::size_t, std::size_t> samples;
  for (const auto& [instrument, keys] : instrumentKeys) {
    for (std::size_t bag = instruments.Start(instrument); bag < instruments.Start(instrument + 1);
         ++bag) {
      const TZone z = ReadZone(instruments, bag);
      if (z.Plays && HearsAny(z, keys)) samples.emplace(*z.Plays, 0);
    }
  }
  if (!samples.empty() && samples.rbegin()->first + 1 >= t[kShdr].Count)
    return "an instrument plays a sample that is not there";
  std::size_t sampleCount = 0;
  for (auto& [sample, index] : samples) index = sampleCount++;

  TLevelOut p, i;
  for (std::size_t h = 0; h + 1 < presets.Headers.Count; ++h) {
    const TKeys& keys = presetKeys(h);
    if (keys.empty()) continue;
    CopyHeader(
        presets, h, [&](const TZone& z) { return HearsAny(z, keys); }, renumber, &p);
  }
  Terminate(presets, &p);
  for (const auto& entry : instrumentKeys) {
    const TKeys& keys = entry.second;  // named, not bound: a lambda may take a name
    CopyHeader(
        instruments, entry.first, [&](const TZone& z) { return HearsAny(z, keys); }, samples, &i);
  }
  Terminate(instruments, &i);
  // The synthesizer pays for every sample header it reads. A stereo partner left out leaves its
  // sample linked to the first one, which the synthesizer ignores as it ignores every link.
  std::string shdr;
  for (const auto& [sample, index] : samples) {
    std::string header = t[kShdr].Record(sample);
    const auto partner = samples.find(t[kShdr].Field(sample, kSampleLinkField, 2));
    PutLe(&header, kSampleLinkField,
          static_cast<std::uint32_t>(partner != samples.end() ? partner->second : 0), 2);
    shdr += header;
  }
  shdr += t[kShdr].Record(t[kShdr].Count - 1);
  for (const TLevelOut* level : {&p, &i})
    if (level->Bags.size() / 4 > 0xFFFF || level->Gens.size() / 4 > 0xFFFF ||
        level->Mods.size() / 10 > 0xFFFF)
      return "too many zones";

  const std::string tables =
      SubChunk("phdr", p.Headers) + SubChunk("pbag", p.Bags) + SubChunk("pmod", p.Mods) +
      SubChunk("pgen", p.Gens) + SubChunk("inst", i.Headers) + SubChunk("ibag", i.Bags) +
      SubChunk("imod", i.Mods) + SubChunk("igen", i.Gens) + SubChunk("shdr", shdr);
  *list = "LIST" + Le32(static_cast<std::uint32_t>(tables.size() + 4)) + "pdta" + tables;
  return "";
}

// A top-level list: where its header starts, its size (its type included) and its type.
struct TListChunk {
  std::uint64_t Offset = 0;
  std::uint32_t Size = 0;
  std::string Type;
};

std::string ReadList(std::istream& file, std::uint64_t fileSize, std::uint64_t offset,
                     const char* type, TListChunk* list) {
  std::string header;
  if (fileSize - offset < 12 || !ReadAt(file, offset, 12, &header))
    return std::string("the file ends before its ") + type + " list";
  list->Offset = offset;
  list->Size = Le(header, 4, 4);
  list->Type = header.substr(8, 4);
  if (header.compare(0, 4, "LIST") != 0 || list->Type != type)
    return std::string("no ") + type + " list where expected";
  if (list->Size < 4 || list->Size % 2 != 0 || list->Size > fileSize - offset - 8)
    return std::string("the ") + type + " list has a wrong size";
  return "";
}

}  // namespace

std::string MakeSoundFontSubset(std::istream& file, std::uint64_t fileSize,
                                const std::vector<TPlayedNote>& notes, TSoundFontSubset* subset) {
  *subset = {};
  std::string head;
  if (fileSize < 12 || !ReadAt(file, 0, 12, &head)) return "too short for a SoundFont";
  if (head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "sfbk") != 0) return "not a SoundFont";
  if (Le(head, 4, 4) != fileSize - 8) return "its size does not match its header";
  TListChunk info, samples, presets;
  if (std::string problem = ReadList(file, fileSize, 12, "INFO", &info); !problem.empty())
    return problem;
  if (std::string problem = ReadList(file, fileSize, info.Offset + 8 + info.Size, "sdta", &samples);
      !problem.empty())
    return problem;
  if (std::string problem =
          ReadList(file, fileSize, samples.Offset + 8 + samples.Size, "pdta", &presets);
      !problem.empty())
    return problem;
  if (info.Size > kMaxInfoBytes || presets.Size > kMaxPresetDataBytes)
    return "its INFO or preset data list is too large";

  std::string front, body, presetList;
  if (!ReadAt(file, 0, 12 + 8 + info.Size, &front) ||
      !ReadAt(file, presets.Offset + 12, presets.Size - 4, &body))
    return "cannot read it";
  if (std::string problem = SubsetPresetData(body, notes, &presetList); !problem.empty())
    return problem;
  const std::uint64_t size = front.size() + 8 + samples.Size + presetList.size();
  if (size - 8 > 0xFFFFFFFF) return "the subset would be too large";
  PutLe(&front, 4, static_cast<std::uint32_t>(size - 8), 4);
  subset->Pieces.push_back({std::move(front), false, 0, 12 + 8 + info.Size});
  subset->Pieces.push_back({"", true, samples.Offset, 8 + std::uint64_t{samples.Size}});
  const std::uint64_t listSize = presetList.size();
  subset->Pieces.push_back({std::move(presetList), false, 0, listSize});
  subset->Size = size;
  return "";
}

}  // namespace vz
