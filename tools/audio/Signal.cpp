/*
 * Generates mono signals, shapes and filters them, mixes them into stereo sounds and brings the
 * result to a set loudness. Sources return a new signal, while the shaping, filter and stereo
 * steps change their argument in place, so the order of calls is the signal chain. Level belongs
 * at the end, because it trims the sound and sets its final gain. Add, Place, Reverb and Echo can
 * lengthen what they write into. Filter and delay state lives inside each call, so nothing carries
 * over from one sound to the next.
 */
#include "tools/audio/Signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>

#include "tools/kit/Noise.h"

namespace vz::content {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDt = 1.0 / kSampleRate;

// The polynomial band-limited step correction for a phase `t` (cycles) and increment `dt`.
double PolyBlep(double t, double dt) {
  // The correction is nonzero only within one increment on either side of the wrap, running from 0
  // up to 1 before it and from -1 back to 0 after it. With dt 0.01 and t 0.005 it is -0.25, which
  // lifts a raw saw value of -0.99 to -0.74.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

void FadeEnds(TSound& s, double fadeInMs, double fadeOutMs) {
  const std::size_t n = s.Frames();
  // Both fades are cut to the length of the sound; in a sound shorter than their sum they overlap
  // and multiply. A fade of no frames skips its loop, so its division by zero is never reached.
  const std::size_t in = std::min(n, FramesOf(fadeInMs / 1000.0));
  const std::size_t out = std::min(n, FramesOf(fadeOutMs / 1000.0));
  for (std::size_t i = 0; i < in; ++i) {
    const float g = float(0.5 - 0.5 * std::cos(kPi * double(i) / double(in)));
    s.L[i] *= g;
    s.R[i] *= g;
  }
  for (std::size_t i = 0; i < out; ++i) {
    const float g = float(0.5 - 0.5 * std::cos(kPi * double(i) / double(out)));
    s.L[n - 1 - i] *= g;
    s.R[n - 1 - i] *= g;
  }
}

// Holds every frame at or below `ceiling`: the gain each frame needs is spread as the minimum
// over a window around it and then averaged over half that window, so the gain falls before a
// peak and rises after it without a step, and never exceeds what any frame needs.
TSound Limited(const TSound& s, double gain, double ceiling) {
  const std::size_t n = s.Frames();
  const std::size_t w = FramesOf(0.004);
  std::vector<double> need(n);
  // With gain 2, ceiling 0.9 and a sample of 0.8, the peak would be 1.6 and the frame needs a gain
  // of 0.5625.
  for (std::size_t i = 0; i < n; ++i) {
    const double peak = gain * std::max(std::fabs(s.L[i]), std::fabs(s.R[i]));
    need[i] = peak > ceiling ? ceiling / peak : 1.0;
  }
  std::vector<double> low(n);
  std::deque<std::size_t> window;  // indices with rising needs: the front is the window minimum
  // The loop index runs w frames ahead of the frame being decided, so the window reaches w frames
  // to both sides of the centre. The last w rounds push nothing and only finish the remaining
  // centres.
  for (std::size_t i = 0; i < n + w; ++i) {
    if (i < n) {
      while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
      window.push_back(i);
    }
    if (i < w) continue;
    const std::size_t centre = i - w;
    while (window.front() + w < centre) window.pop_front();
    low[centre] = need[window.front()];
  }
  const std::size_t half = w / 2;
  std::vector<double> sum(n + 1, 0.0);
  // Running sums give each average by one subtraction. The averaged minima lie within half a
  // window of the frame, so each of them already covers that frame's own need and their mean
  // cannot exceed it.
  for (std::size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + low[i];
  TSound out = s;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t a = i >= half ? i - half : 0, b = std::min(n, i + half + 1);
    const double g = gain * (sum[b] - sum[a]) / double(b - a);
    out.L[i] = float(s.L[i] * g);
    out.R[i] = float(s.R[i] * g);
  }
  return out;
}

}  // namespace

std::size_t FramesOf(double seconds) {
  return seconds <= 0 ? 0 : std::size_t(std::llround(seconds * kSampleRate));
}
double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
// The lower bound turns silence into -240 dB instead of minus infinity.
double GainToDb(double gain) { return 20.0 * std::log10(std::max(gain, 1e-12)); }
double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// ---- Sources ----

TSignal Tone(double seconds, const std::function<double(double)>& hz, TWave wave, double phase) {
  TSignal s(FramesOf(seconds));
  // Wraps any starting phase into 0..1, negative ones too: -0.25 becomes 0.75.
  double p = phase - std::floor(phase);
  double triangle = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The cap keeps the tone below half the sample rate, and keeps the two correction zones of
    // PolyBlep from overlapping.
    const double dt = std::min(0.45, hz(double(i) * kDt) * kDt);
    double v = 0.0;
    switch (wave) {
      case TWave::Sine:
        v = std::sin(2.0 * kPi * p);
        break;
      case TWave::Triangle:
        triangle = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        v = triangle;
        break;
      case TWave::Saw:
        v = 2.0 * p - 1.0 - PolyBlep(p, dt);
        break;
      case TWave::Square: {
        // A square has two jumps per cycle. This phase is shifted by half a cycle so that it wraps
        // where the wave falls, and the correction there is subtracted instead of added.
        const double q = p + 0.5 - std::floor(p + 0.5);
        v = (p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(q, dt);
        break;
      }
    }
    s[i] = float(v);
    // Phase is accumulated step by step instead of computed from time, so a changing frequency
    // bends the wave without a jump.
    p += dt;
    p -= std::floor(p);
  }
  return s;
}

TSignal Partials(double seconds, double hz, const std::vector<TPartial>& partials) {
  TSignal s(FramesOf(seconds));
  for (const TPartial& k : partials) {
    const double f = hz * k.Ratio;
    // Partials this close to half the sample rate are left out, as those above it would fold back
    // to wrong pitches.
    if (f >= 0.45 * kSampleRate) continue;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = double(i) * kDt;
      s[i] += float(k.Amplitude * std::exp(-t / k.Decay) * std::sin(2.0 * kPi * f * t));
    }
  }
  return s;
}

