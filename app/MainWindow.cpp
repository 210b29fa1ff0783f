#include "app/MainWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "app/StateDump.h"
#include "audio/AudioStartup.h"
#include "audio/Music.h"
#include "common/DebugLog.h"
#include "common/KeySnapshot.h"
#include "common/TimingProbes.h"
#include "font/Font.h"
#include "game/FigShapes.h"
#include "game/GameFrame.h"
#include "game/GameState.h"
#include "game/Sparks.h"
#include "game/StateScreens.h"
#include "menu/Menu.h"
#include "menu/MenuDraw.h"
#include "menu/Settings.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "render/Display.h"
#include "render/Gpu.h"
#include "render/ModelLoader.h"
#include "scene/BrickTextures.h"
#include "scene/GameScene.h"

namespace vz {

namespace {

constexpr const char* kApplicationTitle = "Vexel Zuriz";
constexpr const char* kCaption = "Plumix Zuriz";
constexpr TColor kClearColor = 0x000555A5U;
constexpr int kLoadingTextSize = 24;
constexpr int kInactiveWaitMs = 50;  // while inactive the loop sleeps on the event queue

}  // namespace

TMainWindow::TMainWindow(TRunOptions options) : options_(std::move(options)) {}

TMainWindow::~TMainWindow() = default;

void TMainWindow::OnCreate() { fullScreen_ = ReadFullScreenOption() && !options_.Headless; }

int TMainWindow::Run() {
  if (!options_.Script.empty()) {
    try {
      script_ = LoadScript(options_.Script);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
      return 2;
    }
  }
  OnCreate();
  TWindowOptions w;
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
    if (script_) ScriptBeforeFrame(frame);
    if (options_.BeforeFrame) options_.BeforeFrame(*this, frame);
    const auto started = std::chrono::steady_clock::now();
    OnIdle();
    if (options_.TimeDemo) {
      frameMicroseconds_.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
              .count());
    }
    if (script_ && frames_ > frame) ScriptAfterFrame(frame);
  }
  if (!options_.Record.empty()) RecordLine(frames_ > 0 ? frames_ - 1 : 0, "quit");
  OnDestroy();
  if (!options_.Record.empty()) WriteRecording();
  if (options_.TimeDemo) ReportTimeDemo();
  SetKeyboardSource(nullptr);
  window_.reset();
  try {
    WriteTimingReport();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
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
      keyboard_.SetKey(event.ScanCode, event.Kind == TWindowEvent::KeyDown);
      break;
    case TWindowEvent::Char:
      // Typed characters go to the name entry while one runs.
      if (MenuState.NameEntryActive != 0) NameEntryKeyPress(event.Character);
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
  PaintCanvas(window_->Gl(),
              CanvasText(width, height, "Loading...", kLoadingTextSize, 0xFFFFFFFFU, 0xFF000000U));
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
  KeyboardReady = true;
  active_ = true;
}

void TMainWindow::RestoreDevice() {
  DebugLog("Start");
  Gpu.ModelVertices.reset();
  Gpu.TexModelVertices.reset();
  Gpu.EffectsQuad.reset();
  MenuQuad.reset();
  Gpu.FadeQuad.reset();
  DebugLog("Start done");
  window_->Maximize();
  DebugLog("Maximize");
  const TResult r = CreateFullScreenDevice(*window_);
  if (Failed(r)) return FatalError("InitD3DFullScreen", r);
  DebugLog("InitD3DFullScreen");
  const TResult vb = CreateModelBuffers();
  if (Failed(vb)) return FatalError("InitVertex", vb);
  DebugLog("InitVertexBuffer");
  Models.PlainVertexCursor = Models.TexVertexCursor = Models.NextModelSlot = 0;
  InitModels();
  const TResult quads = CreateQuadBuffers();
  if (Failed(quads)) return FatalError("InitVertex", quads);
  DebugLog("InitVertexBuffer1");
  FillEffectsQuad(190);
  FreeSparks();
  DebugLog("InitVBuffers");
  SetupLights();
  DebugLog("Next step");
  SetAllMatrices();
  InitMenuQuad();
  InitVBFont();
  InitBrickTextures();
  InitTexturesBreakGameStates();
  LoadGameBackgrounds();
  LoadSparkTextures();
  LoadMenuTextures();
  LoadTitleTexture();
  LoadBackgroundTexture();
  LoadFonts();
  DebugLog("Ready");
}

