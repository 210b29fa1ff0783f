// Writes the pictures of the 3D scene: the brick picture (data/models/brick.bmp), the menu
// background and the four game backgrounds (textures/*.jpg; the game converts them to bitmaps
// at its first start) and the four spark textures (textures/effect*.tga).
//
// The brick picture is light and neutral because the game tints it into seven pure channel
// colours and a 30 % grey, which it cannot brighten: the face stays near white so that the
// darkest tints (pure blue, the grey) stand out as far as they can, and the depth comes from a
// wide bevel whose facets run from white to a deep shade, a dark groove with a thin lit rim
// inside it, a glossy highlight and a fine grain, so that a brick reads as a solid block in
// every colour and at every mesh quality.
//
// The backgrounds are painted from noise, one mood per game type, each with a focal motif off to
// one side (a ringed planet, a moon seen through water, a halo around a hidden star, an eclipsed
// fire sun). They are lifted to one moderate brightness beside the glass so that their detail
// shows, while the column behind the glass stays dark and calm so that bricks and text stand out.
//
// Usage: gen_textures GAME_DIR
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/kit/Canvas.h"
#include "tools/kit/Generator.h"
#include "tools/kit/ImageFiles.h"
#include "tools/kit/Noise.h"

namespace vz::content {
namespace {

// ---- Brick ----

constexpr int kBrickSize = 256;

TCanvas BrickPicture() {
  const float n = float(kBrickSize), bevel = 34;
  const TNoise grain(11);
  TCanvas brick(kBrickSize, kBrickSize);
  brick.Fill([&](float x, float y) {
    // Distances to the four edges; the nearest one decides the bevel facet.
    const float left = x, right = n - x, top = y, bottom = n - y;
    const float edge = std::min({left, right, top, bottom});
    float shade;
    if (edge < bevel) {
      // Facets: top brightest, left bright, right dim, bottom darkest (light from the top left),
      // far enough apart that the brick reads as a block in its darkest tint too.
      const float facet = edge == top ? 1.0f : edge == left ? 0.86f : edge == right ? 0.42f : 0.3f;
      // A little rounding: each facet lightens towards its outer rim.
      shade = facet + 0.06f * (1 - edge / bevel);
    } else {
      // The face: gently convex, lit from the top left, with a bright glossy highlight.
      const float u = (x - bevel) / (n - 2 * bevel), v = (y - bevel) / (n - 2 * bevel);
      shade = 0.98f - 0.1f * (u + v) / 2;
      const float dx = u - 0.28f, dy = v - 0.26f;
      shade += 0.1f * std::exp(-(dx * dx + dy * dy) / 0.04f);
      // A dark groove where the face meets the bevel, and just inside it a thin light rim that
      // catches the light on the top and left.
      const float inside = edge - bevel;
      shade -= 0.35f * std::exp(-std::pow(inside / 2.0f, 2.0f));
      const bool lit = std::min(top, left) <= std::min(right, bottom);
      shade += (lit ? 0.14f : 0.05f) * std::exp(-std::pow((inside - 5) / 1.6f, 2.0f));
    }
    // The outermost rim catches a thin line of light on the lit sides.
    if (edge < 2 && (edge == top || edge == left)) shade = 1.0f;
    shade += 0.018f * grain.Fractal(x / 9, y / 9, 3);
    shade = Clamp01(shade);
    return TColour{shade, shade, shade, 1};
  });
  return brick;
}

// ---- Backgrounds ----

constexpr int kBackgroundWidth = 1200, kBackgroundHeight = 875;  // the quad's 36 x 26.25

// A mood: the colours of a background and the noise that shapes it.
struct TMood {
  std::uint64_t Seed;
  TColour Top, Bottom;     // the sky gradient
  TColour CloudA, CloudB;  // the two colours of the clouds, mixed by a second noise
  float CloudStrength;     // how much the clouds light the sky
  float CloudScale;        // the clouds' size (larger is broader)
  int Stars;               // how many points of light
  TColour StarTint;
  std::function<void(TCanvas&, TRandom&)> Extra;  // the mood's own touch, painted last
};

float Gauss(float d2, float width) { return std::exp(-d2 / (width * width)); }

// Soft round spots of light (distant stars, specks or embers).
void Sprinkle(TCanvas& picture, TRandom& random, int count, TColour tint, float minSize,
              float maxSize, float maxLight, const std::function<bool(float, float)>& where) {
  for (int i = 0; i < count; ++i) {
    const float x = random.Range(0, float(picture.Width()));
    const float y = random.Range(0, float(picture.Height()));
    const float size = random.Range(minSize, maxSize);
    // Mostly faint, a few brighter: a cubic spread of brightness.
    const float light = maxLight * (0.15f + 0.85f * std::pow(random.Real(), 3.0f));
    if (!where(x, y)) continue;
    const int r = int(size * 3) + 1;
    for (int py = int(y) - r; py <= int(y) + r; ++py)
      for (int px = int(x) - r; px <= int(x) + r; ++px) {
        if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) continue;
        const float dx = float(px) + 0.5f - x, dy = float(py) + 0.5f - y;
        const float k = light * Gauss(dx * dx + dy * dy, size);
        TColour& p = picture.At(px, py);
        p = {p.r + tint.r * k, p.g + tint.g * k, p.b + tint.b * k, 1};
      }
  }
}

// The column behind the glass, as fractions of the picture's width, and how bright the picture
// is beside it on average (luminance 0..1).
constexpr float kGlassLeft = 0.3f, kGlassRight = 0.7f;
constexpr float kSideBrightness = 0.135f;

float Luminance(const TColour& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TCanvas Background(const TMood& mood) {
  const float w = kBackgroundWidth, h = kBackgroundHeight;
  const TNoise shape(mood.Seed), warp(mood.Seed + 1), hue(mood.Seed + 2);
  TCanvas picture(kBackgroundWidth, kBackgroundHeight);
  picture.Fill([&](float x, float y) {
    const float u = x / h, v = y / h;  // square noise cells
    TColour sky = Mix(mood.Top, mood.Bottom, y / h);
    // Domain-warped clouds: soft and drifting rather than blotchy.
    const float s = mood.CloudScale;
    const float wx = warp.Fractal(u / s, v / s, 3),
                wy = warp.Fractal(u / s + 5.2f, v / s + 1.3f, 3);
    const float c = shape.Fractal(u / s + 1.5f * wx, v / s + 1.5f * wy, 6, 0.55f);
    const float density = SmoothStep(-0.15f, 0.6f, c);
    const float mixHue = SmoothStep(-0.4f, 0.4f, hue.Fractal(u * 1.3f / s, v * 1.3f / s, 3));
    const TColour cloud = Mix(mood.CloudA, mood.CloudB, mixHue);
    sky = {sky.r + cloud.r * density * mood.CloudStrength,
           sky.g + cloud.g * density * mood.CloudStrength,
           sky.b + cloud.b * density * mood.CloudStrength, 1};
    return sky;
  });
  TRandom random(mood.Seed * 7919);
  Sprinkle(picture, random, mood.Stars, mood.StarTint, 0.5f, 1.4f, 0.8f,
           [](float, float) { return true; });
  if (mood.Extra) mood.Extra(picture, random);
  // The corners fall off a little.
  picture.Shade([&](float x, float y) {
    const float dx = x / w - 0.5f, dy = y / h - 0.5f;
    return 1 - 0.4f * SmoothStep(0.3f, 0.8f, std::sqrt(dx * dx + dy * dy));
  });
  // Lift the sides to one brightness for every mood.
  double side = 0;
  int count = 0;
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float fx = (float(px) + 0.5f) / w;
      if (fx >= kGlassLeft && fx <= kGlassRight) continue;
      side += Luminance(picture.At(px, py));
      ++count;
    }
  const float lift = kSideBrightness / float(side / count);
  // The column behind the glass is dark and flattened towards its own mean, so that nothing
  // behind the bricks competes with them.
  const float mid = (kGlassLeft + kGlassRight) / 2, half = (kGlassRight - kGlassLeft) / 2;
  picture.Shade([&](float x, float) {
    const float inside = 1 - SmoothStep(half * 0.75f, half * 1.1f, std::abs(x / w - mid));
    return lift * (1 - 0.72f * inside);
  });
  return picture;
}

// A sphere lit from one side with a glowing limb, and (when `ring` > 0) a tilted ring around it:
// the focal motif of a background. (lx, ly) points towards the light.
void Orb(TCanvas& picture, float cx, float cy, float radius, TColour lit, TColour shadow,
         TColour limb, float lx, float ly, float ring) {
  const TNoise bands(77);
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float dx = (float(px) + 0.5f - cx) / radius, dy = (float(py) + 0.5f - cy) / radius;
      const float d = std::sqrt(dx * dx + dy * dy);
      TColour& p = picture.At(px, py);
      // The glow of the atmosphere just outside the limb.
      const float halo = 0.5f * std::exp(-std::max(0.0f, d - 1) / 0.12f) *
                         Clamp01(0.35f + 0.65f * (dx * lx + dy * ly) / std::max(d, 0.01f));
      TColour c = {p.r + limb.r * halo, p.g + limb.g * halo, p.b + limb.b * halo, 1};
      if (d < 1) {
        const float nz = std::sqrt(1 - d * d);
        const float light = Clamp01(dx * lx + dy * ly + 0.25f * nz);
        const float stripes = 0.85f + 0.15f * bands.Fractal(dy * 6, dx * 0.8f, 3);
        TColour body = Scaled(Mix(shadow, lit, light * light), stripes);
        const float rim = std::pow(1 - nz, 3.0f) * light;
        body = {body.r + limb.r * rim, body.g + limb.g * rim, body.b + limb.b * rim, 1};
        const float edge = Clamp01((1 - d) * radius);  // anti-aliased silhouette
        c = Mix(c, body, edge);
      }
      if (ring > 0) {
        // A flat ring seen from above its plane: an ellipse 0.28 as high as wide, tilted.
        const float rx = dx * 0.96f + dy * 0.28f, ry = -dx * 0.28f + dy * 0.96f;
        const float e = std::sqrt(rx * rx + (ry / 0.28f) * (ry / 0.28f));
        const float band = SmoothStep(1.35f, 1.45f, e) * (1 - SmoothStep(2.0f, 2.15f, e)) *
                           (0.7f + 0.3f * std::sin(e * 40));
        // The ring passes behind the sphere on its far side.
        const bool behind = ry < 0 && d < 1;
        if (!behind) c = Mix(c, Mix(lit, limb, 0.4f), band * ring);
      }
      p = c;
    }
}

