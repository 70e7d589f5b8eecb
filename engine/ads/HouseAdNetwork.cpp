/*
 * Simulates an advert network with timers and seeded random draws instead of real requests. The
 * network passes elapsed time to its slots once initialised; each slot counts down its load or
 * retry and then decides the outcome. Listeners are called after the state has changed, so they
 * see the new state and may act on the slot.
 */
#include "engine/ads/HouseAdNetwork.h"
#include "engine/Random.h"

#include <algorithm>

namespace zuno {

// The format keeps the slots' random streams apart: seed 1 gives 3 for the interstitial, 4 for the
// rewarded slot and 5 for a banner.
AdUnit::AdUnit(AdFormat format, const AdSupply& supply, uint64_t seed)
    : format_(format), supply_(supply), random_(seed * 3 + static_cast<uint64_t>(format)) {}

void AdUnit::Load() {
  if (state_ != State::Idle && state_ != State::WaitingToRetry) return;
  state_ = State::Loading;
  timer_ = std::max(0.0, supply_.loadSeconds);
  ++loads_;
}

bool AdUnit::Show(std::string_view placement) {
  if (state_ != State::Loaded) return false;
  state_ = State::Showing;
  placement_ = std::string(placement);
  onOpened.Raise();
  return true;
}

void AdUnit::EarnReward() {
  if (state_ == State::Showing && format_ == AdFormat::Rewarded) onRewardEarned.Raise();
}

void AdUnit::Close() {
  if (state_ != State::Showing) return;
  state_ = State::Idle;
  placement_.clear();
  onClosed.Raise();
  // The state is tested again because an onClosed listener may already have started a load.
  if (format_ == AdFormat::Rewarded && state_ == State::Idle) Load();
}

void AdUnit::Fail(const std::string& error) {
  ++failures_;
  creative_ = -1;
  if (retry_) {
    state_ = State::WaitingToRetry;
    timer_ = std::max(0.0, supply_.retryDelaySeconds);
  } else {
    state_ = State::Idle;
  }
  onLoadFailed.Raise(error);
}

void AdUnit::Advance(double seconds) {
  if (state_ != State::Loading && state_ != State::WaitingToRetry) return;
  timer_ -= seconds;
  // One call makes at most one transition, and time left over is not carried into the next wait.
  if (timer_ > 0.0) return;
  if (state_ == State::WaitingToRetry) {
    state_ = State::Idle;
    Load();
    return;
  }
  // Failure is drawn first and fill only for the rest: rates of 0.2 and 0.5 give about 20% errors,
  // 40% no fill and 40% adverts.
  if (draw::Real(random_, 0.0, 1.0) < supply_.failureRate) {
    Fail("Network error: the advert server could not be reached");
    return;
  }
  if (draw::Real(random_, 0.0, 1.0) >= supply_.fillRate) {
    Fail("No fill: no advert is available");
    return;
  }
  creative_ = static_cast<int>(random_() % static_cast<uint64_t>(std::max(1, supply_.creatives)));
  state_ = State::Loaded;
  onLoaded.Raise();
}

HouseAdNetwork::HouseAdNetwork(const AdSupply& supply, uint64_t seed)
    : supply_(supply),
      seed_(seed),
      interstitial_(AdFormat::Interstitial, supply, seed),
      rewarded_(AdFormat::Rewarded, supply, seed) {}

void HouseAdNetwork::Initialize() {
  if (!initialized_) initializing_ = true;
}

AdUnit& HouseAdNetwork::CreateBanner(std::string_view placement) {
  banner_ = std::make_unique<AdUnit>(AdFormat::Banner, supply_, seed_ + static_cast<uint64_t>(bannersCreated_) * 7);
  ++bannersCreated_;
  // A banner has no show call: it is on screen while loaded.
  banner_->SetPlacement(placement);
  banner_->Load();
  return *banner_;
}

void HouseAdNetwork::SetSupply(const AdSupply& supply) {
  supply_ = supply;
  interstitial_.SetSupply(supply);
  rewarded_.SetSupply(supply);
  if (banner_) banner_->SetSupply(supply);
}

void HouseAdNetwork::Advance(double seconds) {
  if (initializing_) {
    initializing_ = false;
    const bool ok = supply_.initError.empty();
    initialized_ = ok;
    // The load starts before the slots advance below, so this call's seconds already count towards
    // it.
    if (ok) rewarded_.Load();
    onInitialized.Raise(ok, supply_.initError);
  }
  if (!initialized_) return;
  interstitial_.Advance(seconds);
  rewarded_.Advance(seconds);
  if (banner_) banner_->Advance(seconds);
}

}  // namespace zuno
