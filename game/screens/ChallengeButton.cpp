/*
 * Fills one catalogue button from a ChallengeEntry and acts when it is pressed. Setup keeps a copy
 * of the entry and the other methods read only that copy, so a changed lock or completion shows
 * after the next Setup. A press loads an unlocked challenge; for an unlockable one it leaves the
 * id in ChallengeHandler and shows a rewarded advert, whose callback checks that id before it
 * unlocks anything.
 */
#include "game/screens/ChallengeButton.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {

void ChallengeButton::Setup(const ChallengeEntry& entry) {
  if (lbl_index) lbl_index->SetText(entry.isUnlocked ? std::to_string(entry.index) : std::string());
  if (lockContainer) lockContainer->SetActive(!entry.isUnlocked);
  if (img_Lock) img_Lock->SetSprite(entry.isUnlockable ? sprUnlockable : sprLocked);
  if (advertCue) advertCue->SetActive(!entry.isUnlocked && entry.isUnlockable);
  // Must come before the two calls below: CanOpen and UpdateChallengeStars read this copy, not the
  // argument.
  challenge = entry;
  if (button) button->SetInteractable(CanOpen());
  UpdateChallengeStars();
}

// Only an advert unlock depends on something that changes between Setups; the other buttons keep
// the state Setup gave them.
void ChallengeButton::LateUpdate() {
  if (button && challenge.isUnlockable && !challenge.isUnlocked) button->SetInteractable(CanOpen());
}

void ChallengeButton::UpdateChallengeStars() {
  if (!challenge.wasCompleted) {
    if (starsContainer) starsContainer->SetActive(false);
    return;
  }
  if (starsContainer) starsContainer->SetActive(true);
  const int score = ChallengeHandler::StoredStars(challenge.index);
  // A score of 2 lights stars 0 and 1 and turns star 2 off.
  for (size_t i = 0; i < activeStars.size(); ++i)
    if (activeStars[i]) activeStars[i]->SetActive(static_cast<int>(i) < score);
}

bool ChallengeButton::CanOpen() const {
  return challenge.isUnlocked || (challenge.isUnlockable && AdsHandler::IsRewardedAdReady());
}

void ChallengeButton::GUI_OpenChallenge() {
  if (challenge.isUnlocked) {
    if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(geOnLoadLevel);
    if (LevelBuilder* builder = LevelBuilder::Required()) builder->LoadChallengeLevel(challenge.index);
    if (ChallengeHandler* handler = ChallengeHandler::Required()) handler->SetSelectedSkin();
    return;
  }
  if (!challenge.isUnlockable) return;
  const State state = GameHandler::Instance ? GameHandler::Instance->GetCurrentState() : State::INIT;
  Log::Info("Current State " + std::string(StateName(state)));
  if (ChallengeHandler* handler = ChallengeHandler::Required()) handler->challengeToUnlockWithAds = challenge.index;
  if (!AdsHandler::IsRewardedAdReady()) return;
  AdsHandler::ShowRewardedAd([this] { OnUnlockRewarded(); }, nullptr, "UnlockChallenge");
}

void ChallengeButton::OnUnlockRewarded() {
  const State state = GameHandler::Instance ? GameHandler::Instance->GetCurrentState() : State::INIT;
  ChallengeHandler* handler = ChallengeHandler::Instance;
  // The reward counts only in INIT and while the handler still waits for this button's challenge.
  // The -1 written at the end makes a repeated callback stop here.
  if (state != State::INIT || !handler || handler->challengeToUnlockWithAds != challenge.index) return;
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->SendChallengeUnlockedEvent(challenge.index);
  if (ChallengeLoader* loader = ChallengeLoader::Required()) loader->MakeChallengeUnlockableByID(challenge.index);
  handler->challengeToUnlockWithAds = -1;
}

}  // namespace zuno
