/*
 * Runs AdsHandler against a house network that loads adverts over time, and once against a fake,
 * to check when adverts show, when rewards pay and which analytics events are recorded. The
 * fixture puts the network into the services, starts it and then initialises the handler; the
 * order matters because the handler works with the service in use. From there a test lets frames
 * pass for loading and reports closes and rewards by hand. The handler is reached through static
 * calls, so its clock and state have to be cleared after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/save/DataSerializer.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"
#include "game/services/HouseAdvertising.h"
#include "tests/support/ServicesFixture.h"

namespace zuno::test {
namespace {

using Clock = std::chrono::system_clock;

class AdsTest : public ServicesScene {
 protected:
  void Populate(Scene& s) override { s.CreateObject("AnalyticsHandler").AddComponent<AnalyticsHandler>(); }
  void SetUp() override {
    ServicesScene::SetUp();
    // The lambda reads the fixture's own time, which stands still during a test, so stored times
    // can be compared exactly.
    AdsHandler::SetClock([this] { return now; });
  }
  void TearDown() override {
    // Shut down while the services still exist, before the base takes them away. The clock lambda
    // holds a pointer to this fixture and must not outlive it.
    AdsHandler::Shutdown();
    AdsHandler::SetClock(nullptr);
    ServicesScene::TearDown();
  }
  // The house network with adverts that load in one second, started as the loading scene does.
  HouseAdvertising& House(AdSupply supply = {1.0, 0.0, 1.0, 5.0}) {
    auto p = std::make_unique<HouseAdvertising>(supply, 7);
    // Taken before the move: the services own the network from the next line on, and the reference
    // holds until another advertising service replaces it.
    HouseAdvertising& h = *p;
    services().Use(std::move(p));
    h.Initialise({}, nullptr);
    AdsHandler::Init();
    Frames(70);  // past the load time
    return h;
  }
  std::vector<std::string> Events() {
    std::vector<std::string> names;
    // The cast is unchecked and relies on the fixture having put a fake in place. Names come back
    // in the order they were recorded.
    for (const auto& e : static_cast<FakeAnalytics&>(services().analytics()).events()) names.push_back(e.name);
    return names;
  }
  Clock::time_point now = Clock::time_point(std::chrono::hours(24 * 365 * 50));
};

TEST_F(AdsTest, InterstitialsNeedTheCheatSwitchAndNinetySecondsBetweenThem) {
  struct Case {
    const char* name;
    // Only a stored true lets interstitials through; an absent value holds them back just as false
    // does.
    std::optional<bool> noAdsCheat;  // empty: not stored
    // Empty means that no time is stored, which does not hold an advert back. 89 s is too soon and
    // 90 s is enough, so the limit itself counts as waited out.
    std::optional<int> lastShownSecondsAgo;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"switch absent", std::nullopt, std::nullopt, false},
      {"switch false", false, std::nullopt, false},
      {"switch on, never shown", true, std::nullopt, true},
      {"89 s after the last", true, 89, false},
      {"90 s after the last", true, 90, true},
      {"an hour after", true, 3600, true},
      {"switch false, long ago", false, 3600, false},
  };
  HouseAdvertising& house = House();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A shown advert stores its time, which would hold back the following case if it were left in
    // place.
    DataSerializer::DeleteAll();
    if (c.noAdsCheat) DataSerializer::Save<bool>(AdsHandler::NoAdsCheatKey, *c.noAdsCheat);
    if (c.lastShownSecondsAgo)
      DataSerializer::Save<DateTime>(AdsHandler::LastInterstitialDatetimeKey,
                                     now - std::chrono::seconds(*c.lastShownSecondsAgo));
    // Readiness speaks of loading alone: it is true in the refused cases as well, so the switch
    // and the pacing are applied in the show call.
    ASSERT_TRUE(AdsHandler::IsInterstitialReady());
    const auto before = Events().size();
    AdsHandler::ShowInterstitialAd("GameOver");
    EXPECT_EQ(house.Showing() != nullptr, c.shown);
    const auto stored = DataSerializer::Load<DateTime>(AdsHandler::LastInterstitialDatetimeKey);
    if (c.shown) {
      EXPECT_EQ(house.Showing()->placement(), "GameOver");
      EXPECT_EQ(stored, now) << "the time of the advert is kept for the pacing";
      EXPECT_EQ(Events().size(), before + 1);
      EXPECT_EQ(Events().back(), "interstitialAdShown");
      LogCapture log;
      house.ReportClosed();
      EXPECT_TRUE(log.Contains("Interstitial ad closed"));
      EXPECT_FALSE(AdsHandler::IsInterstitialReady()) << "the next one is loading";
      // The next case asserts readiness before it shows anything, so the following advert gets 70
      // frames, about 1.17 s, to load.
      Frames(70);
    } else {
      EXPECT_EQ(Events().size(), before);
    }
  }
}

TEST_F(AdsTest, RewardedAdvertsPayOnlyWhenWatchedToTheEndAndOnlyOnce) {
  HouseAdvertising& house = House();
  int paid = 0, skipped = 0;
  ASSERT_TRUE(AdsHandler::IsRewardedAdReady()) << "the rewarded slot loads by itself after the start";

  // Closed early: no reward, the dismissal is reported.
  AdsHandler::ShowRewardedAd([&] { ++paid; }, [&] { ++skipped; }, "Continue");
  ASSERT_NE(house.Showing(), nullptr);
  EXPECT_EQ(house.Showing()->placement(), "Continue");
  house.ReportClosed();
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"rewardedAdShown", "rewardedAdDismissed"}));

  // Watched to the end, and the network reports the reward twice: paid once.
  Frames(70);
  ASSERT_TRUE(AdsHandler::IsRewardedAdReady());
  LogCapture log;
  AdsHandler::ShowRewardedAd([&] { ++paid; }, nullptr, "GameOverStars");
  house.ReportWatchedToEnd();
  house.ReportWatchedToEnd();
  house.ReportClosed();
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(skipped, 1) << "no skipped callback was given this time";
  EXPECT_TRUE(log.Contains("give rewards to the player"));
  // The reward callback ran once, but the events are not filtered: each of the two reports adds
  // its own rewardedAdCompleted.
  EXPECT_EQ(Events(), (std::vector<std::string>{"rewardedAdShown", "rewardedAdDismissed", "rewardedAdShown",
                                                "rewardedAdCompleted", "rewardedAdCompleted", "rewardedAdDismissed"}));

  // Not loaded: nothing shows, the callback waits for the next advert, the request is still counted.
  ASSERT_FALSE(AdsHandler::IsRewardedAdReady());
  // The close just above emptied the slot, so this request comes while the next advert is loading.
  // Adding 10 tells this callback apart from the earlier ones: 1 + 10 = 11.
  AdsHandler::ShowRewardedAd([&] { paid += 10; }, nullptr, "SkipChallenge");
  EXPECT_EQ(house.Showing(), nullptr);
  EXPECT_EQ(Events().back(), "rewardedAdShown");
  Frames(70);
  // Shown on the network directly, past the handler, so no new callback is handed over and the
  // reward can only reach the stored one.
  house.network().rewarded().Show("");
  house.ReportWatchedToEnd();
  EXPECT_EQ(paid, 11) << "the stored callback runs on the next reward";
}

TEST_F(AdsTest, OneBannerAtMostAndLoadFailuresAreLoggedAndRetried) {
  HouseAdvertising& house = House();
  AdsHandler::ShowBannerAd("");
  AdsHandler::ShowBannerAd("");
  // Each call creates a banner, and the newer one takes the place of the older: two were made, yet
  // a single hide below leaves none.
  EXPECT_EQ(house.network().bannersCreated(), 2);
  EXPECT_NE(house.network().banner(), nullptr);
  EXPECT_EQ(Events(), (std::vector<std::string>{"bannerAdShown", "bannerAdShown"}));
  Frames(70);
  EXPECT_NE(house.ShownBanner(), nullptr);
  AdsHandler::HideBannerAd();
  EXPECT_EQ(house.network().banner(), nullptr);
  EXPECT_FALSE(AdsHandler::HasBanner());

  LogCapture log;
  AdSupply empty{0.0, 0.0, 1.0, 2.0};
  // The interstitial that is already loaded can still be shown; the changed supply meets the load
  // that follows its close.
  house.network().SetSupply(empty);
  ASSERT_TRUE(house.network().interstitial().Show());
  house.ReportClosed();  // the handler asks for the next one, which finds no advert
  Frames(70);
  EXPECT_TRUE(log.Contains("Interstitial ad failed to load: No fill"));
  Frames(130);  // the retry after the delay
  EXPECT_GE(house.network().interstitial().loads(), 2);
}

TEST_F(AdsTest, AReplacedServiceLeavesNoStaleSubscription) {
  House();
  int paid = 0;
  auto fake = std::make_unique<FakeAdvertising>();
  FakeAdvertising& f = *fake;
  services().Use(std::move(fake));  // the house network and its receivers are gone
  // Init runs a second time because the first one was for the house network; after the swap the
  // handler has to be tied to the fake.
  AdsHandler::Init();
  f.SetRewardedLoaded(true);
  AdsHandler::ShowRewardedAd([&] { ++paid; }, nullptr, "Continue");
  // No frame passes and nothing is reported by hand: the fake gives the reward within the show
  // call.
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(f.lastPlacement(), "Continue");
}

}  // namespace
}  // namespace zuno::test
