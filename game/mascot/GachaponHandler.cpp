/*
 * Runs the capsule machine, from the press on its button to the popup with the skin won.
 * GUI_BuyGachapon decides whether the draw is free or paid and picks the skin; UnlockSkin stores
 * it and starts Reveal, a coroutine that calls PoseReveal each frame, shows the popup and closes
 * the capsule after it. The skin is stored before anything is animated, so the animation only
 * presents a finished result. revealing_ refuses presses while the capsule opens, and exhausted_
 * marks that no locked skin is left.
 */
#include "game/mascot/GachaponHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopup.h"
#include "game/core/GameConstants.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/presentation/SFX_Handler.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TutorialHandler.h"

namespace zuno {

// The float is built here but left paused until Start knows whether there is anything to win.
// floatFresh_ lets the first PlayFloatSequence use this sequence instead of building another.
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

void GachaponHandler::DeclareLinks(Links& links) {
  links.Reference("GachaponHandler.skinStoreHandler", skinStoreHandler);
  links.Reference("GachaponHandler.btn_gachapon", btn_gachapon);
  links.Reference("GachaponHandler.bubbleTransform", bubbleTransform);
  links.Reference("GachaponHandler.shadowTransform", shadowTransform);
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
  // Has to follow the block above, because the state shown depends on exhausted_.
  RefreshPrice();
  WhileEnabled(PlayerPrefsManager::onStarsEarned().Listen([this](int) { RefreshPrice(); }));
  WhileEnabled(PlayerPrefsManager::onStarsSpent().Listen([this](int) { RefreshPrice(); }));
}

// The rule itself stays in GUI_BuyGachapon; this only shows it.
void GachaponHandler::RefreshPrice() {
  const int stock = PlayerPrefsManager::GetPlayerStarStock();
  const bool free = !TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey);
  // 0 is nothing left, 1 free, 2 affordable, 3 out of reach, tested in that order, so an exhausted
  // machine never offers a free draw. At a price of 200, a stock of 200 gives 2 and 199 gives 3.
  const int state = exhausted_ ? 0 : free ? 1 : stock >= GameConstants::GachaponPrice ? 2 : 3;
  // Both shown values start at -1, which is no state, so the first call always gets past this
  // line.
  if (stock == shownStock_ && state == shownState_) return;
  shownStock_ = stock;
  shownState_ = state;
  if (lbl_price) {
    // Every skin owned: the machine says so instead of offering a price nothing can buy.
    if (state == 0 && LocalizationManager::Instance)
      lbl_price->SetText(LocalizationManager::Instance->GetText(LocalizationManager::GACHA_COMPLETE));
    else if (state == 1 && LocalizationManager::Instance)
      lbl_price->SetText(LocalizationManager::Instance->GetText(LocalizationManager::UNIVERSAL_FREE));
    else
      lbl_price->SetText(StarStockText(GameConstants::GachaponPrice));
  }
  if (img_button) img_button->SetColor(state == 3 || state == 0 ? unaffordableColor : affordableColor);
}

void GachaponHandler::GUI_BuyGachapon() {
  if (revealing_) return;  // the capsule of the last draw is still opening
  const std::vector<int> lockedSkins = PlayerPrefsManager::GetLockedSkins();
  if (!TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey)) {
    // The skin before the flag, each durable on its own: a stop between leaves the free draw to
    // be made again, and it gives the same skin.
    UnlockSkin(lockedSkins, FirstDrawSkin);
    if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->GUI_SetGachaponSeen();
  } else if (PlayerPrefsManager::GetPlayerStarStock() >= GameConstants::GachaponPrice) {
    // Tested before the stars are spent, or a press with nothing left would cost the price.
    if (lockedSkins.empty()) return;  // nothing left to win: no stars are taken
    // The price and the skin it wins: one action.
    PlayerAction draw;
    PlayerPrefsManager::SpendPlayerStarStock(GameConstants::GachaponPrice);
    if (GUI_Handler* gui = GUI_Handler::Required()) gui->UpdateStarStockLabels();
    // An index into lockedSkins, not a skin number: with 4, 7 and 9 locked, position 1 wins skin
    // 7.
    const int position = Random::Range(0, static_cast<int>(lockedSkins.size()));
    UnlockSkin(lockedSkins, lockedSkins[static_cast<size_t>(position)]);
  }
  // Needed besides the star listeners: a free draw spends no stars, and the last skin changes the
  // state through exhausted_.
  RefreshPrice();
}

