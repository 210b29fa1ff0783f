// The generated audio, read back from the build's data tree: every sound effect through the
// game's own wave reader (format, length, headroom, clean ends, levelling), every music theme
// through a small Standard MIDI File reader (structure, drums, stuck notes, length by the tempo
// map, tunes that agree with their chords, variety across the rotation), a theme rendered for
// the web build, and the three audio generators run twice to show they are deterministic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/WaveFile.h"
#include "platform/MidiFile.h"
#include "tests/GeneratorRuns.h"
#include "tools/audio/MidiFile.h"

namespace vz {
namespace {

const std::string kGameDir = VZ_GAME_DIR;

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ---- Sound effects ----

// Where an effect sits in the mix: the ticks heard all the time quiet, events clear, the big
// moments loudest.
enum class TTier { Tick, Event, Big };

struct TEffectCase {
  const char* Name;
  TTier Tier;
  double MinSeconds, MaxSeconds;
};

// Every effect the game loads, with the length it must have to do its job: the warning repeats
// once a second, the landing thud and menu ticks are short, the praises are spoken words.
const TEffectCase kEffects[] = {
    {"youaregood", TTier::Event, 0.6, 3.5}, {"spectacular", TTier::Event, 0.6, 3.5},
    {"smashing", TTier::Event, 0.6, 3.5},   {"perfect", TTier::Event, 0.6, 3.5},
    {"great", TTier::Event, 0.6, 3.5},      {"fantastic", TTier::Event, 0.6, 3.5},
    {"excellent", TTier::Event, 0.6, 3.5},  {"warning", TTier::Event, 0.2, 0.9},
    {"lineadd", TTier::Event, 0.5, 2.5},    {"leveldone", TTier::Event, 0.6, 3.5},
    {"welldone", TTier::Event, 0.6, 3.5},   {"goodjob", TTier::Event, 0.6, 3.5},
    {"menuchange", TTier::Tick, 0.05, 0.5}, {"menuenter", TTier::Event, 0.2, 1.5},
    {"menumove", TTier::Tick, 0.05, 0.4},   {"gameover", TTier::Big, 1.5, 5.0},
    {"figurefall", TTier::Tick, 0.1, 0.6},  {"newgame", TTier::Big, 0.8, 3.0},
    {"linedel", TTier::Event, 0.5, 2.5},    {"linedellow", TTier::Big, 0.5, 2.5},
};

// The samples of a 16-bit wave as -1..1, channel by channel.
struct TSamples {
  int Channels = 0, Rate = 0;
  std::vector<std::vector<float>> Channel;
  std::size_t Frames() const { return Channel.empty() ? 0 : Channel[0].size(); }
};

TSamples ReadEffect(const std::string& name) {
  TWaveData wave;
  const std::string path = kGameDir + "/sounds/" + name + ".wav";
  TSamples s;
  if (!ParseWave(FileBytes(path), wave)) {
    ADD_FAILURE() << "the game cannot read " << path;
    return s;
  }
  EXPECT_TRUE(wave.Channels == 1 || wave.Channels == 2) << name;
  EXPECT_TRUE(wave.SamplesPerSec == 22050 || wave.SamplesPerSec == 44100) << name;
  EXPECT_EQ(wave.BitsPerSample, 16) << name;
  EXPECT_EQ(wave.BlockAlign, wave.Channels * 2) << name;
  EXPECT_EQ(wave.AvgBytesPerSec, wave.SamplesPerSec * wave.BlockAlign) << name;
  if (wave.Channels < 1 || wave.BlockAlign == 0) return s;
  EXPECT_EQ(wave.Samples.size() % wave.BlockAlign, 0u) << name;
  s.Channels = wave.Channels;
  s.Rate = int(wave.SamplesPerSec);
  s.Channel.resize(std::size_t(s.Channels));
  for (std::size_t at = 0; at + 2 <= wave.Samples.size(); at += 2) {
    const auto v = std::int16_t(wave.Samples[at] | wave.Samples[at + 1] << 8);
    s.Channel[(at / 2) % std::size_t(s.Channels)].push_back(float(v) / 32768.0f);
  }
  return s;
}

// The largest magnitude among samples.
float Loudest(std::vector<float>::const_iterator first, std::vector<float>::const_iterator last) {
  float peak = 0;
  for (; first != last; ++first) peak = std::max(peak, std::fabs(*first));
  return peak;
}

double Db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

double RmsDb(const TSamples& s) {
  double sum = 0;
  std::size_t n = 0;
  for (const auto& c : s.Channel)
    for (float v : c) sum += double(v) * v, ++n;
  return Db(std::sqrt(sum / double(std::max<std::size_t>(n, 1))));
}

// The sound as a small speaker plays it: through a second-order Butterworth high-pass at 250 Hz
// (what `sox f.wav -n highpass 250 stats` measures).
TSamples AboveSmallSpeakerCutoff(TSamples s) {
  constexpr double kPi = 3.14159265358979323846;
  const double w = 2 * kPi * 250.0 / s.Rate, alpha = std::sin(w) / (2 * std::sqrt(0.5));
  const double a0 = 1 + alpha, cw = std::cos(w);
  const double b0 = (1 + cw) / 2 / a0, b1 = -(1 + cw) / a0, b2 = b0;
  const double a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
  for (auto& c : s.Channel) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& v : c) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = v, y2 = y1, y1 = y;
      v = float(y);
    }
  }
  return s;
}

