/*
 * Presses the pause button in a running game and checks when it works, what the pause view tells,
 * what pausing stops and saves, and how the run resumes or ends from there. Each test first brings
 * up the gameplay view, through StartRun for a first launch or PlayFromMenu otherwise, then goes
 * on by taps, using ReachView to wait for the next view. State checks placed right after a tap
 * expect the change before that wait.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "game/mascot/GachaponHandler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/PauseHandler.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using app::ui::kGameplay;
using app::ui::kPause;
using app::ui::kResults;

class Pause : public ScreensTest {};

// Pausing waits for the first-gachapon flag, which the free first draw sets: the results
// screen alone no longer does.
TEST_F(Pause, TheFirstRunCannotPauseUntilTheFirstCapsuleIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(StartRun());  // a first launch
  ASSERT_TRUE(ReachView(kGameplay));
  EXPECT_FALSE(TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey));
  EXPECT_FALSE(ButtonById(app::ui::kHudPause).IsInteractable());
  EXPECT_FALSE(Tap(app::ui::kHudPause));
  EXPECT_EQ(CurrentState(), State::GAMEPLAY);

  LoseTheMove();
  ASSERT_TRUE(ReachView(app::ui::kContinue));
  ASSERT_TRUE(Tap(app::ui::kContinueClose));
  ASSERT_TRUE(ReachView(kResults));
  EXPECT_FALSE(TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey));

  ASSERT_TRUE(Tap(app::ui::kResultsSkins));
  ASSERT_TRUE(ReachView(app::ui::kSkins));
  ASSERT_TRUE(Tap(app::ui::kSkinsGachapon));
  ASSERT_TRUE(ReachView(app::ui::kGachapon));
  ASSERT_TRUE(Tap(app::ui::kGachaponDraw));
  // Checked before the capsule has opened, so the draw itself must set the flag, not the reveal or
  // the closing of the popup.
  EXPECT_TRUE(TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey));
  Seconds(1.f + GachaponHandler::kRevealSeconds);  // the capsule opens, then the popup
  ASSERT_TRUE(Tap(app::ui::kNewSkinClose));
  Seconds(0.5f);
  ASSERT_TRUE(Tap(app::ui::kGachaponBack));
  ASSERT_TRUE(ReachView(app::ui::kSkins));
  ASSERT_TRUE(Tap(app::ui::kSkinsBack));
  ASSERT_TRUE(ReachView(kResults));

  // There is no relaunch between the draw and this run, so the button must take up the new flag
  // within the same session.
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(kGameplay));
  EXPECT_TRUE(Tap(app::ui::kHudPause));
  EXPECT_EQ(CurrentState(), State::PAUSE);
  EXPECT_TRUE(ReachView(kPause));
}

TEST_F(Pause, ThePauseTellsTheCheckpointAndWhetherTheContinueIsLeft) {
  const struct {
    const char* what;
    int checkpoint;
    bool continueUsed;
    const char* checkpointLine;
    const char* continueLine;
  } cases[] = {
      {"checkpoint 20, continue left", 20, false, "Checkpoint: level 20", "Continue available: Yes"},
      {"no checkpoint", 0, false, "No checkpoint yet", "Continue available: Yes"},
      {"continue used", 7, true, "Checkpoint: level 7", "Continue available: No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
    // Both values change after the run has begun, so the pause view must show them as they stand
    // when it opens, not as they were at the start.
    PlayerPrefsManager::StoreCheckpoint(c.checkpoint);  // earned during this run
    if (c.continueUsed) PlayerPrefsManager::OnContinueUsed();
    ASSERT_TRUE(Tap(app::ui::kHudPause));
    ASSERT_TRUE(ReachView(kPause));
    EXPECT_EQ(LabelText(PauseHandler::Instance->lbl_checkpoint), c.checkpointLine);
    EXPECT_EQ(LabelText(PauseHandler::Instance->lbl_continue), c.continueLine);
  }
}

TEST_F(Pause, PausingStopsTheVolleyAndSavesTheBoardAndResumingGoesOn) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  Pool().SetBallCount(4);
  ShootAtAngle(80.f);
  Seconds(0.3f);
  // The pause must fall in the middle of the volley; with the turn already over, the checks on
  // stopping and going on would prove nothing.
  ASSERT_TRUE(Pool().IsTurnInProgress());
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  EXPECT_EQ(CurrentState(), State::PAUSE);
  ASSERT_TRUE(ReachView(kPause));
  EXPECT_EQ(StoredBoard(), PlayerPrefsManager::BuildBoardSaveString(Builder().GetActiveSquaresData()))
      << "pausing saves the board";
  // Taken once the pause view is up, then compared exactly after a second, so even a slight drift
  // of the ball fails.
  const glm::vec3 held = Main().GetPosition();
  const int launched = Pool().BallsLaunchedThisVolley();
  Seconds(1.f);
  EXPECT_EQ(Main().GetPosition(), held) << "nothing moves while paused";
  EXPECT_EQ(Pool().BallsLaunchedThisVolley(), launched);

  ASSERT_TRUE(Tap(app::ui::kPauseResume));
  EXPECT_EQ(CurrentState(), State::GAMEPLAY);
  ASSERT_TRUE(ReachView(kGameplay));
  Seconds(0.3f);
  EXPECT_NE(Main().GetPosition(), held);
  ASSERT_TRUE(FinishTurn());
  // Counted after the turn has ended: all four balls must have gone, none lost or launched twice
  // because of the pause.
  EXPECT_EQ(Pool().BallsLaunchedThisVolley(), 4);
}

TEST_F(Pause, QuittingEndsTheRunAtOnceWithItsResultsAndNothingToResume) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  // The current row is one past the level the results show, so 13 here gives "12" there.
  Builder().currentRow = 13;
  std::vector<std::string> events;
  // Subscribed before the pause, so a continue offer raised anywhere on the way to the results is
  // caught.
  Flow().onEvent.Subscribe([&events](const std::string& e) { events.push_back(e); });
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(kPause));
  ASSERT_TRUE(Tap(app::ui::kPauseQuit));
  ASSERT_TRUE(ReachView(kResults));
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnContinue"), 0) << "no continue offer";
  EXPECT_EQ(CurrentState(), State::GAMEOVER);
  EXPECT_EQ(LabelText(GameOverHandler::Instance->lbl_lastLevel), "12");
  EXPECT_TRUE(Live().empty());
  EXPECT_FALSE(PlayerPrefsManager::IsSavePresent()) << "the pause's save is gone";
  EXPECT_TRUE(PlayerPrefsManager::IsContinueAvailable()) << "restored for the next run";

  ASSERT_NO_FATAL_FAILURE(Boot());  // the next launch has no run to resume
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_EQ(CurrentState(), State::INIT);
}

}  // namespace
}  // namespace zuno::test
