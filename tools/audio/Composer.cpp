#include "tools/audio/Composer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "tools/audio/MidiFile.h"
#include "tools/kit/Noise.h"

namespace vz::content {

namespace {

constexpr int kDivision = 480;                  // ticks per quarter note
constexpr std::uint32_t kStep = kDivision / 4;  // one sixteenth
constexpr int kDrumChannel = 9;

enum TChannel { kLead, kCounter, kPad, kComp, kBass };

using TScale = std::array<int, 7>;  // semitones above the tonic, one per letter of the scale

constexpr TScale kMajorSteps = {0, 2, 4, 5, 7, 9, 11};

int Mod(int a, int n) { return ((a % n) + n) % n; }
int FloorDiv(int a, int n) { return (a - Mod(a, n)) / n; }

TScale KeyScale(TMode mode) {
  switch (mode) {
    case TMode::Major:
      return kMajorSteps;
    case TMode::Minor:
      return {0, 2, 3, 5, 7, 8, 10};
    case TMode::Dorian:
      return {0, 2, 3, 5, 7, 9, 10};
  }
  return kMajorSteps;
}

// ---- Harmony ----

struct TChord {
  int Root = 0;            // semitones above the tonic
  int Slot = 0;            // scale letter of the root, 0..6
  std::vector<int> Tones;  // semitones above the root, the root first
  std::vector<int> Slots;  // scale letters above the root's, one per tone
  int Shift = 0;           // semitones the key of the chord's section lies above the theme's
  std::uint32_t Start = 0, End = 0;
};

// A chord written as a Roman numeral relative to the key: upper case major, lower case minor,
// "o" diminished; a leading "b" or "#" moves the root off the major scale; "7" adds the minor
// seventh, "maj7" the major seventh, "6" the sixth, "add9" the ninth, "sus4"/"sus2" replace
// the third.
TChord ParseChord(const std::string& token) {
  TChord c;
  std::size_t at = 0;
  int shift = 0;
  if (at < token.size() && (token[at] == 'b' || token[at] == '#'))
    shift = token[at++] == 'b' ? -1 : 1;
  static const std::pair<const char*, int> kNumerals[] = {
      {"vii", 6}, {"iii", 2}, {"vi", 5}, {"iv", 3}, {"ii", 1}, {"v", 4}, {"i", 0}};
  bool minor = false;
  bool found = false;
  for (const auto& [numeral, slot] : kNumerals) {
    const std::size_t n = std::string(numeral).size();
    if (token.size() < at + n) continue;
    std::string part = token.substr(at, n), lower = part;
    for (char& ch : lower) ch = char(std::tolower(ch));
    if (lower != numeral) continue;
    minor = std::islower(part[0]) != 0;
    c.Slot = slot;
    at += n;
    found = true;
    break;
  }
  if (!found) throw std::runtime_error("unknown chord '" + token + "'");
  c.Root = Mod(kMajorSteps[std::size_t(c.Slot)] + shift, 12);
  std::string suffix = token.substr(at);
  const bool diminished = !suffix.empty() && suffix[0] == 'o';
  if (diminished) suffix.erase(0, 1);
  c.Tones = {0, minor || diminished ? 3 : 4, diminished ? 6 : 7};
  c.Slots = {0, 2, 4};
  if (suffix == "7") {
    c.Tones.push_back(10), c.Slots.push_back(6);
  } else if (suffix == "maj7") {
    c.Tones.push_back(11), c.Slots.push_back(6);
  } else if (suffix == "6") {
    c.Tones.push_back(9), c.Slots.push_back(5);
  } else if (suffix == "add9") {
    c.Tones.push_back(2), c.Slots.push_back(1);
  } else if (suffix == "sus4") {
    c.Tones[1] = 5, c.Slots[1] = 3;
  } else if (suffix == "sus2") {
    c.Tones[1] = 2, c.Slots[1] = 1;
  } else if (!suffix.empty()) {
    throw std::runtime_error("unknown chord '" + token + "'");
  }
  return c;
}

// Bars of chords: "I vi | IV V7 | ...".
std::vector<std::vector<TChord>> ParseProgression(const std::string& text) {
  std::vector<std::vector<TChord>> bars(1);
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word == "|") {
      bars.emplace_back();
      continue;
    }
    bars.back().push_back(ParseChord(word));
  }
  for (const auto& bar : bars)
    if (bar.empty()) throw std::runtime_error("empty bar in '" + text + "'");
  return bars;
}

// The key's scale with the chord's tones put on their letters: the scale a tune moves in while
// the chord sounds (the raised seventh over the dominant of a minor key, the flat seventh over
// a borrowed chord).
TScale ChordScale(const TScale& key, const TChord& chord) {
  TScale s = key;
  for (std::size_t i = 0; i < chord.Tones.size(); ++i)
    s[std::size_t((chord.Slot + chord.Slots[i]) % 7)] = Mod(chord.Root + chord.Tones[i], 12);
  return s;
}

// Rhythm of one bar in sixteenths, negative for rests; it must fill the bar exactly.
std::vector<int> ParseRhythm(const std::string& text, int sixteenths) {
  std::vector<int> r;
  std::istringstream words(text);
  int total = 0;
  for (int v; words >> v;) {
    if (v == 0) throw std::runtime_error("zero length in rhythm '" + text + "'");
    r.push_back(v);
    total += std::abs(v);
  }
  if (total != sixteenths) throw std::runtime_error("rhythm '" + text + "' does not fill its bar");
  return r;
}

// ---- The piece's time line ----

struct TBar {
  std::uint32_t Start = 0, Length = 0;
  std::vector<TChord> Chords;
  std::size_t Section = 0;
  int Index = 0;  // bar within its section
  bool Final = false;
};

struct TNote {
  std::uint32_t Tick = 0, Length = 0;
  int Degree = 0, Pitch = 0;
  bool Strong = false;
};

class TComposer {
 public:
  explicit TComposer(const TThemeDesign& d) : D_(d), Key_(KeyScale(d.Mode)), Random_(d.Seed) {
    if (d.BeatsPerBar != 3 && d.BeatsPerBar != 4) throw std::runtime_error("3 or 4 beats a bar");
    BarSteps_ = 4 * d.BeatsPerBar;
    TonicPc_ = Mod(d.Tonic, 12);
    Tracks_.resize(7);
    LayOut();
  }

  TComposition Compose() {
    Conduct();
    SetUpChannels();
    for (std::size_t s = 0; s < D_.Form.size(); ++s) ArrangeSection(s);
    ArrangeFinalBar();
    TComposition c;
    c.Bytes = MidiFileBytes(Tracks_, kDivision);
    c.Bars = int(Bars_.size());
    std::uint32_t end = 0;
    for (const TMidiTrack& t : Tracks_) end = std::max(end, t.LastTick());
    c.Seconds = SecondsAt(end);
    return c;
  }

