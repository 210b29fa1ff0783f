// Writes the review sheet of the generated content: a PNG outside the game's data tree showing
// every picture, text in the four fonts, the meshes, and the game and menu screens drawn from
// the generated files by a small software renderer that follows the game's drawing steps.
// Each section and each tile is also written on its own into a folder beside the sheet (named
// after it), for a closer look.
//
// Usage: gen_contact_sheet GAME_DIR SHEET.png
#include <filesystem>
#include <string>
#include <vector>

#include "tools/kit/Canvas.h"
#include "tools/kit/Generator.h"
#include "tools/kit/ImageFiles.h"
#include "tools/kit/Lettering.h"
#include "tools/preview/GameViews.h"

namespace vz::content {
namespace {

constexpr int kSheetWidth = 2700, kGap = 20;
const TColour kGround = Rgb(36, 36, 42);

// Picture carries no caption: the tile's own PNG is the bare picture, and the caption is painted
// only when its section is rendered.
struct TTile {
  TCanvas Picture;
  std::string Caption;
};

// A section: a heading and tiles laid out left to right, wrapping.
struct TSection {
  std::string Heading;
  std::vector<TTile> Tiles;
};

// Renders a section in two passes, because the canvas needs its final height before anything can
// be drawn on it. The two typefaces are set up once with the writer and Render changes no members,
// so one writer serves every section.
class TSheetWriter {
 public:
  TSheetWriter() : Face_(DisplayFacePath(kDisplayRegular)), Bold_(DisplayFacePath(kDisplayBold)) {}

  TCanvas Render(const TSection& section) const {
    // Lay out first to know the height.
    struct TPlaced {
      int x, y;
      // Points into the section's own tiles, which outlive the call, so placing a tile copies no
      // picture.
      const TTile* Tile;
    };
    std::vector<TPlaced> placed;
    int x = kGap, y = 60, rowHeight = 0;
    for (const TTile& tile : section.Tiles) {
      // A tile wraps when it would cross column 2680. Two tiles 1300 wide fit, at 20 and 1340
      // (ending at 2640), and a third starts a new row. The x > kGap test leaves a tile too wide
      // for any row where it is, instead of putting an empty row above it.
      if (x + tile.Picture.Width() > kSheetWidth - kGap && x > kGap) {
        x = kGap;
        // The 34 rows under the tallest picture hold the captions, which start 4 rows below their
        // own pictures.
        y += rowHeight + 34;
        rowHeight = 0;
      }
      placed.push_back({x, y, &tile});
      x += tile.Picture.Width() + kGap;
      rowHeight = std::max(rowHeight, tile.Picture.Height());
    }
    // y is the top of the last row here, so that row's height and 44 rows for its captions are
    // still to be added. A section without tiles comes out 60 + 0 + 44 = 104 rows high.
    TCanvas out(kSheetWidth, y + rowHeight + 44, kGround);
    out.Paint(Bold_.Line(section.Heading, 30, kSheetWidth, 50, kGap, 38), Rgb(235, 235, 240));
    for (const TPlaced& p : placed) {
      out.Draw(p.Tile->Picture, p.x, p.y);
      const TMask caption =
          Face_.Line(p.Tile->Caption, 16, p.Tile->Picture.Width() + 200, 24, 0, 17);
      out.Paint(caption, Rgb(190, 190, 200), p.x, p.y + p.Tile->Picture.Height() + 4);
    }
    return out;
  }

