/*
 * Draws sample pictures of the game's screens from its own data files, using a software
 * rasteriser. TContent is built first and loads every picture, model and font glyph; each view
 * then only reads it, fills a raster of its own and returns the finished picture. Small helpers
 * turn a position, size and look into a render state and world matrix for text, bricks, labels and
 * full-screen quads. The order of the draws matters, because alpha and additive ones mix with what
 * is already there. Sample values are constants or come from a fixed seed, so the same content
 * gives the same picture.
 */
#include "tools/preview/GameViews.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "tools/kit/GlyphLayout.h"
#include "tools/kit/ImageFiles.h"
#include "tools/kit/Noise.h"

namespace vz::content {

namespace {

// Bricks stand on whole numbers, columns 1 to 10 and rows 1 to 20, so the middle is (1 + 10) / 2 =
// 5.5 and (1 + 20) / 2 = 10.5.
constexpr float kCx = 5.5f, kCy = 10.5f;  // the glass centre
constexpr float kDegree = 3.14159265f / 180;

// The brick colour factors of the seven kinds and the garbage grey.
const TColour kBrickTints[8] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0.3f, 0.3f, 0.3f, 1}};

// The order of the names is the order of the result, and the pages pick textures by that position.
// dir must end in a slash, since the name is simply appended.
std::vector<TTexture> LoadPictures(const std::string& dir, std::initializer_list<const char*> names,
                                   bool keyed) {
  std::vector<TTexture> textures;
  for (const char* name : names) {
    const TCanvas picture = ReadPicture(dir + name);
    textures.push_back(keyed ? KeyedPictureTexture(picture) : PictureTexture(picture));
  }
  return textures;
}

}  // namespace

TContent::TContent(const std::string& gameDir) {
  const std::string dir = gameDir + "/";
  BrickPicture = ReadPicture(dir + "data/models/brick.bmp");
  // Tint k belongs to brick number k + 1, so number 8 is the garbage grey.
  for (std::size_t k = 0; k < 8; ++k) Bricks[k] = BrickTexture(BrickPicture, kBrickTints[k]);
  std::ifstream list(dir + "data/models.dat");
  std::string line;
  // The first five lines name the model files, relative to the game folder. Slots 0 to 2 are the
  // brick at its three qualities, slots 3 and 4 the two frames.
  for (std::size_t slot = 0; slot < 5; ++slot) {
    if (!std::getline(list, line))
      throw std::runtime_error("data/models.dat has fewer than 5 lines");
    Models[slot] = ReadModelFile(dir + line);
    Expanded[slot] = ExpandMesh(Models[slot]);
  }
  const std::string t = dir + "textures/";
  MenuBackground = PictureTexture(ReadPicture(t + "background.jpg"));
  const char* backgrounds[4] = {"bkgrgame.jpg", "bkgrgame2.jpg", "bkgrgame3.jpg", "bkgrgame4.jpg"};
  const char* sparks[4] = {"effect.tga", "effect2.tga", "effect3.tga", "effect4.tga"};
  for (std::size_t i = 0; i < 4; ++i) {
    GameBackgrounds[i] = PictureTexture(ReadPicture(t + backgrounds[i]));
    Sparks[i] = PictureTexture(ReadPicture(t + sparks[i]));
  }
  // GameView's states 1, 2 and 3 pick these by state - 1. std::copy does not grow its target, so
  // States must already have room for all three.
  const auto states = LoadPictures(t, {"gameover.bmp", "pause.bmp", "abortgame.bmp"}, false);
  std::copy(states.begin(), states.end(), States.begin());
  MainLabels = LoadPictures(
      t, {"newgame.bmp", "options.bmp", "highscores.bmp", "help.bmp", "exit.bmp"}, false);
  OptionLabels = LoadPictures(
      t, {"sound.bmp", "music.bmp", "rotation.bmp", "quality.bmp", "return.bmp"}, false);
  TypeLabels = LoadPictures(
      t, {"plumix1.bmp", "plumix2.bmp", "plumix3.bmp", "plumix4.bmp", "return2.bmp"}, false);
  // OptionsPage picks from this list by number: 0 is the clockwise label, 3 the medium quality and
  // 5 the slider stripe. A new name belongs at the end.
  Values = LoadPictures(t, {"cw.bmp", "ccw.bmp", "low.bmp", "medium.bmp", "high.bmp", "stripe.bmp"},
                        true);
  Title = KeyedPictureTexture(ReadPicture(t + "name.bmp"));
  for (std::size_t f = 0; f < 4; ++f) {
    Fonts[f] = ReadPicture(dir + "data/fonts/font" + std::to_string(f + 1) + ".bmp");
    // A glyph's width is the distance to the next glyph's start, so the column table needs a 53rd
    // entry to close the last one.
    for (std::size_t g = 0; g < 52; ++g)
      Glyphs[f][g] =
          GlyphTexture(Fonts[f], kGlyphColumns[g], kGlyphColumns[g + 1] - kGlyphColumns[g]);
  }
}

