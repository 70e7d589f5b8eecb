/*
 * Fills the popup from the index of the last draw, which it asks of the gachapon handler.
 * availableSkins turns that index into the skin name used for the skeleton, the label and the
 * share event, so its order must match the skin indices. The instance is registered in Awake and
 * given up as soon as the popup is left or disabled, not only when it is destroyed.
 */
#include "game/mascot/NewSkinPopupHandler.h"

#include "engine/render/ParticleBurst.h"
#include "engine/ui/UILabel.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/ScreenshotHandler.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {

void NewSkinPopupHandler::Awake() { RegisterGuarded(this, gameObject(), false); }

void NewSkinPopupHandler::OnDisable() { Leave(); }

void NewSkinPopupHandler::OnDestroy() { UnregisterInstance(this); }

std::string NewSkinPopupHandler::ShownName(const std::string& skinName) {
  // The language files name most skins; the others show their own name.
  if (const LocalizationManager* loc = LocalizationManager::Instance) {
    const std::string key = SkinTextKey(skinName);
    // The key is looked up before the text is asked for, so a skin without an entry falls through
    // to its fallback name.
    if (loc->localizedText.count(key)) return loc->GetText(key);
  }
  return SkinFallbackName(skinName);
}

void NewSkinPopupHandler::SetSkin() {
  GachaponHandler* gachapon = GachaponHandler::Required();
  if (!gachapon) return;
  const int index = gachapon->GetLastUnlockedSkin();
  // An index of -1 means no draw has been made. The second test is needed because the accessory's
  // name is read from the same list at kAccessoryEntry; if either fails, the popup keeps what it
  // showed before.
  if (index < 0 || static_cast<size_t>(index) >= availableSkins.size() ||
      availableSkins.size() <= static_cast<size_t>(kAccessoryEntry))
    return;
  const std::string& skin = availableSkins[static_cast<size_t>(index)];
  if (spineHandler) {
    const std::vector<std::string> accessories{availableSkins[kAccessoryEntry]};
    // Skins from kFirstAccessorySkin onwards are shown with the accessory mixed in; for the others
    // a null list asks for the plain skin.
    spineHandler->EnableSkin(skin, index >= kFirstAccessorySkin ? &accessories : nullptr);
  }
  if (lblSkinName && LocalizationManager::Instance)
    lblSkinName->SetText(
        FormatText(LocalizationManager::Instance->GetText(LocalizationManager::GACHA_UNLOCK), ShownName(skin)));
}

void NewSkinPopupHandler::ShowHideButtons(bool show) {
  for (GameObject* b : buttons)
    if (b) b->SetActive(show);
}

void NewSkinPopupHandler::GUI_ClosePopup() {
  if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->AdvanceTutorial();
}

void NewSkinPopupHandler::GUI_TakeScreenshot() {
  GachaponHandler* gachapon = GachaponHandler::Instance;
  // Without a gachapon handler or a draw the index is -1. That leaves out only the analytics
  // event; the screenshot is still asked for.
  const int index = gachapon ? gachapon->GetLastUnlockedSkin() : -1;
  // The analytics handler comes with the loading scene; a game scene started alone has none.
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance;
      analytics && index >= 0 && static_cast<size_t>(index) < availableSkins.size())
    analytics->SendSkinSharedEvent(availableSkins[static_cast<size_t>(index)]);
  if (ScreenshotHandler* shot = ScreenshotHandler::Required()) shot->ShareScreenshot();
}

void NewSkinPopupHandler::ANIM_OnNewSkinUnlocked() {
  for (ParticleBurst* p : particles) {
    if (!p) continue;
    // Stopped first, so that a burst still running starts over when the celebration is triggered
    // again.
    p->Stop();
    p->Play();
  }
}

void NewSkinPopupHandler::Button_PlayFirstParticleSystem() {
  if (particles.empty() || !particles[0]) return;
  particles[0]->Stop();
  particles[0]->Play();
}

}  // namespace zuno
