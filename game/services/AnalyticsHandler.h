/*
 * Declares the component that names the game's analytics events and offers one typed operation for
 * each. Callers reach it through Instance, which can be null and has to be tested, as AdsHandler
 * does. Star events need no caller, since OnEnable subscribes to them.
 */
#pragma once
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/services/Analytics.h"

namespace zuno {

// The one place that knows the analytics events and their parameters; every other class calls
// one of these operations. Survives scene changes; a later duplicate destroys itself.
class AnalyticsHandler : public Component, public GuardedInstance<AnalyticsHandler> {
 public:
  // These strings are sent to the service exactly as written, so changing one starts a differently
  // named event there and splits it from the data already collected.
  static constexpr const char* levelStartEvent = "level_start";
  static constexpr const char* levelContinueEvent = "level_continue";
  static constexpr const char* levelGOverEvent = "level_gover";
  static constexpr const char* challengeStartEvent = "challenge_start";
  static constexpr const char* challengeWinEvent = "challenge_win";
  static constexpr const char* challengeGOverEvent = "challenge_gover";
  static constexpr const char* challengeSkipEvent = "challenge_skip";
  static constexpr const char* challengeUnlockedEvent = "challenge_unlocked";
  static constexpr const char* skinSharedEvent = "skin_shared";
  static constexpr const char* starsEarnedEvent = "stars_earned";
  static constexpr const char* starsSpentEvent = "stars_spent";
  // The advert events are in camel case, unlike the snake case above; the spelling is part of the
  // name and has to stay.
  static constexpr const char* rewardedAdShownEvent = "rewardedAdShown";
  static constexpr const char* rewardedAdDismissedEvent = "rewardedAdDismissed";
  static constexpr const char* rewardedAdCompletedEvent = "rewardedAdCompleted";
  static constexpr const char* interstitialAdShownEvent = "interstitialAdShown";
  static constexpr const char* bannerAdShownEvent = "bannerAdShown";

  // The progress store announces every change of the star stock; each becomes an event.
  void Awake() override;
  // Relies on Awake having registered the instance first, because it compares Instance with this.
  void OnEnable() override;
  void OnDestroy() override;

  void SendLevelStartEvent(int level);
  void SendLevelContinueEvent(int level);
  void SendLevelGameOverEvent(int level);
  void SendChallengeStartEvent(int challenge);
  void SendChallengeWinEvent(int challenge);
  void SendChallengeGameOverEvent(int challenge);
  void SendChallengeSkipEvent(int challenge);
  void SendChallengeUnlockedEvent(int challenge);
  void SendSkinSharedEvent(const std::string& skinName);
  void SendStarsEarnedEvent(int stars);
  void SendStarsSpentEvent(int stars);
  void OnRewardedAdShown();
  void OnRewardedAdDismissed();
  void OnRewardedAdCompleted();
  void OnInterstitialAdShown();
  void OnBannerAdShown();

 private:
  // The parameters may be left out for an event that is only a name.
  void Send(std::string_view event, const Analytics::Parameters& parameters = {});
  void SendInt(std::string_view event, const char* parameter, int value);
};

}  // namespace zuno
