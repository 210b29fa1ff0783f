#include "platform/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>

#include <cctype>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/Terminal.h"
#include "platform/sdl/PictureDecode.h"

namespace vz {

namespace {

// DirectInput numbers of the keys by their place on the keyboard.
int ScanCodeByPosition(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
      return SC_ESCAPE;
    case SDL_SCANCODE_1:
      return SC_1;
    case SDL_SCANCODE_2:
      return SC_2;
    case SDL_SCANCODE_3:
      return SC_3;
    case SDL_SCANCODE_4:
      return SC_4;
    case SDL_SCANCODE_5:
      return SC_5;
    case SDL_SCANCODE_6:
      return SC_6;
    case SDL_SCANCODE_7:
      return SC_7;
    case SDL_SCANCODE_8:
      return SC_8;
    case SDL_SCANCODE_9:
      return SC_9;
    case SDL_SCANCODE_0:
      return SC_0;
    case SDL_SCANCODE_MINUS:
      return SC_MINUS;
    case SDL_SCANCODE_EQUALS:
      return SC_EQUALS;
    case SDL_SCANCODE_BACKSPACE:
      return SC_BACK;
    case SDL_SCANCODE_TAB:
      return SC_TAB;
    case SDL_SCANCODE_LEFTBRACKET:
      return SC_LBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
      return SC_RBRACKET;
    case SDL_SCANCODE_RETURN:
      return SC_RETURN;
    case SDL_SCANCODE_LCTRL:
      return SC_LCONTROL;
    case SDL_SCANCODE_SEMICOLON:
      return SC_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
      return SC_APOSTROPHE;
    case SDL_SCANCODE_GRAVE:
      return SC_GRAVE;
    case SDL_SCANCODE_LSHIFT:
      return SC_LSHIFT;
    case SDL_SCANCODE_BACKSLASH:
      return SC_BACKSLASH;
    case SDL_SCANCODE_COMMA:
      return SC_COMMA;
    case SDL_SCANCODE_PERIOD:
      return SC_PERIOD;
    case SDL_SCANCODE_SLASH:
      return SC_SLASH;
    case SDL_SCANCODE_RSHIFT:
      return SC_RSHIFT;
    case SDL_SCANCODE_KP_MULTIPLY:
      return SC_MULTIPLY;
    case SDL_SCANCODE_LALT:
      return SC_LMENU;
    case SDL_SCANCODE_SPACE:
      return SC_SPACE;
    case SDL_SCANCODE_CAPSLOCK:
      return SC_CAPITAL;
    case SDL_SCANCODE_F1:
      return SC_F1;
    case SDL_SCANCODE_F2:
      return SC_F2;
    case SDL_SCANCODE_F3:
      return SC_F3;
    case SDL_SCANCODE_F4:
      return SC_F4;
    case SDL_SCANCODE_F5:
      return SC_F5;
    case SDL_SCANCODE_F6:
      return SC_F6;
    case SDL_SCANCODE_F7:
      return SC_F7;
    case SDL_SCANCODE_F8:
      return SC_F8;
    case SDL_SCANCODE_F9:
      return SC_F9;
    case SDL_SCANCODE_F10:
      return SC_F10;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return SC_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK:
      return SC_SCROLL;
    case SDL_SCANCODE_F11:
      return SC_F11;
    case SDL_SCANCODE_F12:
      return SC_F12;
    case SDL_SCANCODE_KP_7:
      return SC_NUMPAD7;
    case SDL_SCANCODE_KP_8:
      return SC_NUMPAD8;
    case SDL_SCANCODE_KP_9:
      return SC_NUMPAD9;
    case SDL_SCANCODE_KP_MINUS:
      return SC_SUBTRACT;
    case SDL_SCANCODE_KP_4:
      return SC_NUMPAD4;
    case SDL_SCANCODE_KP_5:
      return SC_NUMPAD5;
    case SDL_SCANCODE_KP_6:
      return SC_NUMPAD6;
    case SDL_SCANCODE_KP_PLUS:
      return SC_ADD;
    case SDL_SCANCODE_KP_1:
      return SC_NUMPAD1;
    case SDL_SCANCODE_KP_2:
      return SC_NUMPAD2;
    case SDL_SCANCODE_KP_3:
      return SC_NUMPAD3;
    case SDL_SCANCODE_KP_0:
      return SC_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD:
      return SC_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
      return SC_DIVIDE;
    case SDL_SCANCODE_KP_ENTER:
      return SC_NUMPADENTER;
    case SDL_SCANCODE_RCTRL:
      return SC_RCONTROL;
    case SDL_SCANCODE_RALT:
      return SC_RMENU;
    case SDL_SCANCODE_PAUSE:
      return SC_PAUSE;
    case SDL_SCANCODE_HOME:
      return SC_HOME;
    case SDL_SCANCODE_UP:
      return SC_UP;
    case SDL_SCANCODE_PAGEUP:
      return SC_PRIOR;
    case SDL_SCANCODE_LEFT:
      return SC_LEFT;
    case SDL_SCANCODE_RIGHT:
      return SC_RIGHT;
    case SDL_SCANCODE_END:
      return SC_END;
    case SDL_SCANCODE_DOWN:
      return SC_DOWN;
    case SDL_SCANCODE_PAGEDOWN:
      return SC_NEXT;
    case SDL_SCANCODE_INSERT:
      return SC_INSERT;
    case SDL_SCANCODE_DELETE:
      return SC_DELETE;
    default:
      return 0;
  }
}

// The letter keys A..Z.
constexpr int kLetters[26] = {SC_A, SC_B, SC_C, SC_D, SC_E, SC_F, SC_G, SC_H, SC_I,
                              SC_J, SC_K, SC_L, SC_M, SC_N, SC_O, SC_P, SC_Q, SC_R,
                              SC_S, SC_T, SC_U, SC_V, SC_W, SC_X, SC_Y, SC_Z};

// Letter keys go by the label the player reads on them, so Y, N and P work on any layout.
int ScanCodeOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return kLetters[key.sym - SDLK_a];
  return ScanCodeByPosition(key.scancode);
}

}  // namespace

