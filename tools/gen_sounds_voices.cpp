// Writes the ten spoken effects under sounds/: the seven praises for cleared rows ("You are
// good!", "Spectacular!", ...) and the three level calls ("Level done!", "Well done!", "Good
// job!").
//
// The words are spoken by Festival with its HTS voice of a US English speaker (cmu_us_slt_arctic,
// a clear, natural statistical-parametric voice) and then produced to sit in the mix like an
// announcer's take: resampled to the game's rate, cleaned below the voice, warmed a little in the
// low middle and given presence where consonants carry, joined by one faint, slightly wandering
// copy at either side for width, gently compressed, smoothed above the voice's band, put in a
// small hall, and levelled as one group. Festival is deterministic for a given text and voice;
// everything after it is our own arithmetic.
//
// Usage: gen_sounds_voices GAME_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/audio/Signal.h"
#include "tools/audio/WaveFiles.h"
#include "tools/kit/Generator.h"

namespace vz::content {
namespace {

constexpr double kVoiceRmsDb = -18.0;
constexpr double kCeilingDb = -1.5;

// The announcer's voice: Festival's US English HTS voice, reading the words from its input and
// writing a wave file to its output.
constexpr const char* kSpeak = "text2wave -eval '(voice_cmu_us_slt_arctic_hts)'";

struct TLine {
  const char* Name;
  const char* Words;
};

const TLine kLines[] = {
    {"youaregood", "You are good!"},
    {"spectacular", "Spectacular!"},
    {"smashing", "Smashing!"},
    {"perfect", "Perfect!"},
    {"great", "Great!"},
    {"fantastic", "Fantastic!"},
    {"excellent", "Excellent!"},
    {"leveldone", "Level done!"},
    {"welldone", "Well done!"},
    {"goodjob", "Good job!"},
};

// The words as Festival speaks them, resampled to the game's rate. The words are fixed strings
// of letters, spaces and punctuation, safe inside single quotes.
TSignal Speak(const std::string& words) {
  const std::string command = "printf '%s' '" + words + "' | " + kSpeak;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("cannot run Festival's text2wave");
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    bytes.append(buffer, n);
  if (::pclose(pipe.release()) != 0) throw std::runtime_error("text2wave failed: " + command);
  const TPcm pcm = ReadPcm(bytes);
  return Resample(pcm.Samples, pcm.Rate);
}

// Drops the silence before the first word, keeping a breath of lead-in.
void TrimHead(TSignal& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  std::size_t first = 0;
  while (first < s.size() && std::fabs(s[first]) < 0.02f * peak) ++first;
  const std::size_t lead = FramesOf(0.012);
  s.erase(s.begin(), s.begin() + std::ptrdiff_t(first > lead ? first - lead : 0));
}

// A copy of the voice delayed by `delayMs`, the delay wandering by `depthMs` at `rateHz`, read
// between samples by linear interpolation: a second take that never quite lines up.
TSignal Double(const TSignal& s, double delayMs, double depthMs, double rateHz) {
  TSignal out(s.size() + FramesOf((delayMs + depthMs) / 1000.0), 0.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double lag =
        (delayMs + depthMs * std::sin(2 * std::numbers::pi * rateHz * t)) * kSampleRate / 1000.0;
    const double from = double(i) - lag;
    if (from < 0) continue;
    const std::size_t k = std::size_t(from);
    const double f = from - double(k);
    const float a = k < s.size() ? s[k] : 0.0f, b = k + 1 < s.size() ? s[k + 1] : 0.0f;
    out[i] = float(a + (b - a) * f);
  }
  return out;
}

TSound Announce(const std::string& words) {
  TSignal voice = Speak(words);
  TrimHead(voice);
  Filter(voice, TFilter::HighPass, 110, 0.7);
  Filter(voice, TFilter::LowShelf, 240, 0.7, 2.0);
  Filter(voice, TFilter::Peak, 500, 1.2, -2.0);
  Filter(voice, TFilter::Peak, 3200, 0.9, 3.0);
  float peak = 0;
  for (float v : voice) peak = std::max(peak, std::fabs(v));
  for (float& v : voice) v /= peak;
  Saturate(voice, 1.1);

  TSound take;
  Place(take, voice, 0);
  Place(take, Double(voice, 13, 0.35, 0.9), 0, -0.8, DbToGain(-15));
  Place(take, Double(voice, 19, 0.45, 1.3), 0, 0.8, DbToGain(-15));
  Compress(take, -16, 2.5, 5, 100);
  // Saturation and the fast gain changes leave a little fizz above the voice's band.
  FilterBoth(take, TFilter::LowPass, 11000, 0.6);
  Reverb(take, 0.5, 0.5, 0.1, 0.6);
  return take;
}

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(argc, argv, "gen_sounds_voices GAME_DIR",
                      [](const std::vector<std::string>& args) {
                        for (const TLine& line : kLines) {
                          TSound sound = Announce(line.Words);
                          Level(sound, kVoiceRmsDb, kCeilingDb, 4, 40);
                          WriteWave(args[0] + "/sounds/" + line.Name + ".wav", sound, true);
                        }
                      });
}
