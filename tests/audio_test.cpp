// Sound effects and music on the real mixer, with SDL's dummy audio driver: it consumes the mix
// in real time, and a tap on the mix lets the tests hear what a player would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "audio/AudioStartup.h"
#include "audio/Music.h"
#include "audio/Sound.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MidiFile.h"
#include "platform/MidiSynth.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using Samples = std::vector<std::int16_t>;  // interleaved stereo

constexpr int kRate = 44100;

std::string Le(std::uint32_t v, int size) {
  std::string s;
  for (int i = 0; i < size; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string Be(std::uint32_t v, int size) {
  std::string s;
  for (int i = size - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A canonical wave file of `channels` copies of the signal `level(t)` (-1..1), t in seconds.
template <typename F>
std::string Wave(int rate, int channels, int bits, double seconds, F level) {
  std::string data;
  const int frames = static_cast<int>(rate * seconds);
  for (int i = 0; i < frames; ++i) {
    const double v = level(static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        data += static_cast<char>(static_cast<int>(std::lround(128 + 127 * v)));
      } else {
        const long q = std::lround(v * 32767.0 * (bits == 32 ? 65536.0 : 1.0));
        data += Le(static_cast<std::uint32_t>(q), bits / 8);
      }
    }
  }
  const int block = channels * bits / 8;
  const std::string fmt =
      Le(1, 2) + Le(static_cast<std::uint32_t>(channels), 2) +
      Le(static_cast<std::uint32_t>(rate), 4) + Le(static_cast<std::uint32_t>(rate * block), 4) +
      Le(static_cast<std::uint32_t>(block), 2) + Le(static_cast<std::uint32_t>(bits), 2);
  const std::string body =
      "WAVEfmt " + Le(16, 4) + fmt + "data" + Le(static_cast<std::uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

double Tone(double t, double amplitude) {
  return amplitude * std::sin(2 * std::numbers::pi * 440 * t);
}

// One second: a loud 40 ms square burst, then a quiet tone. The burst marks where it started.
std::string MarkedEffect() {
  return Wave(22050, 1, 16, 1.0, [](double t) {
    if (t < 0.04) return std::fmod(t * 400, 1.0) < 0.5 ? 0.8 : -0.8;
    return Tone(t, 0.1);
  });
}

std::string ToneEffect(double amplitude) {
  return Wave(22050, 1, 16, 0.5, [=](double t) { return Tone(t, amplitude); });
}

// A standard MIDI file of format 1 with these tracks (the events of each, without its chunk
// header) and this time division.
std::string Smf(const std::vector<std::string>& tracks, std::uint32_t division = 480) {
  std::string file = "MThd" + Be(6, 4) + Be(1, 2) +
                     Be(static_cast<std::uint32_t>(tracks.size()), 2) + Be(division, 2);
  for (const std::string& t : tracks)
    file += "MTrk" + Be(static_cast<std::uint32_t>(t.size()), 4) + t;
  return file;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// At 120 beats a minute (480 ticks a beat): a piano chord held for `ms` milliseconds.
std::string Midi(int ms) {
  const std::uint32_t ticks = static_cast<std::uint32_t>(ms) * 480 / 500;
  std::string track;
  track += std::string("\x00\xC0\x00", 3);  // piano
  for (int key : {60, 64, 67}) track += std::string{0, '\x90', static_cast<char>(key), 100};
  auto delta = [](std::uint32_t v) {  // variable-length quantity
    std::string s(1, static_cast<char>(v & 0x7F));
    while ((v >>= 7) != 0) s.insert(s.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return s;
  };
  track += delta(ticks) + std::string("\x80\x3C\x00", 3);
  for (int key : {64, 67}) track += std::string{0, '\x80', static_cast<char>(key), 0};
  track += std::string("\x00\xFF\x2F\x00", 4);
  return Smf({track});
}

TMidiSong Song(const std::string& midi) {
  TMidiSong song;
  const std::string problem = ReadMidiSong(midi, &song);
  EXPECT_EQ(problem, "");
  return song;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<std::string> ShippedFile(const std::string& relative) {
  return FileBytes(fs::path(VZ_GAME_DIR) / relative);
}

// A theme the midi fuzzer made out of one of ours: FluidSynth's own file player never came back
// from it.
std::string FuzzedTheme() {
  return FileBytes(fs::path(VZ_FUZZ_SEEDS) / "midi/midi-hang.mid").value();
}

// Everything the mix tap hears while it is alive.
class TMixRecorder {
 public:
  TMixRecorder() { TapMix(&TMixRecorder::Heard, this); }
  ~TMixRecorder() { TapMix(nullptr, nullptr); }

  // Waits until `ms` milliseconds of mix have been heard since the recorder started.
  void WaitFor(int ms) {
    const std::size_t wanted = static_cast<std::size_t>(ms) * kRate / 1000 * 2;
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(heard_.wait_for(lock, std::chrono::milliseconds(ms * 20 + 5000), [&] {
      return samples_.size() >= wanted;
    })) << "the audio device stopped mixing";
  }
  Samples Take() {
    TapMix(nullptr, nullptr);
    std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  static void Heard(void* user, const std::int16_t* stereo, int frames) {
    auto* self = static_cast<TMixRecorder*>(user);
    {
      std::lock_guard lock(self->mutex_);
      self->samples_.insert(self->samples_.end(), stereo, stereo + frames * 2);
    }
    self->heard_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable heard_;
  Samples samples_;
};

Samples Record(int ms) {
  TMixRecorder recorder;
  recorder.WaitFor(ms);
  return recorder.Take();
}

int Peak(const Samples& s) {
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

double Rms(const Samples& s) {
  double sum = 0;
  for (std::int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

std::size_t RailHits(const Samples& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](std::int16_t v) { return v >= 32767 || v <= -32767; }));
}

// Where the marked effect's burst starts: runs of samples above half the peak, more than 100 ms
// apart (the quiet tone stays far below).
int BurstStarts(const Samples& s) {
  const int loud = Peak(s) / 2;
  int starts = 0;
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    if (std::abs(static_cast<int>(s[i])) < loud) continue;
    if (!last || i - *last > 2 * kRate / 10) ++starts;
    last = i;
  }
  return starts;
}

// The longest run of silent frames after the first sound.
std::size_t LongestGapFrames(const Samples& s) {
  std::size_t longest = 0, run = 0;
  bool started = false;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    if (s[i] != 0) {
      started = true;
      run = 0;
    } else if (started) {
      longest = std::max(longest, ++run);
    }
  }
  return longest;
}

bool HaveSoundFont() { return fs::is_regular_file(kDefaultSoundFont); }

// Each test plays in a data folder of its own (sounds/, music/), on the dummy driver, with a
// virtual clock.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/vz_audio_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "sounds");
    fs::create_directories(dir_ / "music");
    oldDir_ = fs::current_path();
    fs::current_path(dir_);
    SoundEffects.Volume = 9;
    Music.Volume = 9;
    Music.StartTheme = 0;
    Music.CurrentTheme = 0;
    Music.SoundFontPath = kDefaultSoundFont;
    ClearSoundRequests();
    UseVirtualClock(10000, 0);
  }
  void TearDown() override {
    ReleaseAudio();
    UseRealClock();
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }

  void Sound(const std::string& name, const std::string& bytes) {
    WriteFile(dir_ / "sounds" / name, bytes);
  }
  void Theme(int index, const std::string& bytes) { WriteFile(ThemeFile(index), bytes); }
  // The rotation, as the frames run it.
  static void Frame() {
    if (ThemeStopped()) NextThemeIfDue();
  }

  fs::path dir_;
  fs::path oldDir_;
};

TEST(AudioVolume, TablesTurnIntoLinearGain) {
  struct Case {
    int step;
    double sound;
    double music;
  };
  const Case cases[] = {
      {0, 0.0, 0.0},          // -10000: silence, exactly
      {1, 0.11220, 0.11220},  // -19 dB
      {3, 0.22387, 0.25119},  // -13 dB, -12 dB
      {6, 0.42170, 1.18850},  // -7.5 dB, +1.5 dB above the synthesizer's nominal level
      {9, 1.0, 2.51189},      // effects as recorded; music +8 dB
      {-4, 0.0, 0.0},        {14, 1.0, 2.51189},  // outside the tables: the nearest step
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SoundVolumeGain(c.step), c.sound, 1e-4) << c.step;
    EXPECT_NEAR(MusicVolumeGain(c.step), c.music, 1e-4) << c.step;
  }
  for (int step = 1; step <= 9; ++step) {
    EXPECT_GT(SoundVolumeGain(step), SoundVolumeGain(step - 1));
    EXPECT_GT(MusicVolumeGain(step), MusicVolumeGain(step - 1));
  }
}

TEST_F(AudioTest, WithoutADeviceTheGameIsSilentButEveryRequestIsRecorded) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Sound("figurefall.wav", ToneEffect(0.5));
  Theme(0, Midi(1000));
  Music.StartTheme = 7;

  EXPECT_EQ(StartAudio(), TAudioStart::NoSound);
  EXPECT_FALSE(SoundEffects.Available);
  EXPECT_EQ(Music.CurrentTheme, 7) << "the saved theme would be lost";
  EXPECT_FALSE(InitMusic());
  PlaySound(sndWarning, false);
  PlaySound(sndFigureFall, true);
  EXPECT_EQ(SoundRequests(),
            (std::vector<TSoundRequest>{{sndWarning, false}, {sndFigureFall, true}}));
  EXPECT_FALSE(EffectPlaying(sndFigureFall));
  // A long run keeps only the latest requests.
  for (std::size_t i = 0; i < 3 * kSoundRequestsKept; ++i)
    PlaySound(static_cast<int>(i % 20), true);
  EXPECT_LE(SoundRequests().size(), kSoundRequestsKept);
  EXPECT_EQ(SoundRequests().back().Effect, static_cast<int>((3 * kSoundRequestsKept - 1) % 20));

  // No music either: the rotation never fires and PlaySegment changes nothing.
  EXPECT_TRUE(PlaySegment(3));
  EXPECT_EQ(Music.CurrentTheme, 7);
  AdvanceClockBy(5000);
  EXPECT_FALSE(ThemeStopped());
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 7);
}

TEST_F(AudioTest, EffectsOfEveryPcmLayoutLoadAndSoundAtTheDeviceRate) {
  struct Case {
    const char* name;
    std::string file;
    bool loads;
  };
  auto half = [](double t) { return Tone(t, 0.5); };
  const Case cases[] = {
      {"mono 16-bit 22050 Hz", Wave(22050, 1, 16, 0.3, half), true},
      {"stereo 16-bit 44100 Hz", Wave(44100, 2, 16, 0.3, half), true},
      {"mono 8-bit 11025 Hz", Wave(11025, 1, 8, 0.3, half), true},
      {"mono 32-bit 48000 Hz", Wave(48000, 1, 32, 0.3, half), true},
      {"24-bit samples", Wave(22050, 1, 24, 0.3, half), false},
      {"no channels", Wave(22050, 0, 16, 0.3, half), false},
      {"not a wave file", "RIFF", false},
  };
  ASSERT_TRUE(InitSound());
  for (const Case& c : cases) {
    Sound("effect.wav", c.file);
    EXPECT_EQ(LoadWave(sndMenuMove, "effect.wav"), c.loads) << c.name;
    if (!c.loads) {
      EXPECT_FALSE(EffectLoaded(sndMenuMove)) << c.name;
      continue;
    }
    TMixRecorder recorder;
    PlaySound(sndMenuMove, true);
    recorder.WaitFor(200);
    const Samples heard = recorder.Take();
    // A 0.5 sine at the peak, whatever the file's rate and layout.
    EXPECT_NEAR(Peak(heard), 16384 * kEffectHeadroom, 400) << c.name;
  }
  EXPECT_FALSE(LoadWave(sndMenuMove, "missing.wav"));
}

// Samples that end before one whole frame leave nothing to convert; the effect stays silent.
TEST_F(AudioTest, AnEffectWithoutOneWholeFrameIsSilent) {
  // One byte of a 16-bit stereo frame, in the device's own layout.
  std::string wave = Wave(kRate, 2, 16, 0, [](double) { return 0.0; });
  wave[40] = 1;  // the data tag's length
  wave += '\x7f';
  ASSERT_TRUE(InitSound());
  Sound("effect.wav", wave);
  LoadWave(sndMenuMove, "effect.wav");
  TMixRecorder recorder;
  PlaySound(sndMenuMove, true);
  recorder.WaitFor(100);
  EXPECT_EQ(Peak(recorder.Take()), 0);
}

TEST_F(AudioTest, LoadingStopsAtTheFirstEffectThatFails) {
  for (int i = 0; i < kSoundCount; ++i) {
    if (i != sndWarning) Sound(SoundFiles[static_cast<std::size_t>(i)], ToneEffect(0.3));
  }
  ASSERT_TRUE(InitSound());  // a missing effect does not take the device away
  EXPECT_TRUE(SoundEffects.Available);
  for (int i = 0; i < kSoundCount; ++i) EXPECT_EQ(EffectLoaded(i), i < sndWarning) << i;
  EXPECT_FALSE(LoadSounds());
}

TEST_F(AudioTest, AnEffectAskedForAgainKeepsSoundingUnlessRestarted) {
  Sound("marked.wav", MarkedEffect());
  ASSERT_TRUE(InitSound());
  ASSERT_TRUE(LoadWave(sndWarning, "marked.wav"));

  TMixRecorder recorder;
  PlaySound(sndWarning, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PlaySound(sndWarning, false);  // still sounding: goes on where it is
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PlaySound(sndWarning, true);  // back to the start: a second burst
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Samples heard = recorder.Take();

  EXPECT_EQ(BurstStarts(heard), 2);
  EXPECT_LT(LongestGapFrames(heard), static_cast<std::size_t>(kRate / 20)) << "the effect was cut";
  EXPECT_TRUE(EffectPlaying(sndWarning));
}

TEST_F(AudioTest, TheEffectVolumeFollowsTheSetting) {
  Sound(SoundFiles[0], ToneEffect(0.5));
  ASSERT_TRUE(InitSound());
  struct Case {
    int volume;
    double gain;
  };
  for (const Case c : {Case{0, 0.0}, Case{5, 0.3548}, Case{9, 1.0}}) {
    SoundEffects.Volume = c.volume;
    ApplySoundVolume();
    TMixRecorder recorder;
    PlaySound(0, true);
    recorder.WaitFor(200);
    // The channel volume has 128 steps: within one of them.
    EXPECT_NEAR(Peak(recorder.Take()), 16384 * kEffectHeadroom * c.gain, 16384 / 128 + 50)
        << "volume " << c.volume;
  }
}

// Should the music ever hang the device's thread, shutdown gives up on the device rather than
// wait for it for ever; once the source comes back, the device closes as usual.
TEST_F(AudioTest, MusicThatNeverComesBackDoesNotHoldUpShutdown) {
  ASSERT_TRUE(InitSound());
  static std::atomic<int> state;  // 0 before the call, 1 inside it, 2 once it may return
  state = 0;
  ASSERT_TRUE(HookMusic(
      [](void*, std::int16_t*, int) {
        state = 1;
        while (state != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      nullptr));
  while (state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(HookMusic(nullptr, nullptr));
  EXPECT_FALSE(AudioDeviceOpen());
  ReleaseAudio();  // returns: the device is left as it is
  PlaySound(sndWarning, true);

  state = 2;  // once the source is back, the device closes and opens again as usual
  std::string error;
  while (!OpenAudioDevice(&error)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(HookMusic(nullptr, nullptr));
}

// At the process's end the device is left to the end to close, but its thread, which goes on
// mixing until then, no longer reads anything of the game's: not the music, not the effects.
TEST_F(AudioTest, AtTheProcessEndTheDeviceIsLeftButReadsNothingOfTheGame) {
  Sound("tone.wav", ToneEffect(1.0));
  ASSERT_TRUE(InitSound());
  ASSERT_TRUE(LoadWave(sndFigureFall, "tone.wav"));
  static std::atomic<int> calls;
  calls = 0;
  ASSERT_TRUE(HookMusic([](void*, std::int16_t*, int) { ++calls; }, nullptr));
  PlaySound(sndFigureFall, true);
  while (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  ReleaseAudioAtProcessEnd();
  EXPECT_FALSE(AudioDeviceOpen());
  EXPECT_FALSE(SoundEffects.Available);
  EXPECT_FALSE(EffectLoaded(sndFigureFall));
  const int before = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // four blocks of the mix
  EXPECT_EQ(calls, before);
}

// Prepared beside the start-up, the audio starts as it would have without: the same effects (up
// to the first one that cannot load, named when StartAudio runs), the theme playing.
TEST_F(AudioTest, PreparedAheadTheAudioStartsAsItWouldHaveWithout) {
  for (int i = 0; i < 5; ++i) Sound(SoundFiles[static_cast<std::size_t>(i)], ToneEffect(0.5));
  Theme(0, Midi(3000));
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "not prepared");
    if (prepared) PrepareAudio(true);
    testing::internal::CaptureStderr();
    ASSERT_EQ(StartAudio(), TAudioStart::Started);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("sounds/") + SoundFiles[5] + " cannot be loaded"),
              std::string::npos)
        << said;
    for (int i = 0; i < kSoundCount; ++i) EXPECT_EQ(EffectLoaded(i), i < 5) << i;
    EXPECT_EQ(Music.CurrentTheme, 0);
    EXPECT_FALSE(ThemeStopped());
    ReleaseAudio();
  }
}

// Music never keeps a player out of the game: a start theme that cannot play is named and the
// next playable one plays at once.
TEST_F(AudioTest, AStartThemeThatCannotPlayIsNamedAndTheNextPlayableOnePlays) {
  Theme(5, Midi(3000));  // music/theme6.mid, the only good one
  Theme(6, "not a MIDI file");
  Theme(7, FuzzedTheme());
  struct Case {
    int start;
    int plays;
  };
  for (const Case c : {Case{5, 5}, Case{4, 5}, Case{6, 5}, Case{7, 5}, Case{11, 5}}) {
    Music.StartTheme = c.start;
    EXPECT_EQ(StartAudio(), TAudioStart::Started) << c.start;
    EXPECT_EQ(Music.CurrentTheme, c.plays) << c.start;
    EXPECT_EQ(Music.ThemeStartTime, Clock());
    EXPECT_FALSE(ThemeStopped()) << c.start;
    // The device goes on mixing, and lets go of the music at once.
    Record(100);
    ReleaseAudio();
  }
  const std::string log = FileBytes("debug.txt").value_or("");
  for (const char* named : {"music/theme5.mid: missing; the rotation skips it",
                            "music/theme7.mid: not a standard MIDI file; the rotation skips it",
                            "music/theme8.mid: the chunk at byte 382 runs past the end of the "
                            "file; the rotation skips it"}) {
    EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;
  }

  // With no theme playable the game starts all the same, silent, and the rotation keeps trying.
  fs::remove(ThemeFile(5));
  Music.StartTheme = 2;
  EXPECT_EQ(StartAudio(), TAudioStart::Started);
  EXPECT_EQ(Music.CurrentTheme, 2);
  EXPECT_TRUE(ThemeStopped());
  AdvanceClockBy(1001);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 3);
  EXPECT_EQ(ThemeFile(5), "music/theme6.mid");
}

TEST_F(AudioTest, ThemesThatCannotPlayAreSkippedAfterOneSecond) {
  Theme(0, Midi(3000));
  Theme(2, "not a MIDI file");  // theme 1 is missing
  ASSERT_TRUE(InitSound());
  ASSERT_TRUE(InitMusic());

  struct Case {
    int index;
    bool plays;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{11, false}, Case{0, true}}) {
    EXPECT_EQ(PlaySegment(c.index), c.plays) << c.index;
    EXPECT_EQ(ThemeStopped(), !c.plays) << c.index;
  }

  // Theme 11 is missing: nothing happens for a second, then the rotation wraps round to 0.
  PlaySegment(11);
  for (std::uint32_t ms : {0U, 500U, 500U}) {
    AdvanceClockBy(ms);
    Frame();
    EXPECT_EQ(Music.CurrentTheme, 11);
  }
  AdvanceClockBy(1);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 0);
  EXPECT_EQ(Music.ThemeStartTime, Clock());
  EXPECT_FALSE(ThemeStopped());

  // A playing theme is never interrupted, however long it runs.
  AdvanceClockBy(10000);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 0);

  // From a missing theme to one that cannot be read, and on.
  PlaySegment(1);
  AdvanceClockBy(1001);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 2);
  AdvanceClockBy(1001);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 3);
}