namespace {

// Scales before moving, so the position is in world units and is not itself scaled.
TMatrix Place(float sx, float sy, float x, float y, float z) {
  return MatrixScaling(sx, sy, 1) * MatrixTranslation(x, y, z);
}

// DrawFontText: one glyph quad per character, left-aligned at x, centred on y.
void DrawText(TSoftRaster& raster, const TContent& c, int font, int size, const std::string& text,
              float x, float y, float z, int alpha = 240) {
  TRenderState s;
  s.Lighting = false;
  s.Blend = TBlend::Alpha;
  s.AlphaModulate = true;
  // World units per font column: at size 5 this is 1/60, so a glyph 30 columns wide takes 0.5
  // units.
  const float k = float(size) / 300;
  for (const char ch : text) {
    // A space has no glyph quad and only moves the pen.
    if (ch == ' ') {
      x += k * float(kSpaceColumns);
      continue;
    }
    const int g = GlyphOf(ch);
    // A character without a glyph is dropped and takes no room.
    if (g < 0) continue;
    const float w = float(kGlyphColumns[std::size_t(g) + 1] - kGlyphColumns[std::size_t(g)]);
    s.Texture = &c.Glyphs[std::size_t(font - 1)][std::size_t(g)];
    s.World = Place(k * w, k * float(kFontHeight), x, y, z);
    raster.DrawGlyphQuad(s, {1, 1, 1, float(alpha) / 255});
    x += k * w;
  }
}

// TBrick's Draw with the quality's mesh and texture `number` (1..8).
void DrawBrick(TSoftRaster& raster, const TContent& c, int quality, int number,
               const TMatrix& world, bool specular, float ambient = 69) {
  TRenderState s;
  s.Specular = specular;
  s.AmbientGrey = ambient;
  s.Texture = &c.Bricks[std::size_t(number - 1)];
  // The slider brick in OptionsPage repeats this material, so a change here must be made there
  // too.
  s.Material = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, 60};
  s.World = world;
  DrawMesh(raster, c.Models[std::size_t(quality)], c.Expanded[std::size_t(quality)], s);
}

// A picture on the menu quad with its texture colour alone (backgrounds) or added (the title).
void DrawPicture(TSoftRaster& raster, const TTexture& texture, const TMatrix& world, TBlend blend) {
  TRenderState s;
  s.SelectTexture = true;
  s.Texture = &texture;
  s.World = world;
  s.Blend = blend;
  raster.DrawQuad(s);
}

// The figure shapes used by the views (box row, box column), first turns.
const std::vector<std::pair<int, int>> kFigureCells[8] = {
    {},
    {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
    {{0, 1}, {0, 2}, {1, 1}, {1, 2}},
    {{0, 0}, {0, 1}, {0, 2}, {1, 1}},
    {{0, 1}, {0, 2}, {1, 0}, {1, 1}},
    {{0, 0}, {0, 1}, {1, 1}, {1, 2}},
    {{0, 0}, {0, 1}, {0, 2}, {1, 2}},
    {{0, 0}, {0, 1}, {0, 2}, {1, 0}},
};

// Kind 0 is an empty entry, so kinds 1 to 7 index the table directly. The kind is also the brick
// number, which gives the figure its colour.
void DrawFigure(TSoftRaster& raster, const TContent& c, int kind, float x, float y, float scale) {
  for (const auto& [i, j] : kFigureCells[kind]) {
    // The last term makes the figure shrink towards box cell (2, 2), which stays at x + 2, y - 2
    // at any scale. At scale 0.4 column 0 lands on x + 1.2 and column 2 on x + 2.
    const float bx = x + float(j) * scale + (1 - scale) * 2,
                by = y - float(i) * scale - (1 - scale) * 2;
    DrawBrick(raster, c, 1, kind, MatrixScaling(scale) * MatrixTranslation(bx, by, 0), true);
  }
}

}  // namespace

