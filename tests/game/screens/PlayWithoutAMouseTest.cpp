#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/KeyboardShortcuts.h"
#include "app/Replay.h"
#include "engine/Application.h"
#include "engine/platform/InputEvents.h"
#include "engine/storage/AtomicFile.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UILabel.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/ChallengeLevel.h"
#include "game/board/GameHandler.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/TempFolder.h"

namespace zuno::test {
namespace {

// What a player does without a mouse: moves the focus, presses, pauses; in play, turns the aim
// and shoots.
enum class Control { Up, Down, Left, Right, Confirm, Pause };

// The game played with the keyboard or a game controller alone. Every input is an SDL event,
// read through the window's own translator (InputEvents) into Input, as in the window.
class PlayWithoutAMouse : public ScreensTest {
 protected:
  // A returning player's game (or what `install` stores), with SDL's events and controllers up
  // as in the window.
  void Start(const std::function<void()>& install = Returning) {
    ASSERT_NO_FATAL_FAILURE(BootWith(install));
    // The advert handler follows the advertising service, as the game state machine has it do.
    AdsHandler::Init();
    engine().scenes().active()->CreateObject("KeyboardShortcuts").AddComponent<app::KeyboardShortcuts>();  // as the
                                                                                                           // program
                                                                                                           // does
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(input.StartControllers());
  }
  void TearDown() override {
    if (pad) SDL_JoystickClose(pad);
    if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
    input.Pump();
    ScreensTest::TearDown();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // A frame with whatever the system has queued.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      input.Pump();
      Frames(1);
    }
  }