TSignal Noise(double seconds, unsigned long long seed) {
  TRandom random(seed);
  TSignal s(FramesOf(seconds));
  for (float& v : s) v = random.Range(-1.0f, 1.0f);
  return s;
}

// ---- Shaping ----

void Shape(TSignal& s, const std::function<double(double)>& gain) {
  for (std::size_t i = 0; i < s.size(); ++i) s[i] *= float(gain(double(i) * kDt));
}

double Adsr(double t, double attack, double decay, double sustain, double release, double length) {
  if (t < 0) return 0.0;
  // The level while the key is down. The release starts from its value at the note's end, so a
  // note of 0.05 s with an attack of 0.1 s is released from 0.5, not from the sustain level. The
  // release falls to exp(-5), about 0.7 percent, after `release` seconds and does not reach zero
  // by itself.
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < length) return held(t);
  if (release <= 0) return 0.0;
  return held(length) * std::exp(-5.0 * (t - length) / release);
}

double Ramp(double t, double t0, double t1) {
  if (t <= t0) return 0.0;
  if (t >= t1) return 1.0;
  return 0.5 - 0.5 * std::cos(kPi * (t - t0) / (t1 - t0));
}

void Add(TSignal& into, const TSignal& part, double atSeconds, double gain) {
  const std::size_t at = FramesOf(atSeconds);
  if (into.size() < at + part.size()) into.resize(at + part.size(), 0.0f);
  for (std::size_t i = 0; i < part.size(); ++i) into[at + i] += float(gain * part[i]);
}

void Saturate(TSignal& s, double drive) {
  // Dividing by the drive again restores the unity slope and bounds the output at 1 / drive, so a
  // drive of 2 keeps it within 0.5.
  for (float& v : s) v = float(std::tanh(drive * v) / drive);
}

// ---- Filters ----

void TBiquad::Set(TFilter type, double hz, double q, double gainDb) {
  // The clamp keeps the angle strictly between 0 and pi, where the sine, and with it alpha for a
  // positive q, stays above zero.
  const double w = 2.0 * kPi * std::clamp(hz, 10.0, 0.45 * kSampleRate) / kSampleRate;
  const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  // The divisor is 40 because this factor acts twice, once in the numerator and once in the
  // denominator: 6 dB gives about 1.41, and its square is the full gain of about 2.
  const double a = std::pow(10.0, gainDb / 40.0);
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (type) {
    case TFilter::LowPass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case TFilter::HighPass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case TFilter::BandPass:
      b0 = alpha, b1 = 0, b2 = -alpha;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case TFilter::Peak:
      b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a;
      a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
      break;
    case TFilter::LowShelf:
    case TFilter::HighShelf: {
      // The two shelves mirror each other, so one set of formulas serves both with the sign of the
      // cosine terms flipped.
      const double s = type == TFilter::LowShelf ? 1.0 : -1.0;
      const double r = 2 * std::sqrt(a) * alpha;
      b0 = a * ((a + 1) - s * (a - 1) * cw + r);
      b1 = s * 2 * a * ((a - 1) - s * (a + 1) * cw);
      b2 = a * ((a + 1) - s * (a - 1) * cw - r);
      a0 = (a + 1) + s * (a - 1) * cw + r;
      a1 = -s * 2 * ((a - 1) + s * (a + 1) * cw);
      a2 = (a + 1) + s * (a - 1) * cw - r;
      break;
    }
  }
  // Only the coefficients change here. The stored past samples stay, which lets Sweep retune a
  // running filter without restarting it.
  B0_ = b0 / a0, B1_ = b1 / a0, B2_ = b2 / a0, A1_ = a1 / a0, A2_ = a2 / a0;
}

