/*
 * Offers a rewarded advert or a decline and passes the outcome to ChallengeHandler. The advert
 * button follows the advert's readiness every frame, and a reward counts only while the popup
 * lives and the game is still in the no-moves state.
 */
#include "game/screens/NoMovesPopupHandler.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "game/board/GameHandler.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {

void NoMovesPopupHandler::Start() {
  if (LocalizationManager* loc = LocalizationManager::Instance) {
    if (lbl_title) lbl_title->SetText(loc->GetText(LocalizationManager::NO_MOVES_TITLE));
    if (lbl_description) lbl_description->SetText(loc->GetText(LocalizationManager::NO_MOVES_DESC));
  }
  // Sets the button's state at once, without waiting for the first regular LateUpdate.
  LateUpdate();
}

void NoMovesPopupHandler::LateUpdate() {
  if (btn_ads) btn_ads->SetInteractable(AdsHandler::IsRewardedAdReady());
}

void NoMovesPopupHandler::GUI_ShowRewardedAd() {
  // Asked again here, since readiness can change after the last LateUpdate.
  if (!AdsHandler::IsRewardedAdReady()) return;
  // The popup may be gone (declined, the challenge left) before the advert pays out.
  AdsHandler::ShowRewardedAd(
      [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) OnRewarded();
      },
      nullptr, "OutOfMoves");
}

void NoMovesPopupHandler::OnRewarded() {
  if (!GameHandler::Instance || GameHandler::Instance->GetCurrentState() != State::CHALLENGE_NOMOVES) return;
  ChallengeHandler* handler = ChallengeHandler::Required();
  // The handler is already in a local, so the call after Destroy reads no member of the popup.
  GameObject::Destroy(&gameObject());
  if (handler) handler->OnContinueWithAd();
}

void NoMovesPopupHandler::GUI_Decline() {
  if (ChallengeHandler* handler = ChallengeHandler::Required()) handler->OnChallengeGameOver(true);
}

}  // namespace zuno