// gameType runs from 1 to 4 and picks the background, sparks and name. State 0 is a game in play
// with its level and bonus messages; 1 to 3 lay a state picture over it instead.
TCanvas GameView(const TContent& c, int gameType, int state) {
  TSoftRaster raster(kViewWidth, kViewHeight);
  const std::size_t t = std::size_t(gameType - 1);
  // Larger z is further away: the background lies at 5, the bricks at 0 and the messages in front
  // at -1 and -1.5.
  DrawPicture(raster, c.GameBackgrounds[t], Place(36, 26.25f, kCx, kCy, 5), TBlend::Off);
  // The heads-up display with sample figures.
  DrawText(raster, c, 1, 5, "Next:", kCx - 13.3f, kCy + 7.8f, 0);
  DrawText(raster, c, 4, 4, "Scores: 12480", kCx - 13.3f, kCy + 3.0f, 0);
  DrawText(raster, c, 4, 4, "Lines: 57", kCx - 13.3f, kCy + 1.8f, 0);
  DrawText(raster, c, 4, 4, "Level: 6", kCx - 13.3f, kCy + 0.6f, 0);
  DrawText(raster, c, 1, 4, "Speed: 31", kCx - 13.3f, kCy - 1.8f, 0);
  DrawText(raster, c, 1, 4, "Position: 3", kCx - 13.3f, kCy - 3.0f, 0);
  DrawText(raster, c, 1, 5, "Game Time:", kCx + 7.2f, kCy + 7.8f, 0);
  DrawText(raster, c, 4, 5, "05:07", kCx + 8.5f, kCy + 6.6f, 0);
  DrawText(raster, c, 1, 5, "Game Type:", kCx + 7.3f, kCy + 2.3f, 0);
  const char* names[4] = {"Classic", "Advanced", "Special", "Crazy"};
  // DrawText only aligns left, so each name has its own start; the longest, "Advanced", begins
  // furthest left.
  const float nameX[4] = {8.1f, 7.5f, 8.05f, 8.35f};
  DrawText(raster, c, 4, 5, names[t], kCx + nameX[t], kCy + 1.1f, 0);
  DrawText(raster, c, 1, 4, "Next Score: 15020", kCx + 6.7f, kCy - 1.8f, 0);
  DrawText(raster, c, 1, 4, "Best Score: 40210", kCx + 6.7f, kCy - 3.0f, 0);
  // Types 2 and 4 differ in three places that must agree: these two lines, the frame in slot 4 and
  // the two garbage rows.
  if (gameType % 2 == 0) {
    DrawText(raster, c, 3, 4, "Time left: 17", kCx + 6.8f, kCy - 5.3f, 0);
    DrawText(raster, c, 3, 4, "Lines Added: 4", kCx + 6.8f, kCy - 6.5f, 0);
  }
  // Game over shows neither figure. Otherwise the falling kind is 3 + gameType, 4 to 7, and the
  // small one is gameType, so both stay inside the shape table.
  if (state != 1) {
    DrawFigure(raster, c, 3 + gameType, 4, 14, 1);
    DrawFigure(raster, c, gameType, -6, 18, 0.4f);
  }
  // The frame: additive, without the point light.
  {
    TRenderState s;
    s.Specular = true;
    s.PointLight = false;
    s.Blend = TBlend::Additive;
    s.World = Place(1.03f, 0.98f, kCx, kCy, -0.3f);
    const std::size_t slot = gameType % 2 == 1 ? 3 : 4;
    DrawMesh(raster, c.Models[slot], c.Expanded[slot], s);
  }
  // A sample stack: garbage rows at the bottom for the types that push them in.
  TRandom random(std::uint64_t(gameType) * 31);
  const int garbage = gameType % 2 == 0 ? 2 : 0;
  // The stack and the sparks draw from one generator in turn, so one more or one fewer call here
  // changes everything after it.
  for (int row = 1; row <= 8; ++row) {
    // One column in each row is left empty, so no row is ever complete.
    const int hole = random.Below(10) + 1;
    for (int col = 1; col <= 10; ++col) {
      // Rows 5 to 8 thin out: row 5 loses a brick when the draw is below 3 of 10, row 8 when it is
      // below 6. The hole and the lower rows skip that draw.
      if (col == hole || (row > 4 && random.Below(10) < row - 2)) continue;
      const int number = row <= garbage ? 8 : random.Below(7) + 1;
      DrawBrick(raster, c, 1, number, MatrixTranslation(float(col), float(row), 0), true);
    }
  }
  // Sparks of a hard drop, fading up the column.
  {
    TRenderState s;
    s.Lighting = false;
    s.Blend = TBlend::Alpha;
    s.AlphaModulate = true;
    s.Texture = &c.Sparks[t];
    for (int k = 0; k < 12; ++k) {
      s.World = MatrixTranslation(4.5f + random.Range(-0.6f, 0.6f), 10 + float(k) * 0.7f, 0);
      // Alpha falls by 20 a step, from 255 at the lowest spark to 35 at the twelfth.
      raster.DrawQuad(s, {1, 1, 1, (255 - float(k) * 20) / 255});
    }
  }
  if (state > 0) {
    TRenderState s;
    s.Lighting = false;
    s.Texture = &c.States[std::size_t(state - 1)];
    // The height is 14 / 5.4, the same proportion the menu labels use. Turning before moving keeps
    // the picture centred on the glass.
    s.World = MatrixScaling(14, 2.5925925f, 1) * MatrixRotationY(2 * kDegree) *
              MatrixTranslation(kCx, kCy, -1);
    raster.DrawQuad(s);
  } else {
    DrawText(raster, c, 4, 7, "Level 6", kCx - 2.7f, kCy + 6.6f, -1.5f, 230);
    DrawText(raster, c, 2, 4, "Bonus 600", kCx - 2.0f, kCy + 5.9f, -1.5f, 230);
  }
  return raster.Picture();
}

