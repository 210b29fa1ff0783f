// Process entry. For now the program loads the rule data it has and reports what the build
// contains; the window and the game loop sit on top of this.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "game/GameState.h"
#include "platform/Errors.h"
#include "scene/FigShapes.h"

int main(int argc, char** argv) {
  // Data files are found relative to the game directory, the executable's folder.
  if (argc > 0) {
    std::error_code ec;
    const auto dir = std::filesystem::absolute(argv[0], ec).parent_path();
    if (!ec) std::filesystem::current_path(dir, ec);
  }
  try {
    vz::LoadFigImages();
    vz::CreateRuleObjects();
    vz::NewGame();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
    return 1;
  }
  std::printf("Vexel Zuriz %s\n", VZ_VERSION);
  std::printf("  figure shapes: 7 kinds x 4 turns loaded from %s\n", vz::kFigImagesFile);
  std::printf("  glass: %d x %d cells, a new game is ready\n", vz::kGlassCols, vz::kGlassRows);
  std::printf("  the window, scene, menus and sound are not part of this build yet\n");
  return 0;
}