TEST(AudioContent, EffectsAreCleanWavesTheGameReads) {
  for (const TEffectCase& e : kEffects) {
    SCOPED_TRACE(e.Name);
    const TSamples s = ReadEffect(e.Name);
    if (s.Frames() == 0) continue;
    const double seconds = double(s.Frames()) / s.Rate;
    EXPECT_GE(seconds, e.MinSeconds);
    EXPECT_LE(seconds, e.MaxSeconds);
    for (const auto& c : s.Channel) {
      const float peak = Loudest(c.begin(), c.end());
      EXPECT_LE(Db(peak), -1.0) << "peak too near full scale";
      EXPECT_GE(Db(peak), -30.0) << "a channel without sound";
      // No click: the sound starts at rest and swells in over its first fraction of a
      // millisecond, and it has faded out by its last millisecond.
      EXPECT_LE(std::fabs(c.front()), 0.003f);
      EXPECT_LE(std::fabs(c.back()), 0.003f);
      const auto start = std::ptrdiff_t(s.Rate) * 3 / 10000, end = std::ptrdiff_t(s.Rate) / 1000;
      EXPECT_LE(Loudest(c.begin(), c.begin() + start), 0.1f);
      EXPECT_LE(Loudest(c.end() - end, c.end()), 0.01f);
    }
  }
}

// The mix has a hierarchy: every tick is quieter than every event, every event quieter than
// every big moment, and no two effects are the same file.
TEST(AudioContent, EffectsAreLevelledByTheirPlaceInTheMixAndEachIsItsOwn) {
  std::map<TTier, std::pair<double, double>> range;  // quietest, loudest
  std::set<std::string> contents;
  for (const TEffectCase& e : kEffects) {
    const double rms = RmsDb(ReadEffect(e.Name));
    EXPECT_GE(rms, -30.0) << e.Name << " is too quiet";
    EXPECT_LE(rms, -10.0) << e.Name << " is too loud";
    auto [at, added] = range.try_emplace(e.Tier, rms, rms);
    at->second = {std::min(at->second.first, rms), std::max(at->second.second, rms)};
    contents.insert(FileBytes(kGameDir + "/sounds/" + e.Name + ".wav"));
  }
  EXPECT_LE(range[TTier::Tick].second + 3.0, range[TTier::Event].first)
      << "the loudest tick against the quietest event";
  EXPECT_LE(range[TTier::Event].second + 2.0, range[TTier::Big].first)
      << "the loudest event against the quietest big moment";
  EXPECT_EQ(contents.size(), std::size(kEffects)) << "two effects have the same file";
}

