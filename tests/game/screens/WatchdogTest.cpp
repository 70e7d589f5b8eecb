/*
 * Exercises a watchdog that is fed a snapshot of the game's progress together with a time in
 * seconds, and that answers false once the snapshot has stayed equal for the whole limit. The rule
 * is checked first on hand-made snapshots with made-up times, then on the running game through
 * CurrentProgress and the unscaled clock. The last test stands apart from the watchdog: it checks
 * that advert readiness is read from the service in use.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Watchdog.h"
#include "engine/Time.h"
#include "game/services/AdsHandler.h"
#include "game/services/Services.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using app::Progress;
using app::Watchdog;

TEST(WatchdogRule, TripsOnlyAfterTheLimitWithNothingChanged) {
  const Progress base{"GAMEPLAY", "gameplay", "", 4, false};
  // Copies the base and changes one field, so a case that does not trip shows that this field
  // alone counts as progress.
  auto with = [&](auto change) {
    Progress p = base;
    change(p);
    return p;
  };
  struct Case {
    const char* what;
    Progress next;
    bool tripsAtLimit;
  } cases[] = {
      {"nothing changes", base, true},
      {"the state changes", with([](Progress& p) { p.state = "GAMEOVER"; }), false},
      {"the view changes", with([](Progress& p) { p.view = "continue"; }), false},
      {"a popup opens", with([](Progress& p) { p.popup = "levelBonus"; }), false},
      {"a turn ends", with([](Progress& p) { p.turnsEnded = 5; }), false},
      {"a turn starts", with([](Progress& p) { p.turnInProgress = true; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Watchdog dog(60.0);
    // The repeat at 30 s does not restart the count: 60 - 0 reaches the limit, so equal snapshots
    // trip at exactly 60 s. A change seen at 59 s moves the start there, and at 60 s only 1 s has
    // passed.
    EXPECT_TRUE(dog.Observe(base, 0.0));
    EXPECT_TRUE(dog.Observe(base, 30.0));
    EXPECT_TRUE(dog.Observe(c.next, 59.0));
    EXPECT_EQ(dog.Observe(c.next, 60.0), !c.tripsAtLimit);
    EXPECT_FALSE(dog.Observe(c.next, 119.0 + 60.0)) << "without change it trips in the end";
  }
}

TEST(WatchdogRule, SaysWhatTheRunWasWaitingIn) {
  Watchdog dog(10.0);
  // The count starts at the first snapshot, not at zero: 15 - 5 = 10 s reaches the limit.
  dog.Observe({"GAMEOVER", "gameplay", "", 18, false}, 5.0);
  EXPECT_FALSE(dog.Observe({"GAMEOVER", "gameplay", "", 18, false}, 15.0));
  EXPECT_EQ(dog.Describe(),
            "[Watchdog] nothing changed for 10 s of play: state GAMEOVER, view gameplay, popup none, "
            "no turn in progress after 18 turns");
  Watchdog inTurn(10.0);
  // Three turns have ended and one is running, so the text names turn 4.
  inTurn.Observe({"GAMEPLAY", "gameplay", "pause", 3, true}, 0.0);
  inTurn.Observe({"GAMEPLAY", "gameplay", "pause", 3, true}, 10.0);
  EXPECT_EQ(inTurn.Describe(),
            "[Watchdog] nothing changed for 10 s of play: state GAMEPLAY, view gameplay, popup pause, "
            "turn 4 in progress");
}

class Watchdogs : public ScreensTest {};

// Nobody plays: the real game waits on the gameplay view for a shot that never comes.
TEST_F(Watchdogs, AGameLeftWaitingTripsWithTheStateAndViewItWaitsIn) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  const Progress waiting = app::CurrentProgress();
  EXPECT_EQ(waiting.state, "GAMEPLAY");
  EXPECT_EQ(waiting.view, app::ui::kGameplay);
  EXPECT_EQ(waiting.popup, "");
  EXPECT_FALSE(waiting.turnInProgress);

  Watchdog dog(20.0);
  bool tripped = false;
  // The first call inside the loop starts the count, so 19 s must pass without a trip; the 2 s of
  // the next run then carry it over the limit of 20.
  ASSERT_FALSE(RunUntil([&] { return tripped = !dog.Observe(app::CurrentProgress(), Time::unscaledTime()); }, 19.f));
  EXPECT_TRUE(RunUntil([&] { return tripped = !dog.Observe(app::CurrentProgress(), Time::unscaledTime()); }, 2.f));
  EXPECT_NE(dog.Describe().find("state GAMEPLAY, view gameplay"), std::string::npos) << dog.Describe();

  // A shot moves the game on: the same watch starts over.
  Watchdog fresh(20.0);
  fresh.Observe(app::CurrentProgress(), Time::unscaledTime());
  ShootAtAngle(60.f);
  // The time is moved 20 s ahead by hand, so an equal snapshot would trip here; the shot must
  // already show in the progress.
  EXPECT_TRUE(fresh.Observe(app::CurrentProgress(), Time::unscaledTime() + 20.0));
}

class AdvertSeam : public GameTest {};

// The advert questions of the screens ask the advertising service in use.
TEST_F(AdvertSeam, AdvertReadinessFollowsTheAdvertisingServiceInUse) {
  ASSERT_NE(Services::Current(), nullptr) << "the runtime brings the services";
  EXPECT_EQ(Services::Current(), &runtime().services());
  auto& fake = static_cast<FakeAdvertising&>(runtime().services().advertising());
  EXPECT_FALSE(AdsHandler::IsRewardedAdReady()) << "the fake has nothing loaded at first";
  EXPECT_FALSE(AdsHandler::IsInterstitialReady());
  fake.SetRewardedLoaded(true);
  EXPECT_TRUE(AdsHandler::IsRewardedAdReady());
  EXPECT_FALSE(AdsHandler::IsInterstitialReady());
  fake.SetInterstitialLoaded(true);
  EXPECT_TRUE(AdsHandler::IsInterstitialReady());
  ASSERT_NO_FATAL_FAILURE(Boot());
  // Both slots were loaded before the boot, so a plain no can only come from new services; the
  // reference taken above belongs to the old ones and is not used again.
  EXPECT_FALSE(AdsHandler::IsRewardedAdReady()) << "a new launch starts with fresh fakes";
}

}  // namespace
}  // namespace zuno::test
