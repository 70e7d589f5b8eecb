/*
 * Offers test actions for stars, skins, challenges, balls, language, time and ads as entries in
 * the developer panel. OnStartup creates one shared object and registers the list from Actions(),
 * whose callbacks call back into that object. Most state lives elsewhere, so the actions pass
 * their changes on to the game's managers. Actions that need a live scene object do nothing while
 * it is missing.
 */
#include "game/devtools/DebugOptions.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/GameConstants.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/GUI_Handler.h"
#include "game/services/AdsHandler.h"

namespace zuno {
namespace {

void RefreshStarLabels() {
  if (GUI_Handler::Instance) GUI_Handler::Instance->UpdateStarStockLabels();
}

}  // namespace

void DebugOptions::OnStartup() {
  current_ = std::make_unique<DebugOptions>();
  // The object is created first because the registered callbacks hold its raw pointer.
  if (DevPanel* panel = DevPanel::Current()) panel->RegisterOptions(kContainer, current_->Actions());
}

void DebugOptions::Shutdown() {
  // Unregistering comes before the reset, so the panel does not keep callbacks to a destroyed
  // object.
  if (DevPanel* panel = DevPanel::Current()) panel->UnregisterOptions(kContainer);
  current_.reset();
}

std::vector<DebugAction> DebugOptions::Actions() {
  // Wraps a member function pointer in a plain callback. The inner lambda copies both `this` and
  // `fn`, so it stays usable after Actions() returns, for as long as the object lives.
  auto action = [this](const char* name, void (DebugOptions::*fn)()) {
    return DebugAction{name, kCategory, [this, fn] { (this->*fn)(); }};
  };
  return {
      action("ClearPlayerPrefs", &DebugOptions::ClearPlayerPrefs),
      action("Get100Stars", &DebugOptions::Get100Stars),
      action("RemoveStars", &DebugOptions::RemoveStars),
      action("UnlockAllSkins", &DebugOptions::UnlockAllSkins),
      action("LockAllSkins", &DebugOptions::LockAllSkins),
      action("UnlockChallenge2", &DebugOptions::UnlockChallenge2),
      action("UnlockChallenge3", &DebugOptions::UnlockChallenge3),
      action("Unlock12Challenges", &DebugOptions::Unlock12Challenges),
      action("Unlock120Challenges", &DebugOptions::Unlock120Challenges),
      action("Set200Ammo", &DebugOptions::Set200Ammo),
      action("SetNormalAmmo", &DebugOptions::SetNormalAmmo),
      action("ToggleLang", &DebugOptions::ToggleLang),
      action("TestThousandsFlowAmmo", &DebugOptions::TestThousandsFlowAmmo),
      action("ToggleTimeScale", &DebugOptions::ToggleTimeScale),
      action("ClearChallengeProgress", &DebugOptions::ClearChallengeProgress),
      action("ToggleInterstitials", &DebugOptions::ToggleInterstitials),
      action("Add10MatchStars", &DebugOptions::Add10MatchStars),
  };
}

void DebugOptions::ClearPlayerPrefs() {
  Log::Info("Clearing PlayerPrefs");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();
  // Challenge progress is kept through DataSerializer, apart from PlayerPrefs, so it needs its own
  // wipe.
  ClearChallengeProgress();
}

void DebugOptions::Get100Stars() {
  PlayerPrefsManager::IncreasePlayerStarStock(100);
  RefreshStarLabels();
}

void DebugOptions::RemoveStars() {
  PlayerPrefsManager::SetPlayerStarStock(0);
  RefreshStarLabels();
}

void DebugOptions::UnlockAllSkins() {
  // Index 0 is skipped here and in LockAllSkins: a SkinCount of 5 would touch skins 1 to 4.
  for (int i = 1; i < GameConstants::SkinCount; ++i) UnlockSkinFromTools(i);
}

void DebugOptions::LockAllSkins() {
  for (int i = 1; i < GameConstants::SkinCount; ++i) LockSkinFromTools(i);
}

namespace {

// Challenges 1 ... last marked as won, in order, as winning them would.
void CompleteChallenges(int last) {
  // Without a loader nothing is marked. Otherwise the ids rise one by one and `last` is included,
  // so 12 makes twelve calls.
  if (ChallengeLoader* loader = ChallengeLoader::Required())
    for (int id = 1; id <= last; ++id) loader->SetChallengeCompleted(id);
}

}  // namespace

void DebugOptions::UnlockChallenge2() {
  if (ChallengeLoader* loader = ChallengeLoader::Required()) loader->SetChallengeCompleted(1);
}

void DebugOptions::UnlockChallenge3() {
  // Marks challenge 2 alone and leaves challenge 1 as it is, unlike CompleteChallenges(2).
  if (ChallengeLoader* loader = ChallengeLoader::Required()) loader->SetChallengeCompleted(2);
}

void DebugOptions::Unlock12Challenges() { CompleteChallenges(12); }

// Marks ids 1 to 119; id 120 itself is not marked as won.
void DebugOptions::Unlock120Challenges() { CompleteChallenges(119); }

void DebugOptions::Set200Ammo() {
  if (BallPool::Instance) BallPool::Instance->SetBallCount(200);
}

void DebugOptions::SetNormalAmmo() {
  // The level number serves as the ball count, so level 37 gives 37 balls. Both objects must
  // exist.
  if (BallPool::Instance && LevelBuilder::Instance)
    BallPool::Instance->SetBallCount(LevelBuilder::Instance->GetCurrentLevel());
}

void DebugOptions::ToggleLang() {
  if (LocalizationManager::Instance) LocalizationManager::Instance->NextLanguage();
}

void DebugOptions::TestThousandsFlowAmmo() {
  if (BallPool::Instance) BallPool::Instance->SetBallCount(1001);
  // The level is saved even when there is no ball pool, so this part works outside a running
  // board.
  PlayerPrefsManager::SaveLevel(1001);
}

// Any scale other than exactly 1 goes back to 1, so a paused game at 0 becomes 1, not 10.
void DebugOptions::ToggleTimeScale() { Time::SetTimeScale(Time::timeScale() == 1.f ? 10.f : 1.f); }

void DebugOptions::ClearChallengeProgress() {
  Log::Info("Clearing Challenge Progress");
  DataSerializer::DeleteAll();
  DataSerializer::SaveFile();
}

void DebugOptions::ToggleInterstitials() { AdsHandler::ToggleNoAdsCheat(); }

void DebugOptions::Add10MatchStars() {
  // Goes through the running game rather than the saved star stock that Get100Stars raises.
  if (GameHandler::Instance) GameHandler::Instance->AddSessionStars(10);
}

}  // namespace zuno
