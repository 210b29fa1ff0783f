#include "app/MainWindow.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "app/DeviceResources.h"
#include "app/ReplayFiles.h"
#include "app/Settings.h"
#include "audio/AudioStartup.h"
#include "audio/Music.h"
#include "common/DebugLog.h"
#include "common/KeySnapshot.h"
#include "common/TimingProbes.h"
#include "font/Font.h"
#include "game/ActionKeys.h"
#include "game/FigShapes.h"
#include "game/GameFrame.h"
#include "game/GameState.h"
#include "game/HighScores.h"
#include "game/Sparks.h"
#include "game/StateScreens.h"
#include "menu/Menu.h"
#include "menu/MenuDraw.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ProcessEnd.h"
#include "platform/Random.h"
#include "platform/Terminal.h"
#include "platform/TouchControls.h"
#include "render/Display.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"

namespace vz {

namespace {

constexpr const char* kApplicationTitle = "Vexel Zuriz";
constexpr const char* kCaption = kWindowCaption;
constexpr const char* kIconFile = "textures/icon.png";  // the desktop icon's picture
constexpr TColor kClearColor = 0x000555A5U;
constexpr int kLoadingTextSize = 24;
constexpr int kInactiveWaitMs = 50;  // while inactive the loop sleeps on the event queue
// The caption of the fatal error when the effects quad cannot be written.
constexpr const char* kEffectsQuadCaption = "FD3DVBEffects.Lock";

// The key bindings a game's demo notes, on one line: a replay plays on the keys it was played with.
std::string KeyBindingsText() {
  std::string text = FormatActionKeys(ActionKeys);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::string line;
  for (char ch : text) line += ch == '\n' ? std::string("; ") : std::string(1, ch);
  return line;
}

// What the screen takes from a player who plays by touch, after this frame's changes.
TTouchScreen TouchScreenNow(bool watchingReplay) {
  const TGameState& g = GameState;
  const TMenuState& m = MenuState;
  TTouchScreen screen;
  if (watchingReplay) {
    screen.Kind = TTouchScreen::Replay;
  } else if (g.MenuMode != 0 && m.NameEntryActive != 0) {
    screen.Kind = TTouchScreen::NameEntry;  // typing goes in already while the page fades in
  } else if (g.InputLocked != 0) {
    screen.Kind = TTouchScreen::Waiting;
  } else if (g.MenuMode != 0) {
    screen.Kind = TTouchScreen::Menu;
    screen.Item = m.MenuItem;
    screen.Items = m.MenuItemCount[m.MenuPage];
  } else if (g.GameOver != 0) {
    screen.Kind = TTouchScreen::GameOver;
  } else if (g.AbortAsked != 0) {
    screen.Kind = TTouchScreen::Question;
  } else if (g.Paused != 0) {
    screen.Kind = TTouchScreen::Paused;
  } else {
    screen.Kind = TTouchScreen::Play;
  }
  return screen;
}

// A save while the game runs, as soon as there is something to keep; a failure is reported, and
// the shutdown tries again.
void SaveNow(void (*save)()) {
  try {
    save();
  } catch (const std::exception& e) {
    ReportProblem(e.what());
  }
}

}  // namespace

TMainWindow::TMainWindow(TRunOptions options) : options_(std::move(options)) {}

TMainWindow::~TMainWindow() = default;

void TMainWindow::OnCreate() { fullScreen_ = ReadFullScreenOption() && !options_.Headless; }

int TMainWindow::Run() {
  try {
    automation_.LoadScript();
    if (!options_.Replay.empty()) {
      pendingReplay_ = LoadScript(options_.Replay);
      try {
        TReplay check(*pendingReplay_);  // not a game's demo: said before any window opens
      } catch (const InOutError& e) {
        throw InOutError(options_.Replay + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    PrintMessage(e.what());
    return 2;
  }
  try {
    CopyDefaultSettings();
  } catch (const std::exception& e) {
    PrintMessage(e.what());  // the game starts on the settings it falls back to
  }
  OnCreate();
  // Nobody hears a headless run: its themes run their course without being synthesized.
  Music.Synthesized = !options_.Headless || options_.HeadlessMusic;
  TWindowOptions w;
  w.WhileMade = ReadMenuPicturesAhead;
  w.Title = kApplicationTitle;
  w.Caption = kCaption;
  w.FullScreen = fullScreen_;
  w.ClientWidth = options_.WindowWidth;
  w.ClientHeight = options_.WindowHeight;
  w.Headless = options_.Headless;
  std::string error;
  window_ = TWindow::Create(w, &error);
  if (!window_) {
    // The renderer cannot be made: say what is missing, then end.
    const bool noVideo = error.rfind("cannot", 0) == 0;
    ShowStandaloneMessage(
        kCaption,
        noVideo ? "No OpenGL installed (" + error + ")"
                : "OpenGL 3.3 or later is required.\rInstall the graphics driver, or Mesa "
                  "(Debian package libgl1-mesa-dri), and try again. (" +
                      error + ")",
        options_.Headless);
    return 1;
  }
  // Made while the first screen is (AudioStartup.h).
  PrepareAudio(Music.Synthesized);
  if (!window_->SetIcon(kIconFile, &error))
    PrintMessage(error + " (the window shows the desktop's own picture)");
  SetKeyboardSource(&keyboard_);

  while (!closing_) {
    TWindowEvent event;
    const int wait = active_ || firstPaint_ ? 0 : kInactiveWaitMs;
    if (window_->PollEvent(&event, wait)) {
      Handle(event);
      continue;
    }
    if (firstPaint_) {
      OnFirstPaint();
      // The window is shown and active from the start (a headless window never hears so).
      if (!closing_) OnActivate();
      continue;
    }
    if (!active_) {
      OnIdle();
      continue;
    }
    const long frame = frames_;
    automation_.BeforeFrame(*this, frame);
    if (options_.BeforeFrame) options_.BeforeFrame(*this, frame);
    const auto started = std::chrono::steady_clock::now();
    OnIdle();
    if (options_.TimeDemo && Gpu.Device) Gpu.Device->FinishDrawing();
    automation_.FrameTimed(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
            .count());
    // The frame that ends the run has no next frame to wait for.
    if (!options_.TimeDemo && !closing_) PaceFrame(started);
    if (frames_ > frame) automation_.AfterFrame(*this, frame);
  }
  automation_.RecordQuit(frames_ > 0 ? frames_ - 1 : 0);
  OnDestroy();
  automation_.Finish(&exitCode_);
  SetKeyboardSource(nullptr);
  if (options_.EndsProcess) {
    LeaveWindowToProcessEnd(std::move(window_));
  } else {
    window_.reset();
  }
  try {
    WriteTimingReport();
  } catch (const std::exception& e) {
    PrintMessage(e.what());
  }
  return exitCode_;
}

void TMainWindow::Handle(const TWindowEvent& event) {
  switch (event.Kind) {
    case TWindowEvent::Quit:
      Close();
      break;
    case TWindowEvent::FocusGained:
      keyboard_.SetFocus(true);
      OnActivate();
      break;
    case TWindowEvent::FocusLost:
      keyboard_.SetFocus(false);
      OnDeactivate();
      break;
    case TWindowEvent::Minimized:
      OnMinimize();
      break;
    case TWindowEvent::Restored:
      OnRestore();
      break;
    case TWindowEvent::KeyDown:
    case TWindowEvent::KeyUp:
      KeyEvent(event.ScanCode, event.Kind == TWindowEvent::KeyDown, event.ByPad);
      break;
    case TWindowEvent::Char:
      TypedCharacter(event.Character);
      break;
    case TWindowEvent::ToggleFullScreen:
      // Only the window changes: the device keeps its back buffer and Present fits it in.
      window_->SetFullScreen(!window_->FullScreen());
      window_->ShowCursor(!window_->FullScreen());
      break;
    default:
      break;
  }
}

void TMainWindow::PaintLoading() {
  int width = 0, height = 0;
  window_->Gl().DrawableSize(&width, &height);
  if (width <= 0 || height <= 0) return;
  PaintCanvasText(window_->Gl(), "Loading...", kLoadingTextSize, 0xFFFFFFFFU, 0xFF000000U);
}

void TMainWindow::OnFirstPaint() {
  if (!firstPaint_) return;
  PaintLoading();
  InitAll();
  firstPaint_ = false;
  startupFailed_ = failed_;
  if (failed_ && options_.Headless) QuitNow(1);
}

void TMainWindow::OnActivate() {
  if (failed_ || firstPaint_) return;
  active_ = true;
}

void TMainWindow::OnDeactivate() {
  active_ = false;
  window_->Minimize();
}

void TMainWindow::OnMinimize() { active_ = false; }

void TMainWindow::OnRestore() {
  if (failed_ || firstPaint_) return;
  try {
    if (fullScreen_) RestoreDevice();
    if (failed_) return;
    DebugLog("Keyboard restoring");
  } catch (const std::exception& e) {
    failed_ = true;
    active_ = false;
    window_->ShowMessage(kCaption, e.what());
    return;
  }
  keyboard_.SetFocus(true);
  if (!InitKeyboard() || !AcquireKeyboard(true)) return QuitNow(1);
  KeySnapshot.Ready = true;
  active_ = true;
}

void TMainWindow::PaceFrame(std::chrono::steady_clock::time_point started) {
  // A swap that waited for the vertical blank used up the frame's time already; a swap that
  // returned at once (vertical sync off, or a display that ignores it) leaves the rest of the
  // refresh period to sleep through. Headless runs are tests and tools: they never wait.
  if (options_.Headless) return;
  const auto period = std::chrono::duration<double>(1.0 / window_->RefreshRate());
  const auto left = started +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(period) -
                    std::chrono::steady_clock::now();
  if (left > std::chrono::milliseconds(1)) SleepFor(left);
}

void TMainWindow::RestoreDevice() {
  DebugLog("Start");
  Gpu.ModelVertices.reset();
  Gpu.TexModelVertices.reset();
  Gpu.EffectsQuad.reset();
  Gpu.PictureQuad.reset();
  Gpu.FadeQuad.reset();
  DebugLog("Start done");
  window_->Maximize();
  DebugLog("Maximize");
  const TResult r = CreateFullScreenDevice(*window_, DisplayOptions.ResolutionWidth,
                                           DisplayOptions.ResolutionHeight);
  if (Failed(r)) return FatalError("InitD3DFullScreen", r);
  DebugLog("InitD3DFullScreen");
  const TResult vb = CreateModelBuffers();
  if (Failed(vb)) return FatalError("InitVertex", vb);
  DebugLog("InitVertexBuffer");
  Models.PlainVertexCursor = Models.TexVertexCursor = Models.NextModelSlot = 0;
  InitModels();
  if (!CreateQuads("InitVertexBuffer1")) return;
  FreeSparks();
  DebugLog("InitVBuffers");
  SetupLights();
  DebugLog("Next step");
  SetAllMatrices();
  InitPictureQuad();
  InitGlyphQuad();
  InitBrickTextures();
  InitTexturesBreakGameStates();
  ForgetGamePictures();
  LoadSparkTextures();
  LoadMenuPictures();
  LoadFonts();
  DebugLog("Ready");
}

bool TMainWindow::CreateQuads(const std::string& logLine) {
  InitPanelQuad();
  const TResult quads = CreateQuadBuffers();
  if (Failed(quads)) {
    FatalError("InitVertex", quads);
    return false;
  }
  DebugLog(logLine);
  if (const TResult fill = FillEffectsQuad(190); Failed(fill)) {
    FatalError(kEffectsQuadCaption, fill);
    return false;
  }
  return true;
}

void TMainWindow::InitAll() {
  try {
    StartDebugLog();
    ReadOptions();
    ReadKeyBindings();
    // Vertical sync unless the player turned it off; a time demo runs as fast as the machine can.
    if (!options_.Headless)
      window_->Gl().SetSwapInterval(options_.TimeDemo || !DisplayOptions.VSync ? 0 : 1);
    ConvertPictures();
    DebugLog("Convert pictures - done");
    automation_.StartClockAndSeed();

    if (fullScreen_) {
      const TResult r = CreateFullScreenDevice(*window_, DisplayOptions.ResolutionWidth,
                                               DisplayOptions.ResolutionHeight);
      if (Failed(r)) return FatalError("InitD3DFullScreen", r);
      window_->ShowCursor(false);
    } else {
      const TResult r = CreateWindowedDevice(*window_);
      if (Failed(r)) return FatalError("InitD3D", r);
    }
    DebugLog("InitD3D - done");
    DebugLog("AdapterFormat " + std::to_string(Gpu.AdapterFormat));
    Gpu.TextureFormat = ChooseTextureFormat(true);
    DebugLog("TextureFormat " + std::to_string(static_cast<int>(Gpu.TextureFormat)));

    const TResult vb = CreateModelBuffers();
    if (Failed(vb)) return FatalError("InitVertex", vb);
    if (!CreateQuads("Init Vertex Buffers - done")) return;
    FreeSparks();
    ReadSettings();
    settingsLoaded_ = true;
    SetTouchKeys(FormatActionKeys(ActionKeys));
    DebugLog("FillVB + GetOptions - done");
    InitModels();
    DebugLog("InitModels - done");
    SetupLights();
    DebugLog("SetupLights - done");
    InitBrickTextures();
    DebugLog("InitBrickTextures - done");
    InitTexturesBreakGameStates();
    DebugLog("InitTexturesBreakGameStates - done");
    LoadFigImages();
    SetAllMatrices();
    DebugLog("LoadFigImages + SetAllMatrices - done");
    CreateGlassFrames();
    DebugLog("GlassFrame - done");

    ClearGlass();
    GameState.TurnMatrix = MatrixRotationY(0.0034906585F);
    InitBrickMaterial();
    CreateRuleObjects();
    DebugLog("garbage - done");
    ForgetGamePictures();
    LoadMenuPictures();
    LoadSparkTextures();
    DebugLog("Many Textures - done");
    InitPictureQuad();
    InitGlyphQuad();
    LoadFontsWhenDrawn();
    CreateMenuBrick();
    DebugLog("Many Texures + InitVBFont - done");

    if (!CreateKeyboard()) return FatalError("DirectInput Init", 1);
    if (!InitKeyboard() || !AcquireKeyboard(true)) return QuitNow(1);
    KeySnapshot.Ready = true;
    DebugLog("InitDI - done");
    LoadHighScores();
    switch (StartAudio()) {
      case TAudioStart::MusicInitFailed:
        return FatalError("InitDirectMusic", 1);
      default:
        break;  // playing, or a silent game without a sound device
    }
    DebugLog("DirectSound+DirectMusic - done");

    if (options_.StartGameType != 0) {
      // Straight into a game, as if the player had picked its type on the menu.
      GameState.GameType = options_.StartGameType;
      GameState.TablePosition = 11;
      GameState.MenuMode = 0;
      NewGame();
      recorder_.Begin(frames_ - 1, keyboard_.Keys(), KeyBindingsText());
    }
    if (pendingReplay_) BeginReplay(*std::exchange(pendingReplay_, std::nullopt));
  } catch (const std::exception& e) {
    // A data file that is missing or malformed, or a log that cannot be written: the player is
    // told, and the window stays open without running frames.
    failed_ = true;
    active_ = false;
    window_->ShowMessage(kCaption, e.what());
  }
}

void TMainWindow::FatalError(const std::string& caption, TResult code) {
  active_ = false;
  failed_ = true;
  ReleaseAll();
  window_->ShowMessage(caption, ErrorText(code));
}

void TMainWindow::QuitNow(int exitCode) {
  exitCode_ = exitCode;
  closing_ = true;
}

void TMainWindow::OnIdle() {
  if (!active_) return;
  const std::uint32_t before = Clock();
  if (replay_) {
    AdvanceClockBy(replay_->BeforeFrame(keyboard_));
  } else {
    automation_.AdvanceClock(frames_);
  }
  recorder_.Step(frames_, ClockDiff(Clock(), before));
  TGameState& g = GameState;
  const bool wasMenu = g.MenuMode != 0;
  const bool wasOptionsPage = wasMenu && MenuState.MenuPage == PageOptions;
  TBackToMenu back = TBackToMenu::No;
  bool watchAsked = false;
  if (g.MenuMode != 0) {
    if (g.InputLocked == 0) PollMenuKeys();
    const TMenuFrameResult result = MenuFrame();
    if (result == TMenuFrameResult::ExitChosen) Close();
    watchAsked = result == TMenuFrameResult::WatchReplay;
  } else {
    if (g.InputLocked == 0) PollGameKeys();
    if (g.Paused != 0 || g.GameOver != 0 || g.AbortAsked != 0) {
      back = StateFrame();
      ReturnToMenu(back);
    } else {
      GameFrame();
    }
  }
  if (!active_) return;  // a fatal error in the frame
  AfterFrame(wasMenu, wasOptionsPage, back, watchAsked);
  ShowTouchScreen(TouchScreenNow(replay_ != nullptr), Clock());
  RenderFrame();
  ++frames_;
  if (options_.Frames && frames_ >= *options_.Frames) Close();
}

void TMainWindow::AfterFrame(bool wasMenu, bool wasOptionsPage, TBackToMenu back, bool watchAsked) {
  const TGameState& g = GameState;
  if (replay_) {
    const TReplay::TState state = replay_->AfterFrame(keyboard_);
    if (state == TReplay::TState::Differs) {
      EndReplay(replay_->Problem());
    } else if (state == TReplay::TState::Finished || replayStopAsked_) {
      EndReplay("");
    }
    return;
  }
  if (wasMenu && g.MenuMode == 0) recorder_.Begin(frames_, keyboard_.Keys(), KeyBindingsText());
  if (recorder_.Recording() && g.GameOver != 0) recorder_.End(frames_);
  if (back == TBackToMenu::NameEntry) KeepNewEntry();
  if (back != TBackToMenu::No) recorder_.Drop();
  if (wasOptionsPage && (g.MenuMode == 0 || MenuState.MenuPage != PageOptions))
    SaveNow(WriteSettings);
  if (watchAsked) WatchReplay(MenuState.ReplayRank);
}

void TMainWindow::KeepNewEntry() {
  const TGameState& g = GameState;
  try {
    SaveNewEntry(g.GameType, g.TablePosition,
                 recorder_.Whole() ? std::optional(recorder_.Text()) : std::nullopt,
                 TablesAsSaved());
  } catch (const std::exception& e) {
    ReportProblem(e.what());  // saved again at shutdown
  }
}

void TMainWindow::WatchReplay(int rank) {
  const int type = MenuState.HighScoreView;
  const std::string path = ReplayPath(type, rank);
  try {
    const auto text = ReadReplay(type, rank);
    if (!text) return ShowMenuNotice("No replay of rank " + std::to_string(rank));
    TScript demo = ParseScript(path, *text);
    // A demo left behind by another table (highscores.dat replaced or lost) is not this entry's.
    if (demo.Game &&
        (demo.Game->Start.GameType != type || demo.Game->Score != HighScores[type][rank].Points)) {
      throw InOutError(path + ": the demo is of another game than this entry");
    }
    BeginReplay(std::move(demo));
  } catch (const std::exception& e) {
    PrintMessage(e.what());
    DebugLog(e.what());
    ShowMenuNotice("This replay is damaged");
  }
}

void TMainWindow::BeginReplay(TScript demo) {
  replay_ = std::make_unique<TReplay>(std::move(demo));
  replayStopAsked_ = false;
  recorder_.Drop();
  replay_->Begin(keyboard_);
  Scene.ReplayMark = true;
}

void TMainWindow::EndReplay(std::string problem) {
  replay_->Restore(keyboard_);
  replay_.reset();
  Scene.ReplayMark = false;
  if (!problem.empty()) {
    const std::string what = "the replay does not reach its recorded end: " + problem;
    PrintMessage(what);
    DebugLog(what);
  }
  ReturnFromReplay();
  if (!options_.Replay.empty()) {
    // --replay watches one demo and ends with it; a demo that differs makes the run fail.
    if (!problem.empty()) exitCode_ = 1;
    Close();
    return;
  }
  if (!problem.empty()) ShowMenuNotice("This replay is damaged");
}

void TMainWindow::RenderFrame() {
  // A device made at the resolution the player chose keeps it; any other draws at the size its
  // window has now.
  if (!fullScreen_ || DisplayOptions.ResolutionWidth == 0) {
    if (const TResult r = FitDeviceToWindow(*window_); Failed(r)) return FatalError("InitD3D", r);
  }
  TRenderDevice& device = *Gpu.Device;
  device.Clear(kClearColor, 1.0F);
  device.BeginScene();
  // The menu's pictures and a game's (its background, the banners) are never on screen together:
  // only the ones shown are held, and the others are loaded again when their screen comes back.
  const bool menu = GameState.MenuMode != 0;
  if (menu) {
    ForgetGamePictures();
  } else {
    ForgetMenuPictures();
  }
  if (menu != shownMenu_) {
    ReturnFreedMemory();  // the other screen's pictures have just gone
    shownMenu_ = menu;
  }
  if (options_.BackgroundOnly) {
    GameState.MenuMode != 0 ? DrawBackground() : DrawGameBackground(GameState.GameType);
  } else if (GameState.MenuMode != 0) {
    DrawMenu();
  } else if (const TResult r = DrawGameScene(); Failed(r)) {
    return FatalError(kEffectsQuadCaption, r);
  }
  device.EndScene();
  device.Present();
}

void TMainWindow::Close() { closing_ = true; }

void TMainWindow::ResizeWindow(int width, int height) { window_->SetClientSize(width, height); }

void TMainWindow::KeyEvent(int scanCode, bool down, bool byPad) {
  // While a replay is watched the keys are the demo's: the player's Esc ends the watching, and
  // the Enter its game-over screen asks for ends that screen.
  if (replay_) {
    if (down && (scanCode == SC_ESCAPE || (scanCode == SC_RETURN && replay_->ShowsItsEnd())))
      replayStopAsked_ = true;
    return;
  }
  automation_.RecordKey(frames_, {scanCode, byPad}, down);
  recorder_.Key(frames_, {scanCode, byPad}, down);
  keyboard_.SetKey(scanCode, down, byPad);
}

void TMainWindow::LayOutFixture(const TScriptEvent& fixture) {
  if (replay_) return;  // a replay's game is the demo's alone, as its keys are
  automation_.RecordFixture(frames_, fixture);
  recorder_.Fixture(frames_, ScriptFixtureLine(fixture));
  ApplyScriptFixture(fixture);
}

void TMainWindow::TypedCharacter(std::uint8_t ch) {
  // Typed characters go to the name entry while one runs; the name is saved once confirmed.
  if (MenuState.NameEntryActive == 0) return;
  NameEntryKeyPress(ch);
  if (MenuState.NameEntryActive == 0) SaveNow(SaveHighScores);
}

void TMainWindow::OnDestroy() {
  if (!options_.Screenshot.empty() && Gpu.Device) {
    if (!SavePng(Gpu.Device->ReadPresentedFrame(), options_.Screenshot)) {
      PrintMessage("cannot write the screenshot " + options_.Screenshot);
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  // The player's files are saved before anything is released: nothing that could hold up the
  // shutdown may cost them.
  // Settings that were never read, or a run that never got going, leave the player's file as it
  // is.
  if (settingsLoaded_ && !startupFailed_) {
    try {
      WriteSettings();
    } catch (const std::exception& e) {
      PrintMessage(e.what());
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  if (HighScoresLoaded) {
    // A game that made the table and is closed on its game over, or in the fade after it, enters
    // the table as the fade would have taken it there; closing the window while a name is typed
    // ends the entry as Enter would.
    if (!replay_ && GameState.MenuMode == 0 && GameState.GameOver != 0 && EnterHighScore()) {
      ReturnToMenu(TBackToMenu::NameEntry);
      KeepNewEntry();
    }
    FinishNameEntry();
    try {
      SaveHighScores();
    } catch (const std::exception& e) {
      PrintMessage(e.what());
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  ReleaseAudioAtProcessEnd();
  ReleaseAll();
  ReleaseKeyboard();
  KeySnapshot.Ready = false;
}

}  // namespace vz
