/*
 * Supplies split balls and passes the volley's events on to them. SplitBall draws a ball through
 * GetNewBubble, which records it in cachedBubbles; pause, resume, recall and game over then walk
 * that list. Balls stay listed after their return to the pool, so the first three skip inactive
 * objects, while game over resets every listed ball.
 */
#include "game/balls/SplitBallsHandler.h"

#include <algorithm>

#include "game/balls/BallPool.h"
#include "game/balls/SplitBall.h"
#include "game/board/LevelBuilder.h"

namespace zuno {

void SplitBallsHandler::Awake() {
  RegisterInstance(this);
  bubblePool = GetComponent<SplitBallPool>();
  cachedBubbles.clear();
  StartCoroutine(SubscribeToEvents());
}

Routine SplitBallsHandler::SubscribeToEvents() {
  // Objects wake in no fixed order: the board builder may not be registered yet.
  while (!LevelBuilder::Instance) co_await Yielders::EndOfFrame();
  if (!hasSubscribed) {
    WhileEnabled(LevelBuilder::Instance->onNewRowReady.Listen([this] { OnNewRowReady(); }));
    hasSubscribed = true;
  }
}

void SplitBallsHandler::OnDisable() { hasSubscribed = false; }

void SplitBallsHandler::OnDestroy() { UnregisterInstance(this); }

void SplitBallsHandler::SplitBall(const glm::vec3& position, const glm::vec2& velocity) {
  // The qualified name is needed: inside this class, SplitBall alone names the method, not the
  // ball type.
  zuno::SplitBall* ball = GetNewBubble();
  if (!ball) return;
  // Told only after a ball was obtained, so a failed draw reports no split.
  if (BallPool* pool = BallPool::Required()) pool->OnSplitBall();
  ball->Setup(position, velocity);
}

zuno::SplitBall* SplitBallsHandler::GetNewBubble() {
  if (!bubblePool) return nullptr;
  zuno::SplitBall* ball = bubblePool->Get();
  if (!ball) return nullptr;
  ball->SetPool(bubblePool);
  // The pool may hand out a ball it gave before. Listed twice, that ball would get every call
  // twice and count as 2 in GetActiveBubbles.
  if (std::find(cachedBubbles.begin(), cachedBubbles.end(), ball) == cachedBubbles.end()) cachedBubbles.push_back(ball);
  ball->gameObject().SetActive(true);
  return ball;
}

void SplitBallsHandler::OnPaused() {
  for (auto* b : cachedBubbles)
    if (b->gameObject().activeSelf()) b->OnPause();
}

void SplitBallsHandler::OnResumed() {
  for (auto* b : cachedBubbles)
    if (b->gameObject().activeSelf()) b->OnResume();
}

void SplitBallsHandler::OnRetract(const glm::vec3& landingPosition) {
  for (auto* b : cachedBubbles) {
    if (!b->gameObject().activeSelf()) continue;
    b->Retract(landingPosition);
    bubblePool->ReturnToPool(b);
  }
}

void SplitBallsHandler::OnGameOver() {
  for (auto* b : cachedBubbles) {
    b->Reset();
    bubblePool->ReturnToPool(b);
  }
}

int SplitBallsHandler::GetActiveBubbles() const {
  return static_cast<int>(std::count_if(cachedBubbles.begin(), cachedBubbles.end(),
                                        [](const zuno::SplitBall* b) { return b->IsActive(); }));
}

}  // namespace zuno
