#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/Notification.h"

namespace zuno {

// How the house network answers loads. Real networks do not always have an advert to give
// (fill) and sometimes cannot be reached (failure); both are configurable so that every path
// of the game's advert handling can be exercised.
struct AdSupply {
  double fillRate = 1.0;           // share of answered loads that bring an advert
  double failureRate = 0.0;        // share of loads that end in a network error
  double loadSeconds = 1.0;        // an advert is ready this long after its load starts
  double retryDelaySeconds = 5.0;  // with retry on, a failed load starts again after this
  std::string initError;           // not empty: initialisation fails with this message
  int creatives = 3;               // distinct adverts; a filled load picks one
};

enum class AdFormat { Interstitial, Rewarded, Banner };

// The privacy flags the network is started with.
struct AdPrivacy {
  bool childDirected = false;
  bool personalDataConsent = false;
  bool doNotSell = true;
};

// One advert slot of the house network: Idle -> Loading -> Loaded -> Showing -> Idle, or
// Loading -> (failed) -> WaitingToRetry -> Loading when retry is on. Time passes only through
// Advance, and every notification is raised from Advance or from the call that causes it, so
// they all arrive on the thread that drives the network.
class AdUnit {
 public:
  enum class State { Idle, Loading, Loaded, Showing, WaitingToRetry };

  AdUnit(AdFormat format, const AdSupply& supply, uint64_t seed);

  Notification<> onLoaded;
  Notification<const std::string&> onLoadFailed;
  Notification<> onOpened;
  Notification<> onClosed;
  Notification<> onRewardEarned;

  // Starts a load from Idle or WaitingToRetry; ignored while loading, loaded or showing.
  void Load();
  bool IsLoaded() const { return state_ == State::Loaded; }
  // Loaded -> Showing (raises onOpened); false, and nothing changes, when no advert is loaded.
  bool Show(std::string_view placement = {});
  // The viewer watched a rewarded advert to its end. The network reports what it is told, even
  // twice; the receiver decides what a reward is worth.
  void EarnReward();
  // Showing -> Idle (raises onClosed); a rewarded slot loads its next advert at once.
  void Close();
  void Advance(double seconds);

  void SetRetryOnFailure(bool on) { retry_ = on; }
  void SetPlacement(std::string_view placement) { placement_ = std::string(placement); }
  void SetSupply(const AdSupply& supply) { supply_ = supply; }

  AdFormat format() const { return format_; }
  State state() const { return state_; }
  int creative() const { return creative_; }  // the advert loaded or showing; -1 before
  const std::string& placement() const { return placement_; }
  int loads() const { return loads_; }
  int failures() const { return failures_; }

 private:
  void Fail(const std::string& error);

  AdFormat format_;
  AdSupply supply_;
  std::mt19937_64 random_;
  State state_ = State::Idle;
  double timer_ = 0.0;
  bool retry_ = false;
  int creative_ = -1;
  std::string placement_;
  int loads_ = 0;
  int failures_ = 0;
};

// The game's own advert network: one shared interstitial and one shared rewarded slot, at most
// one banner, initialised with the privacy flags. The game draws what a slot shows.
class HouseAdNetwork {
 public:
  HouseAdNetwork(const AdSupply& supply, uint64_t seed);

  Notification<bool, const std::string&> onInitialized;  // success, error message

  void SetPrivacy(const AdPrivacy& privacy) { privacy_ = privacy; }
  const AdPrivacy& privacy() const { return privacy_; }
  // Reported on the next Advance; on success the rewarded slot starts loading by itself.
  void Initialize();
  bool initialized() const { return initialized_; }

  AdUnit& interstitial() { return interstitial_; }
  AdUnit& rewarded() { return rewarded_; }
  const AdUnit& interstitial() const { return interstitial_; }
  const AdUnit& rewarded() const { return rewarded_; }

  // A new banner replaces the old one; it loads at once and shows itself once loaded.
  AdUnit& CreateBanner(std::string_view placement);
  void DestroyBanner() { banner_.reset(); }
  AdUnit* banner() { return banner_.get(); }
  const AdUnit* banner() const { return banner_.get(); }
  int bannersCreated() const { return bannersCreated_; }

  void SetSupply(const AdSupply& supply);
  const AdSupply& supply() const { return supply_; }
  void Advance(double seconds);

 private:
  AdSupply supply_;
  uint64_t seed_;
  AdPrivacy privacy_;
  AdUnit interstitial_;
  AdUnit rewarded_;
  std::unique_ptr<AdUnit> banner_;
  int bannersCreated_ = 0;
  bool initializing_ = false;
  bool initialized_ = false;
};

}  // namespace zuno
