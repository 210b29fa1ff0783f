/*
 * Runs the menu between games: PollMenuKeys turns the keyboard into held flags, and MenuFrame uses
 * them to move the selection, act on the current page and fade into a new game. The page handlers
 * share MenuState and GameState and hand over to each other by changing MenuPage. A fresh press is
 * recognised by a hold timer still at its full value, so MenuFrame counts the timers down only
 * after the handlers have read them. ReturnToMenu and ReturnFromReplay choose the page when a game
 * or a replay ends.
 */
#include "menu/Menu.h"

#include "audio/Music.h"
#include "audio/Sound.h"
#include "common/KeySnapshot.h"
#include "game/GameFrame.h"
#include "game/GameState.h"
#include "game/StateScreens.h"
#include "menu/MenuDraw.h"
#include "scene/GameScene.h"

namespace vz {

TMenuState MenuState;

namespace {

// The selected label starts small and dim again; the one left behind shrinks from where it was.
void BeginSelectionChange(bool waitForGrowth) {
  TMenuState& m = MenuState;
  // Blocks further moves until DrawLabel has grown the new label from 10.5 to 11.55, which takes
  // about 75 ms at 0.014 per ms.
  if (waitForGrowth) m.MenuReady = 0;
  m.PrevZoom = m.SelZoom;
  m.SelZoom = 10.5F;
  m.PrevBright = m.SelBright;
  m.SelBright = 101;
  // Has to run before MenuItem changes, or the item left behind is lost.
  m.PrevItem = m.MenuItem;
}

// ConsumeEnter clears only KeyEnter. KeySelect stays set while the key is down and keeps
// PollMenuKeys from raising KeyEnter again, so one press acts once.
bool EnterPressed() { return GameState.KeyEnter != 0 && MenuState.KeySelect != 0; }

void ConsumeEnter() { GameState.KeyEnter = 0; }

void GoToPage(std::uint8_t page, std::int32_t item) {
  MenuState.MenuPage = page;
  MenuState.MenuItem = item;
}

// True when the player chose to leave the game.
bool MainPageEnter() {
  TMenuState& m = MenuState;
  PlaySound(sndMenuEnter, true);
  switch (m.MenuItem) {
    case 1:
      m.MenuPage = PageGameType;
      // One below the last rank: the new game starts outside the table, and UpdateTablePosition
      // climbs from there.
      GameState.TablePosition = 11;
      ConsumeEnter();
      break;
    case 2:
      GoToPage(PageOptions, 1);
      ConsumeEnter();
      break;
    case 3:
      // MenuItem stays at 3, as this page has no items of its own, so Esc comes back to the same
      // row.
      m.MenuPage = PageHighScores;
      ConsumeEnter();
      break;
    case 4:
      m.MenuPage = PageCredits;
      ConsumeEnter();
      break;
    default:
      return true;
  }
  return false;
}

void StepVolume(int& volume, int by, bool withSound) {
  const int next = volume + by;
  // A step past 0 or 9 is dropped without a sound.
  if (next < 0 || next > 9) return;
  volume = next;
  if (withSound) {
    // Applied first, so that the sample is heard at the new volume.
    ApplySoundVolume();
    PlaySound(sndMenuChange, true);
  } else {
    SetMusicVolume();
  }
}

void OptionsPage() {
  TMenuState& m = MenuState;
  TGameState& g = GameState;
  if (EnterPressed()) {
    switch (m.MenuItem) {
      case 3:
        PlaySound(sndMenuChange, true);
        ConsumeEnter();
        g.TurnForward = g.TurnForward != 0 ? 0 : 1;
        break;
      case 4:
        PlaySound(sndMenuChange, true);
        ConsumeEnter();
        // Cycles 0, 1, 2 and back to 0.
        Scene.BrickQuality =
            Scene.BrickQuality < 2 ? static_cast<std::uint8_t>(Scene.BrickQuality + 1) : 0;
        break;
      case 5:
        PlaySound(sndMenuEnter, true);
        GoToPage(PageMain, 1);
        ConsumeEnter();
        break;
      default:
        break;  // the press stays pending
    }
  }
  // Left and Right act once per press, never repeated.
  const bool pressedNow = g.SideTimer == g.SideRepeatInterval;
  for (const auto& [held, by] : {std::pair{g.KeyLeft, -1}, std::pair{g.KeyRight, +1}}) {
    if (held == 0 || !pressedNow) continue;
    if (m.MenuItem == 1) StepVolume(SoundEffects.Volume, by, true);
    if (m.MenuItem == 2) StepVolume(Music.Volume, by, false);
  }
}

void GameTypePage() {
  TMenuState& m = MenuState;
  TGameState& g = GameState;
  if (!EnterPressed()) return;
  if (m.MenuItem <= 4) {
    // Enter is not consumed when a game is chosen, so it is seen again in the frames of the fade;
    // the lock keeps it from starting the fade and the sound anew.
    if (g.InputLocked != 0) return;
    PlaySound(sndMenuEnter, true);
    g.FadingOut = 1;
    g.InputLocked = 1;
    g.GameType = m.MenuItem;
  } else {
    PlaySound(sndMenuEnter, true);
    GoToPage(PageMain, 1);
    ConsumeEnter();
  }
}

void HighScorePage() {
  TMenuState& m = MenuState;
  const TGameState& g = GameState;
  if (m.NameEntryActive != 0) return;
  const bool sidePress = g.SideTimer == g.SideRepeatInterval;
  // Left and Down go back a table, Right and Up go forward, once per press. Both directions wrap,
  // so going back from table 1 shows table 4.
  if ((g.KeyLeft != 0 && sidePress) || (g.KeyDown != 0 && g.DropTimer == 1000)) {
    PlaySound(sndMenuChange, true);
    m.HighScoreView = m.HighScoreView == 1 ? kGameTypes : m.HighScoreView - 1;
  }
  if ((g.KeyRight != 0 && sidePress) || (g.KeyUp != 0 && g.TurnTimer == 600)) {
    PlaySound(sndMenuChange, true);
    m.HighScoreView = m.HighScoreView == kGameTypes ? 1 : m.HighScoreView + 1;
  }
}

void EscKey() {
  TMenuState& m = MenuState;
  switch (m.MenuPage) {
    case PageMain:
      // Esc on the main page only selects the exit item; leaving still takes Enter, and a second
      // Esc does nothing.
      if (m.MenuItem == 5) return;
      PlaySound(sndMenuEnter, true);
      BeginSelectionChange(false);
      m.MenuItem = 5;
      break;
    case PageOptions:
      PlaySound(sndMenuEnter, true);
      GoToPage(PageMain, 2);
      break;
    case PageGameType:
      PlaySound(sndMenuEnter, true);
      GoToPage(PageMain, 1);
      break;
    case PageHighScores:
      // An open name entry holds the page, so Esc cannot leave a half-typed name behind.
      if (m.NameEntryActive != 0) return;
      PlaySound(sndMenuEnter, true);
      m.MenuPage = PageMain;
      break;
    default:  // credits
      PlaySound(sndMenuEnter, true);
      m.MenuPage = PageMain;
      break;
  }
}

}  // namespace

void PollMenuKeys() {
  // When the keyboard cannot be read, the flags set below keep their last values.
  if (!KeySnapshot.Ready || !ReadKeyboard()) return;
  TGameState& g = GameState;
  TMenuState& m = MenuState;
  // The menu keeps its own keys whatever the player binds, so no binding can lock anyone out.
  PollMoveAndLeaveKeys(StandardActionKeys());
  // The digit keys 1..9 and 0 stand for ranks 1..10 (SC_1..SC_0 are consecutive); each press
  // asks once.
  std::uint16_t digits = 0;
  for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
    if (KeyIsDown(SC_1 + rank - 1)) digits = static_cast<std::uint16_t>(digits | (1U << rank));
  }
  // Drops the keys already down at the last poll: holding 3 gives bit value 8 both times, and 8 &
  // ~8 is 0.
  const unsigned pressed = digits & ~static_cast<unsigned>(m.DigitsHeld);
  m.DigitsHeld = digits;
  m.ReplayRank = 0;
  // When several digits go down in the same poll, the lowest rank wins.
  for (int rank = 1; rank <= kHighScoreRanks && m.ReplayRank == 0; ++rank) {
    if ((pressed & (1U << rank)) != 0) m.ReplayRank = rank;
  }
  if (KeyIsDown(SC_SPACE) || KeyIsDown(SC_RETURN)) {
    if (g.KeyEnter == 0 && MenuState.KeySelect == 0) g.KeyEnter = MenuState.KeySelect = 1;
  } else {
    g.KeyEnter = MenuState.KeySelect = 0;
  }
}

