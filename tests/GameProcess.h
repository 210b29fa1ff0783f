// Running the real program from a test: headless, in a folder of its own, driven by a script.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace vz::test {

struct TRun {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};

// A whole file's bytes (empty when it cannot be read), and a file written with exactly these.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Runs the game binary (or a copy of it) with the arguments; waits for it.
TRun RunGame(const std::string& args);
TRun RunProgram(const std::string& binary, const std::string& args);

// A temporary folder for one test: the player's files under user/, scripts and dumps beside it.
class TGameFolder {
 public:
  TGameFolder();
  ~TGameFolder();
  TGameFolder(const TGameFolder&) = delete;
  TGameFolder& operator=(const TGameFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path User() const { return dir_ / "user"; }
  // "--headless --user-dir <user>"
  std::string Args() const;
  // Writes a script and runs it headless: "--script <file>" plus extra arguments.
  TRun Play(const std::string& script, const std::string& extra = "");
  // A file of the folder, or a dump written there.
  std::string Read(const std::string& name) const;
  nlohmann::json Dump(const std::string& name) const;
  void Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace vz::test