  // --- the keyboard
  static SDL_Keycode KeyOf(Control c) {
    switch (c) {
      case Control::Up: return SDLK_UP;
      case Control::Down: return SDLK_DOWN;
      case Control::Left: return SDLK_LEFT;
      case Control::Right: return SDLK_RIGHT;
      case Control::Confirm: return SDLK_RETURN;
      case Control::Pause: return SDLK_ESCAPE;
    }
    return SDLK_UNKNOWN;
  }
  void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // --- the game controller: SDL's virtual joystick, plugged in while the game runs
  void PlugInPad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Virtual pad";
    padIndex = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(padIndex);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Frame();
    ASSERT_EQ(input.controllerCount(), 1u) << "the controller plugged in is opened";
  }
  static int ButtonOf(Control c) {
    switch (c) {
      case Control::Up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
      case Control::Down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
      case Control::Left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
      case Control::Right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
      case Control::Confirm: return SDL_CONTROLLER_BUTTON_A;
      case Control::Pause: return SDL_CONTROLLER_BUTTON_START;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
  }

  // Holds a control down for `frames` frames and lets it go.
  void Hold(Control c, int frames) {
    if (pad) {
      SDL_JoystickSetVirtualButton(pad, ButtonOf(c), SDL_PRESSED);
      Frame(frames);
      SDL_JoystickSetVirtualButton(pad, ButtonOf(c), SDL_RELEASED);
    } else {
      Key(SDL_KEYDOWN, KeyOf(c));
      Frame(frames);
      Key(SDL_KEYUP, KeyOf(c));
    }
    Frame();
  }
  void Press(Control c) { Hold(c, 1); }

  // Moves the focus ring onto a button as a player would, towards it one step at a time.
  bool Reach(const std::string& id) {
    for (int step = 0; step < 40; ++step) {
      UIFocus* focus = UIFocus::Current();
      if (!focus) return false;
      if (focus->ringShown() && focus->focused()->id == id) return true;
      std::vector<UIFocus::Target> targets;
      UIFocus::Reachable(targets);
      const UIFocus::Target* to = nullptr;
      const UIFocus::Target* at = nullptr;
      const UIFocus::Target* tutorial = nullptr;  // a tutorial's own button, which the player follows
      for (const auto& t : targets) {
        if (t.button->id == id) to = &t;
        if (t.button == focus->focused()) at = &t;
        if (t.button->id == "tutorialNext") tutorial = &t;
      }
      if (!to && tutorial && id != "tutorialNext") {
        Choose("tutorialNext");
        continue;
      }
      if (!to) {
        Frame(15);  // not there yet (a view still coming in)
        continue;
      }
      if (!focus->ringShown() || !at) {
        Press(Control::Down);  // the first key shows the ring
        continue;
      }
      const glm::vec2 d = to->centre() - at->centre();
      if (std::abs(d.y) >= std::abs(d.x))
        Press(d.y < 0.f ? Control::Up : Control::Down);
      else
        Press(d.x < 0.f ? Control::Left : Control::Right);
    }
    return false;
  }
  bool Choose(const std::string& id) {
    if (!Reach(id)) return false;
    Press(Control::Confirm);
    return true;
  }

  // Menu, a run of five turns, the pause, back to the menu (through the run's results), and a
  // challenge.
  void PlayThrough() {
    ASSERT_TRUE(ReachView(app::ui::kMenu));
    ASSERT_TRUE(Choose(app::ui::kMenuPlay));
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    MainBall& ball = *BallPool::Instance->mainBall;
    for (int turn = 0; turn < 5; ++turn) {
      SCOPED_TRACE("turn " + std::to_string(turn + 1));
      ASSERT_TRUE(RunUntil([&] { return ball.CanShoot() && Settle(0.f); }, 10.f));
      EXPECT_FALSE(UIFocus::Current()->ringShown()) << "in play the keys aim";
      Hold(turn % 2 ? Control::Left : Control::Right, 10 + 5 * turn);
      if (pad) {
        // The stick half way to the right for half a second turns the aim at half its full pace.
        const float before = ball.AimAngle();
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kHalfWay);
        Frame(30);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
        Frame();
        EXPECT_NEAR(ball.AimAngle(), std::max(MainBall::kMinElevation, before - MainBall::kStickTurnFull * 0.25f),
                    0.5f);
      }
      ASSERT_TRUE(ball.CanShoot());
      Press(Control::Confirm);
      EXPECT_FALSE(ball.CanShoot()) << "shot";
      ASSERT_TRUE(RunUntil([&] { return BallPool::Instance->TurnsEnded() > turn; }, 60.f));
    }
    EXPECT_EQ(BallPool::Instance->TurnsEnded(), 5);
    ASSERT_TRUE(RunUntil([&] { return ball.CanShoot() && Settle(0.f); }, 10.f));
    Press(Control::Pause);
    ASSERT_TRUE(ReachView(app::ui::kPause));
    EXPECT_TRUE(IsPaused(Handler().GetCurrentState()));
    // Leaving the run shows its results, and from there the menu.
    ASSERT_TRUE(Choose(app::ui::kPauseQuit));
    ASSERT_TRUE(ReachView(app::ui::kResults, 5.f)) << ViewId();
    ASSERT_TRUE(Choose(app::ui::kResultsHome));
    ASSERT_TRUE(ReachView(app::ui::kMenu)) << ViewId();
    // The first challenge: one brick above the launch point, from a levels folder of its own.
    Level level = Level::Empty();
    level.tries = 3;
    level.initialAmmo = 1;
    level.At(3, 6) = {LevelEditor::SquareType::Brick, 1};
    ASSERT_TRUE(WriteFileAtomically(levels.path() / "Challenges" / "Level_1.lvl", LevelFile::Write(level)));
    Application::SetStreamingAssetsPath(levels.path());
    ASSERT_TRUE(Choose(app::ui::kMenuChallenges));
    ASSERT_TRUE(ReachView(app::ui::kChallenges));
    ASSERT_TRUE(Choose(std::string(app::ui::kChallengePrefix) + "1"));
    ASSERT_TRUE(RunUntil([&] { return IsChallenge(Handler().GetCurrentState()); }, 3.f)) << ViewId();
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    // And the challenge is played the same way: one shot straight up takes its brick.
    ASSERT_TRUE(RunUntil([&] { return ball.CanShoot() && Settle(0.f); }, 10.f));
    Seconds(1.1f);  // the play view keeps the aim hidden for a moment
    Press(Control::Confirm);
    EXPECT_FALSE(ball.CanShoot()) << "shot in the challenge";
  }

  // Half of the stick's travel past its dead zone.
  static constexpr Sint16 kHalfWay = (InputEvents::kStickDeadZone + 32767) / 2;

