/*
 * Plays the tutorials through the real screens and checks when each starts, what moves it on, what
 * it locks and when it counts as seen. The tests share three pieces of state: the manager's active
 * tutorial and stage, the lock on the shot, and the stored seen flags that decide whether a
 * tutorial comes back. How-to-play is marked seen only once it is completed, the star and
 * challenge explanations as soon as they start, and the gachapon one at its free draw. The last
 * test reads the flags alone, without screens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "game/mascot/GachaponHandler.h"
#include "game/save/DataSerializer.h"
#include "game/screens/TutorialHandler.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using TH = TutorialHandler;

class Tutorials : public ScreensTest {
 protected:
  // Looked up through the handler's instance at each call, so that a call after a new boot does
  // not rest on an object from before it.
  TutorialManager& Tm() { return *TH::Instance->tmManager; }
  // Both halves count: another tutorial may be the one playing, as the gachapon one is on the
  // results screen.
  bool Playing(int tutorial) { return Tm().IsPlaying() && Tm().activeTutorialIndex() == tutorial; }
  // A first launch with the tutorials left to play.
  void FirstLaunch() {
    playStarTutorial = true;
    ASSERT_NO_FATAL_FAILURE(Boot());
    // A first launch goes straight into play, with no menu to tap through.
    ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::GAMEPLAY; }, 0.5f));
    ASSERT_TRUE(Settle());
  }
  // The continue offer does not follow every loss: once it is spent, the game goes directly to the
  // results. So its absence after a second is accepted, and only the results are required.
  void LoseToResults() {
    LoseTheMove();
    if (ReachView(app::ui::kContinue, 1.f)) {
      ASSERT_TRUE(Tap(app::ui::kContinueClose));
    }
    ASSERT_TRUE(ReachView(app::ui::kResults));
  }
};

// The stages in order: 0 waits for the tutorial's button and refuses shots, 1 waits for a shot, 2
// lasts until that turn is over. Only then is the flag stored.
TEST_F(Tutorials, HowToPlayLocksTheShotUntilItsButtonAndIsSeenAfterTheFirstTurn) {
  ASSERT_NO_FATAL_FAILURE(FirstLaunch());
  ASSERT_TRUE(Playing(TH::HowToPlayTutorial));
  EXPECT_EQ(Tm().activeStageIndex(), 0);
  EXPECT_TRUE(Main().IsHowToPlayEnabled()) << "the ball demonstrates the aim";
  ShootAtAngle(80.f);
  EXPECT_FALSE(Pool().IsTurnInProgress()) << "no shot while the stage wants its button";

  ASSERT_TRUE(PressTutorialButton());
  EXPECT_EQ(Tm().activeStageIndex(), 1);
  EXPECT_FALSE(Main().IsHowToPlayEnabled());
  Seconds(0.3f);  // the lock lets go a moment after the press, so that press does not shoot
  ShootAtAngle(80.f);
  ASSERT_TRUE(Pool().IsTurnInProgress());
  EXPECT_EQ(Tm().activeStageIndex(), 2) << "the shot moved it on";
  // The shot alone is not enough; a run lost at this point would still leave the tutorial unseen.
  EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstLaunchKey));
  ASSERT_TRUE(FinishTurn());
  EXPECT_FALSE(Tm().IsPlaying());
  EXPECT_TRUE(TH::HasSeenTutorial(TH::FirstLaunchKey));

  // The next launch resumes the run without it, and so does a new run.
  ASSERT_NO_FATAL_FAILURE(Boot());
  // The second launch lands in gameplay by itself, since the first left a run to resume.
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_FALSE(Tm().IsPlaying());
  ASSERT_NO_FATAL_FAILURE(LoseToResults());
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_FALSE(Tm().IsPlaying());
}

TEST_F(Tutorials, ALostRunStopsTheTutorialAndTheNextRunShowsItAgain) {
  ASSERT_NO_FATAL_FAILURE(FirstLaunch());
  ASSERT_TRUE(Playing(TH::HowToPlayTutorial));
  LoseTheMove();
  // Asks about this tutorial by its index, because a loss can lead on to the results, where
  // another one starts.
  EXPECT_FALSE(Playing(TH::HowToPlayTutorial)) << "game over stops it";
  EXPECT_FALSE(Main().IsHowToPlayEnabled());
  EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstLaunchKey));
  // The steps of LoseToResults are written out here, as the checks above must run between the loss
  // and the next screen.
  if (ReachView(app::ui::kContinue, 1.f)) {
    ASSERT_TRUE(Tap(app::ui::kContinueClose));
  }
  ASSERT_TRUE(ReachView(app::ui::kResults));
  ASSERT_TRUE(Playing(TH::GachaponTutorial));
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_TRUE(Playing(TH::HowToPlayTutorial)) << "not seen yet: it comes back at every new run";
}

TEST_F(Tutorials, TheGachaponTutorialGatesThePauseButtonUntilItIsCompleted) {
  // How-to-play is stored as seen before the boot, so that it neither starts in this run nor holds
  // the shot.
  ASSERT_NO_FATAL_FAILURE(BootWith([] { DataSerializer::Save(std::string(TH::FirstLaunchKey), true); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  // Pause stays off until the gachapon tutorial has been completed; it is looked at again in the
  // second run and after the draw.
  EXPECT_FALSE(ButtonById(app::ui::kHudPause).IsInteractable());
  ASSERT_NO_FATAL_FAILURE(LoseToResults());
  ASSERT_TRUE(Playing(TH::GachaponTutorial));

  // Left without its button, it comes back at the next results screen.
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_FALSE(Tm().IsPlaying()) << "a new run stops it";
  EXPECT_FALSE(ButtonById(app::ui::kHudPause).IsInteractable());
  ASSERT_NO_FATAL_FAILURE(LoseToResults());
  ASSERT_TRUE(Playing(TH::GachaponTutorial));

  // The shade takes a press beside the hole; the hole lets one through to the button under it.
  const Rect2 play = ButtonById(app::ui::kResultsPlay).GetComponent<RectTransform>()->canvasRect();
  // Aims at the centre of the very button that Tap pressed a moment ago. Tap reaches a button by
  // its id, while this press goes through the tutorial's canvas, where the shade stops it: the
  // view and the stage stay as they were.
  TapOnTutorialCanvas((play.min + play.max) * 0.5f);
  Seconds(0.3f);
  EXPECT_EQ(ViewId(), app::ui::kResults);
  EXPECT_EQ(Tm().activeStageIndex(), 0);
  // From here each press through the hole both works the button beneath and moves the tutorial on:
  // skins at stage 1, gachapon at stage 2, the draw at stage 3.
  TapHole();
  ASSERT_TRUE(ReachView(app::ui::kSkins));
  EXPECT_EQ(Tm().activeStageIndex(), 1);
  TapHole();
  ASSERT_TRUE(ReachView(app::ui::kGachapon));
  EXPECT_EQ(Tm().activeStageIndex(), 2);
  // Read just before the draw, so that an unchanged stock proves the draw was free.
  const int stars = PlayerPrefsManager::GetPlayerStarStock();
  TapHole();
  EXPECT_TRUE(TH::HasSeenTutorial(TH::FirstSkinKey)) << "the free first draw sets it";
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), stars);
  EXPECT_EQ(Tm().activeStageIndex(), 3) << "waits for the new skin's popup to close";
  // The popup cannot be closed before the reveal has run, so the wait is built from the handler's
  // own duration.
  Seconds(1.f + GachaponHandler::kRevealSeconds);  // the capsule opens, then the popup
  ASSERT_TRUE(Tap(app::ui::kNewSkinClose));
  EXPECT_EQ(Tm().activeStageIndex(), 4);
  ASSERT_TRUE(PressTutorialButton());
  EXPECT_FALSE(Tm().IsPlaying());
  Seconds(0.5f);
  ASSERT_TRUE(Tap(app::ui::kGachaponBack));
  ASSERT_TRUE(ReachView(app::ui::kSkins));
  ASSERT_TRUE(Tap(app::ui::kSkinsBack));
  ASSERT_TRUE(ReachView(app::ui::kResults));

  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_TRUE(ButtonById(app::ui::kHudPause).IsInteractable());
  ASSERT_NO_FATAL_FAILURE(LoseToResults());
  EXPECT_FALSE(Tm().IsPlaying()) << "seen: the results screen no longer starts it";
}

TEST_F(Tutorials, TheFirstStarRowPointsAtTheStarOnce) {
  playStarTutorial = true;
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  ASSERT_FALSE(Tm().IsPlaying());
  // Rows from level 11 on may hold a star.
  auto starRow = [this]() -> LevelSquare* {
    for (int i = 0; i < 200; ++i) {
      Builder().BuildRow(i == 0 ? 11 : 0);
      for (LevelSquare* s : Live(SQUARE_TYPE::STAR))
        if (s->GetPosition().y > Layout::kRowRestY) return s;  // still in the new row's place
      ClearBoard();
    }
    return nullptr;
  };
  LevelSquare* star = starRow();
  ASSERT_NE(star, nullptr);
  ASSERT_TRUE(Playing(TH::FirstTutorial));
  // Because the flag is set at the start, a star explanation that is cut short does not come back,
  // unlike how-to-play.
  EXPECT_TRUE(TH::HasSeenTutorial(TH::FirstTutorialKey)) << "set when it starts";
  // Pointers are placed in canvas coordinates, so the star's world position goes through the
  // screen to the canvas before the two are compared.
  const glm::vec2 onCanvas = Tm().canvas()->ScreenToCanvas(Camera::main()->WorldToScreenPoint(star->GetPosition()));
  const auto& pointers = Tm().CurrentStage()->pointers;
  ASSERT_GE(pointers.size(), 2u);
  EXPECT_NEAR(pointers[0].customPosition.x, onCanvas.x, 0.5f);
  // Canvas y grows downwards. The first pointer sits kStarPointerDrop below the star, the second a
  // further kSecondPointerDrop below that, both following from the star's own position.
  EXPECT_NEAR(pointers[0].customPosition.y, onCanvas.y + TH::kStarPointerDrop, 0.5f);
  EXPECT_NEAR(pointers[1].customPosition.y, onCanvas.y + TH::kStarPointerDrop + TH::kSecondPointerDrop, 0.5f);
  // The row slides into place: the arrow goes with the star and ends just under it.
  Seconds(0.8f);
  const glm::vec2 rested = Tm().canvas()->ScreenToCanvas(Camera::main()->WorldToScreenPoint(star->GetPosition()));
  // Makes sure the star really moved; had it stayed put, a pointer that never follows would pass
  // the next check too.
  EXPECT_GT(rested.y - onCanvas.y, 60.f) << "the star slid a row down";
  EXPECT_NEAR(pointers[0].customPosition.y, rested.y + TH::kStarPointerDrop, 0.5f);
  ShootAtAngle(80.f);
  EXPECT_FALSE(Pool().IsTurnInProgress()) << "the stage wants its button first";
  ASSERT_TRUE(PressTutorialButton());
  EXPECT_FALSE(Tm().IsPlaying());

  ClearBoard();
  // Another star row has to turn up, or the silence checked next would prove nothing.
  ASSERT_NE(starRow(), nullptr);
  EXPECT_FALSE(Tm().IsPlaying()) << "a later star row shows nothing";
}

TEST_F(Tutorials, ATutorialCutShortByALostRunLeavesTheLaunchBallFree) {
  playStarTutorial = true;
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  // The star's explanation locks the shot until its button, which this player never presses.
  for (int i = 0; i < 200 && !Playing(TH::FirstTutorial); ++i) {
    ClearBoard();
    Builder().BuildRow(i == 0 ? 11 : 0);
  }
  ASSERT_TRUE(Playing(TH::FirstTutorial));
  ASSERT_TRUE(Main().InputLocked());
  ASSERT_NO_FATAL_FAILURE(LoseToResults());
  // Not simply "nothing is playing": the results screen may have started the gachapon tutorial by
  // now.
  EXPECT_FALSE(Tm().IsPlaying() && Tm().activeTutorialIndex() == TH::FirstTutorial);
  // Ended by hand, so that a lock found in the next run could only be left over from the star's
  // explanation.
  if (Playing(TH::GachaponTutorial)) TH::Instance->StopTutorial();
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  ASSERT_TRUE(Settle());
  // Both the lock flag and a real shot are checked, since the flag alone would not show that the
  // ball can be launched.
  EXPECT_FALSE(Main().InputLocked());
  ShootAtAngle(80.f);
  EXPECT_TRUE(Pool().IsTurnInProgress()) << "the next run can shoot";
}

TEST_F(Tutorials, TheStartLanguageAndTheOperationsWithNothingPlaying) {
  struct Case {
    LANGUAGES lang;
    int index;
    const char* ok;
  };
  // The language is stored before each boot, because the tutorial takes it up at the start.
  // How-to-play is never finished here, so it starts again in all four rounds; English comes last
  // and is still playing after the loop.
  for (const Case& c : std::vector<Case>{{LANGUAGES::DE, 2, "Verstanden"},
                                         {LANGUAGES::FR, 3, "Compris"},
                                         {LANGUAGES::ES, 1, "Entendido"},
                                         {LANGUAGES::EN, 0, "Got it"}}) {
    SCOPED_TRACE(c.index);
    ASSERT_NO_FATAL_FAILURE(BootWith([&] { PlayerPrefsManager::SetLang(static_cast<int>(c.lang)); }));
    ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::GAMEPLAY; }, 0.5f));
    ASSERT_TRUE(Playing(TH::HowToPlayTutorial));
    EXPECT_EQ(Tm().language(), c.index);
    EXPECT_EQ(Tm().CurrentButtonText(), c.ok);
  }

  TH::Instance->StopTutorial();
  ASSERT_FALSE(Tm().IsPlaying());
  // With nothing playing, stopping and advancing do nothing: neither starts a tutorial nor marks
  // how-to-play as seen.
  TH::Instance->StopTutorial();
  TH::Instance->AdvanceTutorial();
  EXPECT_FALSE(Tm().IsPlaying());
  EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstLaunchKey));

  // The challenges explanation: stored as seen when it starts, shown once.
  TH::Instance->PlayChallengeTutorial();
  EXPECT_TRUE(Playing(TH::ChallengeTutorial));
  EXPECT_TRUE(TH::HasSeenTutorial(TH::ChallengeTutorialKey));
  // This tutorial ends at a single advance. The call after it finds the flag already set and shows
  // nothing.
  TH::Instance->AdvanceTutorial();
  EXPECT_FALSE(Tm().IsPlaying());
  TH::Instance->PlayChallengeTutorial();
  EXPECT_FALSE(Tm().IsPlaying());
}

TEST(TutorialFlagsRead, OnlyAStoredTrueCountsAsSeen) {
  // Without a save file entry, with false, with true, and with a value of another type.
  GameRuntime runtime({});
  // Emptied first, so that the first read meets a missing entry, which counts as not seen.
  DataSerializer::DeleteAll();
  EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstSkinKey));
  DataSerializer::Save(std::string(TH::FirstSkinKey), false);
  EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstSkinKey));
  DataSerializer::Save(std::string(TH::FirstSkinKey), true);
  EXPECT_TRUE(TH::HasSeenTutorial(TH::FirstSkinKey));
  // A stored 1 is a number, not a true, and does not count. It goes under another key, so the true
  // saved above cannot affect the result.
  DataSerializer::Save(std::string(TH::FirstTutorialKey), 1);
  EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstTutorialKey));
}

}  // namespace
}  // namespace zuno::test