TEST_F(AudioTest, AThemeThatEndsIsFollowedByTheNextOnlyAfterItsFirstSecond) {
  Theme(3, Midi(150));
  Theme(4, Midi(3000));
  ASSERT_TRUE(InitSound());
  ASSERT_TRUE(InitMusic());
  ASSERT_TRUE(PlaySegment(3));
  EXPECT_FALSE(ThemeStopped());

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ThemeStopped() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(ThemeStopped()) << "the theme never ended";
  AdvanceClockBy(1000);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 3);
  AdvanceClockBy(1);
  Frame();
  EXPECT_EQ(Music.CurrentTheme, 4);
  EXPECT_FALSE(ThemeStopped());
}

// The shipped theme and effects when the build has made them, small stand-ins otherwise.
TEST_F(AudioTest, ThemesAndEffectsSoundThroughTheMixerWithoutClipping) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  Theme(0, ShippedFile("music/theme1.mid").value_or(Midi(3000)));
  for (const char* name : SoundFiles)
    Sound(name, ShippedFile(std::string("sounds/") + name).value_or(ToneEffect(0.25)));
  ASSERT_EQ(StartAudio(), TAudioStart::Started);

  const Samples music = Record(2500);  // at the loudest music setting
  EXPECT_GT(Rms(music), 300) << "the theme is silent";
  EXPECT_EQ(RailHits(music), 0U) << "the theme clips";

  // Turned down while the theme plays: silent from the next block on, reverb and all.
  Music.Volume = 0;
  SetMusicVolume();
  Record(100);
  EXPECT_EQ(Peak(Record(500)), 0) << "music volume 0 is not silent";

  // Four lines cleared as a piece lands: the praise, the low line sound and the landing at once.
  TMixRecorder recorder;
  for (int effect : {sndExcellent, sndLineDelLow, sndFigureFall}) PlaySound(effect, true);
  recorder.WaitFor(1500);
  const Samples effects = recorder.Take();
  EXPECT_GT(Rms(effects), 300) << "the effects are silent";
  EXPECT_EQ(RailHits(effects), 0U) << "the effects clip together";
}

