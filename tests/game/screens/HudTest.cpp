/*
 * Checks the play view's buttons and labels, and the main menu's checkpoint offer, against what
 * the game does beneath them. The first two tests send raw presses to see whether the UI or the
 * board takes them, reading CanShoot and the aim line to tell if a ball was aimed or shot. The
 * others play real turns or walk through the menus, and read a label only after the wait its
 * animation needs.
 */
#include <string>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "game/screens/ScreenText.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using app::ui::kGameplay;

class Hud : public ScreensTest {
 protected:
  // A finger on the button: down in one frame, up in the next.
  void Touch(const std::string& id) {
    // Sends the press through Input, so the board beneath has the chance to see it too. Nothing is
    // returned: the button may refuse the press, as the pause does in a first run.
    UIButton& b = ButtonById(id);
    // Lays the canvas out first, so that the rectangle read next is the button's current place.
    Flow().canvas()->UpdateLayout();
    const RectTransform& rt = *b.GetComponent<RectTransform>();
    const Rect2 r = rt.canvasRect();
    // The middle of the button, turned from canvas into screen coordinates, which the pointer
    // calls take.
    const glm::vec2 at = Flow().canvas()->CanvasToScreen((r.min + r.max) * 0.5f);
    Input::PointerDown(at);
    Frames(1);
    Input::PointerUp(at);
    Frames(1);
  }
};

// Even a button that refuses its press must keep it from the board.
TEST_F(Hud, APressOnAButtonNeverAimsOrShootsTheBallBeneath) {
  const struct {
    const char* what;
    bool returning;  // the pause can be pressed
  } cases[] = {{"first run: the pause cannot be pressed", false}, {"later run", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.returning) {
      ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
    } else {
      ASSERT_NO_FATAL_FAILURE(FreshRun());
      ASSERT_TRUE(ReachView(kGameplay));
    }
    // Taken before any press, so that a shot let through by either button would show as a further
    // turn.
    const int turns = Pool().TurnsEnded();
    Touch(app::ui::kHudPause);
    Seconds(0.5f);
    EXPECT_EQ(CurrentState(), c.returning ? State::PAUSE : State::GAMEPLAY);
    EXPECT_EQ(ViewId(), c.returning ? app::ui::kPause : kGameplay);
    EXPECT_TRUE(Main().CanShoot()) << "no shot";
    EXPECT_FALSE(Main().aimLine->activeSelf()) << "no aim";
    // In a first run no pause opened, so there is nothing to resume.
    if (!c.returning) continue;
    Touch(app::ui::kPauseResume);  // the resume button lies over the aiming band
    Seconds(1.f);
    EXPECT_EQ(CurrentState(), State::GAMEPLAY);
    EXPECT_TRUE(Main().CanShoot());
    EXPECT_FALSE(Pool().IsTurnInProgress());
    EXPECT_EQ(Pool().TurnsEnded(), turns);
  }
}

// While a screen comes or goes the aim hider lies over the board: a press there is the UI's.
TEST_F(Hud, APressTheUiTakesOverTheBoardNeitherAimsNorShoots) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  // Up and to the right of the ball, a point that gives a valid aim; the second half of the test
  // proves it by shooting with the same press.
  const glm::vec3 point = Main().GetPosition() + glm::vec3(0.8f, 2.f, 0.f);
  Gui().ANIM_ShowAimHider();
  Press(point);
  EXPECT_FALSE(Main().aimLine->activeSelf());
  Release(point);
  Frames(2);
  EXPECT_TRUE(Main().CanShoot()) << "no shot under the UI";
  EXPECT_FALSE(Pool().IsTurnInProgress());

  Gui().ANIM_HideAimHider();
  Press(point);
  EXPECT_TRUE(Main().aimLine->activeSelf());
  Release(point);
  // CanShoot turns false as soon as the shot leaves, with no frame run in between by the test.
  EXPECT_FALSE(Main().CanShoot()) << "the same press on the bare board shoots";
}

