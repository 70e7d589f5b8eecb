#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/Notification.h"

namespace zuno {

// The advertising network as the game uses it: one shared interstitial and one shared rewarded
// advert, each asked whether one is loaded and shown with a placement name (empty: none), and
// a banner at the bottom of the screen. Outcomes arrive as notifications on the main thread.
class Advertising {
 public:
  struct Privacy {
    bool childDirected = false;
    bool personalDataConsent = false;
    bool doNotSell = true;
    bool retryFailedLoads = true;  // a failed load is retried after a delay, by the network
  };

  virtual ~Advertising() = default;
  // Configures and starts the network; `done(ok, error)` follows once, successful or not.
  virtual void Initialise(const Privacy& privacy, std::function<void(bool, std::string)> done) = 0;

  virtual bool IsInterstitialLoaded() const = 0;
  virtual void LoadInterstitial() = 0;
  virtual void ShowInterstitial(std::string_view placement) = 0;
  virtual bool IsRewardedLoaded() const = 0;
  virtual void ShowRewarded(std::string_view placement) = 0;
  // Replaces any banner; it shows once loaded.
  virtual void RequestBanner(std::string_view placement) = 0;
  virtual void DestroyBanner() = 0;

  Notification<> interstitialOpened, interstitialClosed;
  Notification<const std::string&> interstitialLoadFailed;
  Notification<> rewardedOpened, rewardedClosed, rewardEarned;
  Notification<const std::string&> rewardedLoadFailed;
};

// Nothing is ever loaded unless a test says so; a loaded advert shows and closes at once,
// rewarded ones with the reward earned unless the test decides the player skips it.
class FakeAdvertising final : public Advertising {
 public:
  void Initialise(const Privacy& privacy, std::function<void(bool, std::string)> done) override {
    privacy_ = privacy;
    initialised_ = true;
    if (done) done(true, "");
  }
  bool IsInterstitialLoaded() const override { return interstitialLoaded_; }
  void LoadInterstitial() override {}
  void ShowInterstitial(std::string_view placement) override {
    if (!interstitialLoaded_) return;
    lastPlacement_ = placement;
    ++interstitialsShown_;
    interstitialOpened.Raise();
    interstitialClosed.Raise();
  }
  bool IsRewardedLoaded() const override { return rewardedLoaded_; }
  void ShowRewarded(std::string_view placement) override {
    if (!rewardedLoaded_) return;
    lastPlacement_ = placement;
    ++rewardedShown_;
    rewardedOpened.Raise();
    if (!skipRewarded_) rewardEarned.Raise();
    rewardedClosed.Raise();
  }
  void RequestBanner(std::string_view placement) override {
    lastPlacement_ = placement;
    banner_ = true;
  }
  void DestroyBanner() override { banner_ = false; }

  void SetInterstitialLoaded(bool loaded) { interstitialLoaded_ = loaded; }
  void SetRewardedLoaded(bool loaded) { rewardedLoaded_ = loaded; }
  void SetPlayerSkipsRewarded(bool skips) { skipRewarded_ = skips; }
  bool initialised() const { return initialised_; }
  const Privacy& privacy() const { return privacy_; }
  int interstitialsShown() const { return interstitialsShown_; }
  int rewardedShown() const { return rewardedShown_; }
  bool bannerShown() const { return banner_; }
  const std::string& lastPlacement() const { return lastPlacement_; }

 private:
  Privacy privacy_;
  bool initialised_ = false;
  bool interstitialLoaded_ = false, rewardedLoaded_ = false, skipRewarded_ = false, banner_ = false;
  int interstitialsShown_ = 0, rewardedShown_ = 0;
  std::string lastPlacement_;
};

}  // namespace zuno
