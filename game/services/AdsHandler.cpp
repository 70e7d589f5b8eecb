/*
 * Shows interstitial, rewarded and banner adverts through the current advertising service and
 * turns its notifications into log lines, callbacks and analytics events. Init has to run before a
 * rewarded advert is shown, because the stored callbacks are run only from the subscriptions made
 * there. The state is static and shared by all callers, so a second ShowRewardedAd replaces the
 * callbacks of the first.
 */
#include "game/services/AdsHandler.h"

#include "engine/Log.h"
#include "game/save/DataSerializer.h"
#include "game/services/AnalyticsHandler.h"
#include "game/services/Services.h"

namespace zuno {

namespace {
std::chrono::system_clock::time_point Now(const AdsHandler::Clock& clock) {
  return clock ? clock() : std::chrono::system_clock::now();
}
}  // namespace

// Looks the service up afresh on each call instead of keeping a pointer, so a replaced service is
// never reached through an old one. Null when there is no current Services, which callers have to
// test.
Advertising* AdsHandler::Service() {
  Services* s = Services::Current();
  return s ? &s->advertising() : nullptr;
}

void AdsHandler::SetClock(Clock clock) { clock_ = std::move(clock); }

void AdsHandler::Init() {
  Shutdown();
  Advertising* ads = Service();
  if (!ads) return;
  subscriptions_.push_back(ads->interstitialOpened.Listen([] { Log::Info("Interstitial ad opened"); }));
  subscriptions_.push_back(ads->interstitialClosed.Listen([] {
    Log::Info("Interstitial ad closed");
    // An interstitial is used up by showing it, so the next one is requested as soon as this one
    // closes.
    if (Advertising* a = Service()) a->LoadInterstitial();
  }));
  subscriptions_.push_back(ads->interstitialLoadFailed.Listen(
      [](const std::string& error) { Log::Info("Interstitial ad failed to load: " + error); }));
  // Comes after the three interstitial subscriptions, so that a failure raised during the call
  // itself still reaches the log.
  ads->LoadInterstitial();

  subscriptions_.push_back(ads->rewardedOpened.Listen([] { Log::Info("Rewarded ad opened"); }));
  subscriptions_.push_back(ads->rewardedClosed.Listen([] { OnRewardedClosed(); }));
  subscriptions_.push_back(ads->rewardEarned.Listen([] { OnRewardEarned(); }));
  subscriptions_.push_back(
      ads->rewardedLoadFailed.Listen([](const std::string& error) { Log::Info("Rewarded ad error: " + error); }));
}

void AdsHandler::Shutdown() {
  subscriptions_.clear();  // each ends itself, or nothing if its service is gone
  successCallbackAction_ = nullptr;
  skippedCallbackAction_ = nullptr;
  bannerAdView_ = false;
}

bool AdsHandler::IsRewardedAdReady() {
  Advertising* a = Service();
  return a && a->IsRewardedLoaded();
}

bool AdsHandler::IsInterstitialReady() {
  Advertising* a = Service();
  return a && a->IsInterstitialLoaded();
}

void AdsHandler::ShowRewardedAd(Callback successCallback, Callback skippedCallback, std::string_view placement) {
  // Both callbacks are stored before the advert is shown, because a service may raise its
  // notifications inside ShowRewarded, as FakeAdvertising does.
  successCallbackAction_ = std::move(successCallback);
  skippedCallbackAction_ = std::move(skippedCallback);
  if (Advertising* a = Service(); a && a->IsRewardedLoaded()) a->ShowRewarded(placement);
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnRewardedAdShown();
}

void AdsHandler::OnRewardEarned() {
  Log::Info("Rewarded ad reward earned, give rewards to the player");
  if (successCallbackAction_) {
    // Moved to a local and cleared before it runs: the callback runs at most once, and if it calls
    // ShowRewardedAd itself, the new callback stored there is not wiped afterwards.
    Callback run = std::move(successCallbackAction_);
    successCallbackAction_ = nullptr;
    run();
  }
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnRewardedAdCompleted();
}

void AdsHandler::OnRewardedClosed() {
  Log::Info("Rewarded ad closed");
  if (skippedCallbackAction_) {
    Callback run = std::move(skippedCallbackAction_);
    skippedCallbackAction_ = nullptr;
    run();
  }
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnRewardedAdDismissed();
}

void AdsHandler::ShowInterstitialAd(std::string_view placement) {
  if (!DataSerializer::HasKey(NoAdsCheatKey) || !DataSerializer::Load<bool>(NoAdsCheatKey).value_or(false)) return;
  const auto now = Now(clock_);
  // With no stored time, or one that does not load, there is no wait to check and the advert may
  // show at once.
  if (const auto last = DataSerializer::HasKey(LastInterstitialDatetimeKey)
                            ? DataSerializer::Load<DateTime>(LastInterstitialDatetimeKey)
                            : std::nullopt) {
    // Seconds with their fraction: 89.5 is still inside the cooldown of 90, exactly 90 is past it.
    const double since = std::chrono::duration<double>(now - *last).count();
    if (since < InterstitialCooldown) return;
  }
  Advertising* a = Service();
  if (!a || !a->IsInterstitialLoaded()) return;
  a->ShowInterstitial(placement);
  // Saved only once an advert has been handed to the service, so a call that finds none loaded
  // does not start a new cooldown.
  DataSerializer::Save<DateTime>(LastInterstitialDatetimeKey, now);
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnInterstitialAdShown();
}

bool AdsHandler::ToggleNoAdsCheat() {
  const bool now =
      !(DataSerializer::HasKey(NoAdsCheatKey) && DataSerializer::Load<bool>(NoAdsCheatKey).value_or(false));
  DataSerializer::Save(NoAdsCheatKey, now);
  return now;
}

void AdsHandler::ShowBannerAd(std::string_view placement) {
  RequestBanner(placement);
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnBannerAdShown();
}

void AdsHandler::RequestBanner(std::string_view placement) {
  Advertising* a = Service();
  if (!a) return;
  // The old banner goes first, so that there is one banner at most for HideBannerAd to remove.
  if (bannerAdView_) a->DestroyBanner();
  a->RequestBanner(placement);
  bannerAdView_ = true;
}

void AdsHandler::HideBannerAd() {
  if (!bannerAdView_) return;
  if (Advertising* a = Service()) a->DestroyBanner();
  bannerAdView_ = false;
}

}  // namespace zuno
