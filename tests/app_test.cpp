// The real program, headless, end to end: what it writes, what it shows, how it fails.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/RecordingDevice.h"
#include "platform/TextureLoader.h"
#include "tests/GameProcess.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

using test::RunGame;
using test::TRun;

class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vz_app_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string UserArgs() const { return "--headless --user-dir " + (dir_ / "user").string(); }
  fs::path dir_;
};

TEST_F(GameRun, AHeadlessRunLogsItsStartUpInOrderAndShowsTheMenu) {
  const fs::path shot = dir_ / "shot.png";
  const TRun run = RunGame(UserArgs() + " --frames 60 --screenshot " + shot.string());
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const std::string log = test::ReadBytes(dir_ / "user" / "debug.txt");
  const char* milestones[] = {"Convert pictures - done",
                              "InitD3D - done",
                              "AdapterFormat 22",
                              "TextureFormat 21",
                              "Init Vertex Buffers - done",
                              "FillVB + GetOptions - done",
                              "InitModels - done",
                              "SetupLights - done",
                              "LoadFigImages + SetAllMatrices - done",
                              "garbage - done",
                              "Many Texures + InitVBFont - done",
                              "InitDI - done",
                              "DirectSound+DirectMusic - done"};
  std::size_t at = 0;
  for (const char* line : milestones) {
    const std::size_t found = log.find(std::string(line) + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in\n" << log;
    at = found;
  }
  EXPECT_TRUE(fs::exists(dir_ / "user" / "result.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "user" / "result.txt"), 0U);
  EXPECT_NE(test::ReadBytes(dir_ / "user" / "config.ini").find("[Settings]"), std::string::npos);

  TRecordingDevice device;
  TTextureRef picture;
  ASSERT_EQ(LoadTextureFromFile(device, shot.string(), FormatA8R8G8B8, kNoColorKey, &picture),
            kResultOk);
  EXPECT_EQ(picture->Width(), 704);
  EXPECT_EQ(picture->Height(), 528);
  // The menu's background covers the whole view: no clear colour shows anywhere.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{352, 264}, std::pair{701, 525}}) {
    EXPECT_NE(picture->TexelColor(x, y), 0xFF0555A5U) << x << "," << y;
  }
}

TEST_F(GameRun, AMissingDataFileStopsStartUpNamingItAndLeavesThePlayersFilesAlone) {
  for (const char* tree : {"data", "textures"}) {
    fs::create_directories(dir_ / "game" / tree);
    fs::copy(fs::path(VZ_GAME_DIR) / tree, dir_ / "game" / tree, fs::copy_options::recursive);
  }
  fs::remove(dir_ / "game" / "data" / "figimages" / "images.dat");
  const std::string config =
      "[Options]\nRotation Speed=1\n\n[Settings]\nSound volume=4\nMusic Number=3\n";
  std::ofstream(dir_ / "user" / "config.ini", std::ios::binary) << config;

  const TRun run = RunGame(UserArgs() + " --frames 10 --data-dir " + (dir_ / "game").string());
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Output.find("data/figimages/images.dat"), std::string::npos) << run.Output;
  const std::string log = test::ReadBytes(dir_ / "user" / "debug.txt");
  EXPECT_NE(log.find("InitTexturesBreakGameStates - done"), std::string::npos);
  EXPECT_EQ(log.find("LoadFigImages + SetAllMatrices - done"), std::string::npos) << log;
  EXPECT_EQ(test::ReadBytes(dir_ / "user" / "config.ini"), config);
  for (const auto& entry : fs::directory_iterator(dir_ / "user")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "config.ini" || name == "debug.txt" || name == "result.txt") << name;
  }
}

TEST_F(GameRun, HelpAndVersionAnswerAndBadArgumentsAreRefused) {
  const TRun help = RunGame("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Output.find("--headless"), std::string::npos);
  const TRun version = RunGame("--version");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_NE(version.Output.find("Vexel Zuriz"), std::string::npos);
  EXPECT_NE(RunGame("--frames -3").ExitCode, 0);
  EXPECT_NE(RunGame("--no-such-option").ExitCode, 0);
}

}  // namespace
}  // namespace vz