// `lockedSkins` is the list from before this draw, so a size of 1 means the last skin has just
// been won.
void GachaponHandler::UnlockSkin(const std::vector<int>& lockedSkins, int newSkin) {
  lastUnlockedSkin = newSkin;
  ++draws_;
  UIFlow* flow = UIFlow::Current();
  UIPopup* popup = flow ? flow->GetPopup(PopupName) : nullptr;
  if (SkinStoreHandler* store = Wiring::Need(skinStoreHandler, "GachaponHandler.skinStoreHandler"))
    store->UnlockSkinByIndex(lastUnlockedSkin);
  // The killed float cannot go on, so PlayFloatSequence builds a new one. Float, pop and wobble
  // can overlap because they drive different things: the bubble's y, its scale and its rotation.
  m_floatSequence.Kill();
  floatFresh_ = false;
  if (!PlayerPrefsManager::IsReduceMotion()) PlayPopSequence();
  if (lockedSkins.size() == 1) {
    exhausted_ = true;
    if (btn_gachapon) btn_gachapon->SetInteractable(false);
  } else {
    PlayFloatSequence();
  }
  if (SFX_Handler* sfx = SFX_Handler::Instance) sfx->PlayCapsuleSFX();
  // The skin is stored already; the popup waits for the capsule to open.
  if (revealRoutine_) StopCoroutine(revealRoutine_);
  // Set before the coroutine starts, so that a second press is already refused.
  revealing_ = true;
  if (btn_back) btn_back->SetInteractable(false);
  revealRoutine_ = StartCoroutine(Reveal(popup, lastUnlockedSkin));
}

// Numbers from kFirstAccessorySkin up are shown together with the entry at kAccessoryEntry, which
// is not accepted as a skin itself. The list is local, so the pointer to it holds for this call
// only.
void GachaponHandler::ShowRevealSkin(int skin) {
  if (!revealSpine || skin < 0 || skin >= kAccessoryEntry) return;
  const std::vector<std::string> accessories{std::string(kZunoSkinNames[kAccessoryEntry])};
  revealSpine->EnableSkin(std::string(kZunoSkinNames[static_cast<size_t>(skin)]),
                          skin >= kFirstAccessorySkin ? &accessories : nullptr);
}