namespace {

// A menu label on row `row` (1..5) of a page: selected ones wider and lit brighter.
void DrawLabel(TSoftRaster& raster, const TTexture& texture, float dx, int row, bool selected,
               float wobble) {
  TRenderState s;
  s.Specular = false;
  s.AmbientGrey = selected ? 202 : 101;
  s.Texture = &texture;
  // The selected label is a tenth wider, and its height follows through the 5.4 ratio. Rows are
  // 2.5 apart, from 2.8 above the centre down to 7.2 below it.
  const float w = selected ? 11.55f : 10.5f;
  s.World = MatrixScaling(w, w / 5.4f, 1) * MatrixRotationY(wobble * kDegree) *
            MatrixTranslation(kCx + dx, kCy + 2.8f - 2.5f * float(row - 1), 0);
  raster.DrawQuad(s);
}

void DrawTitle(TSoftRaster& raster, const TContent& c) {
  DrawPicture(raster, c.Title, Place(20, 2.6f, kCx, kCy + 7.9f + 1.0f / 3, 0), TBlend::Additive);
}

void DrawMenuBrick(TSoftRaster& raster, const TContent& c, float dx, float dy, float z,
                   float ambient) {
  DrawBrick(raster, c, 1, 2,
            MatrixRotationY(35 * kDegree) * MatrixTranslation(kCx + dx, kCy + dy, z), false,
            ambient);
}

// Turn about the upright axis in degrees, one fixed value per row.
const float kWobbles[5] = {1.2f, -0.6f, 1.8f, -1.4f, 0.3f};

// Rows count from 1 and labels must hold at least five textures. The selected row also gets a
// brick on either side.
void ItemPage(TSoftRaster& raster, const TContent& c, const std::vector<TTexture>& labels,
              int selected) {
  DrawTitle(raster, c);
  for (int row = 1; row <= 5; ++row) {
    DrawLabel(raster, labels[std::size_t(row - 1)], 0, row, row == selected, kWobbles[row - 1]);
    if (row == selected) {
      // Half a unit below the label's own centre, which uses 2.8.
      const float dy = 2.3f - 2.5f * float(row - 1);
      DrawMenuBrick(raster, c, -8, dy, 0, 202);
      DrawMenuBrick(raster, c, 8, dy, 0, 202);
    }
  }
}

void OptionsPage(TSoftRaster& raster, const TContent& c) {
  DrawTitle(raster, c);
  const int selected = 1;
  // Sample slider positions for rows 1 and 2. Rows 3 and 4 show a value picture, and row 5 has
  // only its label.
  const int volumes[2] = {6, 3};
  for (int row = 1; row <= 5; ++row) {
    const bool sel = row == selected;
    const float wobble = kWobbles[row - 1];
    DrawLabel(raster, c.OptionLabels[std::size_t(row - 1)], -5, row, sel, wobble);
    const float dy = 2.8f - 2.5f * float(row - 1);
    const float ambient = sel ? 202 : 101;
    TRenderState s;
    s.AmbientGrey = ambient;
    // The same turn as the row's label, so the label and its value tilt together.
    const TMatrix turn = MatrixRotationY(wobble * kDegree);
    if (row <= 2) {
      s.Texture = &c.Values[5];
      s.Blend = TBlend::Alpha;
      // The plain numbers are 10.5 over the same divisors: 10.5 / 1.3 = 8.076923 and 10.5 / 6.4 =
      // 1.640625. Change both sides of the choice together.
      const float sx = sel ? 11.55f / 1.3f : 8.076923f, sy = sel ? 11.55f / 6.4f : 1.640625f;
      s.World = MatrixScaling(sx, sy, 1) * turn * MatrixTranslation(kCx + 7, kCy + dy, 0);
      raster.DrawQuad(s);
      const int v = volumes[row - 1];
      // The wider selected stripe needs a longer step. Volume 6 on row 1 puts the brick at 3.27 +
      // 4.98 = 8.25, volume 3 on row 2 at 3.67 + 2.274 = 5.944.
      const float markX = sel ? 3.27f + 0.83f * float(v) : 3.67f + 0.758f * float(v);
      // The slider brick is added onto the stripe.
      TRenderState b;
      // Set up by hand because DrawBrick offers no choice of blend.
      b.Specular = false;
      b.AmbientGrey = ambient;
      b.Blend = TBlend::Additive;
      b.Texture = &c.Bricks[1];
      b.Material = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, 60};
      b.World =
          MatrixRotationY(35 * kDegree) * MatrixTranslation(kCx + markX, kCy + dy - 0.45f, 0.25f);
      DrawMesh(raster, c.Models[1], c.Expanded[1], b);
    } else if (row <= 4) {
      s.Texture = &c.Values[row == 3 ? 0 : 3];
      const float sx = sel ? 11.55f / 2.6f : 4.0384617f, sy = sel ? 11.55f / 5.4f : 1.9444444f;
      s.World = MatrixScaling(sx, sy, 1) * turn * MatrixTranslation(kCx + 5.1f, kCy + dy, 0);
      raster.DrawQuad(s);
    }
    // One brick only, on the left; the values take up the right side.
    if (sel) DrawMenuBrick(raster, c, -12, dy - 0.5f, 0, ambient);
  }
}