// Laptop and TV speakers play little below 250 Hz: every effect keeps its level above it within
// 6 dB of its full-band level, so a landing or a rising row is still heard on them.
TEST(AudioContent, EveryEffectCarriesOnSmallSpeakers) {
  for (const TEffectCase& e : kEffects) {
    const TSamples s = ReadEffect(e.Name);
    EXPECT_GE(RmsDb(AboveSmallSpeakerCutoff(s)), RmsDb(s) - 6.0) << e.Name;
  }
}

// Runs a shell command and returns what it printed, its trailing newline removed.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A speech recogniser that knows only the ten phrases (pocketsphinx with a grammar of them) hears
// every spoken effect, as the game plays it, as its own phrase.
TEST(AudioContent, ARecogniserHearsEveryAnnouncementAsItsPhrase) {
  const std::pair<const char*, const char*> kPhrases[] = {{"youaregood", "you are good"},
                                                          {"spectacular", "spectacular"},
                                                          {"smashing", "smashing"},
                                                          {"perfect", "perfect"},
                                                          {"great", "great"},
                                                          {"fantastic", "fantastic"},
                                                          {"excellent", "excellent"},
                                                          {"leveldone", "level done"},
                                                          {"welldone", "well done"},
                                                          {"goodjob", "good job"}};
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vz-voices-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string grammar = (dir / "phrases.jsgf").string(), heard = (dir / "16k.wav").string();
  {
    std::ofstream out(grammar);
    out << "#JSGF V1.0;\ngrammar phrases;\npublic <phrase> = ";
    for (std::size_t i = 0; i < std::size(kPhrases); ++i)
      out << (i ? " | " : "") << kPhrases[i].second;
    out << ";\n";
  }
  const std::string model = "/usr/share/pocketsphinx/model/en-us";
  for (const auto& [name, phrase] : kPhrases) {
    const std::string wave = kGameDir + "/sounds/" + name + ".wav";
    ASSERT_EQ(std::system(("sox '" + wave + "' -r 16000 -c 1 -b 16 '" + heard + "'").c_str()), 0);
    EXPECT_EQ(Output("pocketsphinx_continuous -infile '" + heard + "' -jsgf '" + grammar +
                     "' -hmm " + model + "/en-us -dict " + model +
                     "/cmudict-en-us.dict -logfn /dev/null 2>/dev/null"),
              phrase)
        << name;
  }
  std::filesystem::remove_all(dir);
}

// ---- Music ----

struct TMidiNote {
  std::uint32_t Tick = 0, End = 0;
  int Channel = 0, Key = 0, Velocity = 0;
};

struct TMidiFile {
  int Format = -1, Division = 0;
  std::size_t Tracks = 0;
  std::vector<TMidiNote> Notes;
  std::map<std::uint32_t, double> Tempi;  // tick -> microseconds per quarter note
  std::map<int, int> Programs;            // channel -> first program
  std::set<int> KeySignatures;            // sharps * 2 + minor
  int BeatsPerBar = 0;
  std::vector<std::pair<std::uint32_t, std::string>> Markers;  // in the order of the file
  std::uint32_t EndTick = 0;
  std::vector<std::string> Faults;

  double SecondsTo(std::uint32_t tick) const {
    double seconds = 0, micros = 500000;
    std::uint32_t at = 0;
    for (const auto& [t, m] : Tempi) {
      if (t >= tick) break;
      seconds += double(t - at) / Division * micros / 1e6;
      at = t, micros = m;
    }
    return seconds + double(tick - at) / Division * micros / 1e6;
  }
};

std::uint32_t Be(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}

