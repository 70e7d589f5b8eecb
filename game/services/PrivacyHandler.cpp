/*
 * Sets the privacy button from the static region flag and ends each opt-out URL lookup in Fail.
 * The subscription functions are static and guard both notifications with one mutex, so code can
 * listen without a handler instance.
 */
#include "game/services/PrivacyHandler.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace zuno {

void PrivacyHandler::Awake() { RegisterInstance(this); }

void PrivacyHandler::OnDestroy() { UnregisterInstance(this); }

void PrivacyHandler::VIEW_CheckShowDataPrivacyButton() {
  // Reads the flag as it is now; a later change of the flag needs another call.
  if (Btn_DataPrivacy) Btn_DataPrivacy->SetActive(isInEEARegion);
}

void PrivacyHandler::ShowGDPRConsentDialog() { FetchAnalyticsOptOutURL(nullptr, nullptr); }

void PrivacyHandler::Fail(const std::string& error, const TextCallback& failure) {
  // Cleared before the callback runs, so a callback that reads AnalyticsOptOutURL sees an empty
  // string.
  analyticsOptOutURL_.clear();
  if (failure) failure(error);
  Log::Warning("Fetching the analytics opt-out URL failed: " + error);
}

void PrivacyHandler::FetchAnalyticsOptOutURL(TextCallback success, TextCallback failure) {
  if (!analyticsOptOutURL_.empty() && success) success(analyticsOptOutURL_);
  // The opt-out address comes from the analytics service's data-privacy plug-in. Our analytics
  // service has none, so the lookup ends here, the way it ends wherever the plug-in is absent.
  Fail("The analytics data-privacy class was not found. Was the data-privacy plug-in imported?", failure);
}

void PrivacyHandler::DefaultDialog_Dismissed() {
  Engine* engine = Engine::Current();
  // Without an engine or an active scene nothing happens.
  if (engine && engine->scenes().active() && engine->scenes().active()->buildIndex() == 0) Application::Quit();
}

SubscriptionToken PrivacyHandler::SubscribeRegionCheckComplete(std::function<void()> fn) {
  // std::mutex is not recursive, so none of these four functions may be called by code that
  // already holds this lock.
  std::lock_guard lock(listenersMutex_);
  return onRegionCheckComplete_.Subscribe(std::move(fn));
}
void PrivacyHandler::UnsubscribeRegionCheckComplete(SubscriptionToken token) {
  std::lock_guard lock(listenersMutex_);
  onRegionCheckComplete_.Unsubscribe(token);
}
SubscriptionToken PrivacyHandler::SubscribeGDPRAccepted(std::function<void()> fn) {
  std::lock_guard lock(listenersMutex_);
  return onGDPRAccepted_.Subscribe(std::move(fn));
}
void PrivacyHandler::UnsubscribeGDPRAccepted(SubscriptionToken token) {
  std::lock_guard lock(listenersMutex_);
  onGDPRAccepted_.Unsubscribe(token);
}

}  // namespace zuno
