// Writes the twelve music themes, music/theme1.mid to theme12.mid: complete pieces of two to
// three minutes, one after the other in the game's rotation, alternating calmer and more
// driving moods so that a long session does not wear one groove thin.
//
// Each theme is musical material for the composer (tools/audio/Composer.h): its key, tempo and
// metre, General MIDI instruments and mix, chord progressions for the intro, the A and B
// sections, the bridge and the outro, the tune's motifs for A and B, the accompaniment, bass and
// drum styles, and a plan: a form of its own, an intro, modulations, textures and an ending. It
// prints each theme's plan.
//
// Usage: gen_music GAME_DIR
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/audio/Composer.h"
#include "tools/kit/Generator.h"
#include "tools/kit/ImageFiles.h"

namespace vz::content {
namespace {

using K = TSectionKind;
using I = TIntroStyle;
using E = TEnding;

// A theme's plan: its form, intro and ending. Every theme has its own layout of sections, keys
// and textures, so that an evening of play does not hear one template.
struct TPlan {
  const char* FormName;
  TIntroStyle Intro;
  std::vector<TSection> Sections;  // after the intro
  TEnding Ending;
  bool Ritardando;
  bool PicardyThird = false;
};

void Apply(TThemeDesign& d, const TPlan& plan) {
  d.FormName = plan.FormName;
  d.IntroStyle = plan.Intro;
  d.Form.clear();
  if (plan.Intro != I::ColdStart) d.Form.push_back({K::Intro, 1, 0});
  d.Form.insert(d.Form.end(), plan.Sections.begin(), plan.Sections.end());
  d.Form.push_back({K::Outro, d.Form.back().Intensity >= 3 ? 2 : 1, 0, d.Form.back().Shift});
  d.Ending = plan.Ending;
  d.Ritardando = plan.Ritardando;
  d.PicardyThird = plan.PicardyThird;
}

// Sections: kind, intensity, variation, key shift in semitones, texture.
const TPlan kPlans[12] = {
    {"verse-chorus with bridge, last chorus up a step",
     I::Pickup,
     {{K::A, 2, 0},
      {K::B, 3, 0},
      {K::A, 2, 1, 0, kSwapComp},
      {K::B, 3, 1, 0, kThirds},
      {K::Bridge, 1, 0, 0, kBreakdown},
      {K::B, 3, 1},
      {K::B, 3, 2, 2, kThirds}},
     E::Button,
     false},
    {"through-composed build, lifted a minor third",
     I::DrumFill,
     {{K::A, 1, 0, 0, kBreakdown},
      {K::A, 2, 1},
      {K::B, 2, 0},
      {K::B, 3, 1, 0, kSwapComp},
      {K::Bridge, 1, 0, 0, kBreakdown},
      {K::B, 3, 2, 3},
      {K::A, 3, 2, 3, kThirds}},
     E::FadeOut,
     false},
    {"theme and variations, one in the subdominant",
     I::PadSwell,
     {{K::A, 1, 0},
      {K::A, 2, 1, 0, kSwapComp},
      {K::A, 2, 1, 5, kThirds},
      {K::A, 3, 2, 0, kCallResponse}},
     E::Plagal,
     true},
    {"double verse, double chorus",
     I::ColdStart,
     {{K::A, 2, 0},
      {K::A, 2, 1, 0, kCallResponse},
      {K::B, 3, 0},
      {K::B, 3, 1, 0, kThirds},
      {K::Bridge, 2, 0, 0, kBreakdown},
      {K::A, 2, 1},
      {K::B, 3, 2, 2},
      {K::A, 3, 2, 2, kSwapComp}},
     E::Button,
     false},
    {"rondo (A B A C A B A)",
     I::BuildUp,
     {{K::A, 2, 0},
      {K::B, 3, 0, 0, kCallResponse},
      {K::A, 2, 1},
      {K::Bridge, 1, 0, 0, kBreakdown},
      {K::A, 3, 1, 0, kThirds},
      {K::B, 3, 1, 2},
      {K::A, 3, 2, 2}},
     E::Tag,
     false},
    {"AABA song form twice, the second time up a fourth",
     I::SoloLead,
     {{K::A, 1, 0},
      {K::A, 2, 1},
      {K::B, 2, 0},
      {K::A, 2, 1, 0, kSwapComp},
      {K::A, 2, 2, 5, kThirds},
      {K::B, 3, 1, 5},
      {K::A, 3, 2, 0, kCallResponse}},
     E::HeldChord,
     true,
     true},
    {"verse-chorus with a relative-minor bridge",
     I::DrumFill,
     {{K::A, 2, 0},
      {K::A, 2, 1, 0, kSwapComp},
      {K::B, 3, 0},
      {K::A, 2, 1},
      {K::Bridge, 1, 0},
      {K::B, 3, 1, 0, kThirds},
      {K::B, 3, 2, 2}},
     E::HeldChord,
     false},
    {"ternary waltz (A B A) with a lifted return",
     I::SoloLead,
     {{K::A, 1, 0},
      {K::A, 2, 1, 0, kCallResponse},
      {K::B, 2, 0},
      {K::B, 3, 1, 0, kThirds},
      {K::Bridge, 1, 0, 0, kBreakdown},
      {K::A, 2, 2, 0, kSwapComp},
      {K::A, 3, 2, 2}},
     E::HeldChord,
     true,
     true},
    {"chase in rising keys",
     I::ColdStart,
     {{K::A, 3, 0},
      {K::B, 3, 0},
      {K::A, 2, 1, 2, kCallResponse},
      {K::B, 3, 1, 2},
      {K::Bridge, 1, 0, 0, kBreakdown},
      {K::A, 3, 2, 4},
      {K::B, 3, 2, 4, kThirds}},
     E::Tag,
     true},
    {"verse-chorus with stop-time breaks",
     I::PadSwell,
     {{K::A, 1, 0},
      {K::A, 2, 1, 0, kCallResponse},
      {K::B, 2, 0, 0, kBreakdown},
      {K::A, 2, 1, 0, kSwapComp},
      {K::Bridge, 2, 0},
      {K::B, 3, 1},
      {K::A, 3, 2, 0, kThirds}},
     E::FadeOut,
     false},
    {"pastoral ballad, its middle in the subdominant",
     I::BuildUp,
     {{K::A, 1, 0},
      {K::A, 2, 1, 0, kSwapComp},
      {K::B, 2, 0, 0, kCallResponse},
      {K::A, 2, 1, 5},
      {K::B, 3, 1, 5, kThirds},
      {K::Bridge, 1, 0, 0, kBreakdown},
      {K::A, 3, 2},
      {K::A, 3, 2, 2, kThirds}},
     E::Plagal,
     false},
    {"rondo finale, its last refrains up a step",
     I::Pickup,
     {{K::A, 2, 0},
      {K::B, 3, 0},
      {K::A, 2, 1, 0, kThirds},
      {K::Bridge, 1, 0, 0, kSwapComp | kBreakdown},
      {K::A, 3, 1, 0, kCallResponse},
      {K::B, 3, 1, 2},
      {K::A, 3, 2, 2, kThirds},
      {K::B, 3, 2, 2}},
     E::HeldChord,
     true},
};

// The channel volumes below balance each theme's parts on the General MIDI SoundFont (the tune
// on top, bass and drums a few decibels under it, the pad lowest) and bring the themes to one
// loudness (about -27 dB RMS at the synthesiser's nominal gain). This lowers all of them so that
// their peaks stay under full scale even at the loudest music setting, 8 dB above nominal.
constexpr double kMixLevelDb = -2.5;

// General MIDI programs (numbered from 0) used below.
enum TProgram {
  kAcousticGrand = 0,
  kBrightPiano = 1,
  kElectricPiano1 = 4,
  kElectricPiano2 = 5,
  kClavinet = 7,
  kMarimba = 12,
  kDrawbarOrgan = 16,
  kNylonGuitar = 24,
  kCleanGuitar = 27,
  kMutedGuitar = 28,
  kOverdrivenGuitar = 29,
  kDistortionGuitar = 30,
  kAcousticBass = 32,
  kFingerBass = 33,
  kPickBass = 34,
  kFretlessBass = 35,
  kSlapBass = 36,
  kSynthBass1 = 38,
  kSynthBass2 = 39,
  kViolin = 40,
  kViola = 41,
  kCello = 42,
  kPizzicato = 45,
  kHarp = 46,
  kStrings = 48,
  kStrings2 = 49,
  kSynthStrings = 50,
  kSynthStrings2 = 51,
  kChoir = 52,
  kTrumpet = 56,
  kTrombone = 57,
  kMutedTrumpet = 59,
  kFrenchHorn = 60,
  kBrassSection = 61,
  kSynthBrass = 62,
  kAltoSax = 65,
  kTenorSax = 66,
  kOboe = 68,
  kClarinet = 71,
  kFlute = 73,
  kPanFlute = 75,
  kOcarina = 79,
  kSquareLead = 80,
  kSawLead = 81,
  kWarmPad = 89,
  kPolySynth = 90,
  kHaloPad = 94,
  kCrystal = 98,
};

// Mix defaults: tune in the middle and forward, counter-voice left, pad right and wet,
// accompaniment a little right, bass centred and dry.
TInstrument Lead(int program, int volume = 110) { return {program, volume, 64, 52}; }
TInstrument Counter(int program, int volume = 90) { return {program, volume, 40, 50}; }
TInstrument Pad(int program, int volume = 80) { return {program, volume, 84, 72}; }
TInstrument Comp(int program, int volume = 88) { return {program, volume, 76, 40}; }
TInstrument Bass(int program, int volume = 108) { return {program, volume, 64, 12}; }

std::vector<TThemeDesign> Themes() {
  std::vector<TThemeDesign> t(12);

  // 1. Bright and friendly: D major, flute over electric piano, light pop groove.
  t[0] = {
      "Clear Skies",
      112,
      4,
      74,
      TMode::Major,
      Lead(kFlute, 100),
      Counter(kClarinet, 78),
      Pad(kStrings, 66),
      Comp(kElectricPiano1, 71),
      Bass(kFingerBass, 102),
      0,
      127,
      TCompStyle::Arpeggio,
      TBassStyle::RootFifth,
      TDrumStyle::Pop,
      "I | IV | vi | V",
      "I | vi | IV | V | I | vi | IV V | I",
      "IV | V | iii | vi | ii | V | IV | V7",
      "vi | IV | I | V | vi | IV | ii | V",
      "IV | V | vi V | I",
      {"4 2 2 4 4", "2 2 2 2 4 4", "4 4 8", "6 2 8", {1, 1, -2, 3}, {1, -1, -1, -1, 2, -1}, 2, -1},
      {"2 2 4 2 2 4", "4 4 4 4", "8 8", "8 8", {1, 1, -1, -1, 2}, {-1, -1, -1, -1}, 5, 1},
      {},
      101};

  // 2. Driving electronic: A minor, saw lead over crystal sixteenths, four on the floor.
  t[1] = {"Circuit Rush",
          140,
          4,
          69,
          TMode::Minor,
          Lead(kSawLead, 52),
          Counter(kSquareLead, 46),
          Pad(kPolySynth, 43),
          Comp(kCrystal, 46),
          Bass(kSynthBass1, 80),
          24,
          102,
          TCompStyle::Arpeggio16,
          TBassStyle::Drive,
          TDrumStyle::Dance,
          "i | bVI | bIII | bVII",
          "i | bVI | bVII | V | i | bVI | iv V | i",
          "bVI | bVII | i | i | bVI | bVII | V | V7",
          "iv | iv | i | i | bVI | bVII | V | V",
          "bVI | bVII | V | i",
          {"2 2 2 2 4 -2 2",
           "3 3 2 2 2 4",
           "4 4 8",
           "4 -4 8",
           {0, 2, -1, -1, 4},
           {-1, -1, -1, 1, 1, -2},
           4,
           -2},
          {"6 2 4 4", "2 2 2 2 2 2 4", "8 8", "4 12", {1, 1, -2}, {1, 1, 1, -1, -1, -1, -1}, 7, -1},
          {},
          202};

  // 3. Calm: A-flat major, ocarina and cello over piano arpeggios and a warm pad, brushes.
  t[2] = {"Quiet Rain",
          84,
          4,
          68,
          TMode::Major,
          Lead(kOcarina, 109),
          Counter(kCello, 102),
          Pad(kWarmPad, 48),
          Comp(kAcousticGrand, 126),
          Bass(kAcousticBass, 127),
          40,
          127,
          TCompStyle::Arpeggio,
          TBassStyle::Long,
          TDrumStyle::Soft,
          "Imaj7 | IVmaj7 | Imaj7 | IVmaj7",
          "I | iii | IV | V | vi | IV | ii V | I",
          "vi | iii | IV | I | ii | vi | IV | V7",
          "ii7 | V7 | Imaj7 | vi7 | ii7 | V7 | IVmaj7 | V",
          "IV | V | IV | I",
          {"4 2 2 4 4", "2 2 4 4 4", "4 4 8", "8 8", {-1, -1, 2, -1}, {1, 1, -1, -2}, 4, -1},
          {"4 4 4 2 2", "4 2 2 8", "4 4 8", "16", {2, -1, -1}, {-1, 1, 1}, 2, 1},
          {},
          303};

  // 4. Hard driving: E minor, distorted guitar lead, power-chord eighths, rock kit.
  t[3] = {"Neon Drive",
          150,
          4,
          64,
          TMode::Minor,
          Lead(kDistortionGuitar, 96),
          Counter(kOverdrivenGuitar, 90),
          Pad(kSynthStrings, 30),
          Comp(kOverdrivenGuitar, 85),
          Bass(kPickBass, 102),
          16,
          91,
          TCompStyle::Pulse,
          TBassStyle::Drive,
          TDrumStyle::Rock,
          "i | bVI | bVII | i",
          "i | bVII | bVI | V | i | bVII | bVI V | i",
          "iv | bVII | bIII | bVI | iv | bVII | V | V",
          "bVI | bVII | i | i | bVI | bVII | V | V",
          "bVI | bVII | V | i",
          {"2 2 2 2 2 2 4",
           "4 2 2 4 4",
           "4 4 8",
           "4 4 8",
           {0, 1, -1, 0, -1, 3},
           {-1, -1, 2, -3, 1},
           4,
           1},
          {"8 4 4", "4 4 4 4", "8 8", "16", {1, 1}, {-1, 2, -1, -1}, 7, -1},
          {},
          404};

  // 5. Funky: F major with dominant sevenths, trumpet and trombone, clavinet stabs, slap bass.
  t[4] = {
      "Brass Parade",
      116,
      4,
      65,
      TMode::Major,
      Lead(kTrumpet, 127),
      Counter(kTrombone, 79),
      Pad(kDrawbarOrgan, 57),
      Comp(kClavinet, 83),
      Bass(kSlapBass, 124),
      0,
      126,
      TCompStyle::Stabs,
      TBassStyle::Groove,
      TDrumStyle::Funk,
      "I7 | IV7 | I7 | V7",
      "I7 | IV7 | I7 | V7 | I7 | IV7 | ii7 V7 | I7",
      "IV7 | IV7 | I7 | vi7 | ii7 | V7 | IV7 | V7",
      "vi7 | ii7 | V7 | I7 | vi7 | ii7 | IV7 | V7",
      "IV7 | V7 | IV7 | I7",
      {"3 3 2 -2 2 4", "2 2 3 3 2 -4", "4 4 8", "3 5 8", {0, 2, -1, -3}, {1, 1, -2, -1, 0}, 4, -1},
      {"-2 2 2 2 4 4", "4 4 2 2 4", "8 8", "4 12", {1, 1, 1, -3}, {-1, -1, 1, 1, -2}, 5, -1},
      {},
      505};

  // 6. Mysterious and floating: G Dorian, pan flute and horn, marimba, choir, half-time.
  t[5] = {"Mist Garden",
          96,
          4,
          67,
          TMode::Dorian,
          Lead(kPanFlute, 115),
          Counter(kFrenchHorn, 84),
          Pad(kChoir, 65),
          Comp(kMarimba, 98),
          Bass(kFretlessBass, 92),
          8,
          127,
          TCompStyle::Arpeggio,
          TBassStyle::RootFifth,
          TDrumStyle::HalfTime,
          "i | IV | i | IV",
          "i | IV | bVII | v | i | IV | bVII | i",
          "bIII | IV | i | v | bIII | IV | bVII | IV",
          "ii | v | bIII | IV | ii | v | bVII | IV",
          "bVII | IV | bVII | i",
          {"4 4 2 2 4", "6 2 4 4", "8 8", "12 -4", {2, -1, -1, -1}, {1, 1, -2, 1}, 4, -1},
          {"2 2 2 2 8", "4 4 8", "16", "16", {1, 1, 1, 1}, {-1, -2, 1}, 2, 1},
          {},
          606};

  // 7. Upbeat: E-flat major, alto saxophone over piano eighths and strings, rock beat.
  t[6] = {"Skyline",
          124,
          4,
          63,
          TMode::Major,
          Lead(kAltoSax, 114),
          Counter(kCleanGuitar, 88),
          Pad(kStrings2, 55),
          Comp(kBrightPiano, 99),
          Bass(kPickBass, 107),
          0,
          126,
          TCompStyle::Pulse,
          TBassStyle::RootFifth,
          TDrumStyle::Rock,
          "I | V | vi | IV",
          "I | V | vi | IV | I | V | IV V | I",
          "vi | IV | I | V | vi | IV | ii | V",
          "vi | iii | vi | iii | IV | ii | IVmaj7 | V",
          "IV | V | IV | I",
          {"2 4 2 4 4",
           "2 2 2 2 2 2 4",
           "4 4 8",
           "8 8",
           {1, 1, -1, 2},
           {-1, -1, -1, 1, -1, -1, 1},
           2,
           1},
          {"4 4 4 2 2", "8 4 4", "4 12", "16", {2, 1, -1, -1}, {-2, 1, -1}, 4, -1},
          {},
          707};

  // 8. Tender: C minor waltz, clarinet and cello, nylon guitar, brushes.
  t[7] = {"Candlelight Waltz",
          92,
          3,
          72,
          TMode::Minor,
          Lead(kClarinet, 98),
          Counter(kCello, 101),
          Pad(kStrings, 66),
          Comp(kNylonGuitar, 114),
          Bass(kAcousticBass, 114),
          40,
          127,
          TCompStyle::Waltz,
          TBassStyle::Waltz,
          TDrumStyle::Waltz,
          "i | iv | V | i",
          "i | iv | bVII | bIII | bVI | iv | V | i",
          "bIII | bVII | i | bVI | iv | bVII | bIII | V",
          "bVI | bVII | bIII | bVI | iv | V | i | V",
          "iv | V | V7 | i",
          {"4 2 2 4", "2 2 4 4", "4 4 4", "12", {-1, -1, 2}, {1, -1, -1}, 4, -1},
          {"4 2 2 4", "4 4 2 2", "4 4 4", "12", {1, 1, 1}, {-1, -1}, 2, 1},
          {},
          808};

  // 9. Full speed: A major, square lead and synth brass, muted guitar eighths, rock kit.
  t[8] = {
      "Full Tilt",
      144,
      4,
      69,
      TMode::Major,
      Lead(kSquareLead, 61),
      Counter(kSynthBrass, 55),
      Pad(kSynthStrings2, 26),
      Comp(kMutedGuitar, 114),
      Bass(kFingerBass, 97),
      0,
      120,
      TCompStyle::Pulse,
      TBassStyle::Drive,
      TDrumStyle::Rock,
      "I | IV | vi | V",
      "I | IV | vi | V | I | IV | ii V | I",
      "vi | IV | I | V | vi | IV | bVII | V",
      "IV | I | V | vi | IV | I | ii | V",
      "IV | V | bVII | I",
      {"2 2 4 2 2 4", "4 4 2 2 4", "4 4 8", "4 4 8", {0, 1, -1, 2, -2}, {1, 1, -1, -1, -2}, 4, -1},
      {"4 2 2 8", "2 2 2 2 4 4", "8 8", "16", {1, 1, 1}, {-1, -1, -1, -1, 2, -1}, 5, -1},
      {},
      909};

  // 10. Night-time groove: F-sharp minor, muted trumpet and tenor saxophone, electric piano.
  t[9] = {"Night Shift",
          104,
          4,
          66,
          TMode::Minor,
          Lead(kMutedTrumpet, 123),
          Counter(kTenorSax, 85),
          Pad(kHaloPad, 36),
          Comp(kElectricPiano2, 71),
          Bass(kSynthBass2, 70),
          25,
          84,
          TCompStyle::Block,
          TBassStyle::Groove,
          TDrumStyle::HalfTime,
          "i7 | iv7 | i7 | iv7",
          "i7 | iv7 | bVII | bIIImaj7 | bVImaj7 | iv7 | V | i7",
          "bVImaj7 | bVII | i7 | i7 | bVImaj7 | bVII | V | V",
          "iv7 | bVII | bIIImaj7 | bVImaj7 | iv7 | bVII | V | V",
          "bVImaj7 | bVII | V | i",
          {"-2 2 2 2 4 4", "3 3 2 8", "8 8", "12 -4", {2, 1, -1, -2}, {-1, -1, -1, 1}, 2, 1},
          {"6 2 6 2", "4 4 4 4", "8 8", "16", {1, -2, 1}, {1, 1, -1, -1}, 4, -1},
          {},
          1010};

  // 11. Pastoral: G major in three, oboe and viola, harp, pizzicato bass.
  t[10] = {"Meadow Song",
           132,
           3,
           67,
           TMode::Major,
           Lead(kOboe, 112),
           Counter(kViola, 97),
           Pad(kStrings2, 56),
           Comp(kHarp, 93),
           Bass(kPizzicato, 102),
           32,
           127,
           TCompStyle::Arpeggio,
           TBassStyle::Waltz,
           TDrumStyle::Waltz,
           "I | IV | I | V",
           "I | IV | I | V | I | IV | V | I",
           "IV | I | vi | V | IV | I | ii | V",
           "vi | iii | IV | I | ii | V | I | V",
           "IV | V | V7 | I",
           {"4 2 2 4", "2 2 2 2 4", "12", "4 8", {1, 1, -2}, {-1, -1, 1, 1, -2}, 4, -1},
           {"6 2 4", "4 4 4", "12", "12", {1, 1}, {-1, -1, -1}, 4, -1},
           {},
           1111};

  // 12. The finale: D minor, violin and horn over string ostinato and brass, power drums.
  t[11] = {"Last Stand",
           160,
           4,
           74,
           TMode::Minor,
           Lead(kViolin, 127),
           Counter(kFrenchHorn, 82),
           Pad(kBrassSection, 58),
           Comp(kStrings, 85),
           Bass(kSynthBass1, 78),
           8,
           110,
           TCompStyle::Pulse,
           TBassStyle::Drive,
           TDrumStyle::Rock,
           "i | bVI | bVII | V",
           "i | bVI | bIII | bVII | i | bVI | iv V | i",
           "iv | i | bVII | bIII | bVI | iv | V | V",
           "bVI | bIII | bVII | i | bVI | bIII | iv | V",
           "bVI | bVII | V | i",
           {"2 2 2 2 2 2 2 2",
            "4 4 4 4",
            "4 4 8",
            "4 4 8",
            {1, 1, 1, -2, 1, 1, -3},
            {-1, -1, -1, 3},
            2,
            -1},
           {"8 4 4", "4 4 8", "8 8", "16", {2, -1}, {-1, -1, -1}, 7, -1},
           {},
           1212};
  for (std::size_t i = 0; i < t.size(); ++i) {
    Apply(t[i], kPlans[i]);
    t[i].LevelDb = kMixLevelDb;
  }
  return t;
}

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(argc, argv, "gen_music GAME_DIR", [](const std::vector<std::string>& args) {
    const std::vector<TThemeDesign> themes = Themes();
    for (std::size_t i = 0; i < themes.size(); ++i) {
      const TComposition piece = Compose(themes[i]);
      if (piece.Seconds < 95 || piece.Seconds > 175)
        throw std::runtime_error(themes[i].Title + " lasts " + std::to_string(piece.Seconds) +
                                 " s");
      std::cout << "theme" << i + 1 << " " << themes[i].Title << " (" << int(piece.Seconds)
                << " s): " << PlanText(themes[i]) << "\n";
      const std::string path = args[0] + "/music/theme" + std::to_string(i + 1) + ".mid";
      MakeParentFolders(path);
      std::ofstream file(path, std::ios::binary);
      file.write(piece.Bytes.data(), std::streamsize(piece.Bytes.size()));
      if (!file.flush()) throw std::runtime_error("cannot write " + path);
    }
  });
}
