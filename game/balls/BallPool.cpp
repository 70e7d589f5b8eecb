#include "game/balls/BallPool.h"

#include <algorithm>

#include "engine/Time.h"
#include "game/balls/Ball.h"
#include "game/balls/BubblePool.h"
#include "game/balls/MainBall.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/PlayRules.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {
namespace {
// A zero vector stands for "no landing recorded yet", so the origin cannot serve as a landing
// point.
bool IsZero(const glm::vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z < 9.9999994e-11f; }
}  // namespace

void BallPool::Awake() {
  RegisterInstance(this);
  defaultLaunchPosition = Playfield::kLaunchPoint;
  ammoAvailable = PlayerPrefsManager::GetSavedBallCount();
  bubblePool = GetComponent<BubblePool>();
  cachedBubbles.clear();
}

void BallPool::Start() {
  if (!ResolveLinks()) return;
  WhileEnabled(builder_->onNewRowReady.Listen([this] { OnNewRowReady(); }));
}

void BallPool::OnDestroy() { UnregisterInstance(this); }

void BallPool::DeclareLinks(Links& links) {
  links.Reference("BallPool.mainBall", mainBall);
  links.Reference("BallPool.bubblePool", bubblePool);
  links.Single("BallPool.builder", builder_);
  links.Single("BallPool.splits", splits_);
  links.Single("BallPool.game", game_);
}

void BallPool::SetBallCount(int value) {
  // The count given is the whole count: a saved one already holds the bonus balls taken.
  ammoAvailable = value;
  bonusBallCount = 0;
  if (value > 1 && mainBall) mainBall->ShowAmmoLabel();
}

void BallPool::OnMainBallShoot(const glm::quat& mainBallRotation) {
  firstLanding = false;
  launchedThisVolley_ = 1;
  turnInProgress_ = true;
  onShot.Raise();
  onBallLaunched.Raise();
  if (ammoAvailable < 2) {
    onLaunchesOver.Raise();
    return;
  }
  if (volleyRoutine_) StopCoroutine(volleyRoutine_);
  volleyRoutine_ = StartCoroutine(ShootAdditionalBalls(mainBall->GetPosition(), mainBallRotation));
}

Routine BallPool::ShootAdditionalBalls(glm::vec3 mainBallPosition, glm::quat mainBallRotation) {
  co_await Yielders::Seconds(shootDelay);
  int counter = 1;
  while (counter < ammoAvailable) {
    if (isPaused) {
      co_await Yielders::EndOfFrame();  // the ball is only delayed, not lost
      continue;
    }
    onBallLaunched.Raise();
    Ball* ball = GetNewBubble();
    if (ball) {
      ball->SetPosition(mainBallPosition);
      ball->SetLocalRotationAndShoot(mainBallRotation);
      ++launchedThisVolley_;
    }
    co_await Yielders::Seconds(shootDelay);
    ++counter;
  }
  onLaunchesOver.Raise();
  volleyRoutine_ = {};
}

Ball* BallPool::GetNewBubble() {
  if (!bubblePool) return nullptr;
  Ball* ball = bubblePool->Get();
  if (!ball) return nullptr;
  ball->SetPool(bubblePool);
  // Pooled balls come round again; a second entry would make recall, pause and game over handle
  // the same ball twice.
  if (std::find(cachedBubbles.begin(), cachedBubbles.end(), ball) == cachedBubbles.end()) cachedBubbles.push_back(ball);
  // Must precede the launch, because StartFloorCheckDelay does nothing on an inactive object.
  ball->gameObject().SetActive(true);
  return ball;
}

// A death counts towards the end of the turn but does not set the next launch point. OnSplitBall
// lowers the count to make room for an extra ball: with 3 ammo and one split, it goes from -1 to 3
// over four landings.
void BallPool::OnLanding(const glm::vec3& position, bool isDeath) {
  if (isRetracting) return;
  ++landingCount;
  if (!isDeath && !firstLanding) {
    firstLandingPosition = position;
    firstLanding = true;
    onFirstLanding.Raise(position);
  }
  if (landingCount == ammoAvailable) EndTurn();
}