 private:
  // ---- Layout and tempo ----

  const std::string& Progression(TSectionKind kind) const {
    switch (kind) {
      case TSectionKind::Intro:
        return D_.Intro;
      case TSectionKind::A:
        return D_.A;
      case TSectionKind::B:
        return D_.B;
      case TSectionKind::Bridge:
        return D_.Bridge;
      case TSectionKind::Outro:
        return D_.Outro;
    }
    return D_.A;
  }

  // The bars of a section as its progression and the ending lay them out: a drum fill or a
  // pickup takes one bar of the intro, a fading outro plays twice, a tag restates the outro's
  // last two bars.
  std::vector<std::vector<TChord>> SectionChords(std::size_t s) const {
    auto chords = ParseProgression(Progression(D_.Form[s].Kind));
    const bool intro = D_.Form[s].Kind == TSectionKind::Intro;
    if (intro && (D_.IntroStyle == TIntroStyle::DrumFill || D_.IntroStyle == TIntroStyle::Pickup))
      chords.resize(1);
    const auto repeat = [&chords](std::size_t bars) {
      const std::vector<std::vector<TChord>> tail(chords.end() - std::ptrdiff_t(bars),
                                                  chords.end());
      chords.insert(chords.end(), tail.begin(), tail.end());
    };
    if (s + 1 == D_.Form.size() && D_.Ending == TEnding::FadeOut) repeat(chords.size());
    if (s + 1 == D_.Form.size() && D_.Ending == TEnding::Tag && chords.size() >= 2) repeat(2);
    for (auto& bar : chords)
      for (TChord& c : bar) c.Shift = D_.Form[s].Shift;
    return chords;
  }

  void LayOut() {
    if (D_.Form.empty() || D_.Form.back().Kind != TSectionKind::Outro)
      throw std::runtime_error("a theme ends with its outro");
    if ((D_.Form.front().Kind == TSectionKind::Intro) != (D_.IntroStyle != TIntroStyle::ColdStart))
      throw std::runtime_error("a cold start has no intro, every other theme one");
    const std::uint32_t barTicks = std::uint32_t(BarSteps_) * kStep;
    std::uint32_t tick = 0;
    auto add = [&](std::vector<TChord> chords, std::size_t s, int index, bool final,
                   std::uint32_t length) {
      TBar bar{tick, length, std::move(chords), s, index, final};
      const std::uint32_t share = length / std::uint32_t(bar.Chords.size());
      for (std::size_t k = 0; k < bar.Chords.size(); ++k) {
        bar.Chords[k].Start = tick + std::uint32_t(k) * share;
        bar.Chords[k].End = tick + std::uint32_t(k + 1) * share;
      }
      Bars_.push_back(bar);
      tick += length;
    };
    for (std::size_t s = 0; s < D_.Form.size(); ++s) {
      const auto chords = SectionChords(s);
      for (std::size_t b = 0; b < chords.size(); ++b) add(chords[b], s, int(b), false, barTicks);
    }
    // The final bars: the amen's subdominant first, then the tonic chord (its third major when
    // a minor theme ends on the Picardy third); a button is one short hit in half a bar.
    const std::size_t last = D_.Form.size() - 1;
    TChord tonic = Bars_.back().Chords.back();
    if (D_.Ending == TEnding::Plagal) {
      TChord amen = ParseChord(D_.Mode == TMode::Major ? "IV" : "iv");
      amen.Shift = tonic.Shift;
      add({amen}, last, Bars_.back().Index + 1, true, barTicks);
    }
    if (D_.PicardyThird && tonic.Tones.size() > 1) tonic.Tones[1] = 4;
    add({tonic}, last, Bars_.back().Index + 1, true,
        D_.Ending == TEnding::Button ? barTicks / std::uint32_t(D_.BeatsPerBar) * 2 : barTicks);
  }

  std::size_t FirstFinalBar() const {
    std::size_t b = Bars_.size() - 1;
    while (b > 0 && Bars_[b - 1].Final) --b;
    return b;
  }

  // The tempo, slowing over the outro's last two bars into the final chord when the theme asks
  // for a ritardando; the markers naming the intro, the sections and the ending.
  void Conduct() {
    TMidiTrack& t = Tracks_[0];
    t.Name(D_.Title);
    t.TimeSignature(0, D_.BeatsPerBar, 4);
    t.KeySignature(0, KeySharps(TonicPc_, D_.Mode), D_.Mode != TMode::Major);
    for (std::size_t s = 0; s < D_.Form.size(); ++s)
      t.Marker(Bars_[BarsOf(s).front()].Start, D_.Form[s].Kind == TSectionKind::Intro
                                                   ? IntroLabel(D_.IntroStyle)
                                                   : SectionLabel(D_, D_.Form[s]));
    const TBar& final = Bars_[FirstFinalBar()];
    t.Marker(final.Start, EndingLabel(D_));
    Tempi_ = {{0, D_.Tempo}};
    if (D_.Ritardando) {
      const int beats = 2 * D_.BeatsPerBar;
      for (int k = 1; k <= beats; ++k) {
        const std::uint32_t tick = final.Start - std::uint32_t(beats - k + 1) * kDivision;
        Tempi_.push_back({tick, D_.Tempo * (1.0 - 0.035 * k)});
      }
      Tempi_.push_back({final.Start, D_.Tempo * 0.72});
    }
    if (D_.Ending == TEnding::FadeOut) {
      FadeFrom_ = Bars_[BarsOf(D_.Form.size() - 1).front()].Start;
      FadeTo_ = Bars_.back().Start;
    }
    for (const auto& [tick, tempo] : Tempi_) t.Tempo(tick, tempo);
  }

  double SecondsAt(std::uint32_t tick) const {
    double seconds = 0;
    for (std::size_t i = 0; i < Tempi_.size(); ++i) {
      const std::uint32_t from = Tempi_[i].first;
      if (from >= tick) break;
      const std::uint32_t to = i + 1 < Tempi_.size() ? std::min(Tempi_[i + 1].first, tick) : tick;
      seconds += double(to - from) / kDivision * 60.0 / Tempi_[i].second;
    }
    return seconds;
  }

  // General MIDI synthesisers attenuate by 40 log10(volume / 127) dB.
  int ChannelVolume(int volume) const {
    return std::clamp(int(std::lround(volume * std::pow(10.0, D_.LevelDb / 40.0))), 1, 127);
  }