TEST_F(AudioTest, WithoutTheSoundFontTheMusicIsSilentButRuns) {
  Music.SoundFontPath = (dir_ / "missing.sf2").string();
  Theme(0, Midi(3000));
  Theme(1, Midi(2000));
  ASSERT_EQ(StartAudio(), TAudioStart::Started);
  EXPECT_FALSE(ThemeStopped());
  EXPECT_EQ(Peak(Record(500)), 0);
  EXPECT_TRUE(PlaySegment(1));
  EXPECT_FALSE(ThemeStopped());
  EXPECT_EQ(Peak(Record(500)), 0);
  // Named in the log once, after any theme that is missing (the themes are read first: they
  // choose what is loaded of the SoundFont).
  std::ifstream log("debug.txt");
  std::string line;
  int named = 0;
  while (std::getline(log, line)) named += line.find("missing.sf2") != std::string::npos ? 1 : 0;
  EXPECT_EQ(named, 1);
}

// The synthesizer renders into any buffer, with no device at all.
TEST(MidiSynth, AFileWhoseChunksDoNotAddUpIsNamedForWhatIsWrong) {
  const std::string good = Midi(500);
  std::string twoTracks = good;
  twoTracks[11] = 2;
  const std::pair<std::string, const char*> cases[] = {
      {good, ""},
      {good + "XFER" + Be(0, 4), ""},  // an unknown chunk is skipped over
      {good.substr(0, good.size() - 3), "the chunk at byte 14 runs past the end"},
      {good + "MTr", "a chunk header breaks off at byte"},
      {twoTracks, "1 of its 2 tracks are there"},
      {"RIFF....MThd", "not a standard MIDI file"},
  };
  for (const auto& [bytes, problem] : cases) {
    const std::string found = MidiFileProblem(bytes);
    if (*problem == 0) {
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(problem), std::string::npos) << found;
    }
  }
}