// Reads a Standard MIDI File and notes every structural fault it finds.
TMidiFile ReadMidi(const std::string& path) {
  const std::string b = FileBytes(path);
  TMidiFile f;
  if (b.size() < 14 || b.compare(0, 4, "MThd") != 0 || Be(b, 4, 4) != 6) {
    f.Faults.push_back("no MThd header");
    return f;
  }
  f.Format = int(Be(b, 8, 2));
  const std::size_t declared = Be(b, 10, 2);
  f.Division = int(Be(b, 12, 2));
  if (f.Division <= 0 || f.Division >= 0x8000) f.Faults.push_back("not a ticks-per-quarter file");
  std::size_t at = 14;
  while (at + 8 <= b.size()) {
    if (b.compare(at, 4, "MTrk") != 0) {
      f.Faults.push_back("chunk other than MTrk");
      break;
    }
    const std::size_t end = at + 8 + Be(b, at + 4, 4);
    if (end > b.size()) {
      f.Faults.push_back("track runs past the file");
      break;
    }
    ++f.Tracks;
    std::size_t p = at + 8;
    std::uint32_t tick = 0;
    int status = 0;
    bool ended = false;
    std::map<std::pair<int, int>, std::pair<std::uint32_t, int>> sounding;  // tick, velocity
    auto varLength = [&]() {
      std::uint32_t v = 0;
      for (int i = 0; i < 4 && p < end; ++i) {
        const auto c = std::uint8_t(b[p++]);
        v = v << 7 | (c & 0x7F);
        if (!(c & 0x80)) break;
      }
      return v;
    };
    while (p < end && !ended) {
      tick += varLength();
      if (p >= end) break;
      if (std::uint8_t(b[p]) & 0x80) status = std::uint8_t(b[p++]);
      if (status == 0xFF) {
        const int type = std::uint8_t(b[p++]);
        const std::uint32_t length = varLength();
        if (type == 0x51) f.Tempi[tick] = Be(b, p, 3);
        if (type == 0x58) f.BeatsPerBar = std::uint8_t(b[p]);
        if (type == 0x59) f.KeySignatures.insert(std::int8_t(b[p]) * 2 + std::uint8_t(b[p + 1]));
        if (type == 0x06) f.Markers.push_back({tick, b.substr(p, length)});
        if (type == 0x2F) ended = true;
        p += length;
      } else if (status == 0xF0 || status == 0xF7) {
        p += varLength();
      } else {
        const int kind = status & 0xF0, channel = status & 0x0F;
        const int d1 = std::uint8_t(b[p++]);
        const int d2 = kind == 0xC0 || kind == 0xD0 ? 0 : std::uint8_t(b[p++]);
        if (kind == 0xC0 && !f.Programs.count(channel)) f.Programs[channel] = d1;
        if (kind == 0x90 && d2 > 0) {
          if (sounding.count({channel, d1})) f.Faults.push_back("a note struck while sounding");
          sounding[{channel, d1}] = {tick, d2};
        } else if (kind == 0x80 || kind == 0x90) {
          const auto on = sounding.find({channel, d1});
          if (on == sounding.end()) {
            f.Faults.push_back("a note-off without its note");
          } else {
            f.Notes.push_back({on->second.first, tick, channel, d1, on->second.second});
            sounding.erase(on);
          }
        }
      }
    }
    if (!ended || p != end) f.Faults.push_back("a track without its end-of-track event last");
    if (!sounding.empty()) f.Faults.push_back("notes still sounding at the end of a track");
    f.EndTick = std::max(f.EndTick, tick);
    at = end;
  }
  if (f.Tracks != declared) f.Faults.push_back("the header's track count is wrong");
  return f;
}

std::string ThemePath(int n) { return kGameDir + "/music/theme" + std::to_string(n) + ".mid"; }