float TBiquad::Run(float x) {
  const double y = B0_ * x + B1_ * X1_ + B2_ * X2_ - A1_ * Y1_ - A2_ * Y2_;
  // The order matters: each older value must take over its newer neighbour before that one is
  // overwritten.
  X2_ = X1_, X1_ = x, Y2_ = Y1_, Y1_ = y;
  return float(y);
}

void Filter(TSignal& s, TFilter type, double hz, double q, double gainDb) {
  TBiquad f;
  f.Set(type, hz, q, gainDb);
  for (float& v : s) v = f.Run(v);
}

void Sweep(TSignal& s, TFilter type, const std::function<double(double)>& hz, double q) {
  TBiquad f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Frame 0 also passes this test, so the filter is tuned before its first sample.
    if (i % 16 == 0) f.Set(type, hz(double(i) * kDt), q);
    s[i] = f.Run(s[i]);
  }
}

// ---- Stereo ----

void Place(TSound& into, const TSignal& s, double atSeconds, double pan, double gain) {
  const std::size_t at = FramesOf(atSeconds);
  if (into.Frames() < at + s.size()) into.Resize(at + s.size());
  // Maps pan -1..1 to 0..90 degrees. The factor of root two below makes a centred part pass at
  // gain 1 on both sides, and a part fully to one side at about 1.41 on that side.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
  const double gl = gain * std::cos(angle) * std::sqrt(2.0);
  const double gr = gain * std::sin(angle) * std::sqrt(2.0);
  // A part cut off while it still sounds would click: its last 3 ms fade out.
  const std::size_t fade = std::min(s.size(), FramesOf(0.003));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::size_t left = s.size() - i;
    const double g = left < fade ? double(left) / double(fade) : 1.0;
    into.L[at + i] += float(g * gl * s[i]);
    into.R[at + i] += float(g * gr * s[i]);
  }
}

void Reverb(TSound& s, double size, double damping, double wet, double tailSeconds) {
  static constexpr std::array<int, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr std::array<int, 4> kPasses = {556, 441, 341, 225};
  constexpr int kSpread = 23;
  // The sound is lengthened before the delay lines run, so that they have frames to ring out into.
  s.Resize(s.Frames() + FramesOf(tailSeconds));
  // Feedback runs from 0.7 to 0.98 and stays below 1, so the tail always dies away.
  const double feedback = 0.7 + 0.28 * std::clamp(size, 0.0, 1.0);
  const double damp = 0.4 * std::clamp(damping, 0.0, 1.0);
  auto run = [&](const std::vector<float>& in, int spread) {
    std::vector<float> out(in.size(), 0.0f);
    // The combs work side by side on the same input and their outputs add up. The low-pass on each
    // one's feedback takes more from the highs on every round, which darkens the tail as it
    // decays.
    for (int length : kCombs) {
      std::vector<double> line(std::size_t(length + spread), 0.0);
      double low = 0.0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < in.size(); ++i) {
        const double y = line[at];
        low = y * (1.0 - damp) + low * damp;
        line[at] = 0.015 * in[i] + low * feedback;
        at = (at + 1) % line.size();
        out[i] += float(y);
      }
    }
    // The all-passes work in series, each rewriting the output of the one before, and thicken the
    // echoes into a denser tail.
    for (int length : kPasses) {
      std::vector<double> line(std::size_t(length + spread), 0.0);
      std::size_t at = 0;
      for (float& v : out) {
        const double b = line[at];
        line[at] = v + b * 0.5;
        v = float(b - v);
        at = (at + 1) % line.size();
      }
    }
    return out;
  };
  std::vector<float> mono(s.Frames());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (s.L[i] + s.R[i]);
  const std::vector<float> left = run(mono, 0), right = run(mono, kSpread);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    s.L[i] += float(wet * 3.0 * left[i]);
    s.R[i] += float(wet * 3.0 * right[i]);
  }
}

void Echo(TSound& s, double delaySeconds, double feedback, double wet, double tailSeconds) {
  s.Resize(s.Frames() + FramesOf(tailSeconds));
  // A delay of at least one frame keeps the loop from reading a frame it is just writing. A click
  // then echoes left after d frames, right after 2d scaled by the feedback, and left again after
  // 3d scaled by its square.
  const std::size_t d = std::max<std::size_t>(1, FramesOf(delaySeconds));
  std::vector<float> l(s.Frames(), 0.0f), r(s.Frames(), 0.0f);
  for (std::size_t i = d; i < s.Frames(); ++i) {
    // The left line hears the dry sound and the right line's echo; the right hears the left's.
    l[i] = float(0.5 * (s.L[i - d] + s.R[i - d]) + feedback * r[i - d]);
    r[i] = float(feedback * l[i - d]);
  }
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    s.L[i] += float(wet * l[i]);
    s.R[i] += float(wet * r[i]);
  }
}