// Classic: a ringed blue planet low at the right, below the scores, lit from above the glass.
void RingedPlanet(TCanvas& picture, TRandom&) {
  const float h = float(picture.Height());
  Orb(picture, float(picture.Width()) * 0.85f, h * 0.78f, h * 0.11f, Rgb(120, 170, 240),
      Rgb(4, 8, 24), Rgb(120, 200, 255), -0.7f, -0.6f, 0.55f);
}

// The menu: an indigo night over a faint glowing grid that runs to a low horizon.
void MenuHorizon(TCanvas& picture, TRandom&) {
  const float w = float(picture.Width()), h = float(picture.Height());
  const float horizon = h * 0.7f;
  const TColour glow = Rgb(150, 60, 200), line = Rgb(90, 110, 255);
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float x = float(px) + 0.5f, y = float(py) + 0.5f;
      TColour& p = picture.At(px, py);
      // A haze along the horizon.
      const float dh = (y - horizon) / h;
      const float haze = 0.22f * Gauss(dh * dh, 0.06f);
      float grid = 0;
      if (y > horizon) {
        // Floor coordinates of a plane seen in perspective from above it.
        const float depth = 60 / (y - horizon + 4);
        const float across = (x - w / 2) * depth / 60;
        const float lineWidth = 0.035f;
        const float fx = std::abs(across - std::round(across));
        const float fz = std::abs(depth - std::round(depth));
        const float pixel = depth / 60;  // floor units per pixel, for anti-aliasing
        grid = std::max(Clamp01((lineWidth + pixel - fx) / pixel),
                        Clamp01((lineWidth * 4 + pixel * depth - fz) / (pixel * depth)));
        grid *= 0.35f * Clamp01((y - horizon) / (h * 0.12f)) * Clamp01(1.3f - depth / 12);
      }
      p = {p.r + glow.r * haze + line.r * grid, p.g + glow.g * haze + line.g * grid,
           p.b + glow.b * haze + line.b * grid, 1};
    }
}

