// Converts the JPEG backgrounds of an installed data tree into the bitmaps the game loads, with
// the game's own first-start conversion. An installed tree is read-only to its players, so the
// install does once what a portable copy does on its first start.
//
// Usage: convert_pictures GAME_DIR
#include <cstdio>
#include <exception>
#include <filesystem>

#include "scene/GameScene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: convert_pictures GAME_DIR\n");
    return 2;
  }
  try {
    std::filesystem::current_path(argv[1]);
    vz::ConvertPictures();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "convert_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
