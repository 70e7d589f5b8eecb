/*
 * Passes the game's advert requests to the Advertising service and turns the service's
 * notifications into callbacks, flags and analytics events. Init has to run before an advert is
 * shown, because its subscriptions move the showing flag and run the reward callbacks. Callbacks,
 * flags and subscriptions live in the State of the current runtime, reached through Kept, while
 * the interstitial switch and the time of the last interstitial live in the save file. Without a
 * service nothing is shown.
 */
#include "game/services/AdsHandler.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/save/DataSerializer.h"
#include "game/services/AnalyticsHandler.h"
#include "game/services/Services.h"

namespace zuno {

namespace {
std::chrono::system_clock::time_point Now(const AdsHandler::Clock& clock) {
  return clock ? clock() : std::chrono::system_clock::now();
}
}  // namespace

// Looked up at each use and not stored, so a caller has to allow for null whenever no Services
// object is current.
Advertising* AdsHandler::Service() {
  Services* s = Services::Current();
  return s ? &s->advertising() : nullptr;
}

AdsHandler::State& AdsHandler::Kept() {
  State* state = Runtime::Required("AdsHandler").Find<State>();
  if (!state) Log::Fatal("AdsHandler used in a runtime without its state");
  return *state;
}

bool AdsHandler::HasBanner() { return Kept().bannerAdView; }

bool AdsHandler::IsAdvertShowing() { return Kept().advertShowing; }

void AdsHandler::SetClock(Clock clock) { Kept().clock = std::move(clock); }

void AdsHandler::Init() {
  // Clearing first keeps a second Init from doubling the listeners, which would log and react
  // twice to one advert. It also means that an Init without a service leaves no subscriptions
  // behind.
  Shutdown();
  Advertising* ads = Service();
  if (!ads) return;
  // The listeners capture nothing and call Kept when they run, so they hold no pointer into a
  // State that may have been replaced.
  Kept().subscriptions.push_back(ads->interstitialOpened.Listen([] {
    Kept().advertShowing = true;
    Log::Info("Interstitial ad opened");
  }));
  Kept().subscriptions.push_back(ads->interstitialClosed.Listen([] {
    Kept().advertShowing = false;
    Log::Info("Interstitial ad closed");
    // Init asks only for the first interstitial; each later one is requested here, when the
    // previous one closes.
    if (Advertising* a = Service()) a->LoadInterstitial();
  }));
  Kept().subscriptions.push_back(ads->interstitialLoadFailed.Listen(
      [](const std::string& error) { Log::Info("Interstitial ad failed to load: " + error); }));
  ads->LoadInterstitial();

  Kept().subscriptions.push_back(ads->rewardedOpened.Listen([] {
    Kept().advertShowing = true;
    Log::Info("Rewarded ad opened");
  }));
  Kept().subscriptions.push_back(ads->rewardedClosed.Listen([] { OnRewardedClosed(); }));
  Kept().subscriptions.push_back(ads->rewardEarned.Listen([] { OnRewardEarned(); }));
  Kept().subscriptions.push_back(
      ads->rewardedLoadFailed.Listen([](const std::string& error) { Log::Info("Rewarded ad error: " + error); }));
}

// The clock is left as it is, so one set through SetClock survives both this call and the next
// Init.
void AdsHandler::Shutdown() {
  Kept().subscriptions.clear();  // each ends itself, or nothing if its service is gone
  Kept().successCallbackAction = nullptr;
  Kept().skippedCallbackAction = nullptr;
  Kept().bannerAdView = false;
  Kept().advertShowing = false;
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
  // Both callbacks are stored before ShowRewarded, because a service may raise its notifications
  // inside that call, as FakeAdvertising does. Stored later, they would miss their own advert.
  Kept().successCallbackAction = std::move(successCallback);
  Kept().skippedCallbackAction = std::move(skippedCallback);
  if (Advertising* a = Service(); a && a->IsRewardedLoaded()) a->ShowRewarded(placement);
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnRewardedAdShown();
}

void AdsHandler::OnRewardEarned() {
  Log::Info("Rewarded ad reward earned, give rewards to the player");
  if (Kept().successCallbackAction) {
    // The callback is moved out and its slot emptied before it runs, so it can call ShowRewardedAd
    // and the new callbacks are not wiped afterwards. The explicit null is needed because a
    // moved-from std::function has an unspecified state.
    Callback run = std::move(Kept().successCallbackAction);
    Kept().successCallbackAction = nullptr;
    run();
  }
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnRewardedAdCompleted();
}

void AdsHandler::OnRewardedClosed() {
  Kept().advertShowing = false;
  Log::Info("Rewarded ad closed");
  if (Kept().skippedCallbackAction) {
    Callback run = std::move(Kept().skippedCallbackAction);
    Kept().skippedCallbackAction = nullptr;
    run();
  }
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnRewardedAdDismissed();
}

void AdsHandler::ShowInterstitialAd(std::string_view placement) {
  if (!DataSerializer::HasKey(NoAdsCheatKey) || !DataSerializer::Load<bool>(NoAdsCheatKey).value_or(false)) return;
  const auto now = Now(Kept().clock);
  if (const auto last = DataSerializer::HasKey(LastInterstitialDatetimeKey)
                            ? DataSerializer::Load<DateTime>(LastInterstitialDatetimeKey)
                            : std::nullopt) {
    // In seconds: an interstitial 60 s ago gives 60 < 90 and returns, while exactly 90 s lets the
    // next one through. A stored time later than now gives a negative value and also returns.
    const double since = std::chrono::duration<double>(now - *last).count();
    if (since < InterstitialCooldown) return;
  }
  Advertising* a = Service();
  if (!a || !a->IsInterstitialLoaded()) return;
  a->ShowInterstitial(placement);
  // Saved only once an interstitial has been requested for display, so a call that finds none
  // loaded does not start the cooldown.
  DataSerializer::Save<DateTime>(LastInterstitialDatetimeKey, now);
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->OnInterstitialAdShown();
}

bool AdsHandler::ToggleNoAdsCheat() {
  // A stored value that loads as empty counts as false, just as an absent key does.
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
  if (Kept().bannerAdView) a->DestroyBanner();
  a->RequestBanner(placement);
  // Set at the request, not when the banner appears, so HasBanner can be true while the banner is
  // still loading.
  Kept().bannerAdView = true;
}

void AdsHandler::HideBannerAd() {
  if (!Kept().bannerAdView) return;
  if (Advertising* a = Service()) a->DestroyBanner();
  Kept().bannerAdView = false;
}

}  // namespace zuno
