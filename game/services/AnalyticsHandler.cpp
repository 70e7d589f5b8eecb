/*
 * Turns game happenings into named analytics events and hands them to the current Services object.
 * Level, challenge and advert events come from direct calls, while star events come from the
 * PlayerPrefsManager notifications that OnEnable listens to. Everything passes through Send or
 * SendInt, which drop the event when no services exist, so callers need no check of their own.
 */
#include "game/services/AnalyticsHandler.h"

#include <cstdint>

#include "game/save/PlayerPrefsManager.h"
#include "game/services/Services.h"

namespace zuno {

// Has to come before OnEnable, which compares Instance with this object.
void AnalyticsHandler::Awake() { RegisterGuarded(this, gameObject(), true); }

void AnalyticsHandler::OnEnable() {
  // An object that is not the registered instance stays silent; otherwise one change in stars
  // would be reported twice.
  if (Instance != this) return;
  WhileEnabled(PlayerPrefsManager::onStarsEarned().Listen([this](int stars) { SendStarsEarnedEvent(stars); }));
  WhileEnabled(PlayerPrefsManager::onStarsSpent().Listen([this](int stars) { SendStarsSpentEvent(stars); }));
}

void AnalyticsHandler::OnDestroy() { UnregisterInstance(this); }

void AnalyticsHandler::Send(std::string_view event, const Analytics::Parameters& parameters) {
  if (Services* s = Services::Current()) s->analytics().Send(event, parameters);
}

void AnalyticsHandler::SendInt(std::string_view event, const char* parameter, int value) {
  // Kept apart from Send so that a service with its own SendInt can skip building a parameter
  // list.
  if (Services* s = Services::Current()) s->analytics().SendInt(event, parameter, static_cast<int32_t>(value));
}

// Level 12, for example, goes out as levelStartEvent with the parameter "level" set to 12. The
// other whole-number events follow the same pattern.
void AnalyticsHandler::SendLevelStartEvent(int level) { SendInt(levelStartEvent, "level", level); }
void AnalyticsHandler::SendLevelContinueEvent(int level) { SendInt(levelContinueEvent, "level", level); }
void AnalyticsHandler::SendLevelGameOverEvent(int level) { SendInt(levelGOverEvent, "level", level); }
void AnalyticsHandler::SendChallengeStartEvent(int challenge) { SendInt(challengeStartEvent, "challenge", challenge); }
void AnalyticsHandler::SendChallengeWinEvent(int challenge) { SendInt(challengeWinEvent, "challenge", challenge); }
void AnalyticsHandler::SendChallengeGameOverEvent(int challenge) {
  SendInt(challengeGOverEvent, "challenge", challenge);
}
void AnalyticsHandler::SendChallengeSkipEvent(int challenge) { SendInt(challengeSkipEvent, "challenge", challenge); }
void AnalyticsHandler::SendChallengeUnlockedEvent(int challenge) {
  SendInt(challengeUnlockedEvent, "challenge", challenge);
}
// The one event here with a text value, so it takes the general Send.
void AnalyticsHandler::SendSkinSharedEvent(const std::string& skinName) { Send(skinSharedEvent, {{"skin", skinName}}); }
void AnalyticsHandler::SendStarsEarnedEvent(int stars) { SendInt(starsEarnedEvent, "stars", stars); }
void AnalyticsHandler::SendStarsSpentEvent(int stars) { SendInt(starsSpentEvent, "stars", stars); }
void AnalyticsHandler::OnRewardedAdShown() { Send(rewardedAdShownEvent); }
// AdsHandler sends this at every close of a rewarded advert, including one whose reward was
// earned, so the event alone does not mean that the player skipped.
void AnalyticsHandler::OnRewardedAdDismissed() { Send(rewardedAdDismissedEvent); }
void AnalyticsHandler::OnRewardedAdCompleted() { Send(rewardedAdCompletedEvent); }
void AnalyticsHandler::OnInterstitialAdShown() { Send(interstitialAdShownEvent); }
void AnalyticsHandler::OnBannerAdShown() { Send(bannerAdShownEvent); }

}  // namespace zuno