// SDL's key names, so that a player names keys as SDL-based programs do. Letters go by their
// label, as the window maps them; every other key by its place.
int ScanCodeFromKeyName(const std::string& name) {
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])) != 0)
    return kLetters[std::tolower(static_cast<unsigned char>(name[0])) - 'a'];
  const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  return sc == SDL_SCANCODE_UNKNOWN ? 0 : ScanCodeByPosition(sc);
}

std::string KeyNameOfScanCode(int code) {
  for (int letter = 0; letter < 26; ++letter) {
    if (kLetters[letter] == code) return std::string(1, static_cast<char>('A' + letter));
  }
  for (int sc = SDL_SCANCODE_A; sc < SDL_NUM_SCANCODES && code != 0; ++sc) {
    if (ScanCodeByPosition(static_cast<SDL_Scancode>(sc)) == code)
      return SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
  }
  return {};
}

namespace {

// The C library gives a block of 128 KiB or more a mapping of its own, handed back to the system
// when the block is freed, but after each such free it raises that size to the block's (up to
// 32 MiB). Once the first picture is released, a game background's 4 MB in the driver, a decoded
// picture or a drum kit's samples then come from the heap, where a freed block leaves a hole that
// stays resident, and the game grows by megabytes at each new game type. A fixed size keeps every
// large block in a mapping of its own: freed, it is gone.
void GiveLargeBlocksMappingsOfTheirOwn() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

// The control characters the window delivers as typed keys.
std::uint8_t ControlCharacter(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_TAB:
      return 9;
    default:
      return 0;
  }
}

SDL_Window* Sdl(void* w) { return static_cast<SDL_Window*>(w); }

