#include "game/board/GameHandler.h"

#include "game/balls/BallPool.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameOverAlert.h"
#include "game/board/LevelBuilder.h"
#include "game/core/PlayStats.h"
#include "game/presentation/SFX_Handler.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/GameOverHandler.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UIFlow.h"

namespace zuno {

void GameHandler::Awake() {
  RegisterInstance(this);
  if (DataSerializer::HasKey(std::string(sessionStarsKey)))
    sessionStars = DataSerializer::Load<int32_t>(std::string(sessionStarsKey)).value_or(0);
}

void GameHandler::OnDestroy() { UnregisterInstance(this); }

void GameHandler::OnApplicationQuit() {
  // Saved only between turns: a volley in flight keeps the last board save.
  if (ballPool && !ballPool->IsMainBallMoving()) PlayerPrefsManager::SaveCurrentLevel();
}

void GameHandler::SetCurrentState(State newState) {
  // The new state is recorded after its entry actions: while they run the previous one holds.
  const State previous = currentState;
  switch (newState) {
    case State::GAMEPLAY: EnterGameplay(previous); break;
    case State::CHALLENGE:
      if (ballPool) ballPool->gameObject().SetActive(true);
      if (splitballHandler) splitballHandler->gameObject().SetActive(true);
      if (ballPool) ballPool->EnableMainBall();
      break;
    case State::PAUSE: PlayerPrefsManager::SaveCurrentLevel(); break;
    case State::GAMEOVER: EnterGameOver(previous); break;
    default: break;
  }
  currentState = newState;
}

void GameHandler::EnterGameplay(State previous) {
  if (previous == State::PAUSE) return;  // resuming: the board stays as it is
  LevelBuilder* builder = LevelBuilder::Instance;
  if (builder) {
    const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
    if (checkpoint >= 1 && !PlayerPrefsManager::IsSavePresent()) {
      builder->BuildRow(checkpoint);
      PlayerPrefsManager::OnCheckpointUsed();
      if (ballPool) ballPool->SetBallCount(checkpoint);
    } else if (PlayerPrefsManager::IsSavePresent()) {
      builder->LoadSave();
    } else {
      sessionStars = 0;
      StoreSessionStars();
      builder->BuildRow(0);
    }
  }
  if (GUI_Handler::Instance) GUI_Handler::Instance->InitGameplayUI(true);
  if (ballPool) {
    PlayStats::Get().runStartAmmo = ballPool->GetAvailableAmmo();
    PlayStats::Get().runBonusCollected = 0;
  }
  if (ballPool) ballPool->gameObject().SetActive(true);
  if (splitballHandler) splitballHandler->gameObject().SetActive(true);
  if (ballPool) ballPool->EnableMainBall();
}

void GameHandler::EnterGameOver(State previous) {
  const bool continueAvailable = PlayerPrefsManager::IsContinueAvailable();
  if (previous != State::GAMEOVER) {
    if (SFX_Handler::Instance) SFX_Handler::Instance->PlayChallengeFailedSFX();
  }
  if (continueAvailable) {
    if (ballPool) ballPool->DisableMainBall();
    if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(geOnContinue);
  } else {
    if (GameOverHandler::Instance) GameOverHandler::Instance->OnGameOver();
    if (LevelBuilder::Instance) LevelBuilder::Instance->OnGameOver();
    if (ballPool) ballPool->OnGameOver();
    if (splitballHandler) splitballHandler->OnGameOver();
    PlayerPrefsManager::OnGameOver();
  }
  if (gameOverAlert) gameOverAlert->DeactivateAlert();
}

void GameHandler::SetChallengeStateAndProperties(int challengeId, int tries, int ammoCount) {
  (void)challengeId;
  (void)tries;
  SetCurrentState(State::CHALLENGE);
  if (ballPool) ballPool->SetBallCount(ammoCount);
}

void GameHandler::OnContinue() {
  currentState = State::GAMEPLAY;
  if (ballPool) ballPool->EnableMainBall();
}

void GameHandler::AddSessionStars(int stars) {
  sessionStars += stars;
  StoreSessionStars();
}

void GameHandler::StoreSessionStars() { DataSerializer::Save(std::string(sessionStarsKey), sessionStars); }

void GameHandler::DeleteAll() { PlayerPrefs::DeleteAll(); }

}  // namespace zuno