TEST(AudioContent, ThemesAreCompleteGeneralMidiPieces) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(ThemePath(n));
    const TMidiFile f = ReadMidi(ThemePath(n));
    EXPECT_TRUE(f.Faults.empty()) << f.Faults.front();
    EXPECT_EQ(f.Format, 1);
    EXPECT_GE(f.Tracks, 5u);
    const double seconds = f.SecondsTo(f.EndTick);
    EXPECT_GE(seconds, 90.0);
    EXPECT_LE(seconds, 180.0);
    EXPECT_EQ(f.KeySignatures.size(), 1u);
    std::map<int, int> notesPerChannel;
    for (const TMidiNote& note : f.Notes) ++notesPerChannel[note.Channel];
    EXPECT_GE(notesPerChannel[9], 100) << "drums on channel 10";
    for (const auto& [channel, count] : notesPerChannel)
      EXPECT_TRUE(channel == 9 || f.Programs.count(channel)) << "channel " << channel + 1;
    EXPECT_GE(notesPerChannel.size(), 5u);
    // Sound to the end: the last notes stop in the final bar, not long before it.
    std::uint32_t lastNote = 0;
    for (const TMidiNote& note : f.Notes) lastNote = std::max(lastNote, note.End);
    EXPECT_LE(f.EndTick - lastNote, std::uint32_t(f.Division) * 4);
  }
}

// The tune (channel 1) starts its notes on the first beat of a bar on a note of the harmony
// sounding there (pad and bass, channels 3 and 5), almost always; a lead playing alone has no
// harmony to agree with.
TEST(AudioContent, ThemeTunesAgreeWithTheirChords) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(ThemePath(n));
    const TMidiFile f = ReadMidi(ThemePath(n));
    ASSERT_GT(f.BeatsPerBar, 0);
    const std::uint32_t bar = std::uint32_t(f.Division * f.BeatsPerBar);
    int downbeats = 0, agreeing = 0;
    for (const TMidiNote& tune : f.Notes) {
      if (tune.Channel != 0 || tune.Tick % bar != 0) continue;
      std::set<int> harmony;
      for (const TMidiNote& h : f.Notes)
        if ((h.Channel == 2 || h.Channel == 4) && h.Tick <= tune.Tick && h.End > tune.Tick)
          harmony.insert(h.Key % 12);
      if (harmony.empty()) continue;
      ++downbeats;
      if (harmony.count(tune.Key % 12)) ++agreeing;
    }
    EXPECT_GE(downbeats, 20);
    EXPECT_GE(agreeing, downbeats * 95 / 100) << agreeing << " of " << downbeats;
  }
}

// A tune develops rather than loops: of the bars where it plays, at most half are exact copies
// (the same notes at the same places in the bar) of another bar of it.
TEST(AudioContent, NoThemeRepeatsMoreThanHalfItsTuneBarForBar) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(ThemePath(n));
    const TMidiFile f = ReadMidi(ThemePath(n));
    ASSERT_GT(f.BeatsPerBar, 0);
    const std::uint32_t bar = std::uint32_t(f.Division * f.BeatsPerBar);
    std::map<std::uint32_t, std::multiset<std::array<std::uint32_t, 3>>> bars;
    for (const TMidiNote& note : f.Notes)
      if (note.Channel == 0)
        bars[note.Tick / bar].insert(
            {note.Tick % bar, note.End - note.Tick, std::uint32_t(note.Key)});
    std::map<std::multiset<std::array<std::uint32_t, 3>>, int> copies;
    for (const auto& [at, notes] : bars) ++copies[notes];
    int repeated = 0;
    for (const auto& [notes, count] : copies)
      if (count > 1) repeated += count;
    EXPECT_GE(bars.size(), 30u);
    EXPECT_LE(repeated * 2, int(bars.size())) << repeated << " of " << bars.size() << " bars";
  }
}

// The rotation changes key, tempo and colour from theme to theme.
TEST(AudioContent, ThemesDifferInKeyTempoAndInstruments) {
  std::set<int> keys, leads;
  std::set<std::uint32_t> tempi;
  for (int n = 1; n <= 12; ++n) {
    const TMidiFile f = ReadMidi(ThemePath(n));
    keys.insert(f.KeySignatures.begin(), f.KeySignatures.end());
    if (!f.Tempi.empty()) tempi.insert(std::uint32_t(f.Tempi.begin()->second));
    if (f.Programs.count(0)) leads.insert(f.Programs.at(0));
  }
  EXPECT_GE(keys.size(), 10u);
  EXPECT_GE(leads.size(), 10u);
  ASSERT_GE(tempi.size(), 10u);
  const double slowest = 60e6 / *tempi.rbegin(), fastest = 60e6 / *tempi.begin();
  EXPECT_LE(slowest, 90.0);
  EXPECT_GE(fastest, 140.0);
}