// Advanced: shafts of light falling through deep green water, with drifting specks.
void SeaLight(TCanvas& picture, TRandom& random) {
  const float w = float(picture.Width()), h = float(picture.Height());
  const TNoise rays(202);
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float x = float(px) + 0.5f, y = float(py) + 0.5f;
      // Rays lean from a source above the top right.
      const float slant = (x - w * 0.75f) / (y + h * 0.6f);
      const float shaft =
          SmoothStep(0.1f, 0.8f, rays.Fractal(slant * 6, 0.5f, 3)) * (1 - y / h) * 0.22f;
      TColour& p = picture.At(px, py);
      p = {p.r + 0.3f * shaft, p.g + 0.9f * shaft, p.b + 0.7f * shaft, 1};
    }
  // A pale moon low at the left, seen through the water, lit from above.
  Orb(picture, w * 0.14f, h * 0.82f, h * 0.09f, Rgb(60, 120, 110), Rgb(3, 16, 18),
      Rgb(40, 120, 100), 0.5f, -0.8f, 0);
  Sprinkle(picture, random, 140, Rgb(150, 255, 210), 1.5f, 4.0f, 0.18f,
           [](float, float) { return true; });
}

// Special: a faint ring of light around an unseen star, low at the left.
void VioletHalo(TCanvas& picture, TRandom&) {
  const float h = float(picture.Height());
  const float cx = float(picture.Width()) * 0.13f, cy = h * 0.9f, radius = h * 0.28f;
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float dx = float(px) + 0.5f - cx, dy = (float(py) + 0.5f - cy) * 1.6f;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float ring = 0.45f * Gauss((d - radius) * (d - radius), h * 0.02f) +
                         0.14f * Gauss((d - radius) * (d - radius), h * 0.09f);
      const float core = 0.45f * Gauss(d * d, h * 0.12f);
      TColour& p = picture.At(px, py);
      p = {p.r + 0.9f * ring + 0.8f * core, p.g + 0.55f * ring + 0.4f * core,
           p.b + 1.0f * ring + 0.9f * core, 1};
    }
}

