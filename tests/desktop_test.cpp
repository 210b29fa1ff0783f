// The game as a desktop program: where its data and the player's files are found, how the
// picture fits a window of any shape, and game controllers played as keys.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "app/Settings.h"
#include "platform/Gamepad.h"
#include "platform/Keyboard.h"
#include "platform/Paths.h"
#include "platform/Viewport.h"
#include "platform/Window.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test programs running side by side out of each other's folders.
// Removing the folder first clears what a run with the same id left behind; remove_all accepts a
// path that does not exist.
fs::path FreshDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("vz_desktop_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Creates the missing parents first, because an ofstream creates no folders. The stream is a
// temporary, so the file is written and closed when the statement ends, before the caller looks
// for it.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "0\n";
}

// ---- Folders ------------------------------------------------------------------------------------

TEST(FoldersTest, UserDirsFollowPortabilityAndTheXdgVariables) {
  using TEnv = std::map<std::string, std::string>;
  // The environment is a map instead of the process's own, so rows cannot affect one another. A
  // name missing from the map counts as unset, while XDG_CONFIG_HOME="" is set but empty; the
  // fourth row expects both to end at the default under HOME.
  struct TCase {
    const char* what;
    bool portable;
    TEnv env;
    TUserDirs expected;
  } cases[] = {
      {"a writable portable copy keeps everything",
       true,
       TEnv{{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/x/c"}},
       {"/games/vz", "/games/vz"}},
      {"both XDG variables",
       false,
       TEnv{{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/x/c"}, {"XDG_DATA_HOME", "/x/d"}},
       {"/x/c/vexel-zuriz", "/x/d/vexel-zuriz"}},
      {"unset: the defaults under HOME",
       false,
       TEnv{{"HOME", "/home/p"}},
       {"/home/p/.config/vexel-zuriz", "/home/p/.local/share/vexel-zuriz"}},
      {"empty and relative values are ignored",
       false,
       TEnv{{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "rel/d"}},
       {"/home/p/.config/vexel-zuriz", "/home/p/.local/share/vexel-zuriz"}},
      {"one set, one defaulted",
       false,
       TEnv{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/x/d"}},
       {"/home/p/.config/vexel-zuriz", "/x/d/vexel-zuriz"}},
      {"no HOME at all: the game folder", false, TEnv{}, {"/games/vz", "/games/vz"}},
  };
  for (const TCase& c : cases) {
    // Returns nullptr for an unset name, as getenv does. The pointer aims into the row's own map,
    // so it stays valid throughout the call below.
    const auto getEnv = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ChooseUserDirs("/games/vz", c.portable, getEnv), c.expected) << c.what;
  }
}

// Sets environment variables for one test and puts the old values back.
class TScopedEnv {
 public:
  // A nullopt value unsets the variable. The old value is saved at the first Set of a name only;
  // saving again at a second Set would make the destructor restore the test's own value.
  void Set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      // The text is copied because a later setenv may invalidate the pointer getenv returned. A
      // nullopt records that the variable did not exist, which differs from its being empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  // Runs on every way out of the test's scope, also after a fatal assertion, so a changed variable
  // does not leak into the next test of the process.
  ~TScopedEnv() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  // Maps each touched name to its value before the first Set, or to nullopt if it was unset then.
  std::map<std::string, std::optional<std::string>> saved_;
};

// FindGameDir is given the executable's folder, here built three ways under one temporary root.
// The marker file in each found tree is data/models.dat.
TEST(FoldersTest, GameDirIsBesideTheExecutableOrInstalledUnderShare) {
  const fs::path root = FreshDir("gamedir");
  // A portable copy: the data tree beside the executable.
  Touch(root / "portable" / "data" / "models.dat");
  const TGameDir portable = FindGameDir((root / "portable").string());
  EXPECT_EQ(portable.Dir, (root / "portable").string());
  EXPECT_FALSE(portable.Installed);
  // An installed game: PREFIX/bin and PREFIX/share/vexel-zuriz.
  fs::create_directories(root / "prefix" / "bin");
  Touch(root / "prefix" / "share" / "vexel-zuriz" / "data" / "models.dat");
  const TGameDir installed = FindGameDir((root / "prefix" / "bin").string());
  // Paths are compared element by element without being normalised, so a result spelt
  // prefix/bin/../share/vexel-zuriz would fail here although it names the same folder.
  EXPECT_EQ(fs::path(installed.Dir), root / "prefix" / "share" / "vexel-zuriz");
  EXPECT_TRUE(installed.Installed);
  // Neither: the executable's folder, where start-up names the missing file.
  fs::create_directories(root / "bare");
  EXPECT_EQ(FindGameDir((root / "bare").string()).Dir, (root / "bare").string());
  fs::remove_all(root);
}

TEST(FoldersTest, DefaultUserDirsCreateTheXdgFoldersOfAnInstalledGame) {
  const fs::path root = FreshDir("xdg");
  TScopedEnv env;
  // Both variables point below the temporary root, so the test creates nothing in the real home
  // folder of whoever runs it.
  env.Set("XDG_CONFIG_HOME", (root / "config").string());
  env.Set("XDG_DATA_HOME", (root / "share").string());
  // An installed tree takes no player files even when it happens to be writable (as for root).
  const TUserDirs dirs = DefaultUserDirs({(root / "game").string(), true});
  EXPECT_EQ(fs::path(dirs.Config), root / "config" / "vexel-zuriz");
  EXPECT_EQ(fs::path(dirs.Data), root / "share" / "vexel-zuriz");
  // FreshDir made just the root, so config, share and the game's folder in each must have been
  // created by DefaultUserDirs, parents included.
  EXPECT_TRUE(fs::is_directory(dirs.Config));
  EXPECT_TRUE(fs::is_directory(dirs.Data));
  // A writable portable copy keeps them at home.
  fs::create_directories(root / "game");
  // The false marks the tree as not installed. The folder exists by now, and both player folders
  // become the game folder although the XDG variables are still set.
  EXPECT_EQ(DefaultUserDirs({(root / "game").string(), false}),
            (TUserDirs{(root / "game").string(), (root / "game").string()}));
  fs::remove_all(root);
}

TEST(FoldersTest, SettingsLiveInTheConfigFolderAndReadTheVSyncOption) {
  const fs::path root = FreshDir("settings");
  // Different folders for settings and data show which of the two each path function uses: c for
  // config.ini, d for highscores.dat.
  SetUserDirs({(root / "c").string(), (root / "d").string()});
  EXPECT_EQ(fs::path(ConfigPath()), root / "c" / "config.ini");
  EXPECT_EQ(fs::path(UserFile("highscores.dat")), root / "d" / "highscores.dat");
  fs::create_directories(root / "c");
  for (const auto& [text, vsync] : {std::pair{"", true}, std::pair{"[Options]\nVSync=0\n", false},
                                    std::pair{"[Options]\nVSync=1\n", true}}) {
    // Opening the stream truncates the file, so each turn sees its own text alone. The temporary
    // closes at the end of the statement, before ReadOptions opens the file.
    std::ofstream(root / "c" / "config.ini") << text;
    DisplayOptions = TDisplayOptions{};
    // Starts from the opposite of the expected value, so a ReadOptions that left the field alone
    // would fail. For the empty file it starts false and must become true: a missing option is set
    // to its default, not skipped.
    DisplayOptions.VSync = !vsync;
    ReadOptions();
    EXPECT_EQ(DisplayOptions.VSync, vsync) << text;
  }
  // The options and the user folders are shared by the whole process, so both are reset before
  // other tests run.
  DisplayOptions = TDisplayOptions{};
  SetUserDir("");
  fs::remove_all(root);
}

// ---- The picture in the window -----------------------------------------------------------------

TEST(ViewportTest, PictureFitsCentredWithItsProportions) {
  // The limiting side is filled and the other follows from the proportions, rounded to the nearest
  // pixel: 960x720 in 1280x720 leaves 320 columns, 160 on each side, and 704x528 in 600x1000
  // becomes 600 * 528 / 704 = 450 high with (1000 - 450) / 2 = 275 above. A zero size gives the
  // default, empty viewport. In the last row, products such as 2000000000 * 12288 exceed 32 bits.
  struct TCase {
    int pw, ph, tw, th;
    TViewport expected;
  } cases[] = {
      {704, 528, 704, 528, {0, 0, 704, 528}},      // the same shape fills
      {704, 528, 1408, 1056, {0, 0, 1408, 1056}},  // a high-density screen's pixels
      {960, 720, 1280, 720, {160, 0, 960, 720}},   // 16:9: bars left and right
      {704, 528, 600, 1000, {0, 275, 600, 450}},   // tall: bars above and below
      {704, 528, 1001, 700, {34, 0, 933, 700}},    // 933.33 rounds down, odd bar split
      {4, 3, 1000, 749, {0, 0, 999, 749}},         // 998.67 rounds up
      {704, 528, 1, 1, {0, 0, 1, 1}},              // a minimised window
      {704, 528, 0, 600, {}},                      // nothing to draw into
      {0, 528, 800, 600, {}},
      {16384, 12288, 2000000000, 3, {999999998, 0, 4, 3}},  // no overflow
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FitViewport(c.pw, c.ph, c.tw, c.th), c.expected)
        << c.pw << "x" << c.ph << " in " << c.tw << "x" << c.th;
  }
}

// ---- Game controllers ---------------------------------------------------------------------------

TEST(GamepadTest, ButtonsPressTheKeysOfTheKeyboardGame) {
  // A button maps to up to two scan codes, with 0 in an unused slot, and one typed character, 0
  // for none. Buttons without a use, such as West, must give the default TPadKeys.
  struct TCase {
    TPadButton button;
    TPadKeys keys;
  } cases[] = {
      {TPadButton::South, {{SC_SPACE, SC_RETURN}, 13}},
      {TPadButton::East, {{SC_LCONTROL, 0}, 0}},
      {TPadButton::North, {{SC_UP, 0}, 0}},
      {TPadButton::Start, {{SC_P, 0}, 0}},
      {TPadButton::Back, {{SC_ESCAPE, 0}, 27}},
      {TPadButton::DpadUp, {{SC_UP, 0}, 0}},
      {TPadButton::DpadDown, {{SC_DOWN, 0}, 0}},
      {TPadButton::DpadLeft, {{SC_LEFT, 0}, 0}},
      {TPadButton::DpadRight, {{SC_RIGHT, 0}, 0}},
      {TPadButton::West, {}},
      {TPadButton::Guide, {}},
      {TPadButton::LeftShoulder, {}},
  };
  for (const TCase& c : cases) {
    const TPadKeys keys = PadButtonKeys(c.button);
    EXPECT_EQ(keys.ScanCodes, c.keys.ScanCodes) << static_cast<int>(c.button);
    EXPECT_EQ(keys.Character, c.keys.Character) << static_cast<int>(c.button);
  }
}

// A direction is taken up at a magnitude of 16000 and kept down to 10000, so a stick trembling
// between the two does not press and release over and over. 12000 therefore gives 1 coming from 1
// but 0 coming from 0. The opposite side gets no such allowance: from 1, -12000 gives 0 and -16000
// gives -1.
TEST(GamepadTest, StickHasADeadZoneAndHysteresis) {
  struct TCase {
    int previous, value, expected;
  } cases[] = {
      {0, 0, 0},       {0, 9000, 0},   {0, 15999, 0},    {0, 16000, 1},
      {0, -16000, -1}, {0, 32767, 1},  {0, -32768, -1},  {1, 12000, 1},
      {1, 10000, 1},   {1, 9999, 0},   {-1, -12000, -1}, {-1, -9999, 0},
      {1, -12000, 0},  {-1, 12000, 0}, {1, -16000, -1},  {-1, 20000, 1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(StickDirection(c.previous, c.value), c.expected)
        << "from " << c.previous << " at " << c.value;
  }
}

using TKeys = std::vector<TPadKeyEvent>;
// Builders for expected events: the key code, whether it goes down, and the typed character, which
// is 0 for a key event.
constexpr TPadKeyEvent Down(int code) { return {code, true, 0}; }
constexpr TPadKeyEvent Up(int code) { return {code, false, 0}; }
// A typed character carries key code 0 and counts as down; no matching release follows it.
constexpr TPadKeyEvent Typed(std::uint8_t c) { return {0, true, c}; }

// Calls append to the vector, so it is cleared between steps. The left key has three holders here,
// pad 1's button, pad 1's stick and pad 2's button, and its release comes when the last one lets
// go.
TEST(GamepadTest, AKeyStaysDownWhileAnySourceHoldsIt) {
  TPadKeyboard pads;
  TKeys out;
  pads.Button(1, TPadButton::DpadLeft, true, &out);
  pads.Axis(1, TPadAxis::LeftX, -30000, &out);       // the stick joins in: no second press
  pads.Button(2, TPadButton::DpadLeft, true, &out);  // a second pad too
  EXPECT_EQ(out, TKeys{Down(SC_LEFT)});
  out.clear();
  pads.Button(1, TPadButton::DpadLeft, false, &out);
  pads.Axis(1, TPadAxis::LeftX, 0, &out);
  // Two of the three holders are gone, yet nothing is reported, because pad 2 still holds the key.
  EXPECT_EQ(out, TKeys{});
  pads.Button(2, TPadButton::DpadLeft, false, &out);
  EXPECT_EQ(out, TKeys{Up(SC_LEFT)});
  out.clear();
  // A repeated report of a held button changes nothing.
  pads.Button(1, TPadButton::North, true, &out);
  pads.Button(1, TPadButton::North, true, &out);
  EXPECT_EQ(out, TKeys{Down(SC_UP)});
}

TEST(GamepadTest, SouthIsSpaceAndEnterAndTypesEnter) {
  TPadKeyboard pads;
  TKeys out;
  pads.Button(0, TPadButton::South, true, &out);
  // The order counts: both keys go down before the character is typed. The release below brings
  // the keys up in the same order and types nothing.
  EXPECT_EQ(out, (TKeys{Down(SC_SPACE), Down(SC_RETURN), Typed(13)}));
  out.clear();
  pads.Button(0, TPadButton::South, false, &out);
  EXPECT_EQ(out, (TKeys{Up(SC_SPACE), Up(SC_RETURN)}));
}

TEST(GamepadTest, StickFlickLetsGoBeforePressingAndUpIsNegative) {
  TPadKeyboard pads;
  TKeys out;
  pads.Axis(0, TPadAxis::LeftX, -20000, &out);
  // Jumps from left to right with no report in between. Left must come up before right goes down,
  // or the game would see both held at once.
  pads.Axis(0, TPadAxis::LeftX, 20000, &out);
  pads.Axis(0, TPadAxis::LeftY, -20000, &out);
  // 5000 lies below the 10000 that keeps a direction, so the up key is released although the stick
  // is not centred.
  pads.Axis(0, TPadAxis::LeftY, 5000, &out);
  pads.Axis(0, TPadAxis::Other, 32767, &out);  // the right stick and triggers do nothing
  EXPECT_EQ(out, (TKeys{Down(SC_LEFT), Up(SC_LEFT), Down(SC_RIGHT), Down(SC_UP), Up(SC_UP)}));
}

TEST(GamepadTest, AnUnpluggedPadLetsGoOfItsKeysButNotOfOthersHeldKeys) {
  TPadKeyboard pads;
  TKeys out;
  pads.Button(3, TPadButton::East, true, &out);
  // Positive is downwards, so pad 3 now holds the down key with its stick while pad 4 holds it
  // with a button.
  pads.Axis(3, TPadAxis::LeftY, 30000, &out);
  pads.Button(4, TPadButton::DpadDown, true, &out);
  out.clear();
  pads.Removed(3, &out);
  EXPECT_EQ(out, TKeys{Up(SC_LCONTROL)});  // Down is still held by pad 4
  out.clear();
  // Removal forgets what the pad held, so doing it twice, or for an unknown pad, sends no second
  // release.
  pads.Removed(3, &out);  // gone already
  pads.Removed(9, &out);  // never seen
  EXPECT_EQ(out, TKeys{});
}

// ---- The window's events --------------------------------------------------------------------

class WindowEventTest : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture. If the window cannot be created, the fatal assertion
  // here keeps the test body from running with a null pointer.
  void SetUp() override {
    TWindowOptions o;
    o.Headless = true;
    o.ClientWidth = 64;
    o.ClientHeight = 48;
    std::string error;
    window_ = TWindow::Create(o, &error);
    ASSERT_TRUE(window_) << error;
    TWindowEvent e;
    // Throws away events that creating the window may have queued, so that the exact counts in the
    // tests cover just what they push.
    while (window_->PollEvent(&e)) {
    }
  }
  // One SDL event can become several window events, or none, so the result may be longer or
  // shorter than the list of events pushed.
  std::vector<TWindowEvent> Drain() {
    std::vector<TWindowEvent> events;
    TWindowEvent e;
    while (window_->PollEvent(&e)) events.push_back(e);
    return events;
  }
  std::unique_ptr<TWindow> window_;
};

TEST_F(WindowEventTest, PadButtonsArriveAsKeysAndTypedCharacters) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = 5;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on failure. It copies the event, so the same variable can be changed and pushed again.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  e.type = SDL_CONTROLLERBUTTONUP;
  SDL_PushEvent(&e);
  e.type = SDL_CONTROLLERDEVICEREMOVED;  // nothing held any more: nothing to let go
  e.cdevice.which = 5;
  SDL_PushEvent(&e);
  const auto events = Drain();
  // Two keys down, one character and two keys up come from the button; the removal adds nothing.
  ASSERT_EQ(events.size(), 5U);
  EXPECT_EQ(events[0].Kind, TWindowEvent::KeyDown);
  EXPECT_EQ(events[0].ScanCode, SC_SPACE);
  EXPECT_EQ(events[1].Kind, TWindowEvent::KeyDown);
  EXPECT_EQ(events[1].ScanCode, SC_RETURN);
  EXPECT_EQ(events[2].Kind, TWindowEvent::Char);
  EXPECT_EQ(events[2].Character, 13);
  EXPECT_EQ(events[3].Kind, TWindowEvent::KeyUp);
  EXPECT_EQ(events[4].Kind, TWindowEvent::KeyUp);
  // Index 2, the typed character, is left out: the mark is checked on the key events.
  for (std::size_t i : {0U, 1U, 3U, 4U})
    EXPECT_TRUE(events[i].ByPad) << "the controller's key " << i;
}

// The window shows the game's icon, read from the data tree; a picture that cannot be read is
// named, and the window goes on with the desktop's own.
TEST_F(WindowEventTest, TakesTheGamesIconFromTheDataTreeAndNamesOneItCannotRead) {
  std::string error;
  EXPECT_TRUE(window_->SetIcon(std::string(VZ_GAME_DIR) + "/textures/icon.png", &error)) << error;
  // The message must contain the path as it was passed in, so that the player can tell which file
  // is meant.
  EXPECT_FALSE(window_->SetIcon("textures/no-such-icon.png", &error));
  EXPECT_NE(error.find("textures/no-such-icon.png"), std::string::npos) << error;
}

TEST_F(WindowEventTest, AltEnterAsksForFullScreenInsteadOfPressingEnter) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  e.key.keysym.mod = KMOD_NONE;  // a plain Enter is a key and, straight after it, a typed 13
  SDL_PushEvent(&e);
  const auto events = Drain();
  // Two presses give three events: Alt+Enter becomes the toggle alone, with no key or character,
  // and plain Enter gives its key and its character.
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].Kind, TWindowEvent::ToggleFullScreen);
  EXPECT_EQ(events[1].Kind, TWindowEvent::KeyDown);
  EXPECT_EQ(events[1].ScanCode, SC_RETURN);
  EXPECT_EQ(events[2].Kind, TWindowEvent::Char);
  // Headless, the window stays as it is.
  window_->SetFullScreen(true);
  EXPECT_FALSE(window_->FullScreen());
}

TEST_F(WindowEventTest, AHeldEnterTypesOnceAndAHeldBackspaceGoesOnErasing) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  // Marks both presses as the keyboard's automatic repeats, not first presses.
  e.key.repeat = 1;
  for (SDL_Keycode sym : {SDLK_RETURN, SDLK_BACKSPACE}) {
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
  }
  const auto events = Drain();
  // Enter gives its key event without a character, Backspace gives its key and character 8. Were
  // the repeated Enter typed as well, there would be four.
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].ScanCode, SC_RETURN);
  EXPECT_TRUE(events[0].Repeat);
  EXPECT_EQ(events[1].ScanCode, SC_BACK);
  EXPECT_EQ(events[2].Kind, TWindowEvent::Char);
  EXPECT_EQ(events[2].Character, 8);
}

}  // namespace
}  // namespace vz