// Each theme labels its intro, sections and ending with markers; the labels must be true of the
// notes, and no two themes may share a plan: an evening of play must not hear one template.
TEST(AudioContent, EveryThemeHasAPlanOfItsOwnThatItsNotesKeep) {
  // The channels an intro of each kind may sound on; a cold start has no intro.
  const std::map<std::string, std::set<int>> introChannels = {{"intro: drum fill", {9}},
                                                              {"intro: pad swell", {2}},
                                                              {"intro: solo lead", {0}},
                                                              {"intro: pickup", {0, 9}},
                                                              {"intro: build-up", {2, 3, 4, 9}}};
  std::set<std::string> layouts, intros, endings;
  int modulating = 0, steady = 0;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(ThemePath(n));
    const TMidiFile f = ReadMidi(ThemePath(n));
    ASSERT_GE(f.Markers.size(), 5u);
    const auto& [endingTick, ending] = f.Markers.back();
    ASSERT_EQ(ending.rfind("ending: ", 0), 0u) << ending;
    std::string layout;
    for (std::size_t i = 0; i + 1 < f.Markers.size(); ++i) layout += f.Markers[i].second + " | ";
    EXPECT_TRUE(layouts.insert(layout).second) << "the same plan as another theme: " << layout;
    modulating += layout.find('+') != std::string::npos;
    endings.insert(ending.substr(0, ending.find(',')));
    const std::uint32_t beat = std::uint32_t(f.Division), bar = beat * std::uint32_t(f.BeatsPerBar);

    // The intro sounds only on its kind's channels; a cold start opens with the whole band.
    const auto& [firstTick, first] = f.Markers.front();
    ASSERT_EQ(firstTick, 0u);
    std::set<int> opening;
    const std::uint32_t introEnd = f.Markers[1].first;
    for (const TMidiNote& note : f.Notes)
      if (note.Tick < (first.rfind("intro: ", 0) == 0 ? introEnd : bar))
        opening.insert(note.Channel);
    if (first.rfind("intro: ", 0) == 0) {
      intros.insert(first);
      ASSERT_TRUE(introChannels.count(first)) << first;
      for (int channel : opening)
        EXPECT_TRUE(introChannels.at(first).count(channel)) << first << ": channel " << channel + 1;
      EXPECT_GE(opening.size(), first == "intro: build-up" ? 3u : 1u) << first;
    } else {
      intros.insert("cold start");
      EXPECT_GE(opening.size(), 4u) << "a cold start on " << opening.size() << " parts";
    }

    // A ritardando shows in the tempo map and nowhere else.
    const bool ritardando = ending.find("ritardando") != std::string::npos;
    EXPECT_EQ(f.Tempi.size() > 1, ritardando) << ending;
    steady += !ritardando;

    // How the last notes sound: a button is short, a fade-out dies away, every other ending holds.
    std::vector<TMidiNote> last, before;
    for (const TMidiNote& note : f.Notes) {
      if (note.Channel == 9) continue;
      if (note.Tick >= endingTick)
        last.push_back(note);
      else
        before.push_back(note);
    }
    ASSERT_FALSE(last.empty());
    const auto meanVelocity = [](const std::vector<TMidiNote>& notes) {
      double sum = 0;
      for (const TMidiNote& note : notes) sum += note.Velocity;
      return sum / double(std::max<std::size_t>(1, notes.size()));
    };
    std::uint32_t longest = 0;
    for (const TMidiNote& note : last) longest = std::max(longest, note.End - note.Tick);
    if (ending.rfind("ending: button", 0) == 0) {
      EXPECT_LE(longest, beat / 2) << ending;
    } else {
      EXPECT_GE(longest, 2 * beat) << ending;
    }
    if (ending.rfind("ending: fade-out", 0) == 0)
      EXPECT_LT(meanVelocity(last), meanVelocity(before) * 0.4) << ending;
    else
      EXPECT_GT(meanVelocity(last), meanVelocity(before) * 0.6) << ending;
    if (ending.rfind("ending: plagal", 0) == 0) {
      // The bass steps from the subdominant's root to the tonic's: up a fourth or down a fifth.
      std::vector<int> bass;
      for (const TMidiNote& note : last)
        if (note.Channel == 4) bass.push_back(note.Key);
      ASSERT_EQ(bass.size(), 2u);
      EXPECT_EQ((bass[1] - bass[0] + 12) % 12, 7) << ending;
    }
  }
  EXPECT_GE(intros.size(), 5u);
  EXPECT_GE(endings.size(), 4u);
  EXPECT_GE(modulating, 6);
  EXPECT_GE(steady, 4);
}