TEST_F(Hud, ALongVolleyOffersFastForwardAndRecallUntilTheTurnEnds) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  GameObject& fast = ButtonById(app::ui::kHudFastForward).gameObject();
  GameObject& recall = ButtonById(app::ui::kHudRecall).gameObject();
  EXPECT_FALSE(fast.activeSelf());
  // 7.5 s for 150 balls is 0.05 s a ball, so the volley is still leaving when the buttons are due.
  Pool().SetBallCount(150);  // 7.5 s of launching alone
  ShootAtAngle(88.f);
  // The two waits bracket the 5 s mark: still hidden at 4.8 s, offered by 5.2 s.
  Seconds(4.8f);
  EXPECT_FALSE(fast.activeSelf());
  Seconds(0.4f);
  ASSERT_TRUE(fast.activeSelf()) << "offered 5 s after the shot";
  EXPECT_TRUE(recall.activeSelf());

  // Each press switches between triple and normal speed. Ending on 3 leaves the turn's end a speed
  // to set back to 1.
  for (float expected : {3.f, 1.f, 3.f}) {
    ASSERT_TRUE(Tap(app::ui::kHudFastForward));
    EXPECT_EQ(Time::timeScale(), expected);
  }
  const int turns = Pool().TurnsEnded();
  ASSERT_TRUE(Tap(app::ui::kHudRecall));
  EXPECT_TRUE(Pool().IsRetracting());
  // The result is ignored, since this press may or may not land; what counts is that it does not
  // end the turn again.
  Tap(app::ui::kHudRecall);  // a second press while the balls come back
  ASSERT_TRUE(FinishTurn(5.f));
  // Leaves time for a second end of the turn to show in the count.
  Seconds(1.f);
  EXPECT_EQ(Pool().TurnsEnded(), turns + 1) << "the turn ends once";
  EXPECT_FALSE(fast.activeSelf()) << "hidden at the end of the turn";
  EXPECT_FALSE(recall.activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(Hud, StarsLevelAndBestFollowThePlay) {
  // A stock of 4 sets it apart from the session's stars: one pickup makes them 5 and 1.
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu([] { PlayerPrefsManager::SetPlayerStarStock(4); }));
  EXPECT_EQ(LabelText(Gui().lbl_starsGameplay), "4 <sprite=15>");
  EXPECT_EQ(LabelText(Gui().lbl_currentLevel), "1");
  EXPECT_EQ(LabelText(Gui().lbl_levelRecord), "1");
  ClearBoard();
  PlaceAt(SQUARE_TYPE::STAR, 3, 4);  // straight above the launch ball
  ShootAtAngle(90.f);
  ASSERT_TRUE(FinishTurn());
  EXPECT_EQ(Handler().SessionStars(), 1);
  EXPECT_EQ(LabelText(Gui().lbl_starsGameplay), "5 <sprite=15>") << "the pickup rewrites the stock";
  // The best follows the level as it turns, never ahead of it ("1" beside "Best 2").
  EXPECT_EQ(LabelText(Gui().lbl_currentLevel), "1");
  EXPECT_EQ(LabelText(Gui().lbl_levelRecord), "1");
  // Both labels change during the level's animation, so they are read again once it is over.
  Seconds(0.6f);
  EXPECT_EQ(LabelText(Gui().lbl_currentLevel), "2") << "after the level's little bounce";
  EXPECT_EQ(LabelText(Gui().lbl_levelRecord), "2");
}

TEST_F(Hud, TheMainMenuOffersTheStoredCheckpoint) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] { Returning(); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_FALSE(Gui().lbl_mm_checkpoint->enabled()) << "no checkpoint, no offer";
  EXPECT_EQ(LabelText(Gui().lbl_appVersion), ZUNO_VERSION);
  // Stored while the menu is already showing. Going to the settings and back shows the menu anew,
  // and by then its label must have the offer.
  PlayerPrefsManager::StoreCheckpoint(30);
  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  ASSERT_TRUE(Tap(app::ui::kSettingsBack));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_TRUE(Gui().lbl_mm_checkpoint->enabled());
  EXPECT_EQ(LabelText(Gui().lbl_mm_checkpoint), "Play from level 30");
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  ASSERT_TRUE(ReachView(kGameplay));
  ASSERT_TRUE(Settle());
  // The current level is one ahead of the newest row, so it stands at 31 here.
  EXPECT_EQ(Builder().GetCurrentLevel() - 1, 30);
  // Starting the run uses the checkpoint up, and 0 means there is none.
  EXPECT_EQ(PlayerPrefsManager::GetCheckpointLevel(), 0);
}

}  // namespace
}  // namespace zuno::test
