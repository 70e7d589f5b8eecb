#include "game/mascot/GachaponHandler.h"

#include "engine/Random.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopup.h"
#include "game/core/GameConstants.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TutorialHandler.h"

namespace zuno {

void GachaponHandler::Awake() {
  RegisterInstance(this);
  if (bubbleTransform && shadowTransform) {
    m_floatSequence = BuildFloat().Pause();
    floatFresh_ = true;
  }
}

void GachaponHandler::OnDestroy() {
  m_floatSequence.Kill();
  UnregisterInstance(this);
}

std::vector<RequiredLink> GachaponHandler::RequiredLinks() const {
  return {{"GachaponHandler.skinStoreHandler", skinStoreHandler != nullptr},
          {"GachaponHandler.btn_gachapon", btn_gachapon != nullptr},
          {"GachaponHandler.bubbleTransform", bubbleTransform != nullptr},
          {"GachaponHandler.shadowTransform", shadowTransform != nullptr}};
}

void GachaponHandler::Start() {
  if (PlayerPrefsManager::GetLockedSkins().empty()) {
    exhausted_ = true;
    if (btn_gachapon) btn_gachapon->SetInteractable(false);
    if (bubbleTransform) bubbleTransform->gameObject().SetActive(false);
    if (shadowTransform) shadowTransform->gameObject().SetActive(false);
  } else {
    PlayFloatSequence();
  }
  RefreshPrice();
  WhileEnabled(PlayerPrefsManager::onStarsEarned.Listen([this](int) { RefreshPrice(); }));
  WhileEnabled(PlayerPrefsManager::onStarsSpent.Listen([this](int) { RefreshPrice(); }));
}

// The rule itself stays in GUI_BuyGachapon; this only shows it.
void GachaponHandler::RefreshPrice() {
  const int stock = PlayerPrefsManager::GetPlayerStarStock();
  const bool free = !TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey);
  const int state = exhausted_ ? 0 : free ? 1 : stock >= GameConstants::GachaponPrice ? 2 : 3;
  if (stock == shownStock_ && state == shownState_) return;
  shownStock_ = stock;
  shownState_ = state;
  if (lbl_price) {
    if (state == 1 && LocalizationManager::Instance)
      lbl_price->SetText(LocalizationManager::Instance->GetText(LocalizationManager::UNIVERSAL_FREE));
    else
      lbl_price->SetText(StarStockText(GameConstants::GachaponPrice));
  }
  if (img_button) img_button->SetColor(state == 3 || state == 0 ? unaffordableColor : affordableColor);
}

void GachaponHandler::GUI_BuyGachapon() {
  const std::vector<int> lockedSkins = PlayerPrefsManager::GetLockedSkins();
  if (!TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey)) {
    // The skin before the flag, each durable on its own: a stop between leaves the free draw to
    // be made again, and it gives the same skin.
    UnlockSkin(lockedSkins, FirstDrawSkin);
    if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->GUI_SetGachaponSeen();
  } else if (PlayerPrefsManager::GetPlayerStarStock() >= GameConstants::GachaponPrice) {
    if (lockedSkins.empty()) return;  // nothing left to win: no stars are taken
    // The price and the skin it wins: one action.
    PlayerAction draw;
    PlayerPrefsManager::SpendPlayerStarStock(GameConstants::GachaponPrice);
    if (GUI_Handler* gui = GUI_Handler::Required()) gui->UpdateStarStockLabels();
    const int position = Random::Range(0, static_cast<int>(lockedSkins.size()));
    UnlockSkin(lockedSkins, lockedSkins[static_cast<size_t>(position)]);
  }
  RefreshPrice();
}

void GachaponHandler::UnlockSkin(const std::vector<int>& lockedSkins, int newSkin) {
  lastUnlockedSkin = newSkin;
  ++draws_;
  UIFlow* flow = UIFlow::Current();
  UIPopup* popup = flow ? flow->GetPopup(PopupName) : nullptr;
  if (SkinStoreHandler* store = Wiring::Need(skinStoreHandler, "GachaponHandler.skinStoreHandler"))
    store->UnlockSkinByIndex(lastUnlockedSkin);
  m_floatSequence.Kill();
  floatFresh_ = false;
  PlayPopSequence();
  if (lockedSkins.size() == 1) {
    exhausted_ = true;
    if (btn_gachapon) btn_gachapon->SetInteractable(false);
  } else {
    PlayFloatSequence();
  }
  if (popup) flow->ShowPopup(popup);
}

Sequence GachaponHandler::BuildFloat() {
  if (!restKnown_) {
    restY_ = bubbleTransform->localPosition().y;
    restKnown_ = true;
  }
  const float restY = restY_;
  // Canvas y grows downwards: floating up is a smaller y.
  const float topY = restY - floatHeight;
  return Tweens::Sequence()
      .Append(Tweens::MoveLocalY(*bubbleTransform, topY, floatStepDuration))
      .Join(Tweens::ScaleX(*shadowTransform, 0.5f, floatStepDuration))
      .Append(Tweens::MoveLocalY(*bubbleTransform, restY, floatStepDuration))
      .Join(Tweens::ScaleX(*shadowTransform, 1.f, floatStepDuration))
      .SetLoops(-1, LoopType::Restart)
      .SetTarget(&gameObject());
}

void GachaponHandler::PlayFloatSequence() {
  if (!bubbleTransform || !shadowTransform) return;
  if (!floatFresh_) m_floatSequence = BuildFloat();
  floatFresh_ = false;
  m_floatSequence.Play();
}

void GachaponHandler::PlayPopSequence() {
  if (bubbleTransform) Tweens::PunchScale(*bubbleTransform, {1.75f, 1.75f, 0.f}, 1.f, 10, 0.5f);
}

}  // namespace zuno