// Events of every kind, as read from a file: their times and their order.
TEST(MidiSynth, ReadsEveryTrackWithRunningStatusAndTempoChanges) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<std::uint64_t, int>> events;  // microseconds, status
    std::uint64_t end;
  };
  const std::string end = Bytes({0, 0xFF, 0x2F, 0});
  const Case cases[] = {
      {"running status, and a note on of velocity 0",
       Smf({Bytes({0, 0x91, 60, 100, 0, 64, 100, 0x83, 0x60, 60, 0}) + end}),
       {{0, 0x91}, {0, 0x91}, {500000, 0x91}},
       500000},
      {"a tempo change: one beat a second from the first beat on",
       Smf({Bytes({0x83, 0x60, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 0x83, 0x60, 0xC2, 5}) + end}),
       {{1500000, 0xC2}},
       1500000},
      {"two tracks merged by time, the first track first at the same time",
       Smf({Bytes({0x83, 0x60, 0xB0, 7, 90}) + end, Bytes({0, 0xE1, 0, 64, 0x83, 0x60, 0xD1, 9})}),
       {{0, 0xE1}, {500000, 0xB0}, {500000, 0xD1}},
       500000},
      {"system exclusive and text skipped",
       Smf({Bytes({0, 0xF0, 2, 0x7E, 0xF7, 0, 0xFF, 1, 2, 'h', 'i', 0, 0xA3, 60, 10}) + end}),
       {{0, 0xA3}},
       0},
      {"frames and ticks in place of beats: 25 frames of 40 ticks a second",
       Smf({Bytes({0x87, 0x68, 0x80, 60, 0}) + end}, 0xE728),
       {{1000000, 0x80}},
       1000000},
      {"a track without its end",
       Smf({Bytes({0, 0x90, 60, 100, 0x60, 0x80, 60, 0})}),
       {{0, 0x90}, {100000, 0x80}},
       100000},
  };
  for (const Case& c : cases) {
    TMidiSong song;
    EXPECT_EQ(ReadMidiSong(c.file, &song), "") << c.name;
    std::vector<std::pair<std::uint64_t, int>> events;
    for (const TMidiEvent& e : song.Events) events.emplace_back(e.Microseconds, e.Status);
    EXPECT_EQ(events, c.events) << c.name;
    EXPECT_EQ(song.EndMicroseconds, c.end) << c.name;
  }
}

