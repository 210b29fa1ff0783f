// Writes the ten designed sound effects under sounds/: the garbage-row warning and its rising
// rumble, the three menu sounds, the landing thud, the game-over phrase, the new-game jingle and
// the two line clears. (The ten spoken effects come from gen_sounds_voices.)
//
// Every effect is synthesised here from oscillators, noise, filters and envelopes, placed in
// stereo, given a little room, and finally levelled to its place in the mix (whole-file RMS) with
// its peaks held below full scale and its ends faded: the menu ticks and the landing thud, heard
// all the time, sit quietly; events (a confirmed choice, the warning, the rubble, a clear) are
// clear; the big moments (a new game, a deep clear, the game lost) are the loudest. Every effect
// also keeps a good part of its energy above 250 Hz, where laptop and TV speakers still play.
//
// Usage: gen_sounds GAME_DIR
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/audio/Signal.h"
#include "tools/audio/WaveFiles.h"
#include "tools/kit/Generator.h"
#include "tools/kit/Noise.h"

namespace vz::content {
namespace {

// Peaks of every effect stay under the ceiling.
constexpr double kCeilingDb = -1.5;

double Decay(double t, double seconds) { return t < 0 ? 0.0 : std::exp(-t / seconds); }
double Attack(double t, double seconds) { return std::min(1.0, t / seconds); }
std::function<double(double)> Steady(double hz) {
  return [hz](double) { return hz; };
}

// A short bell or glass tone: a struck sine with a few inharmonic partials.
TSignal Chime(double hz, double seconds, double ring) {
  TSignal s = Partials(seconds, hz,
                       {{1.0, 1.0, ring},
                        {2.0, 0.42, ring * 0.6},
                        {3.01, 0.2, ring * 0.35},
                        {4.17, 0.1, ring * 0.2},
                        {5.43, 0.05, ring * 0.12}});
  Shape(s, [](double t) { return Attack(t, 0.002); });
  return s;
}

// A low sine whose pitch drops quickly from `fromHz` to `toHz`: the body of a thud or boom.
TSignal Thump(double fromHz, double toHz, double drop, double decay, double seconds) {
  TSignal s = Tone(
      seconds, [=](double t) { return toHz + (fromHz - toHz) * Decay(t, drop); }, TWave::Sine);
  Shape(s, [=](double t) { return Attack(t, 0.0015) * Decay(t, decay); });
  return s;
}

// Two detuned oscillators of one wave, slightly apart in the stereo field, for a warm lead.
void PlaceDetuned(TSound& into, const std::function<double(double)>& hz, TWave wave, double seconds,
                  double at, double cutoff, double gain,
                  const std::function<double(double)>& envelope) {
  for (int side = -1; side <= 1; side += 2) {
    const double cents = 6.0 * side;
    TSignal s = Tone(
        seconds, [&](double t) { return hz(t) * std::pow(2.0, cents / 1200.0); }, wave,
        0.3 * (side + 1));
    Filter(s, TFilter::LowPass, cutoff, 0.7);
    Shape(s, envelope);
    Place(into, s, at, 0.35 * side, gain);
  }
}

// ---- The effects ----

// An alarm of two beeps, high then low, short enough to repeat once a second.
TSound Warning() {
  TSound out;
  const double notes[2] = {NoteHz(83), NoteHz(79)};  // B5, G5
  for (int i = 0; i < 2; ++i) {
    const double length = 0.15;
    TSignal square = Tone(length + 0.03, Steady(notes[i]), TWave::Square);
    Filter(square, TFilter::LowPass, 3200, 0.7);
    TSignal sine = Tone(length + 0.03, Steady(notes[i] / 2), TWave::Sine);
    Add(square, sine, 0, 0.6);
    Shape(square, [=](double t) { return Adsr(t, 0.004, 0.04, 0.8, 0.03, length); });
    Place(out, square, 0.19 * i, i == 0 ? -0.15 : 0.15);
  }
  Reverb(out, 0.3, 0.5, 0.12, 0.12);
  return out;
}

// A rising grinding rumble as a row of rubble pushes the glass up, locking with a thump.
TSound LineAdd() {
  TSound out;
  const double length = 0.85;
  TSignal sub = Tone(
      length, [=](double t) { return 38.0 * std::pow(2.4, t / length); }, TWave::Saw);
  Filter(sub, TFilter::LowPass, 260, 0.9);
  Shape(sub, [=](double t) { return Ramp(t, 0, 0.12) * (0.6 + 0.4 * t / length); });
  Place(out, sub, 0, 0, 0.45);
  for (int side = -1; side <= 1; side += 2) {
    TSignal grind = Noise(length, 41 + std::uint64_t(side + 1));
    Sweep(
        grind, TFilter::LowPass, [=](double t) { return 220.0 * std::pow(5.0, t / length); }, 1.4);
    Shape(grind, [=](double t) {
      const double rattle = 0.55 + 0.45 * std::sin(2 * 3.14159265 * (11.0 + 9.0 * t) * t);
      return Ramp(t, 0, 0.3) * rattle * (1.0 - Ramp(t, length - 0.08, length));
    });
    Place(out, grind, 0, 0.6 * side, 1.3);
  }
  // The scrape of stone on stone carries the rise on small speakers too.
  TSignal scrape = Noise(length, 44);
  Sweep(
      scrape, TFilter::BandPass, [=](double t) { return 400.0 * std::pow(6.0, t / length); }, 3.0);
  Shape(scrape, [=](double t) {
    return Ramp(t, 0, 0.4) * (0.6 + 0.4 * std::sin(2 * 3.14159265 * 17.0 * t)) *
           (1.0 - Ramp(t, length - 0.08, length));
  });
  Place(out, scrape, 0, 0, 2.6);
  Place(out, Thump(150, 48, 0.03, 0.12, 0.45), length - 0.06, 0, 0.8);
  TSignal knock = Noise(0.08, 47);
  Filter(knock, TFilter::BandPass, 900, 1.2);
  Shape(knock, [](double t) { return Decay(t, 0.015); });
  Place(out, knock, length - 0.06, 0, 0.7);
  Reverb(out, 0.45, 0.6, 0.12, 0.3);
  return out;
}

// Menu cursor moved: one crisp, high tick.
TSound MenuMove() {
  TSound out;
  TSignal blip = Tone(
      0.09, [](double t) { return 1480.0 + 500.0 * Decay(t, 0.006); }, TWave::Sine);
  Shape(blip, [](double t) { return Attack(t, 0.001) * Decay(t, 0.022); });
  TSignal click = Noise(0.02, 12);
  Filter(click, TFilter::HighPass, 3000, 0.7);
  Shape(click, [](double t) { return Decay(t, 0.0025); });
  Place(out, blip, 0);
  Place(out, click, 0, 0, 0.25);
  Reverb(out, 0.2, 0.6, 0.06, 0.08);
  return out;
}

// An option's value changed: a quick rising two-note blip.
TSound MenuChange() {
  TSound out;
  const double notes[2] = {NoteHz(81), NoteHz(86)};  // A5, D6
  for (int i = 0; i < 2; ++i) {
    TSignal s = Tone(0.09, Steady(notes[i]), TWave::Triangle);
    Add(s, Tone(0.09, Steady(notes[i] * 2), TWave::Sine), 0, 0.2);
    Shape(s, [](double t) { return Attack(t, 0.002) * Decay(t, 0.03); });
    Place(out, s, 0.055 * i, i == 0 ? -0.2 : 0.2);
  }
  Reverb(out, 0.25, 0.5, 0.08, 0.1);
  return out;
}

// A choice confirmed: a bright fifth and octave of glass chimes over a soft low push.
TSound MenuEnter() {
  TSound out;
  const int notes[3] = {72, 79, 84};  // C5, G5, C6
  for (int i = 0; i < 3; ++i)
    Place(out, Chime(NoteHz(notes[i]), 0.6, 0.22), 0.035 * i, -0.3 + 0.3 * i, 0.6);
  Place(out, Thump(NoteHz(48) * 1.5, NoteHz(48), 0.01, 0.08, 0.25), 0, 0, 0.5);
  Reverb(out, 0.5, 0.4, 0.16, 0.35);
  return out;
}

// The game is lost: a phrase falling through D minor, the last note sinking as it fades.
TSound GameOver() {
  TSound out;
  struct TStep {
    int Note;
    double At, Length;
  };
  const TStep phrase[4] = {{69, 0.0, 0.26}, {65, 0.3, 0.26}, {64, 0.6, 0.26}, {62, 0.9, 1.3}};
  for (const TStep& n : phrase) {
    const bool last = &n == &phrase[3];
    auto hz = [=](double t) {
      const double vibrato = last ? 0.012 * Ramp(t, 0.3, 0.8) * std::sin(2 * 3.14159 * 5 * t) : 0;
      const double sink = last ? -0.7 * Ramp(t, 0.7, n.Length) : 0;
      return NoteHz(n.Note + sink) * (1.0 + vibrato);
    };
    PlaceDetuned(out, hz, TWave::Saw, n.Length + 0.3, n.At, last ? 1400 : 1900, 0.3,
                 [=](double t) { return Adsr(t, 0.02, 0.15, 0.7, last ? 0.25 : 0.08, n.Length); });
  }
  // A low D minor chord under the last note.
  for (int note : {38, 50, 53, 57}) {
    TSignal pad = Tone(1.8, Steady(NoteHz(note)), TWave::Triangle);
    Filter(pad, TFilter::LowPass, 900, 0.7);
    Shape(pad, [](double t) { return Adsr(t, 0.25, 0.4, 0.6, 0.3, 1.2); });
    Place(out, pad, 0.9, 0, note == 38 ? 0.35 : 0.18);
  }
  Reverb(out, 0.75, 0.5, 0.22, 0.9);
  return out;
}

// A figure landed: a short knock of a hard block on wood over a soft low thud; heard at every
// landing, so it stays dry and brief. The knock, not the thud, is what small speakers play.
TSound FigureFall() {
  TSound out;
  Place(out, Thump(130, 58, 0.025, 0.06, 0.25), 0, 0, 0.55);
  TSignal contact = Noise(0.06, 16);
  Filter(contact, TFilter::BandPass, 1700, 0.8);
  Shape(contact, [](double t) { return Attack(t, 0.0008) * Decay(t, 0.008); });
  Place(out, contact, 0, 0, 0.9);
  TSignal wood = Partials(
      0.12, 330, {{1.0, 1.0, 0.03}, {2.31, 0.6, 0.02}, {3.87, 0.35, 0.012}, {5.2, 0.2, 0.008}});
  Shape(wood, [](double t) { return Attack(t, 0.001); });
  Place(out, wood, 0, 0, 0.6);
  Reverb(out, 0.15, 0.7, 0.05, 0.08);
  return out;
}

// A new game starts: a bright rising arpeggio over a swelling breath, landing on a shimmering
// major chord.
TSound NewGame() {
  TSound out;
  const int arpeggio[5] = {67, 72, 76, 79, 84};  // G4 C5 E5 G5 C6
  for (int i = 0; i < 5; ++i) {
    TSignal s = Tone(0.3, Steady(NoteHz(arpeggio[i])), TWave::Triangle);
    Add(s, Chime(NoteHz(arpeggio[i]), 0.3, 0.12), 0, 0.6);
    Shape(s, [](double t) { return Attack(t, 0.003) * Decay(t, 0.09); });
    Place(out, s, 0.075 * i, -0.5 + 0.25 * i, 0.5);
  }
  TSignal breath = Noise(0.45, 17);
  Sweep(
      breath, TFilter::BandPass, [](double t) { return 600.0 * std::pow(12.0, t / 0.45); }, 1.5);
  Shape(breath, [](double t) { return Ramp(t, 0, 0.38) * (1.0 - Ramp(t, 0.38, 0.45)); });
  Place(out, breath, 0, 0, 0.35);
  const double chordAt = 0.375;
  for (int note : {72, 76, 79, 84, 86}) {  // C major with an added ninth
    PlaceDetuned(out, Steady(NoteHz(note)), TWave::Triangle, 1.0, chordAt, 5000, 0.12,
                 [](double t) { return Adsr(t, 0.01, 0.3, 0.45, 0.35, 0.5); });
    Place(out, Chime(NoteHz(note + 12), 0.8, 0.3), chordAt + 0.01 * (note - 72), 0, 0.08);
  }
  Place(out, Thump(NoteHz(48) * 1.3, NoteHz(48), 0.01, 0.2, 0.5), chordAt, 0, 0.4);
  Echo(out, 0.125, 0.3, 0.18, 0.3);
  Reverb(out, 0.6, 0.4, 0.15, 0.6);
  return out;
}

// Glittering grains: `count` glass chimes on the notes given, spread over `spread` seconds and
// across the stereo field, rising on the whole.
void PlaceGlitter(TSound& out, const std::vector<int>& notes, int count, double spread, double gain,
                  std::uint64_t seed) {
  TRandom random(seed);
  for (int i = 0; i < count; ++i) {
    const double at = spread * (i + random.Range(0.0f, 0.8f)) / count;
    const std::size_t rising = std::size_t(notes.size() * i / std::size_t(count));
    const std::size_t pick = std::min(notes.size() - 1, rising + std::size_t(random.Below(3)));
    Place(out, Chime(NoteHz(notes[pick]), 0.5, 0.1), at, random.Range(-0.8f, 0.8f), gain);
  }
}

// A swoosh of noise whose band rises from `fromHz` to `toHz` and travels across the stereo
// field.
void PlaceSwoosh(TSound& out, double fromHz, double toHz, double seconds, double q, double gain,
                 std::uint64_t seed) {
  TSignal s = Noise(seconds, seed);
  Sweep(
      s, TFilter::BandPass, [=](double t) { return fromHz * std::pow(toHz / fromHz, t / seconds); },
      q);
  Shape(s, [=](double t) {
    return Ramp(t, 0, 0.6 * seconds) * (1.0 - Ramp(t, 0.6 * seconds, seconds));
  });
  TSignal left = s, right = s;
  Shape(left, [=](double t) { return 1.0 - 0.6 * t / seconds; });
  Shape(right, [=](double t) { return 0.4 + 0.6 * t / seconds; });
  Place(out, left, 0, -1, gain);
  Place(out, right, 0, 1, gain);
}

// Rows cleared: a bright sweep up through sparkling glass.
TSound LineDel() {
  TSound out;
  PlaceSwoosh(out, 1500, 9000, 0.5, 2.0, 0.9, 18);
  PlaceGlitter(out, {84, 86, 88, 91, 93, 96, 98, 100, 103, 105, 108}, 16, 0.6, 0.22, 181);
  Echo(out, 0.09, 0.35, 0.2, 0.25);
  Reverb(out, 0.55, 0.3, 0.14, 0.5);
  return out;
}

// Rows cleared low in the glass: a deeper, fuller sweep with a swelling chord and a boom.
TSound LineDelLow() {
  TSound out;
  PlaceSwoosh(out, 260, 2600, 0.65, 1.4, 1.0, 19);
  for (int note : {45, 52, 57, 61, 64}) {  // A major, open voicing
    PlaceDetuned(out, Steady(NoteHz(note)), TWave::Saw, 1.0, 0.02, 1600, 0.09,
                 [](double t) { return Ramp(t, 0, 0.15) * (1.0 - Ramp(t, 0.25, 0.95)); });
  }
  Place(out, Thump(80, 42, 0.04, 0.22, 0.7), 0, 0, 0.65);
  PlaceGlitter(out, {69, 71, 73, 76, 78, 81, 83, 85, 88}, 9, 0.55, 0.2, 191);
  Reverb(out, 0.7, 0.5, 0.18, 0.7);
  return out;
}

struct TEffect {
  const char* Name;
  TSound (*Make)();
  double FadeInMs;
  double RmsDb;  // its loudness in the mix
};

// Ticks about -25 dB, events about -19 dB, the big moments about -14 dB (the spoken praises sit
// with the events).
const TEffect kEffects[] = {
    {"warning", Warning, 3, -19},       {"lineadd", LineAdd, 10, -19},
    {"menuchange", MenuChange, 2, -25}, {"menuenter", MenuEnter, 2, -20},
    {"menumove", MenuMove, 1.5, -26},   {"gameover", GameOver, 5, -14},
    {"figurefall", FigureFall, 2, -24}, {"newgame", NewGame, 3, -15},
    {"linedel", LineDel, 5, -18},       {"linedellow", LineDelLow, 5, -15},
};

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(argc, argv, "gen_sounds GAME_DIR", [](const std::vector<std::string>& args) {
    for (const TEffect& effect : kEffects) {
      TSound sound = effect.Make();
      Level(sound, effect.RmsDb, kCeilingDb, effect.FadeInMs, 25);
      WriteWave(args[0] + "/sounds/" + effect.Name + ".wav", sound, true);
    }
  });
}