TMenuFrameResult MenuFrame() {
  TMenuState& m = MenuState;
  TGameState& g = GameState;
  UpdateFrameDelta();
  // Zero for the credits and high-score pages, which keeps Up and Down from moving a selection
  // there.
  const std::int32_t count = m.MenuItemCount[m.MenuPage];

  // Acts in the first frame of a press and again once the key has been held for 600 ms; from then
  // on MenuReady sets the pace. Down works the same way with 1000 ms.
  if (g.KeyUp != 0 && m.MenuReady != 0 && count > 0 && (g.TurnTimer == 600 || g.TurnTimer <= 0)) {
    BeginSelectionChange(true);
    m.MenuItem = m.MenuItem - 1 <= 0 ? count : m.MenuItem - 1;
    PlaySound(sndMenuMove, true);
  }
  if (g.KeyDown != 0 && m.MenuReady != 0 && count > 0 &&
      (g.DropTimer == 1000 || g.DropTimer <= 0)) {
    BeginSelectionChange(true);
    m.MenuItem = m.MenuItem + 1 > count ? 1 : m.MenuItem + 1;
    PlaySound(sndMenuMove, true);
  }

  // This may change MenuPage, and the handlers below then run for the new page in the same frame.
  // ConsumeEnter is what stops the press that opened the game-type page from also starting a game
  // there.
  const bool exitChosen = m.MenuPage == PageMain && EnterPressed() && MainPageEnter();
  // Only the page itself takes digits: while a name is typed they are part of it.
  const bool watch = m.MenuPage == PageHighScores && m.NameEntryActive == 0 && g.InputLocked == 0 &&
                     m.ReplayRank != 0;
  // A digit pressed where no replay can be asked for is forgotten at once.
  m.ReplayRank = watch ? m.ReplayRank : 0;
  if (m.NoticeMs > 0) m.NoticeMs -= static_cast<std::int32_t>(g.FrameDelta);
  if (m.MenuPage == PageOptions) OptionsPage();
  if (m.MenuPage == PageGameType) GameTypePage();
  if (m.MenuPage == PageHighScores) HighScorePage();

  const auto delta = static_cast<std::int32_t>(g.FrameDelta);
  if (g.KeyLeft != 0 || g.KeyRight != 0) g.SideTimer -= delta;
  if (g.KeyUp != 0) g.TurnTimer -= delta;
  if (g.KeyDown != 0) g.DropTimer -= delta;

  FadeOutStep();
  // The switch happens while the screen is fully black, and InputLocked stays set until FadeInStep
  // has finished.
  if (g.FadeDone != 0) {
    g.MenuMode = 0;
    g.FadeDone = 0;
    NewGame();
    g.FadingIn = 1;
    PlaySound(sndNewGame, true);
  }
  FadeInStep();
  AnimateTitle();

  if (KeyActs(g.KeyEsc, g.EscTimer, 1000)) EscKey();
  if (g.KeyEsc != 0) g.EscTimer -= delta;

  SpinMenuBrick();
  if (ThemeStopped()) NextThemeIfDue();
  if (exitChosen) return TMenuFrameResult::ExitChosen;
  return watch ? TMenuFrameResult::WatchReplay : TMenuFrameResult::Running;
}

void ShowMenuNotice(const std::string& text) {
  MenuState.Notice = text;
  MenuState.NoticeMs = 3000;
}

void ReturnFromReplay() {
  TGameState& g = GameState;
  g.MenuMode = 1;
  // Starts from full black with the keys locked; FadeInStep needs FadeAlpha above 0 to run and to
  // release the lock.
  g.FadingIn = g.InputLocked = 1;
  g.FadeAlpha = 255;
  MenuState.MenuPage = PageHighScores;
  MenuState.NameEntryActive = 0;
}

void ReturnToMenu(TBackToMenu how) {
  TMenuState& m = MenuState;
  switch (how) {
    case TBackToMenu::No:
      return;
    case TBackToMenu::MainPage:
      m.MenuPage = PageMain;
      m.MenuItem = 1;
      return;
    case TBackToMenu::ScorePage:
    case TBackToMenu::NameEntry:
      m.NameEntryActive = how == TBackToMenu::NameEntry ? 1 : 0;
      m.MenuPage = PageHighScores;
      m.MenuItem = 1;
      m.HighScoreView = GameState.GameType;
      return;
  }
}

}  // namespace vz