void HighScorePage(TSoftRaster& raster, const TContent& c) {
  DrawText(raster, c, 4, 10, "---------------------------", kCx - 10.3f, kCy + 6.7f, 0);
  DrawText(raster, c, 4, 10, "---------------------------", kCx - 10.3f, kCy - 7.3f, 0);
  {
    TRenderState s;
    s.Lighting = false;
    s.Blend = TBlend::Alpha;
    s.AlphaModulate = true;  // as the text drawn before it leaves the stage
    s.World = Place(21, 21, kCx, kCy, 0);
    raster.DrawQuad(s, {70 / 255.0f, 155 / 255.0f, 70 / 255.0f, 127 / 255.0f});
  }
  DrawText(raster, c, 2, 10, "High scores", kCx - 6, kCy + 8.7f, 0);
  DrawText(raster, c, 4, 7, "Classic", kCx - 3, kCy + 5.8f, 0);
  const char* players[10] = {"Zoe",           "Marek", "Ines", "Tobias", "Anouk",
                             "Jo-Ann O'Neil", "Kai",   "Lea",  "Ravi",   "Noname"};
  const int points[10] = {40210, 35880, 29120, 20450, 15020, 12000, 9800, 4650, 1200, 0};
  for (int i = 1; i <= 10; ++i) {
    // Ten rows from 4.3 above the centre to 6.5 below it, which keeps them between the dashed
    // rules at +6.7 and -7.3.
    const float y = kCy + 5.5f - 1.2f * float(i);
    // The first three places are set in font 2; below them names use font 1 and points font 4.
    DrawText(raster, c, i <= 3 ? 2 : 1, 6, players[i - 1], kCx - 10, y, 0);
    DrawText(raster, c, i <= 3 ? 2 : 4, 6, std::to_string(points[i - 1]), kCx + 6.7f, y, 0);
  }
  DrawText(raster, c, 2, 7, "Press Esc to exit", kCx - 6, kCy - 9, 0);
}

}  // namespace