void FilterBoth(TSound& s, TFilter type, double hz, double q, double gainDb) {
  Filter(s.L, type, hz, q, gainDb);
  Filter(s.R, type, hz, q, gainDb);
}

void Compress(TSound& s, double thresholdDb, double ratio, double attackMs, double releaseMs) {
  // These are one-pole smoothing factors: after the given time the level has covered about 63
  // percent of a step.
  const double attack = std::exp(-1.0 / (attackMs * 0.001 * kSampleRate));
  const double release = std::exp(-1.0 / (releaseMs * 0.001 * kSampleRate));
  double level = 0.0;
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    // The louder channel drives one gain for both, so the stereo image does not shift.
    const double x = std::max(std::fabs(s.L[i]), std::fabs(s.R[i]));
    const double k = x > level ? attack : release;
    level = k * level + (1.0 - k) * x;
    const double over = GainToDb(level) - thresholdDb;
    if (over <= 0) continue;
    // At 12 dB over the threshold with ratio 4, the gain is 12 * (0.25 - 1) = -9 dB, which leaves
    // 3 dB over.
    const float g = float(DbToGain(over * (1.0 / ratio - 1.0)));
    s.L[i] *= g;
    s.R[i] *= g;
  }
}

// ---- Measuring and finishing ----

double PeakOf(const TSound& s) {
  double peak = 0.0;
  for (std::size_t i = 0; i < s.Frames(); ++i)
    peak = std::max({peak, double(std::fabs(s.L[i])), double(std::fabs(s.R[i]))});
  return peak;
}

double RmsOf(const TSound& s) {
  if (s.Frames() == 0) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < s.Frames(); ++i)
    sum += double(s.L[i]) * s.L[i] + double(s.R[i]) * s.R[i];
  return std::sqrt(sum / double(2 * s.Frames()));
}

void Level(TSound& s, double rmsDb, double ceilingDb, double fadeInMs, double fadeOutMs) {
  // Trimming comes first, so that the fade-out lands on the audible end and a silent tail does not
  // pull the measured level down.
  const double floor = PeakOf(s) * DbToGain(-70.0);
  std::size_t end = s.Frames();
  while (end > 0 && std::fabs(s.L[end - 1]) <= floor && std::fabs(s.R[end - 1]) <= floor) --end;
  s.Resize(end);
  FadeEnds(s, fadeInMs, fadeOutMs);
  const double target = DbToGain(rmsDb), ceiling = DbToGain(ceilingDb);
  double gain = target / RmsOf(s);
  TSound out = Limited(s, gain, ceiling);
  // Limiting takes level away, so the gain is raised by what is still missing and the limiter runs
  // again, each time from the unlimited sound so that its effect does not stack up. It stops
  // within 0.02 dB or after eight passes, so a tight ceiling can leave the result short of the
  // target, never above the ceiling.
  for (int pass = 0; pass < 8; ++pass) {
    const double miss = target / RmsOf(out);
    if (std::fabs(GainToDb(miss)) < 0.02) break;
    gain *= miss;
    out = Limited(s, gain, ceiling);
  }
  s = std::move(out);
}

TSignal Resample(const std::vector<float>& samples, int fromRate) {
  constexpr int kTaps = 24;  // kernel half-width in input samples
  const double step = double(fromRate) / kSampleRate;
  // When the rate goes down, the kernel's cutoff drops with it: from 88200 the step is 2 and the
  // cutoff 0.5, which removes what the lower rate cannot hold. When the rate goes up it stays at
  // 1.
  const double cutoff = std::min(1.0, 1.0 / step);
  const std::size_t n = std::size_t(double(samples.size()) / step);
  TSignal out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) * step;
    const long centre = long(std::floor(t));
    double sum = 0.0;
    for (long k = centre - kTaps + 1; k <= centre + kTaps; ++k) {
      // Samples beyond either end count as silence.
      if (k < 0 || k >= long(samples.size())) continue;
      const double x = t - double(k);
      const double arg = kPi * x * cutoff;
      // At zero the quotient would be 0 / 0, so its limit of 1 is used.
      const double sinc = std::fabs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg;
      const double window = 0.42 + 0.5 * std::cos(kPi * x / kTaps) +
                            0.08 * std::cos(2.0 * kPi * x / kTaps);  // Blackman
      sum += samples[std::size_t(k)] * cutoff * sinc * window;
    }
    out[i] = float(sum);
  }
  return out;
}

}  // namespace vz::content
