#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/Instances.h"

namespace zuno {

class SplitBall;
class SplitBallPool;

// Takes split balls from their pool and pauses, resumes, recalls and clears them together with
// the volley.
class SplitBallsHandler : public Component, public PlainInstance<SplitBallsHandler> {
 public:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  void SplitBall(const glm::vec3& position, const glm::vec2& velocity);
  zuno::SplitBall* GetNewBubble();
  void OnPaused();
  void OnResumed();
  void OnRetract(const glm::vec3& landingPosition);
  void OnGameOver();
  int GetActiveBubbles() const;
  void OnNewRowReady() {}
  Routine SubscribeToEvents();
  const std::vector<zuno::SplitBall*>& CachedBubbles() const { return cachedBubbles; }

 private:
  SplitBallPool* bubblePool = nullptr;
  std::vector<zuno::SplitBall*> cachedBubbles;
  bool hasSubscribed = false;
};

}  // namespace zuno
