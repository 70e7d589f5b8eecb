#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/Routine.h"
#include "game/core/Instances.h"
#include "game/services/Consent.h"

namespace zuno {

class UIImage;
class UILabel;
class UIButton;
struct SceneLoadOperation;

// Runs the loading scene: the first language, the consent dialog once, the advertising start
// with the privacy flags that follow from it, then the game scene loaded behind the bar.
class LoadingHandler : public Component, public PlainInstance<LoadingHandler> {
 public:
  static constexpr int GameSceneIndex = 1;
  static constexpr float LoadDelaySeconds = 0.5f;

  UIImage* img_Loading = nullptr;
  std::vector<GameObject*> objectsToHideInitially;
  std::vector<UIButton*> flagButtons;
  UILabel* tAnimPlayer = nullptr;
  ConsentDialog::TextSet langES = ConsentDialog::TextSet::Spanish;
  ConsentDialog::TextSet langEN = ConsentDialog::TextSet::English;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  void GUI_SelectLocale(int index);
  void OnPrivacyHandlerReady();
  void UserAcceptedGDPR();

  // The bar's fill for a load progress: progress / 0.9, within 0..1.
  static float BarFill(float progress);
  bool loading() const { return loadStarted_; }

 private:
  void ConsentOrLoad();
  void OnConsentCompleted(ConsentDialog::Result result);
  void StartAdvertising();
  void OnSdkInitialised(bool success, const std::string& error);
  void StartSceneLoad();
  Routine LoadScene();

  ConsentDialog* consentSubscribed_ = nullptr;
  SubscriptionToken consentToken_ = 0;
  SubscriptionToken regionToken_ = 0;
  SubscriptionToken gdprToken_ = 0;
  bool waitingForGDPR_ = false;  // nothing sets it: the game never asks for that consent
  bool loadStarted_ = false;
  bool advertisingStarted_ = false;
};

}  // namespace zuno