  InputEvents input;
  TempFolder levels{"zuno-levels"};
  SDL_Joystick* pad = nullptr;
  int padIndex = -1;
};

TEST_F(PlayWithoutAMouse, TheKeyboardAlonePlaysFromTheMenuToAChallenge) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PlayThrough();
}

TEST_F(PlayWithoutAMouse, AGameControllerAlonePlaysFromTheMenuToAChallenge) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(PlugInPad());
  PlayThrough();
}

TEST_F(PlayWithoutAMouse, ControllerButtonsAndTheStickArriveAsKeysAndLetGoWhenUnplugged) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(PlugInPad());
  const struct {
    int button;
    SDL_Keycode key;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN},
      {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN},
      {SDL_CONTROLLER_BUTTON_B, SDLK_ESCAPE},
      {SDL_CONTROLLER_BUTTON_START, SDLK_PAUSE},
      {SDL_CONTROLLER_BUTTON_X, SDLK_r},
      {SDL_CONTROLLER_BUTTON_Y, SDLK_f},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.key);
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_PRESSED);
    input.Pump();
    EXPECT_TRUE(Input::GetKeyDown(b.key));
    Input::EndFrame();
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_RELEASED);
    input.Pump();
    EXPECT_FALSE(Input::GetKey(b.key));
    Input::EndFrame();
  }
  // The stick: pressed past the press point, held until back inside the release point.
  // The stick: pressed past the press point, held until back inside the release point; across,
  // it aims in proportion past its dead zone (and up or down it does not aim).
  const struct {
    int axis;
    Sint16 value;
    SDL_Keycode key;
    bool held;
    float aim;
  } stick[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -20000, SDLK_LEFT, true, -12000.f / 24767.f},
      {SDL_CONTROLLER_AXIS_LEFTX, -12000, SDLK_LEFT, true, -4000.f / 24767.f},
      {SDL_CONTROLLER_AXIS_LEFTX, -4000, SDLK_LEFT, false, 0.f},  // in the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, 12000, SDLK_RIGHT, false, 4000.f / 24767.f},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, SDLK_RIGHT, true, 1.f},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, SDLK_LEFT, true, -1.f},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, SDLK_RIGHT, false, 0.f},
      {SDL_CONTROLLER_AXIS_LEFTY, 25000, SDLK_DOWN, true, 0.f},
      {SDL_CONTROLLER_AXIS_LEFTY, -25000, SDLK_UP, true, 0.f},
  };
  for (const auto& s : stick) {
    SCOPED_TRACE(s.value);
    SDL_JoystickSetVirtualAxis(pad, s.axis, s.value);
    input.Pump();
    EXPECT_EQ(Input::GetKey(s.key), s.held);
    EXPECT_NEAR(Input::aimStick(), s.aim, 1e-6f);
    EXPECT_EQ(Input::lastKind(), InputKind::Controller);
    Input::EndFrame();
  }
  EXPECT_FALSE(Input::GetKey(SDLK_DOWN)) << "the stick went from down to up";
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  input.Pump();
  ASSERT_TRUE(Input::GetKey(SDLK_RETURN));
  // Unplugged with the stick up, across to the right and A held: nothing stays down.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  input.Pump();
  ASSERT_GT(Input::aimStick(), 0.f);
  SDL_JoystickClose(pad);
  pad = nullptr;
  SDL_JoystickDetachVirtual(padIndex);
  padIndex = -1;
  input.Pump();
  EXPECT_EQ(input.controllerCount(), 0u);
  EXPECT_FALSE(Input::GetKey(SDLK_UP));
  EXPECT_FALSE(Input::GetKey(SDLK_RETURN));
  EXPECT_EQ(Input::aimStick(), 0.f);
}