// Crazy: a glow of fire under the bottom edge and embers rising from it.
void Embers(TCanvas& picture, TRandom& random) {
  const float h = float(picture.Height());
  const TNoise flame(404);
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float x = float(px) + 0.5f, y = float(py) + 0.5f;
      const float rise = (h - y) / h;
      const float heat = std::exp(-rise * 5.5f) *
                         (0.55f + 0.45f * flame.Fractal(x / 160, y / 90 + rise * 2, 4)) * 0.55f;
      TColour& p = picture.At(px, py);
      p = {p.r + heat, p.g + heat * 0.38f, p.b + heat * 0.08f, 1};
    }
  Sprinkle(picture, random, 220, Rgb(255, 150, 60), 0.8f, 2.2f, 0.9f,
           [&](float, float y) { return random.Real() < y / h; });
  // An eclipsed sun low at the left, below the scores and the speed: a dark disc in a ragged corona
  // of fire.
  const float w = float(picture.Width()), cx = w * 0.14f, cy = h * 0.84f;
  Orb(picture, cx, cy, h * 0.11f, Rgb(60, 14, 6), Rgb(8, 2, 2), Rgb(255, 120, 30), 0.0f, 1.0f, 0);
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const float dx = float(px) + 0.5f - cx, dy = float(py) + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy) / (h * 0.11f);
      if (d < 1) continue;
      const float flicker = 0.6f + 0.4f * flame.Fractal(std::atan2(dy, dx) * 2.5f, d * 1.5f, 4);
      const float corona = 0.7f * std::exp(-(d - 1) / 0.35f) * flicker;
      TColour& p = picture.At(px, py);
      p = {p.r + corona, p.g + corona * 0.45f, p.b + corona * 0.12f, 1};
    }
}