TEST(MidiSynth, AFileWhoseEventsMakeNoSenseIsRefusedForWhatIsWrong) {
  std::string manyNotes;
  for (std::size_t i = 0; i <= kMaxMidiEvents; ++i) manyNotes += Bytes({0, 60, 100});
  const std::pair<std::string, const char*> cases[] = {
      {Midi(500).substr(0, 30), "runs past the end"},  // the outline first
      {FuzzedTheme(), "the chunk at byte 382 runs past the end of the file"},
      {Smf({Bytes({0, 60, 100})}), "byte 23 holds a data byte without a status"},
      {Smf({Bytes({0, 0x90, 60, 100, 0, 0xF7, 0, 0, 60, 0})}), "a data byte without a status"},
      {Smf({Bytes({0, 0x90, 60})}), "an event that breaks off"},
      {Smf({Bytes({0, 0xFF, 0x51, 5, 1})}), "an event that breaks off"},
      {Smf({Bytes({0x80, 0x80, 0x80, 0x80, 0})}), "a time that breaks off"},
      {Smf({Bytes({0, 0xF2, 1, 1})}), "a status byte a file may not hold"},
      {Smf({Bytes({0, 0x90, 60, 100})}, 0), "no time division"},
      {Smf({Bytes({0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})}, 1), "it lasts more than 3600 seconds"},
      {Smf({Bytes({0, 0x90}) + manyNotes}), "more than 200000 events"},
  };
  for (const auto& [bytes, problem] : cases) {
    TMidiSong song;
    const std::string found = ReadMidiSong(bytes, &song);
    EXPECT_NE(found.find(problem), std::string::npos) << problem << ": " << found;
    EXPECT_TRUE(song.Events.empty()) << problem;
  }
}

