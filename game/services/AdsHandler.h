#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Notification.h"
#include "game/save/StoredKeys.h"

namespace zuno {

class Advertising;

// The game's advert calls, on the advertising service: keeps the reward callbacks of the one
// rewarded advert in flight, paces interstitials through the save file and owns the banner.
// Class operations over the state that the current game runtime keeps for them; main thread only.
class AdsHandler {
 public:
  using Callback = std::function<void()>;
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr double InterstitialCooldown = 90.0;
  static constexpr const char* LastInterstitialDatetimeKey = keys::LastInterstitial.name.data();
  static constexpr const char* NoAdsCheatKey = keys::NoAdsCheat.name.data();

  // Subscribes to the service's notifications and asks for the first interstitial. Calling it
  // again (a new game scene) replaces the earlier subscriptions.
  static void Init();
  // The developer's switch for interstitials: flips "noAdsCheat" (absent counts as false, so
  // the first flip stores true) and returns the new value.
  static bool ToggleNoAdsCheat();
  // Drops the subscriptions and the stored callbacks (the service is going away).
  static void Shutdown();

  static bool IsRewardedAdReady();
  static bool IsInterstitialReady();
  static void ShowRewardedAd(Callback successCallback, Callback skippedCallback, std::string_view placement);
  static void ShowInterstitialAd(std::string_view placement);
  static void ShowBannerAd(std::string_view placement);
  static void RequestBanner(std::string_view placement);
  static void HideBannerAd();
  static bool HasBanner();
  // An interstitial or a rewarded advert is on the screen: from its opening to its closing.
  static bool IsAdvertShowing();

  // The wall clock of the pacing; tests move it.
  static void SetClock(Clock clock);

  // What the class operations keep between calls; the game runtime owns it.
  struct State {
    Callback successCallbackAction;
    Callback skippedCallbackAction;
    bool bannerAdView = false;
    bool advertShowing = false;
    std::vector<Subscription> subscriptions;
    Clock clock;
  };

 private:
  static Advertising* Service();
  static void OnRewardEarned();
  static void OnRewardedClosed();

  static State& Kept();
};

}  // namespace zuno
