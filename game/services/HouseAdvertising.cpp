/*
 * Passes the game's advertising calls down to an advert network and its events back up. The
 * constructor subscribes once to the interstitial and rewarded units and raises this service's own
 * notifications from theirs. Initialise stores its callback, and the network's onInitialized runs
 * it. What the advert view reports goes to whichever unit is in the Showing state.
 */
#include "game/services/HouseAdvertising.h"

namespace zuno {

HouseAdvertising::HouseAdvertising(const AdSupply& supply, uint64_t seed) : network_(supply, seed) {
  // The handlers capture this and keep no tokens: network_ is a member, so its units do not
  // outlive the object they point to.
  AdUnit& i = network_.interstitial();
  i.onOpened.Subscribe([this] { interstitialOpened.Raise(); });
  i.onClosed.Subscribe([this] { interstitialClosed.Raise(); });
  i.onLoadFailed.Subscribe([this](const std::string& e) { interstitialLoadFailed.Raise(e); });
  AdUnit& r = network_.rewarded();
  r.onOpened.Subscribe([this] { rewardedOpened.Raise(); });
  r.onClosed.Subscribe([this] { rewardedClosed.Raise(); });
  r.onRewardEarned.Subscribe([this] { rewardEarned.Raise(); });
  r.onLoadFailed.Subscribe([this](const std::string& e) { rewardedLoadFailed.Raise(e); });
  network_.onInitialized.Subscribe([this](bool ok, const std::string& error) {
    // Taken out of the member before it runs, so a callback that calls Initialise again does not
    // replace the function being executed.
    if (auto done = std::move(initialised_)) done(ok, error);
  });
}

void HouseAdvertising::Initialise(const Privacy& privacy, std::function<void(bool, std::string)> done) {
  network_.SetPrivacy({privacy.childDirected, privacy.personalDataConsent, privacy.doNotSell});
  network_.interstitial().SetRetryOnFailure(privacy.retryFailedLoads);
  network_.rewarded().SetRetryOnFailure(privacy.retryFailedLoads);
  // Stored before Initialize, so it is in place even if the network reports during that call.
  initialised_ = std::move(done);
  network_.Initialize();
}

bool HouseAdvertising::IsInterstitialLoaded() const { return network_.interstitial().IsLoaded(); }
void HouseAdvertising::LoadInterstitial() { network_.interstitial().Load(); }
void HouseAdvertising::ShowInterstitial(std::string_view placement) { network_.interstitial().Show(placement); }
bool HouseAdvertising::IsRewardedLoaded() const { return network_.rewarded().IsLoaded(); }
void HouseAdvertising::ShowRewarded(std::string_view placement) { network_.rewarded().Show(placement); }
void HouseAdvertising::RequestBanner(std::string_view placement) { network_.CreateBanner(placement); }
void HouseAdvertising::DestroyBanner() { network_.DestroyBanner(); }

AdUnit* HouseAdvertising::Showing() {
  // The interstitial is tested first and wins if both are showing.
  for (AdUnit* u : {&network_.interstitial(), &network_.rewarded()})
    if (u->state() == AdUnit::State::Showing) return u;
  return nullptr;
}

void HouseAdvertising::ReportWatchedToEnd() {
  // With no unit showing the report is dropped.
  if (AdUnit* u = Showing()) u->EarnReward();
}

void HouseAdvertising::ReportClosed() {
  if (AdUnit* u = Showing()) u->Close();
}

const AdUnit* HouseAdvertising::ShownBanner() const {
  const AdUnit* b = network_.banner();
  return b && b->IsLoaded() ? b : nullptr;
}

}  // namespace zuno
