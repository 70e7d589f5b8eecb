/*
 * Runs start-up as a chain of callbacks that ends in the game scene. Start makes sure a language
 * is set, then ConsentOrLoad either shows the consent dialog or goes on to StartAdvertising, and
 * the SDK's answer leads through StartSceneLoad to the LoadScene coroutine. Awake subscribes to
 * the dialog and the privacy handler so that their answers can re-enter the chain. Since it can be
 * entered more than once, advertisingStarted_ and loadStarted_ let those two steps run a single
 * time.
 */
#include "game/screens/LoadingHandler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/services/PrivacyHandler.h"
#include "game/services/Services.h"

namespace zuno {

void LoadingHandler::Awake() {
  RegisterInstance(this);
  if (Services* s = Services::Current()) {
    consentSubscribed_ = &s->consent();
    consentToken_ = consentSubscribed_->completed.Subscribe([this](ConsentDialog::Result r) { OnConsentCompleted(r); });
  }
  regionToken_ = PrivacyHandler::SubscribeRegionCheckComplete([this] { OnPrivacyHandlerReady(); });
  gdprToken_ = PrivacyHandler::SubscribeGDPRAccepted([this] {
    if (waitingForGDPR_) UserAcceptedGDPR();
  });
}

void LoadingHandler::OnDisable() {
  // The kept pointer is only compared here, and used once it proves to be the dialog of the
  // services now running; if they are gone or replaced, there is nothing left to unsubscribe from.
  if (consentSubscribed_ && Services::Current() && &Services::Current()->consent() == consentSubscribed_)
    consentSubscribed_->completed.Unsubscribe(consentToken_);
  consentSubscribed_ = nullptr;
  consentToken_ = 0;
  PrivacyHandler::UnsubscribeRegionCheckComplete(regionToken_);
  PrivacyHandler::UnsubscribeGDPRAccepted(gdprToken_);
  regionToken_ = gdprToken_ = 0;
}

void LoadingHandler::OnDestroy() { UnregisterInstance(this); }

void LoadingHandler::Start() {
  // Index 1 is Spanish and 0 English, so a system set to "fr" starts in English. GUI_SelectLocale
  // records the choice, which keeps the system language from overriding it at the next launch.
  if (!PlayerPrefsManager::HasSelectedLanguage()) GUI_SelectLocale(SystemLanguageCode() == "es" ? 1 : 0);
  ConsentOrLoad();
}

void LoadingHandler::GUI_SelectLocale(int index) {
  if (LocalizationManager* l = LocalizationManager::Instance) l->SetLang(static_cast<LANGUAGES>(index));
  PlayerPrefsManager::SetSelectedLanguage();
  if (Services* s = Services::Current()) {
    if (index == 1)
      s->consent().SetTextSet(langES);
    else if (index == 0)
      s->consent().SetTextSet(langEN);
  }
}

void LoadingHandler::OnPrivacyHandlerReady() { ConsentOrLoad(); }

void LoadingHandler::UserAcceptedGDPR() { StartSceneLoad(); }

// Reached from Start and again when the region check completes. With consent already signed both
// calls go on to StartAdvertising, where the second one stops.
void LoadingHandler::ConsentOrLoad() {
  if (PlayerPrefsManager::HasSignedCoppa()) {
    StartAdvertising();
    return;
  }
  if (Services* s = Services::Current()) s->consent().Show();
}

void LoadingHandler::OnConsentCompleted(ConsentDialog::Result result) {
  if (result == ConsentDialog::Result::Rejected) return;  // start-up ends here; the dialog offers only to quit
  PlayerPrefsManager::SetSignedCoppa();
  StartAdvertising();
}

void LoadingHandler::StartAdvertising() {
  Services* s = Services::Current();
  // The flag is set only after the services are found, so a call made without them does not use up
  // the single start.
  if (!s || advertisingStarted_) return;
  advertisingStarted_ = true;
  Advertising::Privacy privacy;
  privacy.childDirected = s->consent().IsUnderAge();
  // A child's analytics stay on the device.
  s->analytics().SetPlayerUnderAge(privacy.childDirected);
  privacy.personalDataConsent = false;
  privacy.doNotSell = true;
  privacy.retryFailedLoads = true;
  s->advertising().Initialise(privacy, [this](bool ok, std::string error) { OnSdkInitialised(ok, error); });
}

// A failed initialisation is logged and the game scene still loads: play does not depend on
// adverts.
void LoadingHandler::OnSdkInitialised(bool success, const std::string& error) {
  if (success)
    Log::Info("SDK initialised successfully");
  else
    Log::Info("An error happened during the SDK initialisation: " + error);
  StartSceneLoad();
}

// A progress of 0.45 fills half the bar, and from 0.9 on it is full.
float LoadingHandler::BarFill(float progress) { return std::clamp(progress / 0.9f, 0.f, 1.f); }

void LoadingHandler::StartSceneLoad() {
  if (loadStarted_) return;
  loadStarted_ = true;
  if (tAnimPlayer && LocalizationManager::Instance) {
    // The caption fades in whole: typed in letter by letter it would show a lone "L" at first.
    tAnimPlayer->SetText(LocalizationManager::Instance->GetText(LocalizationManager::LOADING_LOADING));
    tAnimPlayer->SetColor(tAnimPlayer->color().WithAlpha(0.f));
    Tweens::Fade(*tAnimPlayer, 1.f, 0.3f).SetUpdate(true);
  }
  for (GameObject* o : objectsToHideInitially)
    if (o) o->SetActive(true);
  StartCoroutine(LoadScene());
}

Routine LoadingHandler::LoadScene() {
  co_await Yielders::Seconds(LoadDelaySeconds);
  Engine* engine = Engine::Current();
  if (!engine) co_return;
  std::shared_ptr<SceneLoadOperation> op = engine->scenes().LoadSceneAsync(GameSceneIndex);
  // The shared pointer held by the coroutine keeps the operation alive between frames; a null
  // operation skips the loop.
  while (op && !op->isDone) {
    if (img_Loading) img_Loading->SetFillAmount(BarFill(op->progress));
    co_await Yielders::NextFrame();
  }
}

}  // namespace zuno
