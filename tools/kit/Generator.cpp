/*
 * Runs a generator body between an argument count check, which exits with 2, and a catch that
 * turns standard exceptions into exit code 1.
 */
#include "tools/kit/Generator.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vz::content {

int RunGenerator(int argc, char** argv, const std::string& usage,
                 const std::function<void(const std::vector<std::string>& args)>& body) {
  const std::string name = usage.substr(0, usage.find(' '));
  // Counts one argument per space, so usage needs single spaces: "gen_fonts GAME_DIR" has one and
  // expects one.
  const auto expected = std::size_t(std::count(usage.begin(), usage.end(), ' '));
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (args.size() != expected) {
    std::fprintf(stderr, "usage: %s\n", usage.c_str());
    return 2;
  }
  try {
    body(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace vz::content
