/*
 * Checks which animation the mascot plays, where it stands and which skin it wears while the real
 * game scene runs. Most tests start a game from the menu and then shoot volleys, report landings
 * or press buttons, and read the result from animation track 0, the transform and the skeleton. A
 * shot starts the throw, the end of the launch brings back the idle, and only then does the walk
 * to the new launch point begin. Waits are given in game seconds, so the numbers in them depend on
 * the launch rate and on the length of the walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using app::ui::kGameplay;
using app::ui::kPause;
using app::ui::kResults;

// The mascot in the real game scene, driven by real volleys and the hubs' own operations.
class Mascot : public ScreensTest {
 protected:
  ZunoHandler& Zuno() { return *ZunoHandler::Instance; }
  AnimationState& State0() { return *Zuno().spineHandler->spineAnimationState; }
  // Follows the pointer without a check, so it may not be used after track 0 has been cleared. The
  // last test that clears it asks the state directly.
  const TrackEntry& Current() { return *State0().GetCurrent(0); }
  std::string Playing() { return std::string(Current().name()); }
  float X() { return Zuno().transform().position().x; }
  Skeleton& Sk() { return *Zuno().spineHandler->skeleton; }

  // What the mascot plays the moment the launch ball leaves (after its own handler ran).
  struct AtShot {
    std::string animation;
    bool loop = false;
    float speed = 0.f;
    size_t queued = 0;
  };
  AtShot ShootAndWatch(float degrees = 70.f) {
    AtShot seen;
    // The listener writes into a local by reference, so the subscription must not outlast this
    // function. Sampling inside the event matters because a one-ball throw is already over when
    // ShootAtAngle returns.
    auto sub = Pool().onShot.Listen([&] {
      seen = {std::string(Current().name()), Current().loop, State0().timeScale, State0().QueuedCount(0)};
    });
    ShootAtAngle(degrees);
    return seen;
  }
};

TEST_F(Mascot, AOneBallVolleyThrowsOnceAndIsIdleAgainAtOnce) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  ASSERT_EQ(Pool().GetAvailableAmmo(), 1);
  EXPECT_EQ(Playing(), kZunoIdle);
  const AtShot shot = ShootAndWatch();
  EXPECT_EQ(shot.animation, kZunoShoot);
  EXPECT_FALSE(shot.loop);
  EXPECT_FLOAT_EQ(shot.speed, 1.f);
  // One ball needs no loop: the throw is played once at normal speed with the idle behind it.
  EXPECT_EQ(shot.queued, 1u) << "the idle queued after the throw";
  // The same call replaced it by the looping idle.
  EXPECT_EQ(Playing(), kZunoIdle);
  EXPECT_TRUE(Current().loop);
  EXPECT_FLOAT_EQ(State0().timeScale, 1.f);
  EXPECT_EQ(State0().QueuedCount(0), 0u);
  EXPECT_FALSE(Zuno().isShooting);
}

TEST_F(Mascot, ALongVolleyThrowsInALoopAtFiveTimesSpeedUntilTheLastBallHasLeft) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  Pool().SetBallCount(12);
  const AtShot shot = ShootAndWatch();
  EXPECT_EQ(shot.animation, kZunoShoot);
  EXPECT_TRUE(shot.loop);
  EXPECT_FLOAT_EQ(shot.speed, 5.f);
  // Nothing is queued behind a loop, so the end of the launch has to set the idle itself.
  EXPECT_EQ(shot.queued, 0u);
  // Thirty balls take 1.45 s, which is 29 gaps of 0.05 s. Twelve therefore take about 0.55 s, and
  // 0.3 s falls in the middle of the launch.
  Seconds(0.3f);
  EXPECT_EQ(Playing(), kZunoShoot) << "still launching";
  EXPECT_TRUE(Zuno().isShooting);
  ASSERT_TRUE(RunUntil([&] { return Pool().BallsLaunchedThisVolley() == 12; }, 2.f));
  // The twelfth ball has left, but the launch counts as running until its last wait is over, so
  // the throw still plays.
  EXPECT_EQ(Playing(), kZunoShoot);
  Seconds(0.1f);  // the launcher's last wait
  EXPECT_EQ(Playing(), kZunoIdle);
  EXPECT_TRUE(Current().loop);
  EXPECT_FLOAT_EQ(State0().timeScale, 1.f);
  EXPECT_FALSE(Zuno().isShooting);
}

TEST_F(Mascot, ARecallEndsTheThrowAtOnce) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  Pool().SetBallCount(40);
  ShootAtAngle(70.f);
  // Forty balls need about 1.95 s, so the recall comes while many are still waiting to be
  // launched.
  Seconds(0.4f);
  ASSERT_EQ(Playing(), kZunoShoot);
  Pool().GUI_RetractRemainingBalls();
  EXPECT_EQ(Playing(), kZunoIdle);
  EXPECT_FLOAT_EQ(State0().timeScale, 1.f);
  EXPECT_FALSE(Zuno().isShooting);
}

TEST_F(Mascot, TheWalkToTheFirstLandingWaitsForTheLaunchToEnd) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  const float start = X();
  Pool().SetBallCount(30);  // 1.45 s of launching
  ShootAtAngle(80.f);
  Seconds(0.2f);
  // A ball taken by the death ability lands, but sets no launch point.
  Pool().OnLanding({-2.f, Playfield::kLaunchY, 0.f}, true);
  Seconds(0.1f);
  EXPECT_FALSE(Pool().FirstLandingRecorded());
  Pool().OnLanding({1.5f, Playfield::kLaunchY, 0.f}, false);
  // The target is taken over at once, while the walk towards it has to wait.
  EXPECT_FLOAT_EQ(Zuno().targetPosition, 1.5f);
  // 0.2, 0.1 and 0.6 s make 0.9 s, well inside the 1.45 s of launching.
  Seconds(0.6f);
  ASSERT_TRUE(Zuno().isShooting);
  EXPECT_FLOAT_EQ(X(), start) << "no walk while balls are being launched";
  ASSERT_TRUE(RunUntil([&] { return !Zuno().isShooting; }, 2.f));
  // Half of the walk's half second: the mascot has to be clearly on its way and not there yet. The
  // 0.35 s below bring the total to 0.6 s, past the end of the walk.
  Seconds(0.25f);
  EXPECT_GT(X(), start + 0.2f);
  EXPECT_LT(X(), 1.5f) << "a walk of half a second, not a jump";
  Seconds(0.35f);
  EXPECT_NEAR(X(), 1.5f, 1e-4f);
  EXPECT_NEAR(Zuno().transform().position().y, Zuno().initialPosition.y, 1e-5f);
}

TEST_F(Mascot, ALaunchPointByAWallKeepsItInsideTheView) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  for (const float side : {1.f, -1.f}) {
    // A target 0.1 from the wall is pulled in to the clearance, on both sides alike. One second is
    // enough for the half-second walk, even across the whole field.
    Zuno().OnNewLandingPosition(side * (Playfield::kHalfWidth - 0.1f));
    Seconds(1.f);
    EXPECT_NEAR(X(), side * (Playfield::kHalfWidth - ZunoHandler::kWallClearance), 1e-4f);
  }
}

TEST_F(Mascot, GameOverPutsItBackAtOnceAndSlumpsInALoopUntilTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  const glm::vec3 home = Zuno().initialPosition;
  Zuno().OnNewLandingPosition(-2.f);
  Seconds(0.2f);  // half way there
  ASSERT_LT(X(), home.x - 0.3f);
  // With the continue already used, the lost move leads on to the results view awaited below.
  PlayerPrefsManager::OnContinueUsed();
  LoseTheMove();
  EXPECT_FLOAT_EQ(X(), home.x);
  EXPECT_EQ(Playing(), kZunoGameOver);
  EXPECT_TRUE(Current().loop);
  // Longer than the rest of the walk would take, so a walk that was still running would show as a
  // changed x.
  Seconds(1.f);
  EXPECT_FLOAT_EQ(X(), home.x) << "the walk under way was called off";
  ASSERT_TRUE(ReachView(kResults));
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(kGameplay));
  EXPECT_EQ(Playing(), kZunoIdle);
}

TEST_F(Mascot, ResumingFromPauseLeavesTheAnimationAsItIs) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  Seconds(1.f);
  const TrackEntry* before = &Current();
  const float played = before->trackTime;
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(kPause));
  ASSERT_TRUE(Tap(app::ui::kPauseResume));
  ASSERT_TRUE(ReachView(kGameplay));
  // Comparing addresses tells a kept track entry from a new one of the same name, and the larger
  // track time shows that it went on playing.
  EXPECT_EQ(&Current(), before) << "not set again";
  EXPECT_GT(Current().trackTime, played);
}

TEST_F(Mascot, AskingForTheAnimationThatPlaysChangesNothingNotEvenItsSpeed) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  Seconds(0.5f);
  SpineHandler& spine = *Zuno().spineHandler;
  const TrackEntry* before = &Current();
  const float played = before->trackTime;
  // Asking for the idle again at speed 3 is ignored as a whole, so the time scale stays at 1. A
  // different animation, as below, takes its speed with it.
  spine.SetAnimation(0, kZunoIdle, true, 3.f);
  EXPECT_EQ(&Current(), before);
  EXPECT_FLOAT_EQ(Current().trackTime, played);
  EXPECT_FLOAT_EQ(State0().timeScale, 1.f);
  spine.SetAnimation(0, kZunoGameOver, true, 2.f);
  EXPECT_EQ(Playing(), kZunoGameOver);
  EXPECT_FLOAT_EQ(State0().timeScale, 2.f);
}

TEST_F(Mascot, TheLastTwoSkinsWearTheAccessoryCombinedIn) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  const Slot& accessory = *Sk().FindSlot("accessory");
  const Slot& body = *Sk().FindSlot("body");
  // The index runs over 20 skins. Up to 17 the skeleton wears the skin under its own name with
  // nothing in the accessory slot, while 18 and 19 are worn as a combined skin with a fixed name.
  const struct {
    int index;
    const char* skin;
    bool crowned;
  } cases[] = {{0, "default", false},
               {17, "koala", false},
               {18, "skinWithAccessories", true},
               {19, "skinWithAccessories", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Zuno().ChangeSkin(c.index);
    ASSERT_NE(Sk().skin(), nullptr);
    EXPECT_EQ(Sk().skin()->name(), c.skin);
    EXPECT_EQ(Sk().AttachmentOf(accessory) != nullptr, c.crowned);
    // The body is the skin's own.
    const SkinPtr own = Sk().data().FindSkin(kZunoSkinNames[static_cast<size_t>(c.index)]);
    // The attachment must be the very one from the named skin, so combining in an accessory may
    // not replace the body.
    EXPECT_EQ(Sk().AttachmentOf(body), own->GetAttachment(Sk().data().FindSlot("body"), body.attachment));
  }
  LogCapture log;
  // One past the last index, 19. It is refused with an error and the combined skin of the step
  // before stays on.
  Zuno().ChangeSkin(20);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Skin index 20 is out of range"));
  EXPECT_EQ(Sk().skin()->name(), "skinWithAccessories");  // unchanged
}

// The wrapper's other operations, which views may use.
TEST_F(Mascot, TheWrapperFlipsFadesOutAndAnswersForEmptyTracks) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  SpineHandler& spine = *Zuno().spineHandler;
  LogCapture log;
  EXPECT_TRUE(spine.isAnimationComplete(3)) << "nothing on that track";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No animation playing on track 3"));
  EXPECT_FALSE(spine.isAnimationComplete(0)) << "the idle has just begun";
  spine.FlipSkeleton(false);
  EXPECT_FLOAT_EQ(Sk().scale.x, -1.f);
  spine.FlipSkeleton(true);
  EXPECT_FLOAT_EQ(Sk().scale.x, 1.f);
  // This call names its combined skin in the singular, unlike ChangeSkin, so the two can be told
  // apart by name.
  spine.EnableAccessory("green", kZunoSkinNames[kAccessoryEntry]);
  EXPECT_EQ(Sk().skin()->name(), "skinWithAccessory");
  EXPECT_NE(Sk().AttachmentOf(*Sk().FindSlot("accessory")), nullptr);
  spine.AddEmptyAnimation();
  Seconds(2.6f);  // the idle's pass ends, then the 0.5 s fade
  // The track still has an entry, but one without an animation, so Current() may be used here.
  // After ClearTrack there is no entry at all.
  EXPECT_EQ(Current().animation, nullptr);
  EXPECT_FLOAT_EQ(Sk().FindBone("body")->scale.x, 1.f) << "back in the setup pose";
  spine.ClearTrack(0);
  EXPECT_EQ(State0().GetCurrent(0), nullptr);
}

TEST_F(Mascot, TheMascotStartsInTheStoredSkinBelowTheFloor) {
  // The seed stores the skin before the game starts, because the mascot takes its look from the
  // preferences when it is set up.
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu([] {
    PlayerPrefsManager::UnlockSkinByIndex(12);
    PlayerPrefsManager::SetSelectedSkin(12);
  }));
  EXPECT_EQ(Sk().skin()->name(), "lava");
  // Its whole figure, hats included, stays under the floor the balls rest on.
  const Rect2 box = Sk().Bounds();
  // The bounds are in the skeleton's own units, so the top edge is scaled before the mascot's
  // height is added.
  const float top = Zuno().transform().position().y + box.max.y * Zuno().transform().lossyScale().y;
  EXPECT_LT(top, Playfield::kFloorTop);
  EXPECT_NEAR(X(), Playfield::kLaunchPoint.x, 1e-5f);
}

}  // namespace
}  // namespace zuno::test
