// The composer behind the music generator. A theme is described as musical material, and the
// composer turns it into a General MIDI arrangement:
//
// - harmony: a chord progression per section, written in Roman numerals relative to the key
//   ("I vi | IV V7"), bars separated by '|', chords within a bar sharing it evenly;
// - melody: a one-bar motif (rhythm in sixteenths and a contour in scale steps) built into
//   eight-bar periods of two four-bar phrases (motif, motif moved as a sequence, answer,
//   cadence), the first phrase ending open on a half cadence and the second closed; notes on
//   strong beats and long notes are chord tones, other notes pass or neighbour by step;
//   only the first period is plain: every later phrase starts its motif on another chord tone,
//   later periods trade rhythms between motif, sequence and answer, swap the two cadences'
//   rhythms and approach them from the other side, and are embellished; repeats of a section
//   also invert the answer and restate the tune a third higher;
// - bass lines on the chord roots with fifths, octaves and stepwise approaches to the next
//   root; pads voiced close with the least movement from chord to chord and common tones held;
//   an accompaniment pattern (arpeggio, pulse, stabs, waltz, broken chords) from the same
//   voicing; a counter-voice of guide tones, or the tune doubled below;
// - drums from groove patterns per style and intensity, with fills into each new section and
//   crashes on its first beat;
// - a form of sections (intro, A, B, bridge, outro, with intensity and variation per section),
//   each section in its own key (a modulation) and with its own texture: block chords for an
//   arpeggio or the other way round, the rhythm section dropping out, the tune traded between
//   lead and counter-voice (call and response), the tune harmonised in thirds;
// - an intro of the theme's own kind (a build-up of the rhythm section, a count-in and pickup,
//   a drum fill, a pad swelling in, the lead alone, or none at all) and an ending of its own (a
//   held chord, a short button, a fade-out, a tag that restates the last cadence, a plagal
//   "amen"), with or without a ritardando, a minor theme ending on its major chord if asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz::content {

enum class TMode { Major, Minor, Dorian };
enum class TCompStyle { Block, Arpeggio, Arpeggio16, Pulse, Stabs, Waltz, Alberti };
enum class TBassStyle { Long, RootFifth, Drive, Groove, Waltz };
enum class TDrumStyle { Soft, Pop, Rock, Dance, Funk, Waltz, HalfTime };
enum class TSectionKind { Intro, A, B, Bridge, Outro };

// The tune's material for one kind of section.
struct TMelodyMaterial {
  // Rhythms of one bar in sixteenths; a negative length is a rest.
  std::string Motif, Answer, HalfCadence, FullCadence;
  std::vector<int> MotifSteps, AnswerSteps;  // scale steps between successive notes
  int Start = 4;                             // scale degree of the first note (0 = tonic)
  int Sequence = -1;                         // degrees the motif moves when restated
};

// How a section sounds besides its material; flags that combine.
enum TTexture : unsigned {
  kSwapComp = 1,      // block chords where the accompaniment arpeggiates, and the other way round
  kBreakdown = 2,     // drums and bass drop out
  kCallResponse = 4,  // the lead plays the first half of each phrase, the counter-voice answers
  kThirds = 8,        // the counter-voice harmonises the tune a third above
};

struct TSection {
  TSectionKind Kind;
  int Intensity;         // 0 sparse .. 3 full
  int Variation;         // 0 first statement, 1 varied, 2 varied and lifted
  int Shift = 0;         // semitones the section's key lies above the theme's
  unsigned Texture = 0;  // TTexture flags
};

enum class TIntroStyle {
  BuildUp,    // the rhythm section alone, then the harmony joins
  Pickup,     // a count-in on the sticks and the lead's run up into the tune
  DrumFill,   // one bar of drums alone
  PadSwell,   // the pad alone, swelling from nothing
  SoloLead,   // the lead alone, the motif turned over
  ColdStart,  // no intro: the piece starts on its first section
};

enum class TEnding {
  HeldChord,  // everything meets on the tonic chord and holds it
  Button,     // one short hit on the tonic chord
  FadeOut,    // the outro twice, fading away
  Tag,        // the outro's last two bars once more, then the held chord
  Plagal,     // an "amen": the subdominant chord under a held tonic, then the tonic chord
};

// A part's General MIDI program and its mix: channel volume (CC7), pan (CC10, 64 = centre)
// and reverb send (CC91).
struct TInstrument {
  int Program = 0, Volume = 90, Pan = 64, Reverb = 40;
};

struct TThemeDesign {
  std::string Title;
  double Tempo = 120;   // quarter notes per minute
  int BeatsPerBar = 4;  // quarter-note beats: 4 or 3
  int Tonic = 72;       // MIDI note of the tune's tonic (its degree 0)
  TMode Mode = TMode::Major;
  TInstrument Lead, Counter, Pad, Comp, Bass;
  int DrumKit = 0;  // program on channel 10: 0 standard, 8 room, 16 power, 24 electronic,
                    // 25 TR-808, 32 jazz, 40 brush
  int DrumVolume = 100;
  TCompStyle CompStyle = TCompStyle::Arpeggio;
  TBassStyle BassStyle = TBassStyle::RootFifth;
  TDrumStyle DrumStyle = TDrumStyle::Pop;
  // Progressions; the outro's last chord is held as the final bar after it.
  std::string Intro, A, B, Bridge, Outro;
  TMelodyMaterial MelodyA, MelodyB;
  std::vector<TSection> Form;
  std::uint64_t Seed = 1;
  TIntroStyle IntroStyle = TIntroStyle::BuildUp;
  TEnding Ending = TEnding::HeldChord;
  bool Ritardando = true;     // slow down over the last two bars
  bool PicardyThird = false;  // a minor theme's last chord major
  std::string FormName = "";  // what the plan calls the form ("rondo", "AABA song form")
  // The whole mix raised or lowered through every channel's volume, so that the themes come
  // out about equally loud on the General MIDI SoundFont whatever their instruments.
  double LevelDb = 0;
};

struct TComposition {
  std::string Bytes;   // the Standard MIDI File
  double Seconds = 0;  // from the first tick to the end of the last track, by the tempo map
  int Bars = 0;
};

// Arranges a theme. Throws std::runtime_error on material that does not fit (a rhythm that does
// not fill its bar, an unknown chord).
TComposition Compose(const TThemeDesign& design);

// A one-line plan of a theme: its form, intro, sections (with keys and textures) and ending.
// The same words label the sections and the ending as markers in the MIDI file.
std::string PlanText(const TThemeDesign& design);
std::string SectionLabel(const TThemeDesign& design, const TSection& section);
std::string IntroLabel(TIntroStyle style);
std::string EndingLabel(const TThemeDesign& design);

// The key signature of a theme (sharps, negative for flats) as a MIDI file states it.
int KeySharps(int tonicPitchClass, TMode mode);

}  // namespace vz::content