 private:
  TTypeface Face_, Bold_;
};

// Expects parts kSheetWidth wide, as Render makes them, and sums their heights first because the
// canvas is created at its full size.
TCanvas Stacked(const std::vector<TCanvas>& parts) {
  int height = 0;
  for (const TCanvas& p : parts) height += p.Height();
  TCanvas out(kSheetWidth, height, kGround);
  int y = 0;
  for (const TCanvas& p : parts) {
    out.Draw(p, 0, y);
    y += p.Height();
  }
  return out;
}

// A picture scaled to `width`, keeping its shape.
TCanvas Thumb(const TCanvas& picture, int width) {
  // Multiplying before dividing keeps the integer result accurate: 1024 x 768 at width 520 gives
  // 768 * 520 / 1024 = 390. The lower limit of 1 keeps a very flat picture from losing its only
  // row.
  return Resized(picture, width, std::max(1, picture.Height() * width / picture.Width()));
}

// A picture with alpha shown over a checkerboard, so its transparency shows.
TCanvas OnChecker(const TCanvas& picture, int scale) {
  TCanvas out(picture.Width() * scale, picture.Height() * scale);
  out.Fill([&](float x, float y) {
    // The squares are 8 pixels of the enlarged output, whatever the scale: (10, 3) gives 1 + 0,
    // which is odd, so the lighter colour.
    const bool dark = (int(x) / 8 + int(y) / 8) % 2 == 0;
    return dark ? Rgb(20, 20, 24) : Rgb(70, 70, 80);
  });
  TCanvas big(out.Width(), out.Height());
  // Integer division repeats each source pixel as a block without blending: at scale 2, columns 4
  // and 5 both read source column 2.
  big.Fill([&](float x, float y) { return picture.At(int(x) / scale, int(y) / scale); });
  out.Draw(big, 0, 0);
  return out;
}

// The order of the pushes fixes the file names main writes, since sections and tiles are numbered
// from 1 in that order. The ninth tile of the sixth section, pause.bmp, becomes 6-9.png, and
// inserting a section or tile renumbers those after it.
std::vector<TSection> Sections(const std::string& dir, const TContent& content) {
  std::vector<TSection> sections;
  const char* types[4] = {"Classic", "Advanced", "Special", "Crazy"};
  const char* states[4] = {"", " + game over", " + pause", " + abort question"};
  TSection game{"Game screens (software-rendered from the generated files)", {}};
  for (int t = 1; t <= 4; ++t) {
    // Pairs types 1, 2, 3, 4 with states 0, 3, 2, 1, so four views show each type and each state
    // once. Types 3 and 4 get a state 0 view after the loop.
    const int state = t == 1 ? 0 : t == 2 ? 3 : t == 3 ? 2 : 1;
    game.Tiles.push_back({GameView(content, t, state), std::string(types[t - 1]) + states[state]});
  }
  game.Tiles.push_back({GameView(content, 3, 0), "Special, running"});
  game.Tiles.push_back({GameView(content, 4, 0), "Crazy, running"});
  sections.push_back(std::move(game));

  TSection menu{"Menu pages", {}};
  menu.Tiles.push_back({MenuView(content, 0), "main page"});
  menu.Tiles.push_back({MenuView(content, 1), "options page"});
  menu.Tiles.push_back({MenuView(content, 4), "game-type page"});
  menu.Tiles.push_back({MenuView(content, 3), "high scores (fonts on the panel)"});
  sections.push_back(std::move(menu));

  TSection meshes{"Meshes", {}};
  meshes.Tiles.push_back({BrickView(content), "bricks: low, medium, high; eight colours (high)"});
  meshes.Tiles.push_back({FrameView(content, 3, false), "frame A (slot 3) as placed"});
  meshes.Tiles.push_back({FrameView(content, 3, true), "frame A turned"});
  meshes.Tiles.push_back({FrameView(content, 4, false), "frame B (slot 4) as placed"});
  meshes.Tiles.push_back({FrameView(content, 4, true), "frame B turned"});
  sections.push_back(std::move(meshes));

  const std::string t = dir + "/textures/";
  TSection backgrounds{"Backgrounds (JPEG)", {}};
  for (const char* name : {"background", "bkgrgame", "bkgrgame2", "bkgrgame3", "bkgrgame4"})
    backgrounds.Tiles.push_back(
        {Thumb(ReadPicture(t + name + ".jpg"), 520), std::string(name) + ".jpg"});
  sections.push_back(std::move(backgrounds));

  TSection labels{"Menu labels", {}};
  for (const char* name :
       {"newgame", "options", "highscores", "help", "exit", "sound", "music", "rotation", "quality",
        "return", "plumix1", "plumix2", "plumix3", "plumix4", "return2"})
    labels.Tiles.push_back(
        {Thumb(ReadPicture(t + name + ".bmp"), 420), std::string(name) + ".bmp"});
  sections.push_back(std::move(labels));

  TSection pictures{"Values, stripe, title, state pictures, sparks, brick", {}};
  for (const char* name : {"cw", "ccw", "low", "medium", "high"})
    pictures.Tiles.push_back(
        {Thumb(ReadPicture(t + name + ".bmp"), 208), std::string(name) + ".bmp"});
  pictures.Tiles.push_back({ReadPicture(t + "stripe.bmp"), "stripe.bmp"});
  pictures.Tiles.push_back({ReadPicture(t + "name.bmp"), "name.bmp"});
  for (const char* name : {"gameover", "pause", "abortgame"})
    pictures.Tiles.push_back(
        {Thumb(ReadPicture(t + name + ".bmp"), 810), std::string(name) + ".bmp"});
  for (const char* name : {"effect", "effect2", "effect3", "effect4"})
    pictures.Tiles.push_back(
        {OnChecker(ReadPicture(t + name + ".tga"), 2), std::string(name) + ".tga"});
  pictures.Tiles.push_back({content.BrickPicture, "brick.bmp"});
  sections.push_back(std::move(pictures));

  TSection fonts{"Fonts", {}};
  fonts.Tiles.push_back(
      {FontView(content, 1300, 975), "text in fonts 1 to 4 (size 5), as the game draws it"});
  // Fonts is indexed from 0 while the captions count from 1, so Fonts[0] is labelled font1.bmp.
  for (int f = 0; f < 4; ++f)
    fonts.Tiles.push_back({content.Fonts[std::size_t(f)], "font" + std::to_string(f + 1) + ".bmp"});
  sections.push_back(std::move(fonts));
  return sections;
}

}  // namespace
}  // namespace vz::content

int main(int argc, char** argv) {
  using namespace vz::content;
  return RunGenerator(
      argc, argv, "gen_contact_sheet GAME_DIR SHEET.png", [](const std::vector<std::string>& args) {
        const TContent content(args[0]);
        const TSheetWriter writer;
        std::vector<TCanvas> parts;
        const std::filesystem::path sheet(args[1]);
        // For out/sheet.png this is out/sheet, so the first section goes to out/sheet/1.png and
        // its first tile to out/sheet/1-1.png.
        const std::filesystem::path folder = sheet.parent_path() / sheet.stem();
        int n = 0;
        for (const TSection& section : Sections(args[0], content)) {
          parts.push_back(writer.Render(section));
          const std::string prefix = (folder / std::to_string(++n)).string();
          WritePng(prefix + ".png", parts.back());
          for (std::size_t k = 0; k < section.Tiles.size(); ++k)
            WritePng(prefix + "-" + std::to_string(k + 1) + ".png", section.Tiles[k].Picture);
        }
        // Comes last because stacking needs every rendered section, which is why parts keeps them
        // all.
        WritePng(sheet.string(), Stacked(parts));
      });
}