  void SetUpChannels() {
    const TInstrument* parts[5] = {&D_.Lead, &D_.Counter, &D_.Pad, &D_.Comp, &D_.Bass};
    const char* names[5] = {"Melody", "Counter-melody", "Pad", "Accompaniment", "Bass"};
    for (int ch = 0; ch < 5; ++ch) {
      TMidiTrack& t = Tracks_[std::size_t(ch + 1)];
      t.Name(names[ch]);
      t.Controller(0, ch, 121, 0);  // reset controllers
      t.Program(0, ch, parts[ch]->Program);
      t.Controller(0, ch, 7, ChannelVolume(parts[ch]->Volume));
      t.Controller(0, ch, 10, parts[ch]->Pan);
      t.Controller(0, ch, 91, parts[ch]->Reverb);
      t.Controller(0, ch, 93, ch == kPad ? 40 : 0);  // chorus widens the pad
    }
    TMidiTrack& drums = Tracks_[6];
    drums.Name("Drums");
    drums.Controller(0, kDrumChannel, 121, 0);
    drums.Program(0, kDrumChannel, D_.DrumKit);
    drums.Controller(0, kDrumChannel, 7, ChannelVolume(D_.DrumVolume));
    drums.Controller(0, kDrumChannel, 10, 64);
    drums.Controller(0, kDrumChannel, 91, 30);
  }

  // ---- Helpers on the time line ----

  std::vector<std::size_t> BarsOf(std::size_t section) const {
    std::vector<std::size_t> out;
    for (std::size_t b = 0; b < Bars_.size(); ++b)
      if (Bars_[b].Section == section && !Bars_[b].Final) out.push_back(b);
    return out;
  }

  const TChord& ChordAt(std::uint32_t tick) const {
    for (const TBar& bar : Bars_)
      if (tick >= bar.Start && tick < bar.Start + bar.Length)
        for (const TChord& c : bar.Chords)
          if (tick >= c.Start && tick < c.End) return c;
    return Bars_.back().Chords.back();
  }

  bool IsChordTone(int pitch, const TChord& chord) const {
    const int pc = Mod(pitch - RootPc(chord), 12);
    return std::find(chord.Tones.begin(), chord.Tones.end(), pc) != chord.Tones.end();
  }

  int ChordPitchClass(const TChord& chord, std::size_t tone) const {
    return Mod(RootPc(chord) + chord.Tones[tone], 12);
  }

  // The pitch class of a chord's root, in the key of its section.
  int RootPc(const TChord& chord) const { return TonicPc_ + chord.Shift + chord.Root; }

  int DegreePitch(int degree, const TChord& chord, int tonic) const {
    const TScale s = ChordScale(Key_, chord);
    return tonic + chord.Shift + 12 * FloorDiv(degree, 7) + s[std::size_t(Mod(degree, 7))];
  }

  // The chord tone nearest to a degree, trying the side of `direction` first on a tie, and not
  // `avoid` (the note a line moves away from, or the tonic for an open cadence when `avoid` is
  // kAvoidTonic) while another is within reach.
  static constexpr int kAvoidNone = -1000, kAvoidTonic = -1001;
  int SnapDegree(int degree, const TChord& chord, int direction, int tonic,
                 int avoid = kAvoidNone) const {
    for (int distance = 0; distance <= 3; ++distance)
      for (int side : {direction >= 0 ? 1 : -1, direction >= 0 ? -1 : 1}) {
        const int d = degree + side * distance;
        const int pitch = DegreePitch(d, chord, tonic);
        if (!IsChordTone(pitch, chord) || d == avoid) continue;
        if (avoid == kAvoidTonic && Mod(pitch - TonicPc_ - chord.Shift, 12) == 0) continue;
        return d;
      }
    return avoid != kAvoidNone ? SnapDegree(degree, chord, direction, tonic) : degree;
  }

  int Velocity(int intensity, std::uint32_t tick, std::uint32_t barStart, int offset = 0) {
    static constexpr int kBase[4] = {70, 84, 96, 108};
    const std::uint32_t pos = (tick - barStart) / kStep;
    int v = kBase[std::clamp(intensity, 0, 3)] + offset;
    if (pos == 0)
      v += 8;
    else if (pos % 4 == 0)
      v += (D_.BeatsPerBar == 4 && pos == 8) ? 4 : 1;
    else if (pos % 2 == 1)
      v -= 6;
    return std::clamp(v + Random_.Below(7) - 3, 20, 124);
  }

  // ---- Melody ----

  // How many sections before this one in the form play the same tune (the outro plays A's).
  int Occurrence(std::size_t section) const {
    const auto tune = [&](std::size_t s) {
      return D_.Form[s].Kind == TSectionKind::Outro ? TSectionKind::A : D_.Form[s].Kind;
    };
    int n = 0;
    for (std::size_t s = 0; s < section; ++s) n += tune(s) == tune(section);
    return n;
  }