TEST(MidiSynth, RendersASongIntoMemoryAndReportsItsEndWithItsLastEvent) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  std::string error;
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(kRate, &error);
  ASSERT_TRUE(synth) << error;
  ASSERT_TRUE(synth->LoadSoundFont(kDefaultSoundFont, &error)) << error;

  // Volume 0 from the very first sample on.
  synth->SetGain(0.0);
  ASSERT_TRUE(synth->Play(Song(Midi(300))));
  Samples block(2 * 1024);
  synth->Render(block.data(), 1024);
  EXPECT_EQ(Peak(block), 0) << "music volume 0 is heard at first";

  synth->SetGain(1.0);
  ASSERT_TRUE(synth->Play(Song(Midi(300))));
  Samples first;
  int blocks = 0;
  while (synth->Playing() && blocks < 400) {
    synth->Render(block.data(), 1024);
    if (blocks++ < 10) first.insert(first.end(), block.begin(), block.end());
  }
  EXPECT_GT(Peak(first), 1000);
  // The end comes with the block that plays the last note off: the next song may follow at once,
  // over the release and the reverb.
  EXPECT_EQ(blocks, (300 * kRate / 1000 + 1023) / 1024);
  synth->Render(block.data(), 1024);
  EXPECT_GT(Peak(block), 0) << "the last notes are cut";

  // The gain scales everything at once, reverb included, spread over one block.
  ASSERT_TRUE(synth->Play(Song(Midi(300))));
  synth->Render(block.data(), 1024);
  synth->SetGain(0.0);
  synth->Render(block.data(), 1024);
  EXPECT_GT(Peak(block), 0);
  synth->Render(block.data(), 1024);
  EXPECT_EQ(Peak(block), 0);
}

