/*
 * Checks which view the game opens with, depending on what is stored. A first launch, a saved
 * board or a checkpoint leads to play, and a returning player with none of these gets the main
 * menu. Launch seeds the store, boots and records events until the first view is fully shown; the
 * whole list is compared, so a second event would fail as well.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class FirstView : public ScreensTest {
 protected:
  // Boots on what `seed` stores and runs until the first view has shown; the events raised on
  // the way are kept.
  void Launch(const std::function<void()>& seed) {
    ASSERT_NO_FATAL_FAILURE(BootWith(seed));
    events.clear();
    // Has to come after the boot, which brings this launch's flow, and before the frames in which
    // the event is raised.
    Flow().onEvent.Subscribe([this](const std::string& e) { events.push_back(e); });
    ASSERT_TRUE(RunUntil(
        [this] {
          // There is no current view until the first event has been routed, and one that is still
          // fading in does not count yet.
          UIView* v = Flow().CurrentView();
          return v && v->state() == UIView::State::Shown;
        },
        2.f));
  }
  std::vector<std::string> events;
};

TEST_F(FirstView, TheStoreDecidesBetweenPlayAndTheMainMenu) {
  auto brickAt = [](int hp) {
    SaveSquare s;
    s.type = SQUARE_TYPE::BRICK;
    s.hp = hp;
    s.position = {ColumnX(4), RowY(3), 0.f};
    return s;
  };
  const struct {
    const char* what;
    std::function<void()> seed;
    const char* event;
    const char* view;
    State state;
    int level;  // of the newest row; 0: no run
    int ammo;
  } cases[] = {
      {"empty save folder: a first launch", [] {}, "OnFirstLaunch", app::ui::kGameplay, State::GAMEPLAY, 1, 1},
      {"a saved board",
       [&] {
         Returning();
         // One brick is enough to count as a board. Level 14 and 6 balls must come back unchanged.
         PlayerPrefsManager::SaveBoard({brickAt(9)}, 14, 6);
       },
       "OnSaveExists", app::ui::kGameplay, State::GAMEPLAY, 14, 6},
      {"a checkpoint and no board",
       [] {
         Returning();
         // With the checkpoint alone the run starts at level 12 with as many balls, 12.
         PlayerPrefsManager::StoreCheckpoint(12);
       },
       "OnSaveExists", app::ui::kGameplay, State::GAMEPLAY, 12, 12},
      {"neither", [] { Returning(); }, "OnNoSave", app::ui::kMenu, State::INIT, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Launch(c.seed));
    EXPECT_EQ(events, std::vector<std::string>{c.event});
    EXPECT_EQ(ViewId(), c.view);
    EXPECT_EQ(CurrentState(), c.state);
    if (c.level == 0) {
      EXPECT_TRUE(Live().empty());
      continue;
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Builder().GetCurrentLevel() - 1, c.level);
    EXPECT_EQ(Pool().GetAvailableAmmo(), c.ammo);
    EXPECT_EQ(LabelText(Gui().lbl_currentLevel), std::to_string(c.level));
  }
}

TEST_F(FirstView, AFirstLaunchCountsAsSeenOnlyOnceTheHowToPlayTutorialIsDone) {
  ASSERT_NO_FATAL_FAILURE(Launch([] {}));
  ASSERT_EQ(events, std::vector<std::string>{"OnFirstLaunch"});
  ASSERT_NO_FATAL_FAILURE(Boot());  // left before shooting: straight into play again
  events.clear();
  // The boot brought a new flow, so the subscription made in Launch does not hear this start.
  Flow().onEvent.Subscribe([this](const std::string& e) { events.push_back(e); });
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_EQ(events, std::vector<std::string>{"OnFirstLaunch"});
  ASSERT_TRUE(Settle());

  ASSERT_TRUE(PressTutorialButton());  // past the demonstration
  Seconds(0.3f);
  ShootAtAngle(60.f);
  ASSERT_TRUE(Pool().IsTurnInProgress());
  // The shot alone is not enough; the flag waits for the end of the turn.
  EXPECT_FALSE(TutorialHandler::HasSeenTutorial(TutorialHandler::FirstLaunchKey));
  ASSERT_TRUE(FinishTurn());
  EXPECT_TRUE(TutorialHandler::HasSeenTutorial(TutorialHandler::FirstLaunchKey));
  // The run has to end, since its saved board would bring the next boot back into play and hide
  // whether the first launch counts as seen.
  LoseTheMove();
  ASSERT_TRUE(ReachView(app::ui::kContinue));
  ASSERT_TRUE(Tap(app::ui::kContinueClose));
  ASSERT_TRUE(ReachView(app::ui::kResults));
  ASSERT_NO_FATAL_FAILURE(Boot());  // nothing to resume now
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_EQ(CurrentState(), State::INIT);
}

}  // namespace
}  // namespace zuno::test