  // The tune of one section: period after period of motif, sequence, answer and cadence. Only
  // the first period of a kind's first statement is plain: every later period of the tune starts
  // its motif on another degree, turns its answer the other way on alternate periods and is
  // embellished, so that the tune develops rather than repeats bar for bar.
  std::vector<TNote> Tune(std::size_t section, const TMelodyMaterial& m, int variation, int tonic) {
    // Moves from one chord tone to another, whichever of the triad the motif starts on.
    static constexpr int kMotifShifts[8] = {0, -2, 3, 2, -4, 5, -3, 4};
    const std::vector<std::size_t> bars = BarsOf(section);
    const int low = -3, high = 11;
    std::vector<TNote> notes;
    int degree = m.Start, motifStart = m.Start;
    std::vector<std::size_t> laterPeriods;  // where each period after the plain one starts
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const TBar& bar = Bars_[bars[i]];
      const int period = Occurrence(section) * 2 + int(i / 8);
      if (i % 8 == 0 && period > 0) laterPeriods.push_back(notes.size());
      const bool second = i % 8 >= 4;
      const int shift = kMotifShifts[period % 8];
      char type = "MSNH"[i % 4];
      if ((i % 4 == 3 && i % 8 == 7) || i + 1 == bars.size()) type = 'F';
      // Later periods trade rhythms: the sequence takes the answer's rhythm on odd periods, the
      // motif on every third, and the two cadences swap theirs on odd periods.
      const bool traded = (type == 'S' && period % 2 == 1) || (type == 'M' && period % 3 == 2);
      const bool open = (type == 'H') != (period % 2 == 1);
      const std::string& rhythmText = traded                       ? m.Answer
                                      : type == 'M' || type == 'S' ? m.Motif
                                      : type == 'N'                ? m.Answer
                                      : open                       ? m.HalfCadence
                                                                   : m.FullCadence;
      const std::vector<int> rhythm = ParseRhythm(rhythmText, BarSteps_);
      if (type == 'H' || type == 'F') {
        // Odd periods approach the cadence's last note from the other side.
        Cadence(bar, rhythm, type == 'F', period % 2 == 1, degree, tonic, notes);
        continue;
      }
      std::vector<int> steps = type == 'N' ? m.AnswerSteps : m.MotifSteps;
      if (type == 'N' && ((variation >= 1 && second) || period % 2 == 1))
        for (int& s : steps) s = -s;
      bool restart = type != 'N';
      if (type == 'M') {
        // Each phrase starts its motif on its own degree, kept within the tune's range.
        int start = m.Start + shift + (second ? 2 : 0) + (variation >= 2 && second ? 2 : 0);
        while (start > high - 2) start -= 7;
        while (start < low) start += 7;
        degree = motifStart = start;
      }
      if (type == 'S') degree = motifStart = motifStart + m.Sequence;
      std::size_t k = 0;
      int pos = 0;
      for (int r : rhythm) {
        if (r < 0) {
          pos -= r;
          continue;
        }
        const std::uint32_t tick = bar.Start + std::uint32_t(pos) * kStep;
        const TChord& chord = ChordAt(tick);
        int step = 0;
        if (!restart) step = steps.empty() ? 0 : steps[k++ % steps.size()];
        restart = false;
        int candidate = degree + step;
        if (candidate > high || candidate < low) candidate = degree - step;
        const bool strong = pos == 0 || (D_.BeatsPerBar == 4 && pos == 8) || r >= 8;
        if (strong)
          candidate = SnapDegree(candidate, chord, step, tonic, step != 0 ? degree : kAvoidNone);
        degree = candidate;
        notes.push_back(
            {tick, std::uint32_t(r) * kStep, degree, DegreePitch(degree, chord, tonic), strong});
        pos += r;
      }
    }
    ResolveWeakNotes(notes, tonic);
    if (variation >= 1) {
      Embellish(notes, tonic);
    } else if (!laterPeriods.empty()) {
      std::vector<TNote> later(notes.begin() + std::ptrdiff_t(laterPeriods.front()), notes.end());
      notes.resize(laterPeriods.front());
      Embellish(later, tonic);
      notes.insert(notes.end(), later.begin(), later.end());
    }
    return notes;
  }

  // A cadence bar: the last note lands on the tonic (closed) or on another chord tone (open),
  // the notes before it walk to it by step.
  void Cadence(const TBar& bar, const std::vector<int>& rhythm, bool closed, bool turned,
               int& degree, int tonic, std::vector<TNote>& notes) {
    std::vector<std::pair<int, int>> onsets;  // position, length in sixteenths
    int pos = 0;
    for (int r : rhythm) {
      if (r > 0) onsets.push_back({pos, r});
      pos += std::abs(r);
    }
    if (onsets.empty()) return;
    const std::uint32_t lastTick = bar.Start + std::uint32_t(onsets.back().first) * kStep;
    const TChord& last = ChordAt(lastTick);
    int target = SnapDegree(degree, last, -1, tonic, closed ? kAvoidNone : kAvoidTonic);
    if (closed) {
      const int home = 7 * int(std::lround(double(degree) / 7.0));
      if (IsChordTone(DegreePitch(home, last, tonic), last)) target = home;
    }
    const int from = (degree > target) != turned ? 1 : -1;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
      const std::uint32_t tick = bar.Start + std::uint32_t(onsets[i].first) * kStep;
      const TChord& chord = ChordAt(tick);
      int d = target + int(onsets.size() - 1 - i) * from;
      const bool strong = onsets[i].first == 0 || onsets[i].second >= 8;
      if (strong && i + 1 < onsets.size()) d = SnapDegree(d, chord, from, tonic, target);
      notes.push_back(
          {tick, std::uint32_t(onsets[i].second) * kStep, d, DegreePitch(d, chord, tonic), true});
    }
    degree = target;
  }

  // A weak note off the chord must pass or neighbour by step; otherwise it moves to the nearest
  // chord tone on its way.
  void ResolveWeakNotes(std::vector<TNote>& notes, int tonic) const {
    for (std::size_t i = 0; i < notes.size(); ++i) {
      TNote& n = notes[i];
      const TChord& chord = ChordAt(n.Tick);
      if (n.Strong || IsChordTone(n.Pitch, chord)) continue;
      const bool stepIn = i == 0 || std::abs(notes[i - 1].Pitch - n.Pitch) <= 2;
      const bool stepOut = i + 1 < notes.size() && std::abs(notes[i + 1].Pitch - n.Pitch) <= 2;
      if (stepIn && stepOut) continue;
      // Keep the line's direction and do not fall back onto the note before.
      const int before = i > 0 ? notes[i - 1].Degree : n.Degree;
      n.Degree = SnapDegree(n.Degree, chord, n.Degree - before, tonic, i > 0 ? before : kAvoidNone);
      n.Pitch = DegreePitch(n.Degree, chord, tonic);
    }
  }

  // Varied repeats: some quarter notes that leap a third become two eighths with the passing
  // note between them.
  void Embellish(std::vector<TNote>& notes, int tonic) {
    std::vector<TNote> out;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const TNote& n = notes[i];
      out.push_back(n);
      if (i + 1 >= notes.size() || n.Length != 4 * kStep || notes[i + 1].Tick != n.Tick + n.Length)
        continue;
      const int gap = notes[i + 1].Degree - n.Degree;
      if (std::abs(gap) != 2 || Random_.Below(2) == 0) continue;
      out.back().Length = 2 * kStep;
      const TChord& chord = ChordAt(n.Tick + 2 * kStep);
      const int d = n.Degree + gap / 2;
      out.push_back({n.Tick + 2 * kStep, 2 * kStep, d, DegreePitch(d, chord, tonic), false});
    }
    notes = std::move(out);
  }

  void PlayTune(const std::vector<TNote>& notes, int channel, int intensity, int transpose,
                int velocityOffset, double legato) {
    // The phrase's highest note gets a little more weight.
    for (const TNote& n : notes) {
      const TBar& bar = BarAt(n.Tick);
      int v = Velocity(intensity, n.Tick, bar.Start, velocityOffset);
      if (n.Length >= 8 * kStep) v += 3;
      const std::uint32_t length =
          std::max<std::uint32_t>(kStep / 2, std::uint32_t(double(n.Length) * legato));
      Play(channel, n.Tick, length, n.Pitch + transpose, v);
    }
  }

  // Every note goes through here: a fading ending scales the velocity of what starts after the
  // fade begins, down to a fifth at its end.
  void Play(int channel, std::uint32_t tick, std::uint32_t length, int key, int velocity) {
    if (FadeTo_ > FadeFrom_ && tick >= FadeFrom_) {
      const double done = std::min(1.0, double(tick - FadeFrom_) / double(FadeTo_ - FadeFrom_));
      velocity = int(std::lround(velocity * (1.0 - 0.8 * done)));
    }
    const std::size_t track = channel == kDrumChannel ? 6 : std::size_t(channel + 1);
    Tracks_[track].Note(tick, length, channel, key, std::clamp(velocity, 1, 127));
  }

  const TBar& BarAt(std::uint32_t tick) const {
    for (const TBar& bar : Bars_)
      if (tick >= bar.Start && tick < bar.Start + bar.Length) return bar;
    return Bars_.back();
  }

  // A line of guide tones (thirds and sevenths first) moving as little as possible.
  void GuideTones(std::size_t section, int intensity) {
    int previous = 67;
    for (std::size_t b : BarsOf(section))
      for (const TChord& c : Bars_[b].Chords) {
        int best = previous, bestCost = 1 << 20;
        for (int p = 55; p <= 76; ++p) {
          if (!IsChordTone(p, c)) continue;
          const int tone = Mod(p - RootPc(c), 12);
          const int cost = std::abs(p - previous) * 2 + (tone == 0 ? 4 : tone == 7 ? 3 : 0);
          if (cost < bestCost) best = p, bestCost = cost;
        }
        previous = best;
        Play(kCounter, c.Start, c.End - c.Start - kStep / 4, best,
             Velocity(intensity, c.Start, c.Start, -14));
      }
  }

  // ---- Chords ----

  // A voicing of `voices` notes between `low` and `high`, every tone present when there is
  // room (the fifth may go), no adjacent voices more than an octave apart, and as little
  // movement from `previous` as possible.
  std::vector<int> Voice(const TChord& chord, const std::vector<int>& previous, int low, int high,
                         int voices) const {
    std::vector<int> pool;
    for (int p = low; p <= high; ++p)
      if (IsChordTone(p, chord)) pool.push_back(p);
    std::vector<int> best, pick;
    double bestCost = 1e18;
    const int centre = (low + high) / 2;
    std::function<void(std::size_t)> choose = [&](std::size_t from) {
      if (int(pick.size()) == voices) {
        double cost = 0;
        for (std::size_t i = 1; i < pick.size(); ++i)
          if (pick[i] - pick[i - 1] > 12) return;
        std::map<int, int> count;
        for (int p : pick) ++count[Mod(p - RootPc(chord), 12)];
        for (std::size_t i = 0; i < chord.Tones.size(); ++i) {
          const int n = count[chord.Tones[i]];
          if (n == 0) cost += chord.Tones[i] == 7 ? 3 : 40;
          if (n > 1 && i == 1) cost += 6;  // a doubled third
          if (n > 1 && chord.Tones[i] == 10) cost += 6;
        }
        if (previous.size() == pick.size()) {
          for (std::size_t i = 0; i < pick.size(); ++i) cost += std::abs(pick[i] - previous[i]);
        } else {
          double mean = 0;
          for (int p : pick) mean += p;
          cost += std::fabs(mean / double(pick.size()) - centre);
        }
        if (cost < bestCost) bestCost = cost, best = pick;
        return;
      }
      for (std::size_t i = from; i < pool.size(); ++i) {
        pick.push_back(pool[i]);
        choose(i + 1);
        pick.pop_back();
      }
    };
    choose(0);
    if (best.empty()) throw std::runtime_error("no voicing for a chord");
    return best;
  }

  // Sustained chords; a note that stays from one chord to the next is held, not struck again.
  void Pad(std::size_t section, int intensity) {
    std::map<int, std::uint32_t> sounding;  // pitch -> start
    std::uint32_t end = 0;
    const std::vector<std::size_t> bars = BarsOf(section);
    int velocity = Velocity(intensity, 1, 0, -18);
    auto release = [&](int pitch) {
      Play(kPad, sounding[pitch], end - sounding[pitch] - kStep / 8, pitch, velocity);
      sounding.erase(pitch);
    };
    for (std::size_t b : bars)
      for (const TChord& c : Bars_[b].Chords) {
        const std::vector<int> v = Voice(c, PadVoicing_, 52, 76, 4);
        std::vector<int> stopping;
        for (const auto& [p, start] : sounding)
          if (std::find(v.begin(), v.end(), p) == v.end()) stopping.push_back(p);
        for (int p : stopping) release(p);
        for (int p : v)
          if (!sounding.count(p)) sounding[p] = c.Start;
        end = c.End;
        PadVoicing_ = v;
      }
    while (!sounding.empty()) release(sounding.begin()->first);
  }

  // The accompaniment in the theme's style, or swapped: block chords for a broken style,
  // an arpeggio for block chords.
  void Comp(std::size_t section, int intensity) {
    TCompStyle style = D_.CompStyle;
    if (D_.Form[section].Texture & kSwapComp)
      style = style == TCompStyle::Block ? TCompStyle::Arpeggio : TCompStyle::Block;
    auto hit = [&](std::uint32_t tick, std::uint32_t length, int pitch, int offset) {
      Play(kComp, tick, length, pitch, Velocity(intensity, tick, BarAt(tick).Start, offset));
    };
    for (std::size_t b : BarsOf(section)) {
      const TBar& bar = Bars_[b];
      for (const TChord& c : bar.Chords) {
        const std::uint32_t span = c.End - c.Start;
        switch (style) {
          case TCompStyle::Block: {
            CompVoicing_ = Voice(c, CompVoicing_, 55, 74, 3);
            for (std::uint32_t at = 0; at < span; at += 2 * kDivision)
              for (int p : CompVoicing_)
                hit(c.Start + at, std::min<std::uint32_t>(2 * kDivision, span - at) - kStep, p, -8);
            break;
          }
          case TCompStyle::Arpeggio:
          case TCompStyle::Arpeggio16: {
            CompVoicing_ = Voice(c, CompVoicing_, 55, 79, 4);
            const std::uint32_t step = style == TCompStyle::Arpeggio ? 2 * kStep : kStep;
            static constexpr int kOrder[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            for (std::uint32_t at = 0, i = 0; at < span; at += step, ++i) {
              const int index = kOrder[i % 8];
              const int p = index == 4 ? CompVoicing_[0] + 12 : CompVoicing_[std::size_t(index)];
              hit(c.Start + at, step * 3 / 2, p, -10);
            }
            break;
          }
          case TCompStyle::Pulse: {
            CompVoicing_ = Voice(c, CompVoicing_, 57, 76, 3);
            for (std::uint32_t at = 0; at < span; at += 2 * kStep)
              for (int p : CompVoicing_) hit(c.Start + at, kStep + kStep / 4, p, -12);
            break;
          }
          case TCompStyle::Stabs: {
            CompVoicing_ = Voice(c, CompVoicing_, 58, 77, 3);
            static constexpr bool kStab[16] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
            for (std::uint32_t at = 0; at < span; at += kStep)
              if (kStab[(c.Start + at - bar.Start) / kStep % 16])
                for (int p : CompVoicing_) hit(c.Start + at, kStep + kStep / 2, p, -4);
            break;
          }
          case TCompStyle::Waltz: {
            CompVoicing_ = Voice(c, CompVoicing_, 57, 76, 3);
            for (std::uint32_t at = kDivision; at < span; at += kDivision)
              for (int p : CompVoicing_) hit(c.Start + at, kDivision * 2 / 3, p, -12);
            break;
          }
          case TCompStyle::Alberti: {
            CompVoicing_ = Voice(c, CompVoicing_, 52, 74, 4);
            static constexpr int kOrder[4] = {0, 3, 1, 3};
            for (std::uint32_t at = 0, i = 0; at < span; at += 2 * kStep, ++i)
              hit(c.Start + at, 2 * kStep, CompVoicing_[std::size_t(kOrder[i % 4])], -12);
            break;
          }
        }
      }
    }
  }

  // ---- Bass ----

  int BassRoot(const TChord& chord) const {
    const int pc = Mod(RootPc(chord), 12);
    int p = 33 + Mod(pc - 33, 12);  // A1..G#2
    if (BassLast_ != 0 && std::abs(p + 12 - BassLast_) < std::abs(p - BassLast_) && p + 12 <= 47)
      p += 12;
    return p;
  }

  void Bass(std::size_t section, int intensity, TBassStyle style) {
    struct TStep {
      int Pos, Length;
      char Kind;  // Root, Fifth, Octave, Approach to the next root
    };
    std::vector<TStep> pattern;
    switch (style) {
      case TBassStyle::Long:
        pattern = {{0, BarSteps_, 'R'}};
        break;
      case TBassStyle::RootFifth:
        pattern = {{0, 6, 'R'}, {6, 2, 'R'}, {8, 6, 'F'}, {14, 2, 'A'}};
        break;
      case TBassStyle::Drive:
        for (int p = 0; p < 16; p += 2) pattern.push_back({p, 2, p == 6 || p == 12 ? 'O' : 'R'});
        pattern.back().Kind = 'A';
        break;
      case TBassStyle::Groove:
        pattern = {{0, 3, 'R'},  {3, 1, 'R'},  {6, 2, 'O'}, {8, 3, 'F'},
                   {11, 1, 'R'}, {12, 2, 'R'}, {14, 2, 'A'}};
        break;
      case TBassStyle::Waltz:
        pattern = {{0, 8, 'R'}, {8, 4, 'F'}};
        break;
    }
    for (const TStep& s : pattern)
      if (s.Pos + s.Length > BarSteps_) throw std::runtime_error("bass pattern longer than a bar");
    for (std::size_t b : BarsOf(section)) {
      const TBar& bar = Bars_[b];
      for (const TStep& s : pattern) {
        const std::uint32_t tick = bar.Start + std::uint32_t(s.Pos) * kStep;
        const TChord& chord = ChordAt(tick);
        const std::uint32_t length = std::min(std::uint32_t(s.Length) * kStep, chord.End - tick);
        const int root = BassRoot(chord);
        int pitch = root;
        char kind = tick == chord.Start ? 'R' : s.Kind;
        if (kind == 'A') {
          const std::uint32_t next = tick + length;
          const TChord& to = ChordAt(next);
          if (next >= bar.Start + bar.Length && &to != &chord) {
            // A step of the next chord's scale towards its root.
            const int target = BassRoot(to);
            const TScale scale = ChordScale(Key_, to);
            const int below = Mod(scale[std::size_t(Mod(to.Slot - 1, 7))] - to.Root, 12) - 12;
            const int above = Mod(scale[std::size_t(Mod(to.Slot + 1, 7))] - to.Root, 12);
            pitch = target + (target >= BassLast_ ? below : above);
          } else {
            kind = 'F';
          }
        }
        if (kind == 'F') pitch = root + (chord.Tones.size() > 2 ? chord.Tones[2] : 7);
        if (kind == 'O') pitch = root + 12;
        Play(kBass, tick, std::max(kStep / 2, length - kStep / 6), pitch,
             Velocity(intensity, tick, bar.Start, 4));
        BassLast_ = root;
      }
    }
  }

  // ---- Drums ----

  struct TDrumLine {
    int Key;
    const char* Hits;  // one character a sixteenth: X accent, x hit, g ghost, . rest
  };

  std::vector<TDrumLine> Groove(int intensity) const {
    const bool full = intensity >= 2;
    switch (D_.DrumStyle) {
      case TDrumStyle::Soft:
        return {{36, "x.......x......."},
                {37, full ? "....x.......x..." : "................"},
                {70, "x.g.x.g.x.g.x.g."},
                {51, full ? "x...x...x...x..." : "................"}};
      case TDrumStyle::Pop:
        return {{36, full ? "x.......x.x....." : "x.......x......."},
                {38, full ? "....x.......x..." : "....g.......g..."},
                {42, "x.x.x.x.x.x.x.x."}};
      case TDrumStyle::Rock:
        return {{36, full ? "x.....x.x.....x." : "x.......x......."},
                {38, "....X.......X..."},
                {42, full ? "X.x.X.x.X.x.X.x." : "x.x.x.x.x.x.x.x."}};
      case TDrumStyle::Dance:
        return {{36, "X...x...X...x..."},
                {39, full ? "....x.......x..." : "................"},
                {42, full ? "xg.gxg.gxg.gxg.g" : "x.g.x.g.x.g.x.g."},
                {46, full ? "..x...x...x...x." : "................"}};
      case TDrumStyle::Funk:
        return {{36, full ? "x..x..x...x..x.." : "x.........x....."},
                {38, full ? "....X..g.g..X..g" : "....x.......x..."},
                {42, "xgxgxgxgxgxgxgxg"}};
      case TDrumStyle::Waltz:
        return {{36, "x..........."},
                {37, full ? "....x...x..." : "........x..."},
                {51, "x...x...x..."}};
      case TDrumStyle::HalfTime:
        return {{36, full ? "x.....x...x....." : "x..............."},
                {38, "........X......."},
                {42, "x.x.x.x.x.x.x.x."}};
    }
    return {};
  }

  void DrumHit(std::uint32_t tick, int key, int velocity) {
    Play(kDrumChannel, tick, kStep, key, velocity);
  }

  void Drums(std::size_t section, int intensity, bool crash) {
    const std::vector<std::size_t> bars = BarsOf(section);
    const bool last = section + 1 == D_.Form.size();
    const int next = last ? 0 : D_.Form[section + 1].Intensity;
    static constexpr double kScale[4] = {0.6, 0.78, 0.9, 1.0};
    const double scale = kScale[std::clamp(intensity, 0, 3)];
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const TBar& bar = Bars_[bars[i]];
      // Intros start with the time keeping alone and build up in their second half.
      const int level = D_.Form[section].Kind == TSectionKind::Intro && i < bars.size() / 2
                            ? std::min(intensity, 0)
                            : intensity;
      const bool lastBar = i + 1 == bars.size();
      int fillFrom = BarSteps_;
      if (lastBar && !last)
        fillFrom = BarSteps_ - (next > intensity ? 8 : 4);
      else if (i % 4 == 3 && intensity >= 2)
        fillFrom = BarSteps_ - 2;
      for (const TDrumLine& line : Groove(level)) {
        if (std::string(line.Hits).size() != std::size_t(BarSteps_))
          throw std::runtime_error("a drum pattern of another metre");
        if (level == 0 && line.Key != 42 && line.Key != 51 && line.Key != 70) continue;
        for (int pos = 0; pos < std::min(BarSteps_, fillFrom); ++pos) {
          const char h = line.Hits[pos];
          if (h == '.') continue;
          const int v = h == 'X' ? 122 : h == 'x' ? 102 : 56;
          DrumHit(bar.Start + std::uint32_t(pos) * kStep, line.Key,
                  int(v * scale) + Random_.Below(9) - 4);
        }
      }
      if (intensity >= 3)
        for (int beat = 1; beat < D_.BeatsPerBar; beat += 2)
          DrumHit(bar.Start + std::uint32_t(beat) * kDivision, 54, int(70 * scale));
      if (i == 0 && crash) {
        DrumHit(bar.Start, 49, int(108 * scale));
        DrumHit(bar.Start, 36, int(100 * scale));
      }
      // The fill: toms falling in sixteenths into a new section, or a snare pick-up.
      static constexpr int kToms[8] = {50, 50, 48, 48, 47, 45, 43, 41};
      const bool toms = fillFrom <= BarSteps_ - 8;
      for (int pos = fillFrom, k = 0; pos < BarSteps_; ++pos, ++k) {
        const int key = toms ? kToms[k % 8] : 38;
        const int v = int((70 + 6 * k) * std::max(scale, 0.8));
        DrumHit(bar.Start + std::uint32_t(pos) * kStep, key, v);
        if (toms && pos % 4 == 0) DrumHit(bar.Start + std::uint32_t(pos) * kStep, 36, v);
      }
    }
  }

  // ---- Sections ----

  void ArrangeSection(std::size_t s) {
    const TSection& section = D_.Form[s];
    if (section.Kind == TSectionKind::Intro) return ArrangeIntro(s);
    const int intensity = section.Intensity;
    const bool rhythm = !(section.Texture & kBreakdown);
    Pad(s, intensity);
    Comp(s, intensity);
    if (rhythm) Drums(s, intensity, intensity >= 2);
    if (section.Kind == TSectionKind::Bridge) {
      // The motif turned upside down, low, on the counter-voice's own colour.
      if (rhythm) Bass(s, intensity, TBassStyle::Long);
      PlayTune(Tune(s, Inverted(D_.MelodyA), 1, D_.Tonic - 12), kCounter, intensity + 1, 0, 0,
               0.96);
      return;
    }
    if (rhythm) Bass(s, intensity, D_.BassStyle);
    const bool b = section.Kind == TSectionKind::B;
    const std::vector<TNote> tune =
        Tune(s, b ? D_.MelodyB : D_.MelodyA, section.Variation, D_.Tonic);
    if (section.Kind == TSectionKind::Outro) FinalNote_ = tune.back();
    if (section.Texture & kCallResponse) {
      // The lead opens each four-bar phrase, the counter-voice answers it an octave lower.
      std::vector<TNote> call, response;
      for (const TNote& n : tune) (BarAt(n.Tick).Index % 4 < 2 ? call : response).push_back(n);
      PlayTune(call, kLead, intensity, 0, 4, 0.92);
      PlayTune(response, kCounter, intensity + 1, -12, 2, 0.92);
      return;
    }
    PlayTune(tune, kLead, intensity, 0, 4, 0.92);
    if (section.Texture & kThirds) {
      std::vector<TNote> thirds = tune;
      for (TNote& n : thirds) n.Pitch = DegreePitch(n.Degree + 2, ChordAt(n.Tick), D_.Tonic);
      PlayTune(thirds, kCounter, intensity, 0, -8, 0.92);
    } else if (!b && section.Variation >= 2) {
      PlayTune(tune, kCounter, intensity, -12, -10, 0.92);
    } else if (b || section.Variation == 1) {
      GuideTones(s, intensity);
    }
  }

  static TMelodyMaterial Inverted(TMelodyMaterial m) {
    for (int& step : m.MotifSteps) step = -step;
    m.Sequence = -m.Sequence;
    return m;
  }

  void ArrangeIntro(std::size_t s) {
    const int intensity = D_.Form[s].Intensity;
    const TBar& first = Bars_[BarsOf(s).front()];
    switch (D_.IntroStyle) {
      case TIntroStyle::BuildUp:
        Pad(s, intensity);
        Comp(s, intensity);
        Drums(s, intensity, false);
        Bass(s, intensity, TBassStyle::Long);
        break;
      case TIntroStyle::Pickup: {
        // Sticks count the beats in, the lead runs up the scale into the tune's first note.
        const int runFrom = BarSteps_ - 8;
        for (int pos = 0; pos < runFrom; pos += 4)
          DrumHit(first.Start + std::uint32_t(pos) * kStep, 37, pos == 0 ? 96 : 80);
        for (int k = 0; k < 4; ++k) {
          const std::uint32_t tick = first.Start + std::uint32_t(runFrom + 2 * k) * kStep;
          const int pitch = DegreePitch(D_.MelodyA.Start - 4 + k, ChordAt(tick), D_.Tonic);
          Play(kLead, tick, 2 * kStep - kStep / 4, pitch,
               Velocity(intensity, tick, first.Start, 2 * k));
        }
        break;
      }
      case TIntroStyle::DrumFill:
        Drums(s, intensity, false);
        break;
      case TIntroStyle::PadSwell: {
        // The pad alone, its expression rising from nothing; the rest enter on the first section.
        TMidiTrack& pad = Tracks_[kPad + 1];
        const std::uint32_t from = first.Start, to = Bars_[BarsOf(s).back()].Start;
        for (std::uint32_t tick = from; tick <= to; tick += kDivision / 2)
          pad.Controller(tick, kPad, 11, int(20 + 107 * (tick - from) / std::max(1u, to - from)));
        Pad(s, intensity + 1);
        break;
      }
      case TIntroStyle::SoloLead:
        PlayTune(Tune(s, Inverted(D_.MelodyB), 1, D_.Tonic), kLead, intensity, 0, 0, 0.96);
        break;
      case TIntroStyle::ColdStart:
        break;
    }
  }

  // The final bars by the theme's ending.
  void ArrangeFinalBar() {
    const std::size_t first = FirstFinalBar();
    const int intensity = D_.Form.back().Intensity;
    const TChord& tonic = Bars_.back().Chords[0];
    const int lead = DegreePitch(7 * int(std::lround(FinalNote_.Degree / 7.0)), tonic, D_.Tonic);
    if (D_.Ending == TEnding::Button) {
      // One short tutti hit, the crash ringing on alone.
      const TBar& bar = Bars_.back();
      const std::uint32_t hit = kStep * 2;
      for (int p : Voice(tonic, PadVoicing_, 52, 76, 4)) Play(kPad, bar.Start, hit, p, 100);
      for (int p : Voice(tonic, CompVoicing_, 55, 79, 4)) Play(kComp, bar.Start, hit, p, 104);
      Play(kBass, bar.Start, hit, BassRoot(tonic), 110);
      Play(kLead, bar.Start, hit, lead, 110);
      DrumHit(bar.Start, 49, 112);
      DrumHit(bar.Start, 36, 110);
      DrumHit(bar.Start, 38, 100);
      return;
    }
    // Everything meets on the chord and holds it; in an amen the lead's tonic is held over the
    // subdominant before it.
    for (std::size_t b = first; b < Bars_.size(); ++b) {
      const TBar& bar = Bars_[b];
      const TChord& c = bar.Chords[0];
      const std::uint32_t hold = b + 1 < Bars_.size() ? bar.Length : bar.Length - kStep;
      for (int p : Voice(c, PadVoicing_, 52, 76, 4))
        Play(kPad, bar.Start, hold - kStep / 8, p, Velocity(intensity, bar.Start, 0, -14));
      PadVoicing_ = Voice(c, PadVoicing_, 52, 76, 4);
      std::uint32_t roll = 0;
      for (int p : Voice(c, CompVoicing_, 55, 79, 4)) {
        Play(kComp, bar.Start + roll, hold - roll - kStep / 8, p,
             Velocity(intensity, bar.Start, 0, -8));
        roll += kStep / 2;
      }
      CompVoicing_ = Voice(c, CompVoicing_, 55, 79, 4);
      const int root = BassRoot(c);
      Play(kBass, bar.Start, hold - kStep / 8, root >= 40 ? root - 12 : root,
           Velocity(intensity, bar.Start, 0, 6));
      if (D_.Ending != TEnding::FadeOut) {
        DrumHit(bar.Start, b == first ? 49 : 52, 100);
        DrumHit(bar.Start, 36, 96);
      }
    }
    // The tune's last note rings through the final bars.
    const TBar& from = Bars_[first];
    Play(kLead, from.Start, Bars_.back().Start + Bars_.back().Length - kStep - from.Start, lead,
         Velocity(intensity, from.Start, 0, 4));
  }

  const TThemeDesign& D_;
  TScale Key_;
  TRandom Random_;
  int BarSteps_ = 16, TonicPc_ = 0;
  std::vector<TBar> Bars_;
  std::vector<TMidiTrack> Tracks_;
  std::vector<std::pair<std::uint32_t, double>> Tempi_;
  std::vector<int> PadVoicing_, CompVoicing_;
  int BassLast_ = 0;
  TNote FinalNote_;
  std::uint32_t FadeFrom_ = 0, FadeTo_ = 0;  // a fading ending's first and last bar
};

}  // namespace

