/*
 * Drives the developer console at three depths: commands handed straight to Execute, Return and
 * the toggle key on a running game, and real SDL events that pass through a window and the ImGui
 * panel. Results are read where a command leaves them: in the stored preferences, the skin store,
 * the HUD, the log and the console's reply. Command matching is by substring and follows the order
 * of the help list, which several expected values depend on. A separate fixture without a console
 * checks that the game scene brings none of its own.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/devpanel/DevPanel.h"
#include "engine/platform/Window.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UILabel.h"
#include "game/devtools/DebugConsole.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SdlEvents.h"

namespace zuno::test {
namespace {

using PPM = PlayerPrefsManager;

// Turns the stored status list into the indices of owned skins: a status of 1, 0, 0, 1 gives 0 and
// 3.
std::vector<int> Owned() {
  std::vector<int> owned;
  const std::vector<int> status = PPM::GetUnlockedSkins();
  for (size_t i = 0; i < status.size(); ++i)
    if (status[i] == 1) owned.push_back(static_cast<int>(i));
  return owned;
}

class DebugConsoleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Added by hand because the game scene holds no console; it goes into the scene that the base
    // SetUp has made active.
    console = &engine().scenes().active()->CreateObject("DebugConsole").AddComponent<DebugConsole>();
    Frames(1);
  }
  DebugConsole* console = nullptr;
};

TEST_F(DebugConsoleTest, HelpListsEveryCommandWithItsFormatAndTogglesTwice) {
  // The order matters beyond the display: lock_skin stands before unlock_skin, and that is the
  // order in which they run when one line matches both.
  EXPECT_EQ(console->HelpLines(), (std::vector<std::string>{
                                      "set_stars <value> - Sets player stars quantity.",
                                      "help - Toggles the list of available commands on and off.",
                                      "clean_save - Deletes the current save.",
                                      "robin_hood - Gives 100 stars to player.",
                                      "lock_skin <index> - Locks skin by index",
                                      "unlock_skin <index> - Unlocks skin by index",
                                      "lock_all_skins - Locks all skins",
                                      "unlock_all_skins - Unlocks all skins",
                                  }));
  console->Execute("help");
  EXPECT_TRUE(console->showHelp);
  console->Execute("help");
  EXPECT_FALSE(console->showHelp);
}

TEST_F(DebugConsoleTest, StarCommandsNeedExactlyOneWholeNumber) {
  struct Case {
    const char* line;
    int starsAfter;  // from 40
    const char* error;
  };
  // Blanks around the line are ignored, but a doubled blank inside it counts as an empty word. A
  // plus sign is accepted, and a number too large for an int is refused like a word. The expected
  // error may be just the start of the message, as it is searched for as a part.
  const std::vector<Case> cases = {
      {"set_stars 500", 500, nullptr},
      {"  set_stars 7  ", 7, nullptr},
      {"set_stars +12", 12, nullptr},
      {"set_stars", 40, DebugConsole::kExpectingSingleArgument},
      {"set_stars 1 2", 40, DebugConsole::kExpectingSingleArgument},
      {"set_stars  5", 40, DebugConsole::kExpectingSingleArgument},  // two blanks: three words
      {"set_stars five", 40, "The argument is not a whole number: five"},
      {"set_stars 99999999999", 40, "The argument is not a whole number"},
      {"set_stars -5", 40, "set_stars -5: the star stock is 0 or more"},
      {"set_stars 0", 0, nullptr},
      {"robin_hood", 140, nullptr},
      {"robin_hood x", 140, nullptr},  // takes no argument, so the word is not read
      {"no command here", 40, "No command in this line (help lists them): no command here"},
      {"nonsense", 40, "No command in this line (help lists them): nonsense"},
      {"unlock_skin 999", 40, "No skin 999: skins are 0 to 19"},
      {"lock_skin -1", 40, "No skin -1: skins are 0 to 19"},
      {"", 40, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every case starts from 40 again, so none depends on the one before it; robin_hood therefore
    // gives 140 each time.
    PPM::SetPlayerStarStock(40);
    LogCapture log;
    console->Execute(c.line);
    EXPECT_EQ(PPM::GetPlayerStarStock(), c.starsAfter);
    // A line that runs nothing says why: under the input row and in the log (standard error).
    if (c.error) {
      // One error even for unlock_skin 999, although that line matches lock_skin as well.
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Console: ") + c.error));
      EXPECT_NE(console->reply.find(c.error), std::string::npos) << console->reply;
    } else {
      EXPECT_EQ(log.Count(LogLevel::Error), 0u);
      // A reply from an earlier line must not linger: the empty line comes right after a refused
      // lock_skin and still has to leave the reply blank.
      EXPECT_EQ(console->reply, "");
    }
    // The input is emptied whether the line ran or was refused.
    EXPECT_TRUE(console->input.empty());
  }
  EXPECT_EQ(Owned(), std::vector<int>{0}) << "no skin line ran";
  console->Execute("set_stars 321");
  // The label is read only after a frame has passed since the command.
  Frames(1);
  EXPECT_NE(GUI_Handler::Instance->lbl_starsGameplay->GetText().find("321"), std::string::npos)
      << "the HUD's star labels follow";
}

TEST_F(DebugConsoleTest, SkinCommandsMatchInsideEachOtherAndRunInListOrder) {
  // The text unlock_skin contains lock_skin, so both commands match this line. Skin 3 is locked,
  // then unlocked, and ends up owned; in the opposite order it would end up locked.
  console->Execute("unlock_skin 3");
  EXPECT_EQ(Owned(), (std::vector<int>{0, 3})) << "lock_skin 3 ran first, then unlock_skin 3";
  EXPECT_EQ(SkinStoreHandler::Instance->unlockedSkins, 2) << "through the skin store, whose count follows";
  console->Execute("lock_skin 3");
  EXPECT_EQ(Owned(), std::vector<int>{0});
  // The same overlap holds for the two commands on all skins, so the locking runs first here too.
  console->Execute("unlock_all_skins");
  EXPECT_EQ(Owned().size(), 20u) << "locked 1 to 19, then unlocked them";
  console->Execute("lock_all_skins");
  EXPECT_EQ(Owned(), std::vector<int>{0}) << "skin 0 is never locked";
  // A word that is no number stops every matched command, also the first one.
  PPM::UnlockSkinByIndex(4);
  LogCapture log;
  // Had the first match, lock_skin, run before the word was checked, the outcome could have
  // changed; skin 4 must still be owned.
  console->Execute("unlock_skin four");
  EXPECT_EQ(Owned(), (std::vector<int>{0, 4}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a whole number"));
}

TEST_F(DebugConsoleTest, CleanSaveEmptiesThePreferenceStoreButNotTheSaveFile) {
  PPM::SetPlayerStarStock(55);
  // Goes to the save file, a store separate from the preferences, which clean_save must leave
  // alone.
  DataSerializer::Save("noAdsCheat", true);
  console->Execute("clean_save");
  EXPECT_FALSE(PlayerPrefs::HasKey(PPM::STARS_STOCK_KEY));
  // The check is repeated after closing the store, so that it does not rest on what was held in
  // memory.
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasKey(PPM::STARS_STOCK_KEY)) << "and it stays empty on disk";
  EXPECT_TRUE(DataSerializer::HasKey("noAdsCheat"));
}

TEST_F(DebugConsoleTest, ReturnRunsOnlyWhileTheConsoleShows) {
  PPM::SetPlayerStarStock(1);
  console->input = "set_stars 9";
  // The console is hidden, so the line must neither run nor be cleared: the same text is still
  // waiting and runs at the second OnReturn below.
  console->OnReturn();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 1);
  // Press and release get a frame each, and the pair toggles the console once.
  Input::KeyDown(SDLK_BACKQUOTE);
  Frames(1);
  Input::KeyUp(SDLK_BACKQUOTE);
  Frames(1);
  ASSERT_TRUE(console->showConsole);
  EXPECT_TRUE(console->setFocus);
  console->OnReturn();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 9);
  EXPECT_TRUE(console->input.empty());
  console->ToggleDebug();
  EXPECT_FALSE(console->showConsole);
  EXPECT_FALSE(console->setFocus);
}

TEST_F(DebugConsoleTest, ASecondConsoleGoesAndTheFirstOutlivesASceneLoad) {
  GameObject& second = engine().scenes().active()->CreateObject("DebugConsole 2");
  second.AddComponent<DebugConsole>();
  Frames(1);
  EXPECT_EQ(DebugConsole::Instance, console);
  EXPECT_EQ(engine().scenes().FindObjectOfType<DebugConsole>(true), console);
  // The console was created in the scene that is replaced here, so it can only survive by having
  // been moved out of it.
  engine().scenes().LoadScene(1);  // the game scene again
  Frames(2);
  EXPECT_EQ(DebugConsole::Instance, console);
  console->Execute("set_stars 12");
  EXPECT_EQ(PPM::GetPlayerStarStock(), 12);
}

// Without --dev the program adds no tools: the game scene itself holds none, and the key does nothing.
class NoDevTools : public GameTest {};

TEST_F(NoDevTools, TheGameSceneBuildsNoConsoleAndNoPanel) {
  Frames(2);
  Input::KeyDown(SDLK_BACKQUOTE);
  Frames(1);
  Input::KeyUp(SDLK_BACKQUOTE);
  Frames(1);
  // Checked after the key press, so a console built on demand would be noticed too.
  EXPECT_EQ(DebugConsole::Instance, nullptr);
  EXPECT_EQ(DevPanel::Current(), nullptr);
  EXPECT_EQ(engine().scenes().FindObjectOfType<DebugConsole>(true), nullptr);
}

// The whole path a developer's keys take: SDL events into the window, the panel's platform
// backend, the ImGui text field, Return.
class DebugConsoleKeys : public DebugConsoleTest {
 protected:
  // The window comes first because the panel is built on its SDL handle, and the event filter
  // needs both. The game and its console start last.
  void SetUp() override {
    // SDL's dummy video driver lets the test run without a display; the hint has to be set before
    // the window starts the video system.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions o;
    o.width = 270;
    o.height = 585;
    o.hidden = true;
    window = Window::Create(o);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    DevPanel::Options po;
    po.extraFontSizes = {40.f};
    panel = std::make_unique<DevPanel>(window->sdl(), po);
    // The back-quote has to reach the game even while the text field has the keyboard, or the
    // console could not be closed while typing.
    panel->passKeys = {SDLK_BACKQUOTE};
    window->eventFilter = [this](const SDL_Event& e) { return panel->HandleEvent(e); };
    DebugConsoleTest::SetUp();
  }
  // Runs in the reverse order of SetUp: the game stops first, then the panel goes while its window
  // still exists.
  void TearDown() override {
    DebugConsoleTest::TearDown();
    panel.reset();
    window.reset();
  }
  void Key(Uint32 type, SDL_Keycode key, SDL_Scancode code) { test::PushKey(window->sdl(), type, key, code); }
  // A frame after each half lets the press and the release be seen separately; the quick tap in
  // the test below sends both within one frame instead.
  void Tap(SDL_Keycode key, SDL_Scancode code) {
    Key(SDL_KEYDOWN, key, code);
    Frame();
    Key(SDL_KEYUP, key, code);
    Frame();
  }
  void Type(const char* text) {
    test::PushText(window->sdl(), text);
    Frame();
  }
  // One frame as the program runs it: events, the game's frame, the interface pass.
  void Frame() {
    // Events are pumped first so that this frame's game code sees the keys, and the panel runs
    // after the game so that it shows the state just reached.
    window->PumpEvents();
    engine().Frame(kFrame);
    panel->Frame(kFrame);
    engine().EndFrame();
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<DevPanel> panel;
};

TEST_F(DebugConsoleKeys, TypedCommandRunsOnReturn) {
  PPM::SetPlayerStarStock(3);
  Tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(console->showConsole);
  // Gives the newly shown field time to take the focus before any text is sent.
  Frame();
  Frame();
  Type("set_stars 50");
  // Sent as a second piece, to show that text from separate frames is joined in the field: 50
  // becomes 500.
  Type("0");
  EXPECT_EQ(console->input, "set_stars 500");
  EXPECT_EQ(PPM::GetPlayerStarStock(), 3) << "nothing runs before Return";
  Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(PPM::GetPlayerStarStock(), 500);
  EXPECT_TRUE(console->input.empty());
  Frame();
  Type("help");
  Tap(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
  EXPECT_TRUE(console->showHelp) << "the field had the focus again, and keypad Enter runs too";
  EXPECT_TRUE(console->input.empty());

  // A quick tap: down and up before the next frame.
  Frame();
  Type("robin_hood");
  // Both events wait in the queue together, so Return is already up again when the panel's frame
  // runs; the command must still run, once, and take 500 to 600.
  Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
  Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN);
  Frame();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 600);

  Tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
  EXPECT_FALSE(console->showConsole) << "the back-quote closes it even while typing";
  Type("set_stars 7");
  Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(PPM::GetPlayerStarStock(), 600) << "a hidden console takes nothing";
}

}  // namespace
}  // namespace zuno::test