glm::vec3 BallPool::GetLandingPosition() const {
  return IsZero(firstLandingPosition) ? defaultLaunchPosition : firstLandingPosition;
}

void BallPool::EndTurn() {
  turnInProgress_ = false;
  ++turnsEnded_;
  landingCount = 0;
  Time::SetTimeScale(1.f);
  // The bonus balls taken since the last turn's end join now, and only now: one the resting
  // launch ball takes as a row slides onto it is still owed after a row built out of turn (a
  // continue's), and is paid at the end of the next turn.
  ammoAvailable += bonusBallCount;
  bonusBallCount = 0;
  onBallsBack.Raise();
  builder_->BuildRow(0);
  isRetracting = false;
  if (const State s = game_->GetCurrentState();
      RulesFor(s).TurnSpendsATry(s))
    onTrySpent.Raise();
  onTurnEnded.Raise();
}

Routine BallPool::EndTurnRoutine() {
  co_await Yielders::Seconds(0.6f);
  // A recall paused before its turn has ended ends it after the resume: under the pause nothing
  // moves, and a challenge's try is spent as for any other turn.
  while (isPaused) co_await Yielders::NextFrame();
  endTurnRoutine_ = {};
  EndTurn();
}

void BallPool::GUI_RetractRemainingBalls() {
  // Once per turn, and only while one runs: a second recall would end the turn twice.
  if (isRetracting || !turnInProgress_) return;
  isRetracting = true;
  onLaunchesOver.Raise();
  if (volleyRoutine_) StopCoroutine(volleyRoutine_);
  builder_->OnRetract();
  if (IsZero(firstLandingPosition)) firstLandingPosition = mainBall->GetInitialPosition();
  endTurnRoutine_ = StartCoroutine(EndTurnRoutine());
  mainBall->Retract(firstLandingPosition);
  for (Ball* ball : cachedBubbles) {
    if (!ball->gameObject().activeSelf()) continue;
    ball->Retract(firstLandingPosition);
    bubblePool->ReturnToPool(ball);
  }
  splits_->OnRetract(firstLandingPosition);
}

void BallPool::OnNewRowReady() {
  landingCount = 0;
  mainBall->CheckNewBall(GetLandingPosition());
}

void BallPool::OnPaused() {
  isPaused = true;
  for (Ball* ball : cachedBubbles)
    if (ball->gameObject().activeSelf()) ball->OnPause();
  mainBall->OnPause();
  mainBall->SetWaitingForResume();
}

void BallPool::OnResumed() {
  for (Ball* ball : cachedBubbles)
    if (ball->gameObject().activeSelf()) ball->OnResume();
  mainBall->OnResume();
  mainBall->ClearResume();
  isPaused = false;
}

void BallPool::OnGameOver() {
  // A recall's end of turn must not outlive the run: it would build a row on the cleared board.
  StopCoroutine(endTurnRoutine_);
  isRetracting = false;
  firstLandingPosition = {0.f, 0.f, 0.f};
  for (Ball* ball : cachedBubbles) {
    ball->Reset();
    bubblePool->ReturnToPool(ball);
  }
  mainBall->OnGameOver();
  bonusBallCount = 0;
  firstLanding = false;
  isPaused = false;
  ammoAvailable = 1;
  landingCount = 0;
  turnInProgress_ = false;
}

void BallPool::EnableMainBall() {
  mainBall->gameObject().SetActive(true);
}

void BallPool::DisableMainBall() {
  mainBall->gameObject().SetActive(false);
}

// Means "cannot shoot yet", so it stays true after the landing until the launch ball is re-armed.
bool BallPool::IsMainBallMoving() const { return mainBall && mainBall->IsMoving(); }

// Counts balls in play; one just launched joins when its floor check is armed.
int BallPool::GetActiveBubbles() const {
  int n = mainBall && mainBall->IsActive() ? 1 : 0;
  for (const Ball* ball : cachedBubbles) n += ball->IsActive() ? 1 : 0;
  if (SplitBallsHandler::Instance) n += SplitBallsHandler::Instance->GetActiveBubbles();
  return n;
}

}  // namespace zuno