std::string SectionLabel(const TThemeDesign& design, const TSection& section) {
  static const char* const kKinds[] = {"intro", "A", "B", "bridge", "outro"};
  std::string label = kKinds[int(section.Kind)];
  if (section.Shift != 0) label += (section.Shift > 0 ? "+" : "") + std::to_string(section.Shift);
  if (section.Texture & kSwapComp)
    label += design.CompStyle == TCompStyle::Block ? " arpeggios" : " block-chords";
  if (section.Texture & kBreakdown) label += " breakdown";
  if (section.Texture & kCallResponse) label += " call-response";
  if (section.Texture & kThirds) label += " thirds";
  return label;
}

std::string IntroLabel(TIntroStyle style) {
  static const char* const kStyles[] = {"build-up",  "pickup",    "drum fill",
                                        "pad swell", "solo lead", "cold start"};
  return std::string("intro: ") + kStyles[int(style)];
}

std::string EndingLabel(const TThemeDesign& design) {
  static const char* const kEndings[] = {"held chord", "button", "fade-out", "tag", "plagal amen"};
  std::string label = std::string("ending: ") + kEndings[int(design.Ending)];
  if (design.PicardyThird) label += ", major last chord";
  if (design.Ritardando) label += ", ritardando";
  return label;
}

std::string PlanText(const TThemeDesign& design) {
  std::string sections;
  for (const TSection& section : design.Form)
    if (section.Kind != TSectionKind::Intro)
      sections += (sections.empty() ? "" : " | ") + SectionLabel(design, section);
  return design.FormName + "; " + IntroLabel(design.IntroStyle) + "; " + sections + "; " +
         EndingLabel(design);
}

int KeySharps(int tonicPitchClass, TMode mode) {
  // The major key with the same signature: minor a minor third up, Dorian a whole step down.
  const int major = Mod(tonicPitchClass + (mode == TMode::Minor    ? 3
                                           : mode == TMode::Dorian ? -2
                                                                   : 0),
                        12);
  // Fifths from C, flats for F, Bb, Eb, Ab, Db, Gb.
  const int fifths = Mod(major * 7, 12);
  return fifths > 5 ? fifths - 12 : fifths;
}

TComposition Compose(const TThemeDesign& design) { return TComposer(design).Compose(); }

}  // namespace vz::content
