/*
 * Drives an advert network through simulated time and checks what its slots report. A test builds
 * an AdSupply, initialises a HouseAdNetwork with it, then alternates slot calls with Advance,
 * since loads, retries and even the result of Initialize arrive only as the clock moves. A
 * Recorder subscribed to a slot collects its notifications as strings, so order and repeats can be
 * compared as well as the slot's state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/HouseAdNetwork.h"

namespace zuno::test {
namespace {

using State = AdUnit::State;

// Every notification of a slot, in order.
struct Recorder {
  std::vector<std::string> seen;
  // The callbacks capture this, so a Recorder must stay at its address and outlive further
  // notifications. Failure texts are cut to seven characters, which turns them into "failed:No
  // fill" or "failed:Network".
  explicit Recorder(AdUnit& u) {
    u.onLoaded.Subscribe([this] { seen.push_back("loaded"); });
    u.onLoadFailed.Subscribe([this](const std::string& e) { seen.push_back("failed:" + e.substr(0, 7)); });
    u.onOpened.Subscribe([this] { seen.push_back("opened"); });
    u.onClosed.Subscribe([this] { seen.push_back("closed"); });
    u.onRewardEarned.Subscribe([this] { seen.push_back("reward"); });
  }
};

HouseAdNetwork Started(const AdSupply& supply) {
  HouseAdNetwork n(supply, 42);
  n.interstitial().SetRetryOnFailure(true);
  n.rewarded().SetRetryOnFailure(true);
  n.Initialize();
  // Initialisation completes on an Advance, and zero seconds is enough.
  n.Advance(0.0);
  return n;
}

TEST(HouseAdNetwork, LoadsBecomeReadyOnlyWhenTheyCompleteAndFailuresRetryAfterTheDelay) {
  struct Case {
    const char* name;
    AdSupply supply;
    bool retry;
    std::vector<std::string> afterLoad;  // notifications once the load time has passed
    State afterLoadState;
    State afterRetryDelay;
  };
  const std::vector<Case> cases = {
      {"filled", {1.0, 0.0, 1.0, 5.0}, true, {"loaded"}, State::Loaded, State::Loaded},
      {"no fill, retried", {0.0, 0.0, 1.0, 5.0}, true, {"failed:No fill"}, State::WaitingToRetry, State::Loading},
      {"network error, retried", {1.0, 1.0, 1.0, 5.0}, true, {"failed:Network"}, State::WaitingToRetry, State::Loading},
      {"no fill, no retry", {0.0, 0.0, 1.0, 5.0}, false, {"failed:No fill"}, State::Idle, State::Idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HouseAdNetwork n(c.supply, 1);
    n.Initialize();
    n.Advance(0.0);
    AdUnit& u = n.interstitial();
    u.SetRetryOnFailure(c.retry);
    Recorder r(u);
    u.Load();
    n.Advance(0.9);
    EXPECT_FALSE(u.IsLoaded()) << "ready before its load completed";
    EXPECT_TRUE(r.seen.empty());
    n.Advance(0.2);
    EXPECT_EQ(r.seen, c.afterLoad);
    EXPECT_EQ(u.state(), c.afterLoadState);
    // The clock now stands at 6.1 s: past the 1 s load and the 5 s retry delay, yet short of the
    // second load's end at about 7 s. A retried slot is therefore caught in Loading with two loads
    // counted.
    n.Advance(5.0);
    EXPECT_EQ(u.state(), c.afterRetryDelay);
    EXPECT_EQ(u.loads(), c.afterRetryDelay == State::Loading ? 2 : 1);
  }
}

TEST(HouseAdNetwork, TheFillRateIsHonouredOverManyLoads) {
  AdSupply s{0.3, 0.1, 0.0, 0.0};
  HouseAdNetwork n = Started(s);
  AdUnit& u = n.interstitial();
  // Without retries each Load is one independent draw, and a failure returns the slot to Idle for
  // the next pass.
  u.SetRetryOnFailure(false);
  int filled = 0;
  for (int i = 0; i < 2000; ++i) {
    u.Load();
    n.Advance(0.01);
    if (u.IsLoaded()) {
      ++filled;
      ASSERT_GE(u.creative(), 0);
      ASSERT_LT(u.creative(), s.creatives);
      // A filled slot is shown and closed so that the next pass can load it again.
      u.Show();
      u.Close();
    }
  }
  // The expected share is 0.27, since a tenth of the loads fail on the network before the 0.3 fill
  // rate counts. With 2000 loads the standard deviation is about 0.01, so 0.04 leaves roughly four
  // of them.
  EXPECT_NEAR(filled / 2000.0, 0.9 * 0.3, 0.04);
}

TEST(HouseAdNetwork, RewardedAdvertsLoadByThemselvesAndReportWhatTheViewerDid) {
  HouseAdNetwork n = Started({1.0, 0.0, 1.0, 5.0});
  AdUnit& u = n.rewarded();
  Recorder r(u);
  EXPECT_EQ(u.state(), State::Loading) << "initialisation starts the first rewarded load";
  EXPECT_FALSE(u.Show("Continue"));
  n.Advance(1.0);
  ASSERT_TRUE(u.IsLoaded());
  u.EarnReward();  // not showing: nothing to earn
  ASSERT_TRUE(u.Show("Continue"));
  EXPECT_EQ(u.placement(), "Continue");
  EXPECT_FALSE(u.Show("Again")) << "one advert shows at a time";
  u.EarnReward();
  u.EarnReward();  // reported twice; the receiver must cope
  u.Close();
  EXPECT_EQ(r.seen, (std::vector<std::string>{"loaded", "opened", "reward", "reward", "closed"}));
  EXPECT_EQ(u.state(), State::Loading) << "the next rewarded advert loads after a close";

  // The interstitial slot earns nothing and waits to be asked for its next load.
  AdUnit& i = n.interstitial();
  i.Load();
  n.Advance(1.0);
  ASSERT_TRUE(i.Show());
  i.EarnReward();
  i.Close();
  EXPECT_EQ(i.state(), State::Idle);
}

TEST(HouseAdNetwork, InitialisationAndBanners) {
  AdSupply failing{1.0, 0.0, 1.0, 5.0};
  failing.initError = "no configuration";
  HouseAdNetwork bad(failing, 3);
  std::vector<std::string> outcome;
  bad.onInitialized.Subscribe([&](bool ok, const std::string& e) { outcome.push_back((ok ? "ok:" : "error:") + e); });
  bad.Initialize();
  EXPECT_TRUE(outcome.empty()) << "initialisation reports asynchronously";
  bad.Advance(0.0);
  EXPECT_EQ(outcome, (std::vector<std::string>{"error:no configuration"}));
  bad.interstitial().Load();
  // Two seconds exceed the 1 s load time, so a slot that is still empty was refused, not merely
  // slow.
  bad.Advance(2.0);
  EXPECT_FALSE(bad.interstitial().IsLoaded()) << "an uninitialised network serves nothing";

  HouseAdNetwork n = Started({1.0, 0.0, 1.0, 5.0});
  AdUnit* first = &n.CreateBanner("Menu");
  n.Advance(1.0);
  EXPECT_TRUE(first->IsLoaded());
  EXPECT_EQ(first->placement(), "Menu");
  n.CreateBanner("");
  EXPECT_EQ(n.bannersCreated(), 2);
  ASSERT_NE(n.banner(), nullptr);
  EXPECT_FALSE(n.banner()->IsLoaded()) << "the replacement loads afresh";
  n.DestroyBanner();
  EXPECT_EQ(n.banner(), nullptr);
}

}  // namespace
}  // namespace zuno::test
