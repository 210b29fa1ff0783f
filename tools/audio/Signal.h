// The sound-design kit the effect and voice generators share: mono signals and stereo sounds in
// floats at one sample rate, oscillators, envelopes, filters, a room reverb, a compressor, a
// look-ahead peak limiter, resampling and the final levelling that every shipped effect goes
// through. Everything is plain arithmetic on doubles and floats with no clock or global state,
// so a generator that starts from fixed seeds writes the same samples on every run.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace vz::content {

constexpr int kSampleRate = 44100;

// A mono signal at kSampleRate.
using TSignal = std::vector<float>;

// A stereo sound at kSampleRate; both channels always have the same length.
struct TSound {
  std::vector<float> L, R;
  std::size_t Frames() const { return L.size(); }
  void Resize(std::size_t frames) {
    L.resize(frames, 0.0f);
    R.resize(frames, 0.0f);
  }
};

std::size_t FramesOf(double seconds);
double DbToGain(double db);
double GainToDb(double gain);
// The frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double note);

// ---- Sources ----

enum class TWave { Sine, Triangle, Saw, Square };

// A band-limited oscillator whose frequency (Hz) may change over time (seconds). `phase` is the
// starting phase in cycles.
TSignal Tone(double seconds, const std::function<double(double)>& hz, TWave wave,
             double phase = 0.0);
// Several sine partials at `ratios` times the fundamental, each with its amplitude and its own
// exponential decay time (seconds): bells, chimes and plucks.
struct TPartial {
  double Ratio, Amplitude, Decay;
};
TSignal Partials(double seconds, double hz, const std::vector<TPartial>& partials);
// White noise from a fixed seed.
TSignal Noise(double seconds, unsigned long long seed);

// ---- Shaping ----

// Multiplies by an envelope given as a function of time (seconds).
void Shape(TSignal& s, const std::function<double(double)>& gain);
// Attack-decay-sustain-release envelope of a note `length` seconds long (release after it).
double Adsr(double t, double attack, double decay, double sustain, double release, double length);
// A smooth 0..1 ramp (raised cosine) between t0 and t1.
double Ramp(double t, double t0, double t1);
// Adds `part` into `into` from `atSeconds` on, scaled by `gain`; `into` grows as needed.
void Add(TSignal& into, const TSignal& part, double atSeconds, double gain = 1.0);
// Soft saturation (tanh) with `drive` > 0; keeps unity slope at zero.
void Saturate(TSignal& s, double drive);

// ---- Filters ----

enum class TFilter { LowPass, HighPass, BandPass, Peak, LowShelf, HighShelf };

// A biquad (RBJ cookbook) section.
class TBiquad {
 public:
  void Set(TFilter type, double hz, double q, double gainDb = 0.0);
  float Run(float x);

 private:
  double B0_ = 1, B1_ = 0, B2_ = 0, A1_ = 0, A2_ = 0;
  double X1_ = 0, X2_ = 0, Y1_ = 0, Y2_ = 0;
};

// Filters a signal with a fixed section.
void Filter(TSignal& s, TFilter type, double hz, double q, double gainDb = 0.0);
// Filters with a cutoff that follows a function of time, updated every few samples.
void Sweep(TSignal& s, TFilter type, const std::function<double(double)>& hz, double q);

// ---- Stereo ----

// Places a mono signal in the stereo field (-1 left .. 1 right, equal power) into a sound,
// starting at `atSeconds`, its last 3 ms faded out; the sound grows as needed.
void Place(TSound& into, const TSignal& s, double atSeconds, double pan = 0.0, double gain = 1.0);
// A room reverb (parallel damped combs into all-passes, decorrelated left and right): `size`
// 0..1 sets the decay, `damping` 0..1 the darkening of the tail, `wet` the level of the tail
// added to the dry sound. The sound is lengthened by `tailSeconds` first.
void Reverb(TSound& s, double size, double damping, double wet, double tailSeconds);
// A feedback echo, alternating sides.
void Echo(TSound& s, double delaySeconds, double feedback, double wet, double tailSeconds);
// Applies a filter section to both channels.
void FilterBoth(TSound& s, TFilter type, double hz, double q, double gainDb = 0.0);
// A linked-stereo compressor on the smoothed level: above `thresholdDb` the level rises by
// 1/ratio. No make-up gain (the final levelling does that).
void Compress(TSound& s, double thresholdDb, double ratio, double attackMs, double releaseMs);

// ---- Measuring and finishing ----

double PeakOf(const TSound& s);
// Root mean square over both channels and the whole sound.
double RmsOf(const TSound& s);

// The last step of every shipped effect: trims the silent tail (below -70 dB of the peak),
// fades in and out, then scales it to `rmsDb` (dBFS over the whole sound) while a look-ahead
// limiter holds the peaks at or below `ceilingDb`.
void Level(TSound& s, double rmsDb, double ceilingDb, double fadeInMs, double fadeOutMs);

// Resamples a mono signal from `fromRate` to kSampleRate with a windowed-sinc kernel.
TSignal Resample(const std::vector<float>& samples, int fromRate);

}  // namespace vz::content