static_assert(static_cast<int>(TPadButton::South) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(TPadButton::Start) == SDL_CONTROLLER_BUTTON_START);
static_assert(static_cast<int>(TPadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

TWindowEvent CharacterEvent(std::uint8_t character) {
  TWindowEvent event;
  event.Kind = TWindowEvent::Char;
  event.Character = character;
  return event;
}

TPadAxis PadAxis(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return TPadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return TPadAxis::LeftY;
    default:
      return TPadAxis::Other;
  }
}

// Typed text arrives as UTF-8; the game's names are single bytes, so characters up to U+00FF
// become that byte and the rest are dropped.
std::string Latin1(const char* utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
    } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      const unsigned cp = ((p[0] & 0x1FU) << 6) | (p[1] & 0x3FU);
      if (cp <= 0xFF) out += static_cast<char>(cp);
      p += 2;
    } else {
      ++p;
      while ((*p & 0xC0) == 0x80) ++p;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<TWindow> TWindow::Create(const TWindowOptions& options, std::string* error) {
  if (options.Headless) {
    SelectHeadlessVideo();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  GiveLargeBlocksMappingsOfTheirOwn();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  if (options.WhileMade) options.WhileMade();
  // The frame is drawn at the window's size: full screen, the screen's. Decided before the
  // controllers' subsystem may start threads that read the environment.
  SDL_DisplayMode screen{};
  const bool coversScreen =
      options.FullScreen && !options.Headless && SDL_GetDesktopDisplayMode(0, &screen) == 0;
  PreferDrawingThreadRasterizer(coversScreen ? screen.w : options.ClientWidth,
                                coversScreen ? screen.h : options.ClientHeight);
  // Pads are welcome but not needed: without the subsystem the game plays by keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SetGlWindowAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.Headless) {
    flags |= SDL_WINDOW_HIDDEN;
  } else if (options.FullScreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  SDL_Window* w =
      SDL_CreateWindow(options.Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.ClientWidth, options.ClientHeight, flags);
  if (w == nullptr) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<TWindow> window(new TWindow);
  window->window_ = w;
  window->headless_ = options.Headless;
  window->fullScreen_ = options.FullScreen && !options.Headless;
  window->gl_ = TGlContext::Create(w, error);
  if (!window->gl_) return nullptr;
  if (!options.Headless) SDL_StartTextInput();
  return window;
}

TWindow::~TWindow() {
  for (const auto& [id, pad] : controllers_)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  gl_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(Sdl(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TWindow::QueuePadKeys(const std::vector<TPadKeyEvent>& keys) {
  for (const TPadKeyEvent& k : keys) {
    if (k.ScanCode != 0) {
      TWindowEvent event;
      event.Kind = k.Down ? TWindowEvent::KeyDown : TWindowEvent::KeyUp;
      event.ScanCode = k.ScanCode;
      event.ByPad = true;
      pending_.push_back(event);
    } else {
      pending_.push_back(CharacterEvent(k.Character));
    }
  }
}

bool TWindow::PollEvent(TWindowEvent* event, int waitMs) {
  SDL_Event e;
  std::vector<TPadKeyEvent> padKeys;
  while (true) {
    if (!pending_.empty()) {
      *event = pending_.front();
      pending_.pop_front();
      return true;
    }
    if (waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) == 0 : SDL_PollEvent(&e) == 0) return false;
    waitMs = 0;
    *event = TWindowEvent{};
    padKeys.clear();
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED:
        // Any pad SDL knows a mapping for; `which` is its device index here.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // `which` is the instance id; what the pad held is let go.
        if (const auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          controllers_.erase(it);
        }
        pads_.Removed(e.cdevice.which, &padKeys);
        QueuePadKeys(padKeys);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        pads_.Button(e.cbutton.which, static_cast<TPadButton>(e.cbutton.button),
                     e.type == SDL_CONTROLLERBUTTONDOWN, &padKeys);
        QueuePadKeys(padKeys);
        break;
      case SDL_CONTROLLERAXISMOTION:
        pads_.Axis(e.caxis.which, PadAxis(e.caxis.axis), e.caxis.value, &padKeys);
        QueuePadKeys(padKeys);
        break;
      case SDL_QUIT:
        event->Kind = TWindowEvent::Quit;
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            event->Kind = TWindowEvent::Exposed;
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            event->Kind = TWindowEvent::FocusGained;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            event->Kind = TWindowEvent::FocusLost;
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
            event->Kind = TWindowEvent::Minimized;
            return true;
          case SDL_WINDOWEVENT_RESTORED:
            event->Kind = TWindowEvent::Restored;
            return true;
          case SDL_WINDOWEVENT_CLOSE:
            event->Kind = TWindowEvent::Quit;
            return true;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.type == SDL_KEYDOWN && (e.key.keysym.mod & KMOD_ALT) != 0 &&
            (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
          // Alt+Enter belongs to the window, not to the game: no Enter, no typed 13.
          if (e.key.repeat != 0) break;
          event->Kind = TWindowEvent::ToggleFullScreen;
          return true;
        }
        const int code = ScanCodeOf(e.key.keysym);
        const std::uint8_t control = ControlCharacter(e.key.keysym.sym);
        // The control key's character comes right after its key event. A held Enter confirms
        // once: its repeats type nothing, so an Enter held from the screen before cannot confirm
        // a name not yet typed. A held Backspace goes on erasing.
        if (e.type == SDL_KEYDOWN && control != 0 && !(control == 13 && e.key.repeat != 0)) {
          pending_.push_back(CharacterEvent(control));
        }
        if (code == 0) break;
        event->Kind = e.type == SDL_KEYDOWN ? TWindowEvent::KeyDown : TWindowEvent::KeyUp;
        event->ScanCode = code;
        event->Repeat = e.key.repeat != 0;
        return true;
      }
      case SDL_TEXTINPUT: {
        const std::string text = Latin1(e.text.text);
        if (text.empty()) break;
        // Several characters in one event: hand them over one by one.
        for (std::size_t i = 1; i < text.size(); ++i)
          pending_.push_back(CharacterEvent(static_cast<std::uint8_t>(text[i])));
        event->Kind = TWindowEvent::Char;
        event->Character = static_cast<std::uint8_t>(text[0]);
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

void TWindow::ScreenSize(int* width, int* height) const {
  SDL_DisplayMode mode;
  if (!headless_ &&
      SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(Sdl(window_)), &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
    return;
  }
  SDL_GetWindowSize(Sdl(window_), width, height);
}

int TWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  if (!headless_ && SDL_GetWindowDisplayMode(Sdl(window_), &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}

void TWindow::Minimize() {
  if (!headless_) SDL_MinimizeWindow(Sdl(window_));
}

void TWindow::Maximize() {
  if (!headless_) SDL_RestoreWindow(Sdl(window_));
}

void TWindow::SetFullScreen(bool fullScreen) {
  if (headless_ || fullScreen == fullScreen_) return;
  SDL_Window* w = Sdl(window_);
  if (SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullScreen_ = fullScreen;
  if (!fullScreen) {
    // A game started full screen had a borderless window: give it the frame a window has.
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowResizable(w, SDL_TRUE);
  }
}

bool TWindow::SetIcon(const std::string& pngFile, std::string* error) {
  const TSurface icon = DecodePicture(pngFile);
  if (!icon) {
    *error = pngFile + ": cannot read the picture: " + SDL_GetError();
    return false;
  }
  SDL_SetWindowIcon(Sdl(window_), icon.get());  // SDL keeps its own copy
  return true;
}

void TWindow::SetClientSize(int width, int height) {
  if (fullScreen_) return;
  SDL_SetWindowSize(Sdl(window_), width, height);
}

void TWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void TWindow::ShowMessage(const std::string& caption, const std::string& text) {
  PrintMessage(text);
  if (!headless_) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), Sdl(window_));
  }
}

void ShowStandaloneMessage(const std::string& caption, const std::string& text, bool headless) {
  PrintMessage(text);
  if (!headless)
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

bool SavePng(const TImage& image, const std::string& path) {
  if (image.Empty()) return false;
  // The screen shows no alpha: the picture is saved as the player saw it, opaque.
  std::vector<std::uint8_t> opaque = image.Rgba;
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      opaque.data(), image.Width, image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (surface == nullptr) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace vz
