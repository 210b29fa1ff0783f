// Running content generators from a test: each one writes its files into a folder given on its
// command line.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>

namespace vz::test {

// Every file the generators write into a fresh folder, by path relative to it, with its bytes;
// empty when a generator fails.
inline std::map<std::string, std::string> RunGenerators(
    std::initializer_list<const char*> generators, const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::map<std::string, std::string> files;
  for (const char* generator : generators) {
    const std::string command = std::string(generator) + " " + dir.string();
    if (std::system(command.c_str()) != 0) return {};
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::filesystem::relative(entry.path(), dir).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Runs the generators twice into fresh folders under the test's temporary folder; returns both
// runs' files (the folders are removed again).
inline std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>>
RunGeneratorsTwice(std::initializer_list<const char*> generators, const std::string& name) {
  const std::filesystem::path root =
      std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
  auto first = RunGenerators(generators, root / "0");
  auto second = RunGenerators(generators, root / "1");
  std::filesystem::remove_all(root);
  return {std::move(first), std::move(second)};
}

}  // namespace vz::test
