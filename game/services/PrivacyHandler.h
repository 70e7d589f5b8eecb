#pragma once
#include <functional>
#include <mutex>
#include <string>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/Instances.h"

namespace zuno {

// The game's privacy hub. The player is never treated as inside the European Economic Area, so
// the data-privacy button stays hidden and the two notifications are never raised; the start-up
// listens to them all the same.
class PrivacyHandler : public Component, public PlainInstance<PrivacyHandler> {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  GameObject* Btn_DataPrivacy = nullptr;

  void Awake() override;
  void OnDestroy() override;

  static bool IsUserInEEARegion() { return isInEEARegion; }
  void VIEW_CheckShowDataPrivacyButton();
  void GUI_ShowGDPRDialog() { ShowGDPRConsentDialog(); }
  void ShowGDPRConsentDialog();
  void FetchAnalyticsOptOutURL(TextCallback success, TextCallback failure);
  // Closing the default dialog on the loading scene quits; elsewhere it does nothing.
  void DefaultDialog_Dismissed();

  static const std::string& AnalyticsOptOutURL() { return analyticsOptOutURL_; }

  static SubscriptionToken SubscribeRegionCheckComplete(std::function<void()> fn);
  static void UnsubscribeRegionCheckComplete(SubscriptionToken token);
  static SubscriptionToken SubscribeGDPRAccepted(std::function<void()> fn);
  static void UnsubscribeGDPRAccepted(SubscriptionToken token);

  static inline bool isInEEARegion = false;

 private:
  static void Fail(const std::string& error, const TextCallback& failure);

  static inline std::string analyticsOptOutURL_;
  static inline std::mutex listenersMutex_;
  static inline Notification<> onRegionCheckComplete_;
  static inline Notification<> onGDPRAccepted_;
};

}  // namespace zuno