// A channel that sounds a note before it chooses a program plays the first instrument (the piano,
// on the drum channel the standard kit), whatever the song before had chosen there. (The song
// before leaves its reverb ringing: only songs after the same one compare.)
TEST(MidiSynth, ANoteBeforeAnyProgramPlaysTheDefaultInstrumentAfterAnySong) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  const std::string end = Bytes({0, 0xFF, 0x2F, 0});
  // render(songs): the last song's first half second, after the ones before it played a while.
  auto render = [](const std::vector<std::string>& songs) {
    std::string error;
    std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(kRate, &error);
    EXPECT_TRUE(synth && synth->LoadSoundFont(kDefaultSoundFont, &error)) << error;
    Samples out(2 * 1024);
    for (const std::string& song : songs) {
      EXPECT_TRUE(synth->Play(Song(song)));
      out.assign(2 * 1024, 0);
      Samples all;
      for (int i = 0; i < 20; ++i) {
        synth->Render(out.data(), 1024);
        all.insert(all.end(), out.begin(), out.end());
      }
      out = all;
    }
    return out;
  };
  struct Case {
    const char* name;
    int channel;
    int program;  // what the song before chose on the channel
  };
  for (const Case& c : {Case{"melodic channel", 0, 40}, Case{"drum channel", 9, 25}}) {
    const int noteOn = 0x90 | c.channel, programChange = 0xC0 | c.channel;
    const std::string bare = Smf({Bytes({0, noteOn, 38, 100, 0x83, 0x60, noteOn, 38, 0}) + end});
    const std::string withDefault =
        Smf({Bytes({0, programChange, 0, 0, noteOn, 38, 100, 0x83, 0x60, noteOn, 38, 0}) + end});
    const std::string other =
        Smf({Bytes({0, programChange, c.program, 0, noteOn, 50, 100, 0x83, 0x60, noteOn, 50, 0}) +
             end});
    const Samples alone = render({bare});
    EXPECT_GT(Peak(alone), 1000) << c.name;
    EXPECT_EQ(alone, render({withDefault})) << c.name;
    EXPECT_EQ(render({other, bare}), render({other, withDefault}))
        << c.name << ": after a song that chose another program";
  }
}

