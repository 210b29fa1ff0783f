/*
 * Copies the run's global records (game, menu, scene, music, sounds and high scores) into one JSON
 * object and returns it as text. The values are read as they stand at the call, so the caller
 * decides which moment of a frame is seen. The one thing kept between calls is a count of sound
 * requests already reported, so a second dump straight after the first differs in its sound list.
 */
#include "app/StateDump.h"

#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "audio/Music.h"
#include "audio/Sound.h"
#include "game/GameState.h"
#include "game/Sparks.h"
#include "menu/Menu.h"
#include "platform/Clock.h"
#include "scene/GameScene.h"

namespace vz {

namespace {

// Length of the request list at the previous dump, which is the index where the next one starts.
std::size_t g_soundsReported = 0;

nlohmann::json Figure(const TFigure& f) {
  return {{"Kind", f.Kind()}, {"Turn", f.Turn},       {"Col", f.Col},
          {"Row", f.Row},     {"PosX", f.PosX},       {"PosY", f.PosY},
          {"Slide", f.Slide}, {"Turning", f.Turning}, {"Scale", f.Scale}};
}

}  // namespace

std::string StateDumpJson(long frame) {
  const TGameState& g = GameState;
  const TMenuState& m = MenuState;
  nlohmann::json j;
  j["frame"] = frame;
  j["clock"] = Clock();
  j["MenuMode"] = g.MenuMode;
  j["MenuPage"] = m.MenuPage;
  j["MenuItem"] = m.MenuItem;
  j["HighScoreView"] = m.HighScoreView;
  j["NameEntryActive"] = m.NameEntryActive;
  // A notice whose time has run out gives an empty string, whatever text the record still holds.
  j["Notice"] = m.NoticeMs > 0 ? m.Notice : "";
  j["Replay"] = Scene.ReplayMark;
  j["GameType"] = g.GameType;
  j["Level"] = g.Level;
  j["Score"] = g.Score;
  j["ShownScore"] = g.ShownScore;
  j["Lines"] = g.Lines;
  j["LinesAdded"] = g.LinesAdded;
  j["SecondsToLineAdd"] = g.SecondsToLineAdd;
  j["FiguresLanded"] = g.FiguresLanded;
  j["FiguresPerMinute"] = g.FiguresPerMinute;
  j["GameTimeSec"] = g.GameTimeSec;
  j["TablePosition"] = g.TablePosition;
  j["BaseFallSpeed"] = g.BaseFallSpeed;
  j["FallSpeed"] = g.FallSpeed;
  j["Paused"] = g.Paused;
  j["GameOver"] = g.GameOver;
  j["AbortAsked"] = g.AbortAsked;
  j["InputLocked"] = g.InputLocked;
  j["FadeAlpha"] = g.FadeAlpha;
  j["MessageText"] = g.MessageText;
  j["MessageAlpha"] = g.MessageAlpha;
  j["MessageBonus"] = g.MessageBonus;
  // Without a figure the key is absent, not null, so a reader must test for it.
  if (g.CurFigure) j["CurFigure"] = Figure(*g.CurFigure);
  if (g.NextFigure) j["NextFigure"] = Figure(*g.NextFigure);
  nlohmann::json glass = nlohmann::json::array();
  for (const std::string& row : GlassRows()) glass.push_back(row);
  j["Glass"] = glass;
  int flying = 0;
  for (const TFlyingRow& slot : g.FlyingRows) flying += slot[1] != nullptr ? 1 : 0;
  j["FlyingRows"] = flying;
  j["Sparks"] = SparkCount();
  j["SoundVolume"] = SoundEffects.Volume;
  j["MusicVolume"] = Music.Volume;
  j["TurnForward"] = g.TurnForward;
  j["BrickQuality"] = Scene.BrickQuality;
  j["CurrentTheme"] = Music.CurrentTheme;
  nlohmann::json tables = nlohmann::json::array();
  for (const auto& table : HighScores) {
    nlohmann::json entries = nlohmann::json::array();
    // Names are single bytes; anything beyond ASCII is reported as its Latin-1 character.
    for (const THighScoreEntry& e : table) {
      std::string utf8;
      // Unsigned, because a signed char above 0x7F would be negative and pass the ASCII test.
      for (unsigned char c : e.PlayerName) {
        if (c < 0x80) {
          utf8 += static_cast<char>(c);
        } else {
          // Two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9. A raw byte here would make dump() throw.
          utf8 += static_cast<char>(0xC0 | (c >> 6));
          utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      entries.push_back({{"name", utf8}, {"points", e.Points}});
    }
    tables.push_back(entries);
  }
  j["HighScores"] = tables;
  const auto& sounds = SoundRequests();
  nlohmann::json heard = nlohmann::json::array();
  // The min keeps the start within a list that has become shorter: with 5 reported and 3 present,
  // nothing is listed.
  for (std::size_t i = std::min(g_soundsReported, sounds.size()); i < sounds.size(); ++i)
    heard.push_back(sounds[i].Effect);
  g_soundsReported = sounds.size();
  j["Sounds"] = heard;
  // Keys come out sorted by name, not in the order assigned above.
  return j.dump(1);
}

}  // namespace vz
