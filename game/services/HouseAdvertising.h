#pragma once
#include <cstdint>

#include "engine/ads/HouseAdNetwork.h"
#include "game/services/Advertising.h"
#include "game/services/ServicePump.h"

namespace zuno {

// The advertising service on the game's own advert network. The adverts promote the game itself
// and are drawn by the game's advert view, which reads what is showing here and reports what the
// player did (watched to the end, closed). Time passes through Advance, once a frame.
class HouseAdvertising final : public Advertising, public PolledService {
 public:
  HouseAdvertising(const AdSupply& supply, uint64_t seed);

  void Initialise(const Privacy& privacy, std::function<void(bool, std::string)> done) override;
  bool IsInterstitialLoaded() const override;
  void LoadInterstitial() override;
  void ShowInterstitial(std::string_view placement) override;
  bool IsRewardedLoaded() const override;
  void ShowRewarded(std::string_view placement) override;
  void RequestBanner(std::string_view placement) override;
  void DestroyBanner() override;

  void Poll(double seconds) override { network_.Advance(seconds); }

  // For the advert view: the slot on screen now (null when none), and the player's actions.
  AdUnit* Showing();
  void ReportWatchedToEnd();
  void ReportClosed();
  // The banner while it is loaded (shown), else null.
  const AdUnit* ShownBanner() const;

  HouseAdNetwork& network() { return network_; }

 private:
  HouseAdNetwork network_;
  std::function<void(bool, std::string)> initialised_;
};

}  // namespace zuno