// However many events fall due at once, each block hands the synthesizer only its share: the
// song lasts longer than written, and every block comes back.
TEST(MidiSynth, EventsThatFallDueAtOnceAreSpreadOverBlocks) {
  std::string error;
  std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(kRate, &error);
  ASSERT_TRUE(synth) << error;
  if (HaveSoundFont()) {
    ASSERT_TRUE(synth->LoadSoundFont(kDefaultSoundFont, &error)) << error;
  }
  std::string notes = Bytes({0, 0x90});
  for (int i = 0; i < 10 * 1024; ++i) notes += Bytes({i % 128, 100, 0, i % 128, 0, 0});
  const TMidiSong song = Song(Smf({notes + Bytes({0xFF, 0x2F, 0})}));
  ASSERT_EQ(song.Events.size(), 20U * 1024U);
  ASSERT_EQ(song.EndMicroseconds, 0U);
  ASSERT_TRUE(synth->Play(song));
  const int perBlock = kMaxEventsPerPiece * 1024 / 64;
  Samples block(2 * 1024);
  int blocks = 0;
  while (synth->Playing() && blocks < 100) {
    synth->Render(block.data(), 1024);
    ++blocks;
  }
  EXPECT_EQ(blocks, 20 * 1024 / perBlock);
}

// How much quieter the music gets on a mono speaker, which plays (L + R) / 2: its level against
// the level of the two channels, in decibels. What the channels do not share is lost: a chorus
// that puts them in opposite phase, instruments spread wide.
double MonoLossDb(const Samples& s) {
  double stereo = 0, mono = 0;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const double l = s[i], r = s[i + 1];
    stereo += (l * l + r * r) / 2;
    mono += (l + r) * (l + r) / 4;
  }
  return 10 * std::log10(stereo / mono);
}

// Every shipped theme, at the loudest music setting, through the same rendering the device's hook
// uses: audible, never at full scale, and as full in mono as in stereo. The first 20 seconds of
// each keep the test short.
TEST(MidiSynth, EveryShippedThemeStaysBelowFullScaleAndKeepsItsLevelInMono) {
  if (!HaveSoundFont()) GTEST_SKIP() << kDefaultSoundFont << " is not installed";
  if (!ShippedFile(ThemeFile(0))) GTEST_SKIP() << "the themes are not built";
  for (int theme = 0; theme < kThemeCount; ++theme) {
    std::string error;
    std::unique_ptr<TMidiSynth> synth = TMidiSynth::Create(kRate, &error);
    ASSERT_TRUE(synth && synth->LoadSoundFont(kDefaultSoundFont, &error)) << error;
    synth->SetGain(MusicVolumeGain(9));
    const std::optional<std::string> midi = ShippedFile(ThemeFile(theme));
    ASSERT_TRUE(midi && synth->Play(Song(*midi))) << ThemeFile(theme);
    Samples heard(2 * 20 * kRate);
    for (std::size_t at = 0; at < heard.size() && synth->Playing(); at += 2 * 1024)
      synth->Render(heard.data() + at,
                    static_cast<int>(std::min<std::size_t>(1024, (heard.size() - at) / 2)));
    EXPECT_GT(Rms(heard), 300) << ThemeFile(theme) << " is silent";
    EXPECT_EQ(RailHits(heard), 0U) << ThemeFile(theme) << " clips";
    EXPECT_LT(MonoLossDb(heard), 1.0) << ThemeFile(theme) << " thins out in mono";
  }
}

}  // namespace
}  // namespace vz
