/*
 * Runs a program through the shell and hands back its output and exit code, and gives a test a
 * scratch folder to run the game in. TGameFolder::Play writes the script into that folder, builds
 * the command line and goes through RunGame to RunProgram, which blocks until the output ends.
 * Files the game leaves in the folder are then read back with Read or Dump.
 */
#include "tests/GameProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vz::test {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that did not open yields no characters here, so the result is simply empty.
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TRun RunGame(const std::string& args) { return RunProgram(VZ_GAME_BINARY, args); }

TRun RunProgram(const std::string& binary, const std::string& args) {
  const std::string command = binary + " " + args + " 2>&1";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.Output += buffer.data();
  const int status = pclose(pipe);
  // A process that did not exit normally gives -1, the same code a failed popen leaves in the
  // fresh TRun.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // In the test's log, which is shown when the test fails: what a run that did not end well said.
  if (run.ExitCode != 0) {
    std::fprintf(stderr, "[%s exited with %d]\n%s", command.c_str(), run.ExitCode,
                 run.Output.c_str());
  }
  return run;
}

TGameFolder::TGameFolder() {
  static int counter = 0;
  // Process id, counter and test name keep folders apart, as in vz_game_4242_0_Name;
  // current_test_info() is null outside a running test, so construct this only inside one.
  dir_ = fs::temp_directory_path() /
         ("vz_game_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "user");
}

TGameFolder::~TGameFolder() {
  std::error_code ec;
  // Restores the owner's rights first, since a folder made read-only could not be emptied; the
  // error_code overloads keep the destructor from throwing.
  fs::permissions(dir_ / "user", fs::perms::owner_all, ec);
  fs::remove_all(dir_, ec);
}

// A small window keeps the software renderer quick; the pictures' tests choose their own size.
std::string TGameFolder::Args() const {
  return "--headless --window 320x240 --user-dir " + User().string();
}

TRun TGameFolder::Play(const std::string& script, const std::string& extra) {
  const fs::path file = dir_ / "script.txt";
  Write("script.txt", script);
  return RunGame(Args() + " --script " + file.string() + " " + extra);
}

std::string TGameFolder::Read(const std::string& name) const { return ReadBytes(dir_ / name); }

nlohmann::json TGameFolder::Dump(const std::string& name) const {
  const std::string text = Read(name);
  // A missing or empty file becomes an empty object, where parse would throw; malformed text still
  // throws.
  if (text.empty()) return nlohmann::json::object();
  return nlohmann::json::parse(text);
}

void TGameFolder::Write(const std::string& name, const std::string& text) const {
  WriteBytes(dir_ / name, text);
}

}  // namespace vz::test
