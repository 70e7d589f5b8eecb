#include "game/board/GameHandler.h"

#include <utility>

#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameOverAlert.h"
#include "game/board/LevelBuilder.h"
#include "game/mascot/ZunoHandler.h"
#include "game/presentation/SFX_Handler.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"

namespace zuno {

void GameHandler::Awake() {
  RegisterInstance(this);
  AdsHandler::Init();
  const auto& k = keys::SessionStars;
  sessionStars = DataSerializer::LoadInt(std::string(sessionStarsKey), k.fallback, k.range.min, k.range.max);
}

void GameHandler::OnDestroy() { UnregisterInstance(this); }

std::vector<RequiredLink> GameHandler::RequiredLinks() const {
  return {{"GameHandler.ballPool", ballPool != nullptr},
          {"GameHandler.splitballHandler", splitballHandler != nullptr},
          {"GameHandler.gameOverAlert", gameOverAlert != nullptr}};
}

BallPool* GameHandler::Pool() const { return Wiring::Need(ballPool, "GameHandler.ballPool"); }
SplitBallsHandler* GameHandler::Splits() const {
  return Wiring::Need(splitballHandler, "GameHandler.splitballHandler");
}
GameOverAlert* GameHandler::Alert() const { return Wiring::Need(gameOverAlert, "GameHandler.gameOverAlert"); }

void GameHandler::OnApplicationQuit() {
  // Saved only between turns: a volley in flight keeps the last board save.
  if (BallPool* pool = Pool(); pool && !pool->IsMainBallMoving())
    if (LevelBuilder* builder = LevelBuilder::Required()) builder->SaveCurrentLevel();
}

void GameHandler::SetCurrentState(State newState) {
  // The new state is recorded after its entry actions: while they run the previous one holds.
  const State previous = currentState;
  switch (newState) {
    case State::GAMEPLAY: EnterGameplay(previous); break;
    case State::CHALLENGE:
      if (BallPool* pool = Pool()) pool->gameObject().SetActive(true);
      if (SplitBallsHandler* splits = Splits()) splits->gameObject().SetActive(true);
      if (BallPool* pool = Pool()) pool->EnableMainBall();
      break;
    case State::PAUSE:
      if (LevelBuilder* builder = LevelBuilder::Required()) builder->SaveCurrentLevel();
      break;
    case State::GAMEOVER: EnterGameOver(previous); break;
    default: break;
  }
  currentState = newState;
  onStateChanged.Raise(previous, newState);
}

void GameHandler::EnterGameplay(State previous) {
  if (previous == State::PAUSE) return;  // resuming: the board stays as it is
  TutorialHandler* tutorials = TutorialHandler::Required();
  // A tutorial of the screens before (the results) does not follow into the new run.
  if (tutorials) tutorials->StopTutorial();
  if (LevelBuilder* builder = LevelBuilder::Required()) {
    const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
    if (checkpoint >= 1 && !PlayerPrefsManager::IsSavePresent()) {
      builder->BuildRow(checkpoint);
      PlayerPrefsManager::OnCheckpointUsed();
      if (BallPool* pool = Pool()) pool->SetBallCount(checkpoint);
    } else if (PlayerPrefsManager::IsSavePresent()) {
      builder->LoadSave();
      // The balls of the saved run, also when a challenge played since has left the pool with its
      // own count.
      if (BallPool* pool = Pool()) pool->SetBallCount(PlayerPrefsManager::GetSavedBallCount());
    } else {
      sessionStars = 0;
      StoreSessionStars();
      builder->BuildRow(0);
    }
  }
  if (GUI_Handler* gui = GUI_Handler::Required()) gui->InitGameplayUI(true);
  onRunStarted.Raise();
  if (BallPool* pool = Pool()) pool->gameObject().SetActive(true);
  if (SplitBallsHandler* splits = Splits()) splits->gameObject().SetActive(true);
  if (BallPool* pool = Pool()) pool->EnableMainBall();
  if (tutorials && !TutorialHandler::HasSeenTutorial(TutorialHandler::FirstLaunchKey))
    tutorials->PlayHowToPlayTutorial();
}

void GameHandler::EnterGameOver(State previous) {
  endRunAfterResume_ = false;
  if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->StopTutorial();
  const bool continueAvailable = PlayerPrefsManager::IsContinueAvailable();
  if (previous != State::GAMEOVER) {
    if (SFX_Handler* sfx = SFX_Handler::Required()) sfx->PlayChallengeFailedSFX();
  }
  if (continueAvailable) {
    if (BallPool* pool = Pool()) pool->DisableMainBall();
    if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(geOnContinue);
  } else {
    // The results' count, the board cleared and the continue restored: one action.
    PlayerAction runEnd;
    if (ZunoHandler* zuno = ZunoHandler::Required()) zuno->OnGameOver();
    if (GameOverHandler* results = GameOverHandler::Required()) results->OnGameOver();
    if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnGameOver();
    if (BallPool* pool = Pool()) pool->OnGameOver();
    if (SplitBallsHandler* splits = Splits()) splits->OnGameOver();
    PlayerPrefsManager::OnGameOver();
  }
  if (GameOverAlert* alert = Alert()) alert->DeactivateAlert();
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
  if (endRunAfterResume_ && currentState == State::GAMEPLAY) SetCurrentState(State::GAMEOVER);
}

void GameHandler::SetChallengeStateAndProperties(int challengeId, int tries, int ammoCount) {
  SetCurrentState(State::CHALLENGE);
  if (BallPool* pool = Pool()) pool->SetBallCount(ammoCount);
  if (ChallengeHandler* challenge = ChallengeHandler::Required()) challenge->Setup(challengeId, tries);
}

void GameHandler::OnContinue() {
  // A continue resumes the run as it stands: the launch ball comes back, nothing else.
  const State previous = std::exchange(currentState, State::GAMEPLAY);
  if (BallPool* pool = Pool()) pool->EnableMainBall();
  onStateChanged.Raise(previous, currentState);
}

void GameHandler::AddSessionStars(int stars) {
  sessionStars += stars;
  StoreSessionStars();
}

void GameHandler::StoreSessionStars() { DataSerializer::Save(std::string(sessionStarsKey), sessionStars); }

void GameHandler::DeleteAll() { PlayerPrefs::DeleteAll(); }

}  // namespace zuno