// Computes the whole pose from `t` rather than from the previous frame, so uneven frame times do
// not add up to an error. Reveal must have recorded topRestY_ first.
void GachaponHandler::PoseReveal(float t, bool gentle) {
  const auto clamp01 = [](float x) { return std::clamp(x, 0.f, 1.f); };
  const float open = clamp01((t - kWobbleSeconds) / kOpenSeconds);
  // The skin starts halfway through the opening: the dome moves from 0.55 to 0.8 s, the figure
  // grows from 0.675 to 0.975 s, and the rest of the 1.1 s is still.
  const float appear = clamp01((t - kWobbleSeconds - kOpenSeconds * 0.5f) / kAppearSeconds);
  if (gentle) {
    // Nothing moves: the mark fades, then the skin is there.
    const float fade = clamp01(t / (kGentleRevealSeconds * 0.5f));
    if (lbl_mark) lbl_mark->SetColor(lbl_mark->color().WithAlpha(1.f - fade));
    if (revealFigure) revealFigure->SetLocalScale(glm::vec3(fade >= 1.f ? 1.f : 0.f));
    return;
  }
  if (bubbleTransform) {
    // A few quick rocks that die away, then still.
    const float w = clamp01(t / kWobbleSeconds);
    // 4.5 swings a second under a falling factor: the first peak, near 0.056 s, is about 12.6
    // instead of 14, and the factor is 0 at 0.55 s.
    bubbleTransform->SetLocalRotationZ(t < kWobbleSeconds ? 14.f * std::sin(6.2831853f * 4.5f * t) * (1.f - w) : 0.f);
  }
  if (capsuleTop) {
    const float e = 1.f - (1.f - open) * (1.f - open);  // out-quad
    const glm::vec3 p = capsuleTop->localPosition();
    // Measured from the recorded rest height, as the current y is already lifted. Half open gives
    // e = 0.75: the dome is 67.5 units up, a smaller y, and turned by -21.
    capsuleTop->SetLocalPosition({p.x, topRestY_ - 90.f * e, p.z});
    capsuleTop->SetLocalRotationZ(-28.f * e);
  }
  if (lbl_mark) lbl_mark->SetColor(lbl_mark->color().WithAlpha(1.f - open));
  if (revealFigure) {
    // Grows out of the cup with a little overshoot.
    revealFigure->SetLocalScale(glm::vec3(appear + 0.3f * std::sin(3.1415927f * appear)));
  }
}

Routine GachaponHandler::Reveal(UIPopup* popup, int skin) {
  // Read once, so that a change of the setting cannot switch styles in the middle of an opening.
  const bool gentle = PlayerPrefsManager::IsReduceMotion();
  const float length = gentle ? kGentleRevealSeconds : kRevealSeconds;
  // Taken once, before the dome is first moved; taken again later, a lifted dome could pass for
  // the closed one.
  if (capsuleTop && !topKnown_) {
    topRestY_ = capsuleTop->localPosition().y;
    topKnown_ = true;
  }
  ShowRevealSkin(skin);
  if (revealFigure) {
    // Shrunk before it is activated, so that it does not show at its former size.
    revealFigure->SetLocalScale(glm::vec3(0.f));
    revealFigure->gameObject().SetActive(true);
  }
  // Unscaled time keeps the capsule opening at its own pace whatever the game's time scale.
  for (float t = 0.f; t < length; t += Time::unscaledDeltaTime()) {
    PoseReveal(t, gentle);
    co_await Yielders::NextFrame();
  }
  // The loop ends when `t` passes `length`, usually between two frames, so the exact end pose is
  // set here.
  PoseReveal(length, gentle);
  revealing_ = false;
  if (btn_back) btn_back->SetInteractable(true);
  revealRoutine_ = {};
  UIFlow* flow = UIFlow::Current();
  // Without a flow there is no popup to wait for, and the capsule closes at once.
  if (popup && flow) flow->ShowPopup(popup);
  // Closed again once the popup has gone.
  while (flow && flow->IsShowing(PopupName)) co_await Yielders::NextFrame();
  CloseCapsule();
}

void GachaponHandler::CloseCapsule() {
  if (bubbleTransform) bubbleTransform->SetLocalRotationZ(0.f);
  if (capsuleTop) {
    const glm::vec3 p = capsuleTop->localPosition();
    // Before the first reveal topRestY_ is still 0, and using it would move the dome out of place.
    if (topKnown_) capsuleTop->SetLocalPosition({p.x, topRestY_, p.z});
    capsuleTop->SetLocalRotationZ(0.f);
  }
  if (lbl_mark) lbl_mark->SetColor(lbl_mark->color().WithAlpha(1.f));
  if (revealFigure) revealFigure->gameObject().SetActive(false);
}

// Dereferences both transforms, so callers check them first. With the default 3 s step one round
// takes 6 s: a bubble resting at y 100 rises to 82 while its shadow narrows to half, then both
// return.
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