// The first tutorial tells a player what to press with what they used last: dragging and letting
// go after a press of the pointer, the arrows and Space after a key, the stick and A after a
// controller. The box takes the new wording in the frame after the input.
TEST_F(PlayWithoutAMouse, TheTutorialNamesWhatToPressWithTheLastInput) {
  ASSERT_NO_FATAL_FAILURE(Start([] {}));  // a first launch
  ASSERT_NO_FATAL_FAILURE(PlugInPad());
  TutorialManager& tm = *TutorialHandler::Instance->tmManager;
  ASSERT_TRUE(
      RunUntil([&] { return tm.IsPlaying() && tm.activeTutorialIndex() == TutorialHandler::HowToPlayTutorial; }, 3.f));
  const UILabel* box = tm.gameObject().GetComponentInChildren<UILabel>(true);
  ASSERT_NE(box, nullptr);
  const LocalizationManager& texts = *LocalizationManager::Instance;
  auto mouseClick = [this] {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 20;  // the top left corner, on nothing
      e.button.y = 20;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Frame();
  };
  auto keyTap = [this](SDL_Keycode key) {
    Key(SDL_KEYDOWN, key);
    Key(SDL_KEYUP, key);
    Frame();
  };
  const struct {
    const char* what;
    std::function<void()> input;
    const char* text;
  } steps[] = {
      {"nothing pressed yet", [] {}, LocalizationManager::TUTORIAL_AIM},
      {"a key", [&] { keyTap(SDLK_LEFT); }, LocalizationManager::TUTORIAL_AIM_KEYS},
      {"the mouse", mouseClick, LocalizationManager::TUTORIAL_AIM},
      {"Shift alone is no choice of controls", [&] { keyTap(SDLK_LSHIFT); }, LocalizationManager::TUTORIAL_AIM},
      {"the controller's stick",
       [this] {
         SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kHalfWay);
         Frame();
         SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
         Frame();
       },
       LocalizationManager::TUTORIAL_AIM_PAD},
      {"a key again", [&] { keyTap(SDLK_RIGHT); }, LocalizationManager::TUTORIAL_AIM_KEYS},
      {"a controller's button",
       [this] {
         SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
         Frame();
         SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
         Frame();
       },
       LocalizationManager::TUTORIAL_AIM_PAD},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.input();
    EXPECT_EQ(box->GetText(), texts.GetText(step.text));
  }
  ASSERT_TRUE(tm.IsPlaying());
  EXPECT_EQ(tm.activeStageIndex(), 0) << "the inputs went to the focus ring, not past the stage";
}

// The stick's aim and what the player used last are recorded with the rest of a frame's input
// and come back from the file frame by frame, though a controller's buttons come back as keys.
TEST_F(PlayWithoutAMouse, AControllersStickAndTheLastInputKindReplayAsRecorded) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(PlugInPad());
  const std::function<void()> script[] = {
      [this] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kHalfWay); },
      [] {},
      [this] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768); },
      [this] { Key(SDL_KEYDOWN, SDLK_SPACE); },
      [this] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED); },
      [this] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED); },
      [this] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3000); },  // back inside the dead zone
      [this] { Key(SDL_KEYUP, SDLK_SPACE); },
  };
  Input::Reset();  // as a recording starts
  app::ReplayRecorder recorder(1, 540, 1170);
  std::vector<std::pair<InputKind, float>> live;
  for (const auto& step : script) {
    step();
    input.Pump();
    recorder.Capture(1.f / 60.f);
    live.emplace_back(Input::lastKind(), Input::aimStick());
    Input::EndFrame();
  }
  ASSERT_EQ(live[1], std::make_pair(InputKind::Controller, InputEvents::StickDeflection(kHalfWay)));
  ASSERT_EQ(live[3].first, InputKind::Keyboard);
  ASSERT_EQ(live[6], std::make_pair(InputKind::Controller, 0.f));

  const std::filesystem::path file = levels.path() / "pad.replay";
  std::string why;
  ASSERT_TRUE(recorder.replay().Write(file, &why)) << why;
  const std::optional<app::Replay> read = app::Replay::Read(file, &why);
  ASSERT_TRUE(read.has_value()) << why;
  Input::Reset();
  app::ReplayPlayer player(*read);
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    player.BeforeFrame();
    EXPECT_EQ(Input::lastKind(), live[i].first);
    EXPECT_EQ(Input::aimStick(), live[i].second);
    Input::EndFrame();
  }
}

}  // namespace
}  // namespace zuno::test
