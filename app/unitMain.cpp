/*
 * Runs the game from the making of its window to the saving of the player's files. Run handles
 * waiting window events first, and only when there are none does it paint or run a frame. The
 * first paint calls InitAll, which builds device, buffers, scene and input in a fixed order; after
 * that an idle pass polls keys, advances the menu or the game, and renders. FActive says whether
 * frames run, failed_ keeps them stopped while the window stays open, and closing_ ends the loop,
 * after which FormDestroy releases and saves.
 */
#include "app/unitMain.h"

#include <cstdio>
#include <exception>

#include "app/D3DSetup.h"
#include "app/DebugLog.h"
#include "app/dx8di.h"
#include "app/unitMeasure.h"
#include "font/unitFont.h"
#include "game/GameFrame.h"
#include "game/GameState.h"
#include "game/Sparks.h"
#include "game/StateScreens.h"
#include "menu/MenuDraw.h"
#include "menu/Settings.h"
#include "menu/unitMenu.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "scene/BrickTextures.h"
#include "scene/D3DFields.h"
#include "scene/FigShapes.h"
#include "scene/GameScene.h"
#include "scene/ModelLoader.h"

namespace vz {

// Set when Run starts and null again when it returns, so code that reaches the form through it
// must run inside Run.
TfrmD3D* frmD3D = nullptr;

namespace {

constexpr const char* kApplicationTitle = "Vexel Zuriz";
constexpr const char* kCaption = "Plumix Zuriz";
constexpr TColor kClearColor = 0x000555A5U;
constexpr int kLoadingTextSize = 24;
constexpr int kInactiveWaitMs = 50;  // while inactive the loop sleeps on the event queue

}  // namespace

TfrmD3D::TfrmD3D(TRunOptions options) : options_(std::move(options)) {}

// Run clears the pointer itself when it returns; this covers leaving Run by an exception, and the
// test leaves another form's pointer alone.
TfrmD3D::~TfrmD3D() {
  if (frmD3D == this) frmD3D = nullptr;
}

// A headless run stays windowed, whatever the stored option says.
void TfrmD3D::FormCreate() { fullScreen_ = ReadFullScreenOption() && !options_.Headless; }

int TfrmD3D::Run() {
  frmD3D = this;
  FormCreate();
  TWindowOptions w;
  w.Title = kApplicationTitle;
  w.Caption = kCaption;
  w.FullScreen = fullScreen_;
  w.Headless = options_.Headless;
  std::string error;
  window_ = TWindow::Create(w, &error);
  if (!window_) {
    // The renderer cannot be made: say what is missing, then end.
    const bool noVideo = error.rfind("cannot", 0) == 0;
    // noVideo is true only for an error text that begins with "cannot", since rfind from position
    // 0 can match nowhere else. Every other text gets the message about the OpenGL version.
    ShowStandaloneMessage(
        kCaption,
        noVideo ? "No OpenGL installed (" + error + ")"
                : "OpenGL 3.3 or later is required.\rInstall the graphics driver, or Mesa "
                  "(Debian package libgl1-mesa-dri), and try again. (" +
                      error + ")",
        options_.Headless);
    // Nothing has been loaded or created yet, so this way out skips FormDestroy.
    frmD3D = nullptr;
    return 1;
  }
  SetKeyboardSource(&keyboard_);
  if (!options_.Headless) window_->Gl().SetSwapInterval(1);

  while (!closing_) {
    TWindowEvent event;
    // With a frame or the first paint due, the poll must not block. Otherwise it waits up to 50
    // ms, so an idle inactive game wakes about 20 times a second instead of spinning.
    const int wait = FActive || FirstPaint ? 0 : kInactiveWaitMs;
    if (window_->PollEvent(&event, wait)) {
      Handle(event);
      // Polling again before any frame empties the queue, so the next frame sees the key states
      // left by all events that had arrived.
      continue;
    }
    if (FirstPaint) {
      FormPaint();
      // The window is shown and active from the start (a headless window never hears so).
      if (!closing_) FormActivate();
      continue;
    }
    ApplicationEvents1Idle();
  }
  // Must come before window_.reset(), because it may still read the last frame back from the
  // device and release what was built on the window.
  FormDestroy();
  SetKeyboardSource(nullptr);
  window_.reset();
  try {
    WriteTimingReport();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
  }
  frmD3D = nullptr;
  return exitCode_;
}

void TfrmD3D::Handle(const TWindowEvent& event) {
  switch (event.Kind) {
    case TWindowEvent::Quit:
      FormClose();
      break;
    case TWindowEvent::FocusGained:
      keyboard_.SetFocus(true);
      FormActivate();
      break;
    case TWindowEvent::FocusLost:
      keyboard_.SetFocus(false);
      ApplicationEvents1Deactivate();
      break;
    case TWindowEvent::Minimized:
      ApplicationEvents1Minimize();
      break;
    case TWindowEvent::Restored:
      ApplicationEvents1Restore();
      break;
    case TWindowEvent::KeyDown:
    case TWindowEvent::KeyUp:
      keyboard_.SetKey(event.ScanCode, event.Kind == TWindowEvent::KeyDown);
      break;
    case TWindowEvent::Char:
      // Typed characters go to the name entry while one runs.
      if (MenuState.NameEntryActive != 0) FormKeyPress(event.Character);
      break;
    default:
      break;
  }
}

void TfrmD3D::PaintLoading() {
  int width = 0, height = 0;
  window_->Gl().DrawableSize(&width, &height);
  // Without a drawable area there is nothing to paint on, and no text picture of zero size is
  // asked for.
  if (width <= 0 || height <= 0) return;
  PaintCanvas(window_->Gl(),
              CanvasText(width, height, "Loading...", kLoadingTextSize, 0xFFFFFFFFU, 0xFF000000U));
}

// Runs the start-up once. FirstPaint stays true until InitAll is done, so FormActivate and
// ApplicationEvents1Restore return early in the meantime. startupFailed_ keeps the result of the
// start-up alone: a failure in a later frame sets failed_ but still lets FormDestroy write the
// settings.
void TfrmD3D::FormPaint() {
  if (!FirstPaint) return;
  PaintLoading();
  InitAll();
  FirstPaint = false;
  startupFailed_ = failed_;
  // Without a visible window there is no player to close it, so a failed headless start ends by
  // itself with exit code 1.
  if (failed_ && options_.Headless) QuitNow(1);
}

void TfrmD3D::FormActivate() {
  if (failed_ || FirstPaint) return;
  FActive = true;
}

void TfrmD3D::ApplicationEvents1Deactivate() {
  FActive = false;
  window_->Minimize();
}

void TfrmD3D::ApplicationEvents1Minimize() { FActive = false; }

// Brings the game back after a minimize. Only full screen rebuilds the device; a windowed game
// keeps its own and just takes the keyboard again. FActive is set last, so no frame runs on a
// half-restored state.
void TfrmD3D::ApplicationEvents1Restore() {
  if (failed_ || FirstPaint) return;
  try {
    if (fullScreen_) RestoreDevice();
    // FatalError reports through failed_ and does not throw, so a failed RestoreDevice comes back
    // here like a successful one.
    if (failed_) return;
    DebugLog("Keyboard restoring");
  } catch (const std::exception& e) {
    failed_ = true;
    FActive = false;
    window_->ShowMessage(kCaption, e.what());
    return;
  }
  keyboard_.SetFocus(true);
  if (!InitKeyboard() || !AcquireKeyboard(true)) return QuitNow(1);
  KeyboardReady = true;
  FActive = true;
}

// Repeats the graphics part of InitAll on a new full-screen device. The old vertex buffers are let
// go before the device is set up again, and everything loaded afterwards depends on the new one.
// Game state, settings and scores are not touched, so a game in progress goes on.
void TfrmD3D::RestoreDevice() {
  DebugLog("Start");
  D3D.FD3DVB.reset();
  D3D.FD3DVBTex.reset();
  D3D.FD3DVBEffects.reset();
  MenuQuad.reset();
  D3D.FD3DVBFade.reset();
  DebugLog("Start done");
  window_->Maximize();
  DebugLog("Maximize");
  const TResult r = InitD3DFullScreen(*window_);
  if (Failed(r)) return FatalError("InitD3DFullScreen", r);
  DebugLog("InitD3DFullScreen");
  const TResult vb = CreateModelBuffers();
  if (Failed(vb)) return FatalError("InitVertex", vb);
  DebugLog("InitVertexBuffer");
  // The model buffers have just been made anew, so these positions go back to 0 before InitModels
  // runs a second time.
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

void TfrmD3D::InitAll() {
  // Both callbacks are set before any other step, so that scene code can report a failure or ask
  // to close from the start. They capture this and must not be called once the form is gone.
  SceneFatalError = [this](const std::string& caption, TResult code) { FatalError(caption, code); };
  CloseMainWindow = [this] { FormClose(); };
  try {
    StartDebugLog();
    ReadOptions();
    ConvertPictures();
    DebugLog("Convert pictures - done");
    // The test is for a seed being given, not for its value, so a seed of 0 counts. Clock() is
    // read before the virtual clock starts, so an unseeded run does not simply take ClockStart.
    SeedRandom(options_.Seed ? *options_.Seed : Clock());
    if (options_.FixedStep) UseVirtualClock(options_.ClockStart, *options_.FixedStep);

    if (fullScreen_) {
      const TResult r = InitD3DFullScreen(*window_);
      if (Failed(r)) return FatalError("InitD3DFullScreen", r);
      window_->ShowCursor(false);
    } else {
      const TResult r = InitD3D(*window_);
      if (Failed(r)) return FatalError("InitD3D", r);
    }
    DebugLog("InitD3D - done");
    DebugLog("AdapterFormat " + std::to_string(D3D.AdapterFormat));
    D3D.TextureFormat = ChooseTextureFormat(true);
    DebugLog("TextureFormat " + std::to_string(static_cast<int>(D3D.TextureFormat)));

    const TResult vb = CreateModelBuffers();
    if (Failed(vb)) return FatalError("InitVertex", vb);
    const TResult quads = CreateQuadBuffers();
    if (Failed(quads)) return FatalError("InitVertex", quads);
    DebugLog("Init Vertex Buffers - done");

    FillEffectsQuad(190);
    // FillEffectsQuad returns nothing to test here; a failure reported through SceneFatalError
    // shows only in failed_.
    if (failed_) return;
    FreeSparks();
    ReadSettings();
    // Set only after ReadSettings has returned. If it throws, the flag stays false and FormDestroy
    // does not overwrite the player's file.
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
    // The angle is in radians and equals 0.2 degrees, so 1800 applications of this matrix make a
    // full turn.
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

    if (!CreateDirectInput()) return FatalError("DirectInput Init", 1);
    // A keyboard that cannot be acquired ends the program with exit code 1 and no message, unlike
    // the fatal errors above.
    if (!InitKeyboard() || !AcquireKeyboard(true)) return QuitNow(1);
    KeyboardReady = true;
    DebugLog("InitDI - done");
    LoadHighScores();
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
    FActive = false;
    window_->ShowMessage(kCaption, e.what());
  }
}

// Stops the frames, releases everything and only then shows the message. The loop keeps running
// until the player closes the window, and FormDestroy then calls ReleaseAll again, so ReleaseAll
// has to bear being called twice.
void TfrmD3D::FatalError(const std::string& caption, TResult code) {
  FActive = false;
  failed_ = true;
  ReleaseAll();
  window_->ShowMessage(caption, ErrorText(code));
}

void TfrmD3D::QuitNow(int exitCode) {
  exitCode_ = exitCode;
  closing_ = true;
}

// Runs one frame. With a fixed step the clock moves once, before anything in the frame reads it,
// so game time depends on the number of frames and not on the machine's speed.
void TfrmD3D::ApplicationEvents1Idle() {
  if (!FActive) return;
  if (options_.FixedStep) AdvanceClock();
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
  // FatalError has released the device by now, so going on to RenderFrame would use a null or dead
  // pointer.
  if (!FActive) return;  // a fatal error in the frame
  RenderFrame();
  ++frames_;
  // With Frames at 3, the third rendered frame makes frames_ 3 and closes the loop. Passes while
  // inactive return earlier and are not counted.
  if (options_.Frames && frames_ >= *options_.Frames) FormClose();
}

// MenuMode is read afresh here, so when the logic has just switched from menu to game, the same
// frame already draws the game.
void TfrmD3D::RenderFrame() {
  TRenderDevice& device = *D3D.FD3DDevice;
  device.Clear(kClearColor, 1.0F);
  device.BeginScene();
  if (GameState.MenuMode != 0) {
    DrawMenu();
  } else {
    DrawGameScene();
  }
  device.EndScene();
  device.Present();
}

void TfrmD3D::FormClose() { closing_ = true; }

void TfrmD3D::FormDestroy() {
  // The picture has to be read before ReleaseAll takes the device away. After a fatal error there
  // may be no device, hence the second test.
  if (!options_.Screenshot.empty() && D3D.FD3DDevice) {
    if (!SavePng(D3D.FD3DDevice->ReadPresentedFrame(), options_.Screenshot)) {
      std::fprintf(stderr, "Vexel Zuriz: cannot write the screenshot %s\n",
                   options_.Screenshot.c_str());
      // An exit code set earlier is kept; a failed save turns only a 0 into 1.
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
  // Has its own try block, so settings that cannot be written do not cost the player the scores.
  if (HighScoresLoaded) {
    try {
      SaveHighScores();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Vexel Zuriz: %s\n", e.what());
      if (exitCode_ == 0) exitCode_ = 1;
    }
  }
  ReleaseDirectInput();
  KeyboardReady = false;
}

}  // namespace vz