void TMainWindow::InitAll() {
  SceneFatalError = [this](const std::string& caption, TResult code) { FatalError(caption, code); };
  CloseMainWindow = [this] { Close(); };
  try {
    StartDebugLog();
    ReadOptions();
    // Vertical sync unless the player turned it off; a time demo runs as fast as the machine can.
    if (!options_.Headless)
      window_->Gl().SetSwapInterval(options_.TimeDemo || !DisplayOptions.VSync ? 0 : 1);
    ConvertPictures();
    DebugLog("Convert pictures - done");
    // A script runs on a virtual clock with a fixed seed; a recorded run on a virtual clock that
    // follows real time frame by frame, so that its demo replays exactly.
    seed_ = options_.Seed ? *options_.Seed : script_ ? script_->Seed.value_or(0) : Clock();
    SeedRandom(seed_);
    std::uint32_t clockStart =
        options_.ClockStartGiven.value_or(script_ ? script_->ClockStart.value_or(0) : 0);
    if (script_) {
      UseVirtualClock(clockStart, options_.FixedStep.value_or(script_->Step));
    } else if (options_.FixedStep) {
      UseVirtualClock(clockStart, *options_.FixedStep);
    } else if (!options_.Record.empty()) {
      clockStart = options_.ClockStartGiven.value_or(RealClock());
      UseVirtualClock(clockStart, 0);
      realTimeRecording_ = true;
      lastRealClock_ = RealClock();
    }
    if (!options_.Record.empty()) {
      recording_ = "# Vexel Zuriz demo\nseed " + std::to_string(seed_) + "\nclock " +
                   std::to_string(Clock()) + "\n";
      if (!realTimeRecording_) {
        recordedStep_ = options_.FixedStep.value_or(script_ ? script_->Step : 16);
        recording_ += "step " + std::to_string(recordedStep_) + "\n";
      }
    }

    if (fullScreen_) {
      const TResult r = CreateFullScreenDevice(*window_);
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
    const TResult quads = CreateQuadBuffers();
    if (Failed(quads)) return FatalError("InitVertex", quads);
    DebugLog("Init Vertex Buffers - done");

    FillEffectsQuad(190);
    if (failed_) return;
    FreeSparks();
    ReadSettings();
    settingsLoaded_ = true;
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
    LoadGameBackgrounds();
    LoadMenuTextures();
    LoadTitleTexture();
    LoadBackgroundTexture();
    LoadSparkTextures();
    DebugLog("Many Textures - done");
    InitMenuQuad();
    InitVBFont();
    LoadFonts();
    CreateMenuBrick();
    DebugLog("Many Texures + InitVBFont - done");

    if (!CreateKeyboard()) return FatalError("DirectInput Init", 1);
    if (!InitKeyboard() || !AcquireKeyboard(true)) return QuitNow(1);
    KeyboardReady = true;
    DebugLog("InitDI - done");
    LoadHighScores();
    switch (StartAudio()) {
      case TAudioStart::MusicInitFailed:
        return FatalError("InitDirectMusic", 1);
      case TAudioStart::ThemeFailed:
        return FatalError("PlaySegment", 1, ThemeFile(StartTheme) + " cannot be played");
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
    }
  } catch (const std::exception& e) {
    // A data file that is missing or malformed, or a log that cannot be written: the player is
    // told, and the window stays open without running frames.
    failed_ = true;
    active_ = false;
    window_->ShowMessage(kCaption, e.what());
  }
}

void TMainWindow::FatalError(const std::string& caption, TResult code, const std::string& detail) {
  active_ = false;
  failed_ = true;
  ReleaseAll();
  window_->ShowMessage(caption, detail.empty() ? ErrorText(code) : ErrorText(code) + ": " + detail);
}

void TMainWindow::QuitNow(int exitCode) {
  exitCode_ = exitCode;
  closing_ = true;
}

void TMainWindow::OnIdle() {
  if (!active_) return;
  if (realTimeRecording_) {
    const std::uint32_t now = RealClock();
    const std::uint32_t step = std::clamp<std::uint32_t>(ClockDiff(now, lastRealClock_), 1, 1000);
    lastRealClock_ = now;
    if (step != recordedStep_) {
      RecordLine(frames_, "step " + std::to_string(step));
      recordedStep_ = step;
    }
    AdvanceClockBy(step);
  } else if (ClockIsVirtual()) {
    AdvanceClock();
  }
  TGameState& g = GameState;
  if (g.MenuMode != 0) {
    if (g.InputLocked == 0) PollMenuKeys();
    MenuFrame();
  } else {
    if (g.InputLocked == 0) PollGameKeys();
    if (g.Paused != 0 || g.GameOver != 0 || g.AbortAsked != 0) {
      StateFrame();
    } else {
      GameFrame();
    }
  }
  if (!active_) return;  // a fatal error in the frame
  RenderFrame();
  ++frames_;
  if (options_.Frames && frames_ >= *options_.Frames) Close();
}

void TMainWindow::RenderFrame() {
  TRenderDevice& device = *Gpu.Device;
  device.Clear(kClearColor, 1.0F);
  device.BeginScene();
  if (options_.BackgroundOnly) {
    GameState.MenuMode != 0 ? DrawBackground() : DrawGameBackground(GameState.GameType);
  } else if (GameState.MenuMode != 0) {
    DrawMenu();
  } else {
    DrawGameScene();
  }
  device.EndScene();
  device.Present();
}

void TMainWindow::Close() { closing_ = true; }

void TMainWindow::KeyEvent(int scanCode, bool down) {
  if (!options_.Record.empty()) {
    if (const char* name = ScriptKeyName(scanCode))
      RecordLine(frames_, std::string(down ? "down " : "up ") + name);
  }
  keyboard_.SetKey(scanCode, down);
}

void TMainWindow::TypedCharacter(std::uint8_t ch) {
  // Typed characters go to the name entry while one runs.
  if (MenuState.NameEntryActive != 0) NameEntryKeyPress(ch);
}

// A script's file names are taken from the script's own folder, so a script and its pictures and
// dumps stay together.
std::string TMainWindow::ScriptPath(const std::string& name) const {
  if (name.empty() || name.front() == '/') return name;
  const auto slash = options_.Script.find_last_of('/');
  return slash == std::string::npos ? name : options_.Script.substr(0, slash + 1) + name;
}

void TMainWindow::RecordLine(long frame, const std::string& line) {
  recording_ += "at " + std::to_string(frame) + " " + line + "\n";
}

void TMainWindow::WriteRecording() {
  try {
    WriteFileAtomically(options_.Record, recording_);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
    if (exitCode_ == 0) exitCode_ = 1;
  }
}

void TMainWindow::ScriptBeforeFrame(long frame) {
  const auto& events = script_->Events;
  for (std::size_t i = nextEvent_; i < events.size() && events[i].Frame <= frame; ++i) {
    const TScriptEvent& e = events[i];
    if (e.Frame != frame) continue;
    TGameState& g = GameState;
    switch (e.Kind) {
      case TScriptEvent::Step:
        UseVirtualClock(Clock(), e.Value);
        break;
      case TScriptEvent::Down:
        KeyEvent(e.ScanCode, true);
        if (e.Character != 0) TypedCharacter(e.Character);
        break;
      case TScriptEvent::Up:
        KeyEvent(e.ScanCode, false);
        break;
      case TScriptEvent::Type:
        for (char c : e.Text) {
          if (!options_.Record.empty()) RecordLine(frame, "type " + std::string(1, c));
          TypedCharacter(static_cast<std::uint8_t>(c));
        }
        break;
      case TScriptEvent::Glass:
        for (int col = 1; col <= kGlassCols; ++col) {
          TGlassCell& cell = Cell(static_cast<int>(e.Value), col);
          const char c = e.Text[static_cast<std::size_t>(col - 1)];
          cell.Empty = c == '.' ? 1 : 0;
          if (c != '.') cell.Brick->TextureNumber = c - '0';
        }
        break;
      case TScriptEvent::Next:
        g.NextFigure->Place(static_cast<int>(e.Value), e.Turn, kPreviewCol, kPreviewRow, 0,
                            kPreviewScale);
        break;
      case TScriptEvent::Current:
        g.CurFigure->Place(static_cast<int>(e.Value), e.Turn, kSpawnCol, kSpawnRow, 0, kSpawnScale);
        break;
      default:
        break;  // shots, dumps and quitting come after the frame
    }
  }
}

void TMainWindow::ScriptAfterFrame(long frame) {
  const auto& events = script_->Events;
  for (; nextEvent_ < events.size() && events[nextEvent_].Frame <= frame; ++nextEvent_) {
    const TScriptEvent& e = events[nextEvent_];
    if (e.Kind == TScriptEvent::Shot) {
      if (!SavePng(Gpu.Device->ReadPresentedFrame(), ScriptPath(e.Text))) {
        std::fprintf(stderr, "Vexel Zuriz: cannot write the picture %s\n", e.Text.c_str());
      }
    } else if (e.Kind == TScriptEvent::Dump) {
      try {
        WriteFileAtomically(ScriptPath(e.Text), StateDumpJson(frame) + "\n");
      } catch (const std::exception& ex) {
        std::fprintf(stderr, "Vexel Zuriz: %s\n", ex.what());
      }
    } else if (e.Kind == TScriptEvent::Quit) {
      Close();
    }
  }
  // A time demo ends with its script.
  if (options_.TimeDemo && nextEvent_ >= events.size()) Close();
}

void TMainWindow::ReportTimeDemo() {
  std::vector<double> t = frameMicroseconds_;
  if (t.empty()) {
    std::printf("frames 0\n");
    return;
  }
  std::sort(t.begin(), t.end());
  double total = 0;
  for (double v : t) total += v;
  std::printf(
      "frames %zu\ntotal %.3f s\nfps %.1f\nframe min %.3f ms\nframe median %.3f ms\nframe max %.3f "
      "ms\n",
      t.size(), total / 1e6, static_cast<double>(t.size()) / (total / 1e6), t.front() / 1000,
      t[t.size() / 2] / 1000, t.back() / 1000);
}

void TMainWindow::OnDestroy() {
  if (!options_.Screenshot.empty() && Gpu.Device) {
    if (!SavePng(Gpu.Device->ReadPresentedFrame(), options_.Screenshot)) {
      std::fprintf(stderr, "Vexel Zuriz: cannot write the screenshot %s\n",
                   options_.Screenshot.c_str());
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  ReleaseAll();
  // Settings that were never read, or a run that never got going, leave the player's file as it
  // is.
  if (settingsLoaded_ && !startupFailed_) {
    try {
      WriteSettings();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  if (HighScoresLoaded) {
    try {
      SaveHighScores();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  ReleaseKeyboard();
  KeyboardReady = false;
}

}  // namespace vz
