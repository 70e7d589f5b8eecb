#include "game/board/GameHandler.h"

#include <utility>

#include "engine/storage/PreferenceStore.h"
#include "game/balls/BallPool.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameOverAlert.h"
#include "game/board/LevelBuilder.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {

void GameHandler::Awake() {
  RegisterInstance(this);
  const auto& k = keys::SessionStars;
  sessionStars = DataSerializer::LoadInt(std::string(sessionStarsKey), k.fallback, k.range.min, k.range.max);
}

void GameHandler::OnDestroy() { UnregisterInstance(this); }

void GameHandler::DeclareLinks(Links& links) {
  links.Reference("GameHandler.ballPool", ballPool);
  links.Reference("GameHandler.splitballHandler", splitballHandler);
  links.Reference("GameHandler.gameOverAlert", gameOverAlert);
  links.Single("GameHandler.builder", builder_);
}

void GameHandler::Start() { ResolveLinks(); }

void GameHandler::OnApplicationQuit() {
  // Saved only between turns: a volley in flight keeps the last board save. A scene that has not
  // started yet has no board to keep.
  if (builder_ && !ballPool->IsMainBallMoving()) builder_->SaveCurrentLevel();
}

void GameHandler::SetCurrentState(State newState) {
  // The new state is recorded after its entry actions: while they run the previous one holds.
  const State previous = currentState;
  switch (newState) {
    case State::GAMEPLAY: EnterGameplay(previous); break;
    case State::CHALLENGE:
      ballPool->gameObject().SetActive(true);
      splitballHandler->gameObject().SetActive(true);
      ballPool->EnableMainBall();
      break;
    case State::PAUSE:
      builder_->SaveCurrentLevel();
      break;
    case State::GAMEOVER: EnterGameOver(previous); break;
    default: break;
  }
  currentState = newState;
  onStateChanged.Raise(previous, newState);
}

void GameHandler::EnterGameplay(State previous) {
  if (previous == State::PAUSE) return;  // resuming: the board stays as it is
  onRunStarting.Raise();
  const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
  if (checkpoint >= 1 && !PlayerPrefsManager::IsSavePresent()) {
    builder_->BuildRow(checkpoint);
    PlayerPrefsManager::OnCheckpointUsed();
    ballPool->SetBallCount(checkpoint);
  } else if (PlayerPrefsManager::IsSavePresent()) {
    builder_->LoadSave();
    // The balls of the saved run, also when a challenge played since has left the pool with its
    // own count.
    ballPool->SetBallCount(PlayerPrefsManager::GetSavedBallCount());
  } else {
    sessionStars = 0;
    StoreSessionStars();
    builder_->BuildRow(0);
  }
  onRunStarted.Raise();
  ballPool->gameObject().SetActive(true);
  splitballHandler->gameObject().SetActive(true);
  ballPool->EnableMainBall();
  onFirstShotAwaited.Raise();
}

void GameHandler::EnterGameOver(State previous) {
  endRunAfterResume_ = false;
  onRunLost.Raise(previous);
  if (PlayerPrefsManager::IsContinueAvailable()) {
    ballPool->DisableMainBall();
    onContinueOffered.Raise();
  } else {
    // The results' count, the board cleared and the continue restored: one action.
    PlayerAction runEnd;
    onRunEnded.Raise();
    builder_->OnGameOver();
    ballPool->OnGameOver();
    splitballHandler->OnGameOver();
    PlayerPrefsManager::OnGameOver();
  }
  gameOverAlert->DeactivateAlert();
}

void GameHandler::EndRunFromBoard() {
  // The pause view has no way to the continue offer or the results: ended under the pause, the
  // run ends in the first frame after the resume (a quit from the pause ends it as well).
  if (IsEndlessPause(currentState)) {
    endRunAfterResume_ = true;
    return;
  }
  SetCurrentState(State::GAMEOVER);
}

void GameHandler::Update() {
  // Under the pause the state is not GAMEPLAY, so the flag waits. Resuming records GAMEPLAY
  // without rebuilding the board, and the next Update ends the run.
  if (endRunAfterResume_ && currentState == State::GAMEPLAY) SetCurrentState(State::GAMEOVER);
}

void GameHandler::SetChallengeStateAndProperties(int challengeId, int tries, int ammoCount) {
  SetCurrentState(State::CHALLENGE);
  ballPool->SetBallCount(ammoCount);
  onChallengeStarted.Raise(challengeId, tries);
}

void GameHandler::OnContinue() {
  // A continue resumes the run as it stands: the launch ball comes back, nothing else.
  const State previous = std::exchange(currentState, State::GAMEPLAY);
  ballPool->EnableMainBall();
  onStateChanged.Raise(previous, currentState);
}

void GameHandler::AddSessionStars(int stars) {
  sessionStars += stars;
  // Stored with every change rather than on quitting, so the total does not depend on an orderly
  // exit.
  StoreSessionStars();
}

void GameHandler::StoreSessionStars() { DataSerializer::Save(std::string(sessionStarsKey), sessionStars); }

void GameHandler::DeleteAll() { PlayerPrefs::DeleteAll(); }

}  // namespace zuno
