// Writes the pictures that carry words: the menu labels, the option values and the volume stripe,
// the title, and the three state banners of the game screen (all under textures/).
//
// How the game shows them decides how they are made:
// - Labels are drawn opaque at 5.4 : 1 and lit by a grey ambient between about 40 % and 80 %,
//   so they are bright plates whose words stay clear when dimmed; one accent colour per page
//   (and per game type on the game-type page).
// - Values (cw, ccw, low, medium, high) are drawn without blending, so a keyed pixel would show
//   black: their plates are square and fill the whole picture, leaving nothing to key.
// - The stripe is blended with the white key: a track whose ten marks sit under the ten places
//   the slider brick stops at, under a wedge of ten bars that grow with the volume.
// - The title is added onto the background with the white key: light lettering on black, since
//   black adds nothing.
// - State banners are drawn opaque and unlit at 14 x 2.59 over the frozen game.
//
// Usage: gen_labels GAME_DIR
#include <cmath>
#include <string>
#include <vector>

#include "tools/kit/Canvas.h"
#include "tools/kit/Generator.h"
#include "tools/kit/ImageFiles.h"
#include "tools/kit/Lettering.h"

namespace vz::content {
namespace {

// Colours of a plate: its accent (border glow and lettering tint) and its glass.
struct TPlateStyle {
  TColour Accent;
  TColour GlassTop, GlassBottom;
};

// A plate filling the picture: a dark glass panel with a gloss on its upper half, a bright
// accent rim and a thin dark outer edge. `radius` rounds its corners (what lies outside stays
// transparent).
void PaintPlate(TCanvas& picture, const TPlateStyle& style, float radius) {
  const int w = picture.Width(), h = picture.Height();
  const float fw = float(w), fh = float(h);
  const float edge = 2, rim = edge + std::max(3.0f, fh * 0.035f);
  // The plate's outline shrunk by d on every side.
  const auto inset = [&](float d) {
    return RoundedBoxMask(w, h, d, d, fw - d, fh - d, std::max(1.0f, radius - d));
  };
  picture.Paint(inset(0), Rgb(5, 6, 12));
  // The rim: the accent, lighter along the top, darker along the bottom.
  picture.Paint(inset(edge), [&](float, float y) {
    const float t = y / fh;
    return Mix(Mix(style.Accent, {1, 1, 1, 1}, 0.45f), Scaled(style.Accent, 0.45f), t);
  });
  const TMask glassMask = inset(rim);
  picture.Paint(glassMask, [&](float x, float y) {
    const float t = y / fh;
    TColour glass = Mix(style.GlassTop, style.GlassBottom, t);
    // A gloss over the upper half, fading downwards and towards the sides.
    const float gloss = 0.16f * (1 - SmoothStep(0.05f, 0.5f, t)) *
                        (1 - 0.6f * std::pow(std::abs(x / fw - 0.5f) * 2, 3.0f));
    // The accent glows in from the rim.
    const float depth = std::min({x, fw - x, y, fh - y});
    const float glow = 0.35f * std::exp(-(depth - rim) / (fh * 0.08f));
    return TColour{glass.r + gloss + style.Accent.r * glow, glass.g + gloss + style.Accent.g * glow,
                   glass.b + gloss + style.Accent.b * glow, 1};
  });
  // A thin dark line just inside the rim sets the glass apart from it.
  picture.Paint(Subtracted(glassMask, inset(rim + 1.5f)), TColour{0, 0, 0, 0.5f});
}

// Lettering over a picture: a soft glow of the accent behind it, a dark outline, and a fill
// from near-white at the top to the accent lower down.
struct TLetterStyle {
  TColour Top, Bottom, Outline, Glow;
  float OutlineWidth = 3, GlowRadius = 8, GlowStrength = 0.8f;
};

void PaintLettering(TCanvas& picture, const TMask& ink, const TLetterStyle& style, float capTop,
                    float baseline) {
  if (style.GlowStrength > 0) {
    TMask glow = Blurred(Dilated(ink, style.OutlineWidth), int(style.GlowRadius / 2));
    picture.Paint(glow, TColour{style.Glow.r, style.Glow.g, style.Glow.b, style.GlowStrength});
  }
  picture.Paint(Dilated(ink, style.OutlineWidth), style.Outline);
  picture.Paint(ink, [&](float, float y) {
    return Mix(style.Top, style.Bottom, Clamp01((y - capTop) / (baseline - capTop)));
  });
}

// The em of lettering with capitals `cap` pixels high, made smaller when the line would be wider
// than `maxWidth`.
float FittedSize(const TTypeface& face, const std::string& text, float cap, float maxWidth,
                 float tracking) {
  const float size = face.PixelSizeForCap(cap);
  const float width = face.LineBox(text, size, tracking * size).Width();
  return width > maxWidth ? size * maxWidth / width : size;
}

// A centred line of lettering with its capitals centred on cy, `cap` pixels high (or smaller,
// to keep within `maxWidth`).
void Letter(TCanvas& picture, const TTypeface& face, const std::string& text, float cx, float cy,
            float cap, float maxWidth, const TLetterStyle& style, float tracking = 0) {
  const float size = FittedSize(face, text, cap, maxWidth, tracking);
  const float fitted = cap * size / face.PixelSizeForCap(cap);
  const TMask ink =
      face.CentredLine(text, size, picture.Width(), picture.Height(), cx, cy, tracking * size);
  PaintLettering(picture, ink, style, cy - fitted / 2, cy + fitted / 2);
}

TLetterStyle AccentLettering(TColour accent) {
  return {Rgb(250, 252, 255),
          Mix(accent, {1, 1, 1, 1}, 0.25f),
          Rgb(6, 8, 16),
          Scaled(accent, 0.9f),
          3,
          10,
          0.55f};
}

// Words are set in capitals, as the HUD's bitmap fonts are, spaced a little apart.
constexpr float kCapitalTracking = 0.06f;

// ---- Labels ----

constexpr int kLabelWidth = 756, kLabelHeight = 140;  // 5.4 : 1

TPlateStyle AccentPlate(TColour accent) {
  return {accent, Mix(Scaled(accent, 0.2f), Rgb(10, 12, 24), 0.5f),
          Mix(Scaled(accent, 0.06f), Rgb(3, 4, 10), 0.5f)};
}

TCanvas Label(const TTypeface& face, const std::string& text, TColour accent) {
  TCanvas picture(kLabelWidth, kLabelHeight, {0.02f, 0.02f, 0.04f, 1});
  PaintPlate(picture, AccentPlate(accent), 0);
  Letter(picture, face, text, kLabelWidth / 2.0f, kLabelHeight / 2.0f, 56, kLabelWidth - 80.0f,
         AccentLettering(accent), kCapitalTracking);
  return picture;
}

struct TLabel {
  const char* File;
  const char* Text;
  TColour Accent;
};

const TColour kMenuAccent = Rgb(90, 180, 255);
const TColour kOptionAccent = Rgb(120, 200, 230);
const TColour kReturnAccent = Rgb(160, 170, 195);
// The game types' colours, shared with their backgrounds, sparks and frames.
const TColour kTypeAccents[4] = {Rgb(80, 150, 255), Rgb(70, 215, 130), Rgb(200, 110, 255),
                                 Rgb(255, 130, 50)};

const TLabel kLabels[] = {
    {"newgame", "NEW GAME", kMenuAccent},
    {"options", "OPTIONS", kMenuAccent},
    {"highscores", "HIGH SCORES", kMenuAccent},
    {"help", "HELP", kMenuAccent},
    {"exit", "EXIT", kMenuAccent},
    {"sound", "SOUND", kOptionAccent},
    {"music", "MUSIC", kOptionAccent},
    {"rotation", "ROTATION", kOptionAccent},
    {"quality", "QUALITY", kOptionAccent},
    {"return", "RETURN", kReturnAccent},
    {"plumix1", "CLASSIC", kTypeAccents[0]},
    {"plumix2", "ADVANCED", kTypeAccents[1]},
    {"plumix3", "SPECIAL", kTypeAccents[2]},
    {"plumix4", "CRAZY", kTypeAccents[3]},
    {"return2", "RETURN", kReturnAccent},
};

// ---- Values ----

constexpr int kValueWidth = 416, kValueHeight = 200;  // 2.6 : 5.4 of the selected size

// A circular arrow around (cx, cy): three quarters of a ring and a head, turning clockwise or
// counter-clockwise on screen.
TMask TurnArrow(int w, int h, float cx, float cy, float radius, float thickness, bool clockwise) {
  constexpr float kPi = 3.14159265f;
  // The gap is at the top; the head sits at the end the arrow moves towards.
  const float gapCentre = -kPi / 2, gapHalf = kPi / 4.5f;
  const float headAngle = gapCentre + (clockwise ? -gapHalf : gapHalf);
  const float hx = cx + radius * std::cos(headAngle), hy = cy + radius * std::sin(headAngle);
  // Direction of travel at the head (screen y down, so clockwise is increasing angle).
  const float tx = (clockwise ? 1.0f : -1.0f) * -std::sin(headAngle);
  const float ty = (clockwise ? 1.0f : -1.0f) * std::cos(headAngle);
  const float head = thickness * 1.9f;
  return ShapeMask(w, h, [&](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    float a = std::atan2(dy, dx) - gapCentre;
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    const float ring = std::abs(std::sqrt(dx * dx + dy * dy) - radius) - thickness / 2;
    // Outside the gap the ring; inside it, the distance to the ring's cut ends.
    const float arc = std::abs(a) > gapHalf ? ring : 1e3f;
    // The head: a triangle pointing along the travel direction, centred on the ring's end.
    const float px = x - hx, py = y - hy;
    const float along = px * tx + py * ty, across = -px * ty + py * tx;
    const float triangle =
        std::max(-along - head * 0.35f, std::abs(across) - (head * 0.65f - along) * 0.9f);
    return std::min(arc, triangle);
  });
}

// Three bars of rising height, the first `filled` of them lit.
void QualityBars(TCanvas& picture, float x0, float baseline, float barWidth, int filled,
                 TColour accent) {
  for (int i = 0; i < 3; ++i) {
    const float x = x0 + float(i) * barWidth * 1.5f;
    const float top = baseline - barWidth * (1.2f + 0.9f * float(i));
    const TMask bar =
        RoundedBoxMask(picture.Width(), picture.Height(), x, top, x + barWidth, baseline, 3);
    picture.Paint(Dilated(bar, 2.5f), Rgb(4, 6, 12));
    picture.Paint(bar, i < filled ? Mix(accent, {1, 1, 1, 1}, 0.35f) : Scaled(accent, 0.3f));
  }
}

TCanvas ValuePlate() {
  TCanvas picture(kValueWidth, kValueHeight, {1, 1, 1, 0});
  PaintPlate(picture, AccentPlate(kOptionAccent), 0);
  return picture;
}

// The icon sits in the left third of a value plate; the word is centred in the rest.
constexpr float kValueIconX = 96, kValueWordX = 272, kValueWordWidth = 220;

TCanvas TurnValue(const TTypeface& face, bool clockwise) {
  TCanvas picture = ValuePlate();
  const float cy = kValueHeight / 2.0f;
  const TMask arrow = TurnArrow(kValueWidth, kValueHeight, kValueIconX, cy + 4, 42, 15, clockwise);
  picture.Paint(Dilated(arrow, 3), Rgb(4, 6, 12));
  picture.Paint(arrow, [&](float, float y) {
    return Mix(Rgb(250, 252, 255), Mix(kOptionAccent, {1, 1, 1, 1}, 0.2f), Clamp01((y - 50) / 100));
  });
  Letter(picture, face, clockwise ? "CW" : "CCW", kValueWordX, cy, 56, kValueWordWidth,
         AccentLettering(kOptionAccent), kCapitalTracking);
  return KeyedOnWhite(picture);
}

TCanvas QualityValue(const TTypeface& face, const std::string& text, int level) {
  TCanvas picture = ValuePlate();
  const float cy = kValueHeight / 2.0f;
  QualityBars(picture, kValueIconX - 44, cy + 40, 22, level, kOptionAccent);
  Letter(picture, face, text, kValueWordX, cy, 52, kValueWordWidth, AccentLettering(kOptionAccent),
         kCapitalTracking);
  return KeyedOnWhite(picture);
}

// ---- Stripe ----

constexpr int kStripeWidth = 640, kStripeHeight = 130;  // 6.4 : 1.3

// The slider brick stops at volume v at this fraction of the stripe's width (the mean of where
// the selected and the unselected row put it), its centre 77 % of the way down.
float StripeMark(int v) { return 0.084f + 0.0936f * float(v); }
constexpr float kTrackLevel = 0.77f;

TCanvas Stripe() {
  const float w = kStripeWidth, h = kStripeHeight;
  TCanvas picture(kStripeWidth, kStripeHeight, {1, 1, 1, 0});
  const float track = h * kTrackLevel;
  const float start = w * StripeMark(0) - 14, end = w * StripeMark(9) + 14;
  // The wedge: ten bars rising from the track, green through yellow to red.
  for (int v = 0; v < 10; ++v) {
    const float x = w * StripeMark(v), half = w * 0.024f;
    const float top = track - 12 - (h * 0.58f) * float(v + 1) / 10;
    const TMask bar =
        RoundedBoxMask(kStripeWidth, kStripeHeight, x - half, top, x + half, track - 9, 3);
    const float t = float(v) / 9;
    const TColour colour = t < 0.5f ? Mix(Rgb(70, 230, 110), Rgb(250, 220, 70), t * 2)
                                    : Mix(Rgb(250, 220, 70), Rgb(255, 80, 50), t * 2 - 1);
    picture.Paint(Dilated(bar, 2), Rgb(4, 6, 12));
    picture.Paint(bar, [&](float, float y) {
      return Mix(Mix(colour, {1, 1, 1, 1}, 0.35f), colour, Clamp01((y - top) / (track - top)));
    });
  }
  // The track and its ten marks.
  const TMask rail =
      RoundedBoxMask(kStripeWidth, kStripeHeight, start, track - 5, end, track + 5, 5);
  TMask marks(kStripeWidth, kStripeHeight);
  for (int v = 0; v < 10; ++v) {
    const float x = w * StripeMark(v);
    const TMask mark =
        RoundedBoxMask(kStripeWidth, kStripeHeight, x - 3, track - 9, x + 3, track + 15, 2);
    Unite(marks, mark);
  }
  picture.Paint(Dilated(rail, 2), Rgb(4, 6, 12));
  picture.Paint(Dilated(marks, 2), Rgb(4, 6, 12));
  picture.Paint(rail, [&](float, float y) {
    return Mix(Rgb(200, 225, 245), Rgb(70, 100, 140), Clamp01((y - track + 5) / 10));
  });
  picture.Paint(marks, Rgb(170, 205, 235));
  return KeyedOnWhite(picture);
}

// ---- Title ----

constexpr int kTitleWidth = 1280, kTitleHeight = 166;  // 20 : 2.6

// The wordmark: VEXEL and ZURIZ in the display family's bold capitals, set apart by a diamond of
// four small bricks in the game types' colours. Chrome lettering: a pale sky in the upper part of
// each letter, cut by a seam at the horizon, a deep blue rising to violet below it, a light rim
// and a blue glow, over a thin rule that fades out to both sides; all on black.
TCanvas Title(const TTypeface& face) {
  TCanvas picture(kTitleWidth, kTitleHeight, {0, 0, 0, 1});
  const float cap = 92, cy = 72;
  const float size = face.PixelSizeForCap(cap), tracking = 0.07f * size;
  const TInkBox left = face.LineBox("VEXEL", size, tracking);
  const TInkBox right = face.LineBox("ZURIZ", size, tracking);
  const float gap = cap * 0.95f, total = left.Width() + gap + right.Width();
  const float x0 = (kTitleWidth - total) / 2, baseline = cy + cap / 2;
  TMask ink =
      face.Line("VEXEL", size, kTitleWidth, kTitleHeight, x0 - left.Left, baseline, tracking);
  const TMask second = face.Line("ZURIZ", size, kTitleWidth, kTitleHeight,
                                 x0 + left.Width() + gap - right.Left, baseline, tracking);
  Unite(ink, second);
  const float top = cy - cap / 2, horizon = cy + cap * 0.06f;
  // The letters part for two rows at the horizon; their rim shows through as a seam.
  const TMask slit = ShapeMask(kTitleWidth, kTitleHeight,
                               [&](float, float y) { return std::abs(y - horizon) - 1.2f; });
  const TMask letters = Subtracted(ink, slit);

  // The rule under the wordmark, brightest in the middle.
  const float ruleY = baseline + 15;
  const TMask rule = RoundedBoxMask(kTitleWidth, kTitleHeight, x0 - 40, ruleY - 1.5f,
                                    x0 + total + 40, ruleY + 1.5f, 1.5f);
  picture.Paint(rule, [&](float x, float) {
    const float t = std::abs(x - kTitleWidth / 2.0f) / (total / 2 + 40);
    return Mix(Rgb(150, 190, 255), Rgb(40, 50, 120), SmoothStep(0.2f, 1.0f, t));
  });

  // The diamond of bricks between the words, lit by the glow behind the lettering.
  const float mx = x0 + left.Width() + gap / 2, my = cy, half = cap * 0.13f, step = cap * 0.2f;
  const float offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  std::vector<TMask> bricks;
  TMask allBricks(kTitleWidth, kTitleHeight);
  for (const auto& offset : offsets) {
    const float bx = mx + offset[0] * step, by = my + offset[1] * step;
    // A square turned by 45 degrees: the sum of the distances along both axes.
    bricks.push_back(ShapeMask(kTitleWidth, kTitleHeight, [&](float x, float y) {
      return (std::abs(x - bx) + std::abs(y - by)) / 1.4142f - half;
    }));
    Unite(allBricks, bricks.back());
  }
  picture.AddLight(Blurred(Dilated(ink, 4), 9), Rgb(40, 90, 255, 0.85f));
  picture.AddLight(Blurred(allBricks, 6), Rgb(120, 140, 255, 0.4f));
  for (std::size_t i = 0; i < 4; ++i) {
    const float by = my + offsets[i][1] * step;
    picture.Paint(Dilated(bricks[i], 2), Rgb(8, 10, 24));
    picture.Paint(bricks[i], [&](float, float y) {
      const float t = Clamp01((y - (by - half * 1.4f)) / (half * 2.8f));
      return Mix(Mix(kTypeAccents[i], {1, 1, 1, 1}, 0.3f), Scaled(kTypeAccents[i], 0.75f), t);
    });
  }

  picture.Paint(Dilated(letters, 3), [&](float, float y) {
    return Mix(Rgb(130, 180, 255), Rgb(120, 60, 200), Clamp01((y - top) / (baseline - top)));
  });
  picture.Paint(letters, [&](float, float y) {
    if (y < horizon) {
      const float t = Clamp01((y - top) / (horizon - top));
      return Mix(Rgb(238, 246, 255), Rgb(110, 170, 240), t * t);
    }
    const float t = Clamp01((y - horizon) / (baseline - horizon));
    return Mix(Rgb(30, 20, 90), Rgb(200, 150, 255), std::sqrt(t));
  });
  // Pure black is keyed nothing; the title has no white, which would be keyed away.
  return KeyedOnWhite(picture);
}

// ---- State banners ----

constexpr int kBannerWidth = 1080, kBannerHeight = 200;  // 14 : 2.59

// A part of a banner's hint line: words, or a key drawn as a key cap.
struct THintPart {
  const char* Text;
  bool Key;
};

// Lays out the hint line centred on (cx, cy) with capitals `cap` high: words in the accent,
// keys as light caps with dark letters.
void HintLine(TCanvas& picture, const TTypeface& face, const std::vector<THintPart>& parts,
              float cx, float cy, float cap, TColour accent) {
  const float size = face.PixelSizeForCap(cap), tracking = 0.08f * size;
  const float pad = cap * 0.55f, gap = cap * 0.7f;
  std::vector<float> widths;
  float total = 0;
  for (const THintPart& part : parts) {
    widths.push_back(face.LineBox(part.Text, size, tracking).Width() + (part.Key ? 2 * pad : 0));
    total += widths.back() + (total > 0 ? gap : 0);
  }
  TLetterStyle words = AccentLettering(accent);
  words.GlowStrength = 0;
  words.OutlineWidth = 2;
  const TLetterStyle keyLetters{
      Rgb(24, 28, 40), Rgb(24, 28, 40), Rgb(0, 0, 0, 0), Rgb(0, 0, 0), 0, 0, 0};
  float x = cx - total / 2;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const float mid = x + widths[i] / 2;
    if (parts[i].Key) {
      const float half = cap * 0.95f;
      const TMask cap_ = RoundedBoxMask(picture.Width(), picture.Height(), x, cy - half,
                                        x + widths[i], cy + half, cap * 0.3f);
      picture.Paint(Dilated(cap_, 2), Rgb(4, 6, 12));
      picture.Paint(cap_, [&](float, float y) {
        return Mix(Rgb(240, 243, 250), Rgb(160, 166, 182), Clamp01((y - cy + half) / (2 * half)));
      });
    }
    Letter(picture, face, parts[i].Text, mid, cy, cap, float(picture.Width()),
           parts[i].Key ? keyLetters : words, 0.08f);
    x += widths[i] + gap;
  }
}

struct TBanner {
  const char* File;
  const char* Headline;
  std::vector<THintPart> Hint;
  TColour Accent;
  TLetterStyle Lettering;
};

TCanvas Banner(const TTypeface& face, const TBanner& banner) {
  TCanvas picture(kBannerWidth, kBannerHeight, {0.02f, 0.02f, 0.04f, 1});
  PaintPlate(picture, AccentPlate(banner.Accent), 0);
  Letter(picture, face, banner.Headline, kBannerWidth / 2.0f, 78, 74, kBannerWidth - 120.0f,
         banner.Lettering, 0.04f);
  HintLine(picture, face, banner.Hint, kBannerWidth / 2.0f, 154, 28, banner.Accent);
  return picture;
}

const TBanner kBanners[] = {
    {"gameover",
     "GAME OVER",
     {{"PRESS", false}, {"ENTER", true}, {"TO GO ON", false}},
     Rgb(255, 90, 50),
     {Rgb(255, 246, 200), Rgb(255, 70, 30), Rgb(30, 4, 2), Rgb(255, 80, 30), 4, 14, 0.8f}},
    // The game letters the hint itself, with the key the player pauses with.
    {"pause",
     "PAUSED",
     {},
     Rgb(90, 170, 255),
     {Rgb(245, 250, 255), Rgb(90, 170, 255), Rgb(3, 8, 24), Rgb(60, 140, 255), 4, 14, 0.7f}},
    {"abortgame",
     "ABORT THIS GAME?",
     {{"Y", true}, {"YES", false}, {"/", false}, {"N", true}, {"NO", false}},
     Rgb(255, 190, 60),
     {Rgb(255, 250, 220), Rgb(255, 170, 40), Rgb(28, 16, 2), Rgb(255, 160, 40), 4, 14, 0.7f}},
};

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(argc, argv, "gen_labels GAME_DIR", [](const std::vector<std::string>& args) {
    const std::string dir = args[0] + "/textures/";
    const TTypeface bold(DisplayFacePath(kDisplayBold));
    for (const TLabel& label : kLabels)
      WriteBmp24(dir + label.File + ".bmp", Label(bold, label.Text, label.Accent));
    WriteBmp24(dir + "cw.bmp", TurnValue(bold, true));
    WriteBmp24(dir + "ccw.bmp", TurnValue(bold, false));
    WriteBmp24(dir + "low.bmp", QualityValue(bold, "LOW", 1));
    WriteBmp24(dir + "medium.bmp", QualityValue(bold, "MEDIUM", 2));
    WriteBmp24(dir + "high.bmp", QualityValue(bold, "HIGH", 3));
    WriteBmp24(dir + "stripe.bmp", Stripe());
    WriteBmp24(dir + "name.bmp", Title(bold));
    for (const TBanner& banner : kBanners)
      WriteBmp24(dir + banner.File + ".bmp", Banner(bold, banner));
  });
}
