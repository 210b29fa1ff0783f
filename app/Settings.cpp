#include "app/Settings.h"

#include <algorithm>
#include <filesystem>

#include "audio/Music.h"
#include "audio/Sound.h"
#include "common/DebugLog.h"
#include "game/ActionKeys.h"
#include "game/GameState.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Terminal.h"
#include "scene/GameScene.h"

namespace vz {

TDisplayOptions DisplayOptions;

namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kSettings = "Settings";
constexpr const char* kKeys = "Keys";
// In the data tree: what a first start's config.ini holds.
constexpr const char* kDefaultSettings = "data/default-config.ini";

struct TResolution {
  int Width, Height;
};
constexpr TResolution kResolutions[] = {{1600, 1200}, {1280, 960}, {1152, 864},
                                        {1024, 768},  {800, 600},  {640, 480},
                                        {512, 384},   {400, 300},  {320, 240}};

constexpr float kRotationSpeeds[] = {0.75F, 1.15F, 1.55F};
constexpr int kSideRepeatIntervals[] = {340, 250, 170};

// Index 0..2 of a three-step option; anything else counts as 0.
std::size_t Step(int value) {
  return value >= 0 && value <= 2 ? static_cast<std::size_t>(value) : 0;
}

}  // namespace

std::string ConfigPath() { return ConfigFile("config.ini"); }

void CopyDefaultSettings() {
  const std::string path = ConfigPath();
  std::error_code ec;
  // A link to a file not made yet is the player's choice of place: the save follows it.
  if (std::filesystem::exists(path, ec) || ec) return;
  if (const auto text = ReadFileIfExists(kDefaultSettings)) WriteFileAtomically(path, *text);
}

bool ReadFullScreenOption() {
  return TIniFile(ConfigPath()).ReadInteger(kOptions, "FullScreen", 0) == 1;
}

void ReadOptions() {
  const TIniFile ini(ConfigPath());
  TDisplayOptions& d = DisplayOptions;
  if (ini.ReadInteger(kOptions, "FullScreen", 0) == 1) {
    if (ini.ReadInteger(kOptions, "Use desktop settings", 0) == 1) {
      d.ResolutionWidth = 0;
      d.ResolutionHeight = 0;
    } else {
      const int r = ini.ReadInteger(kOptions, "Resolution", 0);
      if (r >= 0 && r <= 8) {
        d.ResolutionWidth = kResolutions[r].Width;
        d.ResolutionHeight = kResolutions[r].Height;
      }
    }
  }
  d.FullScreen = ini.ReadInteger(kOptions, "FullScreen", 0) == 1;
  // Our own key, on unless the player writes 0.
  d.VSync = ini.ReadInteger(kOptions, "VSync", 1) != 0;
  GameState.RotationSpeed = kRotationSpeeds[Step(ini.ReadInteger(kOptions, "Rotation Speed", 0))];
  GameState.SideRepeatInterval =
      kSideRepeatIntervals[Step(ini.ReadInteger(kOptions, "Keys Sensetive", 0))];
}

void ReadKeyBindings() {
  const TIniFile ini(ConfigPath());
  // What is wrong with the player's keys is said on the terminal and in the debug log.
  const auto tell = [&](const std::string& what) {
    const std::string note = ini.Path() + ": [Keys] " + what;
    PrintMessage(note);
    DebugLog(note);
  };
  ActionKeys = StandardActionKeys();
  for (int a = 0; a < kActionCount; ++a) {
    const auto action = static_cast<TAction>(a);
    const auto value = ini.ReadString(kKeys, ActionName(action));
    if (!value) continue;
    if (const auto codes = ParseKeyList(*value)) {
      ActionKeys[action] = *codes;
      continue;
    }
    const std::string name = ActionName(action);
    tell(name + "=" + Quoted(*value) + " names no key; " + name + " stays on " +
         FormatKeyList(ActionKeys[action]));
  }
  // One press of such a key does both actions: worth a word before the player wonders why.
  for (const std::string& clash : KeyClashes(ActionKeys)) tell("clash: " + clash);
}

void ReadSettings() {
  const TIniFile ini(ConfigPath());
  Music.Volume = std::clamp(ini.ReadInteger(kSettings, "Music volume", 0), 0, 9);
  SoundEffects.Volume = std::clamp(ini.ReadInteger(kSettings, "Sound volume", 0), 0, 9);
  GameState.TurnForward = ini.ReadInteger(kSettings, "Rotation", 0) == 1 ? 1 : 0;
  const int quality = ini.ReadInteger(kSettings, "Brick Quality", 0);
  if (quality >= 1 && quality <= 3) Scene.BrickQuality = static_cast<std::uint8_t>(quality - 1);
  Music.StartTheme = std::clamp(ini.ReadInteger(kSettings, "Music Number", 0), 0, kThemeCount - 1);
}

void WriteSettings() {
  // Read the file anew, so that whatever else it holds now is kept.
  TIniFile ini(ConfigPath());
  ini.WriteInteger(kSettings, "Music volume", Music.Volume);
  ini.WriteInteger(kSettings, "Sound volume", SoundEffects.Volume);
  ini.WriteInteger(kSettings, "Rotation", GameState.TurnForward);
  ini.WriteInteger(kSettings, "Brick Quality", Scene.BrickQuality + 1);
  ini.WriteInteger(kSettings, "Music Number", Music.CurrentTheme);
  ini.Save();
}

}  // namespace vz