const TMood kMenuMood = {
    1,    Rgb(6, 6, 22), Rgb(14, 8, 34),     Rgb(40, 50, 140), Rgb(110, 40, 130), 0.35f,
    1.1f, 260,           Rgb(200, 210, 255), MenuHorizon};
const TMood kGameMoods[4] = {
    // Classic: a clear midnight-blue sky.
    {2, Rgb(4, 8, 24), Rgb(6, 16, 40), Rgb(30, 70, 150), Rgb(20, 110, 150), 0.42f, 0.9f, 420,
     Rgb(190, 215, 255), RingedPlanet},
    // Advanced: deep green water.
    {3, Rgb(2, 20, 22), Rgb(1, 8, 12), Rgb(20, 110, 90), Rgb(10, 70, 100), 0.3f, 0.7f, 0,
     Rgb(0, 0, 0), SeaLight},
    // Special: a violet nebula.
    {4, Rgb(12, 4, 24), Rgb(20, 6, 30), Rgb(110, 40, 160), Rgb(170, 50, 120), 0.4f, 0.8f, 300,
     Rgb(235, 200, 255), VioletHalo},
    // Crazy: smoke over embers.
    {5, Rgb(10, 4, 4), Rgb(26, 8, 4), Rgb(110, 40, 20), Rgb(70, 30, 30), 0.45f, 0.6f, 0,
     Rgb(0, 0, 0), Embers},
};

// ---- Sparks ----

constexpr int kSparkSize = 64;

// A soft glow with a hot white core and four faint rays; the colour stays the spark's hue out to
// the transparent rim so that filtering never darkens its edge.
TCanvas Spark(TColour hue) {
  const float c = kSparkSize / 2.0f;
  TCanvas spark(kSparkSize, kSparkSize);
  spark.Fill([&](float x, float y) {
    const float dx = (x - c) / c, dy = (y - c) / c;
    const float d2 = dx * dx + dy * dy;
    const float core = Gauss(d2, 0.12f);
    const float halo = 0.55f * Gauss(d2, 0.42f);
    const float rays = 0.35f * (Gauss(dx * dx, 0.035f) + Gauss(dy * dy, 0.035f)) * Gauss(d2, 0.7f);
    // Fades to nothing at the square's edge.
    const float rim = 1 - SmoothStep(0.8f, 1.0f, std::sqrt(d2));
    const float alpha = Clamp01((core + halo + rays) * rim);
    TColour colour = Mix(hue, {1, 1, 1, 1}, Clamp01(core * 1.3f));
    colour.a = alpha;
    return colour;
  });
  return spark;
}

const TColour kSparkHues[4] = {Rgb(110, 200, 255), Rgb(120, 255, 120), Rgb(235, 120, 255),
                               Rgb(255, 150, 50)};

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(
      argc, argv, "gen_textures GAME_DIR", [](const std::vector<std::string>& args) {
        const std::string dir = args[0] + "/";
        WriteBmp24(dir + "data/models/brick.bmp", BrickPicture());
        WriteJpeg(dir + "textures/background.jpg", Background(kMenuMood), 92);
        const char* games[4] = {"bkgrgame", "bkgrgame2", "bkgrgame3", "bkgrgame4"};
        const char* sparks[4] = {"effect", "effect2", "effect3", "effect4"};
        for (int t = 0; t < 4; ++t) {
          WriteJpeg(dir + "textures/" + games[t] + ".jpg", Background(kGameMoods[t]), 92);
          WriteTga32(dir + "textures/" + sparks[t] + ".tga", Spark(kSparkHues[t]));
        }
      });
}