// Page 0 is the main menu, 1 the options and 3 the high scores. Any other number, 2 included,
// gives the game type page with its second row selected.
TCanvas MenuView(const TContent& c, int page) {
  TSoftRaster raster(kViewWidth, kViewHeight);
  DrawPicture(raster, c.MenuBackground, Place(36, 26.25f, kCx, kCy, 5), TBlend::Off);
  switch (page) {
    case 0:
      ItemPage(raster, c, c.MainLabels, 1);
      break;
    case 1:
      OptionsPage(raster, c);
      break;
    case 3:
      HighScorePage(raster, c);
      break;
    default:
      ItemPage(raster, c, c.TypeLabels, 2);
      break;
  }
  return raster.Picture();
}

TCanvas BrickView(const TContent& c) {
  // A close look (the view narrowed threefold) at bricks standing in the glass plane.
  TSoftRaster raster(kViewWidth, kViewHeight, 3);
  // Used after the scale and before the move, so each brick turns about its own centre.
  const TMatrix turn = MatrixRotationY(-30 * kDegree) * MatrixRotationX(25 * kDegree);
  const int colours[3] = {2, 5, 7};
  // The three qualities side by side, each in its own colour so they are easy to tell apart.
  for (int q = 0; q < 3; ++q)
    DrawBrick(
        raster, c, q, colours[q],
        MatrixScaling(1.3f) * turn * MatrixTranslation(kCx - 2.2f + 2.2f * float(q), kCy + 0.8f, 0),
        true);
  // All eight brick numbers at quality 2, spaced evenly from 2.8 left of the centre to 2.8 right
  // of it.
  for (int k = 1; k <= 8; ++k)
    DrawBrick(raster, c, 2, k,
              MatrixScaling(0.55f) * turn *
                  MatrixTranslation(kCx - 2.8f + 0.8f * float(k - 1), kCy - 1.8f, 0),
              true);
  return raster.Picture();
}

// slot is an index into Models; GameView uses 3 and 4 for frames. Unturned, the frame has the
// scale and place it has there, so the fit around the glass can be judged.
TCanvas FrameView(const TContent& c, int slot, bool turned) {
  TSoftRaster raster(kViewWidth, kViewHeight);
  TRenderState s;
  s.Specular = true;
  s.PointLight = false;
  s.Blend = TBlend::Additive;
  s.World = MatrixScaling(1.03f, 0.98f, 1) *
            (turned ? MatrixRotationY(50 * kDegree) * MatrixRotationX(20 * kDegree) *
                          MatrixTranslation(kCx, kCy, 4)
                    : MatrixTranslation(kCx, kCy, -0.3f));
  DrawMesh(raster, c.Models[std::size_t(slot)], c.Expanded[std::size_t(slot)], s);
  // The steps of 9 and 19 visit only the corner cells: columns 1 and 10, rows 1 and 20.
  if (!turned)
    for (int col = 1; col <= 10; col += 9)
      for (int row = 1; row <= 20; row += 19)
        DrawBrick(raster, c, 1, 4, MatrixTranslation(float(col), float(row), 0), true);
  return raster.Picture();
}

TCanvas FontView(const TContent& c, int width, int height) {
  // A flat view: the camera's plane at z 0 spans 27.7 x 20.8 units; place lines from the top.
  TSoftRaster raster(width, height);
  // Written straight into the raster's picture, so it must come before the text, which it would
  // otherwise overwrite.
  for (int px = 0; px < width; ++px)
    for (int py = 0; py < height; ++py) {
      // A dark ground that is not flat black, so a pale or dark fringe would show.
      const float shade = 0.06f + 0.05f * float(px) / float(width);
      raster.Picture().At(px, py) = {shade, shade, shade * 1.4f, 1};
    }
  const std::string lines[3] = {"VEXEL ZURIZ 0123456789", "SCORES: 12,480! <A+B=C> 'Q' \"X\"",
                                "HI-SCORE / LEVEL | 99? @ $5.00"};
  // Twelve lines, three for each font, run from 9 above the centre to 9 - 11 × 1.45 = -6.95.
  float y = kCy + 9;
  for (int f = 1; f <= 4; ++f)
    for (const std::string& text : lines) {
      // Full alpha in place of the default 240, so the glyph colours are not dimmed.
      DrawText(raster, c, f, 5, text, kCx - 13.3f, y, 0, 255);
      y -= 1.45f;
    }
  return raster.Picture();
}

}  // namespace vz::content