// ---- The themes rendered for the web build ----

// A three-second theme (a chord on the piano over a bass and drums) rendered into Ogg Vorbis and
// decoded again: the theme once to its end, then two seconds of tail that fade out; music from the
// start without a click, clearly heard, unclipped.
TEST(AudioContent, WebMusicIsItsThemeOnceWithATail) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("vz-web-music-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "game" / "music");
  content::TMidiTrack track;
  track.Tempo(0, 120);
  track.Program(0, 0, 0);
  track.Program(0, 1, 33);
  for (int key : {60, 64, 67}) track.Note(0, 4 * 480, 0, key, 100);
  track.Note(0, 6 * 480, 1, 36, 110);
  for (std::uint32_t beat = 0; beat < 6; ++beat) track.Note(beat * 480, 240, 9, 36, 100);
  const std::string midi = content::MidiFileBytes({track}, 480);
  for (int n = 1; n <= 12; ++n) {
    std::ofstream((dir / "game" / "music" / ("theme" + std::to_string(n) + ".mid")).string(),
                  std::ios::binary)
        << midi;
  }
  TMidiSong song;
  ASSERT_EQ(ReadMidiSong(midi, &song), "");
  const std::string ogg = (dir / "web" / "music" / "theme1.ogg").string();
  const std::string raw = (dir / "theme.raw").string();
  ASSERT_EQ(std::system((std::string(VZ_GEN_WEB_MUSIC) + " " + (dir / "game").string() + " " +
                         (dir / "web").string() + " 1")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("oggdec --quiet --raw --bits=16 --output=" + raw + " " + ogg).c_str()), 0);
  const std::string bytes = FileBytes(raw);
  std::filesystem::remove_all(dir);

  TSamples s;
  s.Channels = 2;
  s.Rate = 44100;
  s.Channel.resize(2);
  for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
    const auto v = std::int16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
    s.Channel[(at / 2) % 2].push_back(float(v) / 32768.0f);
  }
  const auto themeFrames = std::size_t((song.EndMicroseconds * 44100 + 999999) / 1000000);
  EXPECT_NEAR(double(themeFrames), 3 * 44100, 441);
  ASSERT_EQ(s.Frames(), themeFrames + 2 * 44100);
  EXPECT_GT(RmsDb(s), -40.0);
  for (const auto& c : s.Channel) {
    EXPECT_LT(Loudest(c.begin(), c.end()), 0.99f);
    EXPECT_LT(Loudest(c.begin(), c.begin() + 10), 0.01f);  // the first samples
    EXPECT_LT(Loudest(c.end() - 441, c.end()), 0.005f);    // the last 10 ms
  }
}

// ---- Determinism ----

// Runs the audio generators twice into fresh folders: both runs give the same files.
TEST(AudioContent, GeneratorsAreDeterministic) {
  const auto [first, second] =
      test::RunGeneratorsTwice({VZ_GEN_SOUNDS, VZ_GEN_SOUNDS_VOICES, VZ_GEN_MUSIC}, "vz-audio");
  EXPECT_EQ(first.size(), 32u);
  EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace vz
