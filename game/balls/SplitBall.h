#pragma once
#include "game/balls/Ball.h"
#include "game/core/GenericObjectPool.h"

namespace zuno {

class SplitBallPool;

// A ball born from a split ability: mirrors the touching ball horizontally, lands straight into
// its pool and never splits again. Its object's name contains "SplitBall".
class SplitBall : public Ball {
 public:
  void Setup(const glm::vec3& position, const glm::vec2& Velocity);
  void SetPool(SplitBallPool* pool);
  void Reset() override;
  void SetOutsidePosition() override;
  void Retract(const glm::vec3& landingPosition) override;

 protected:
  void HandleContact(const Collision2D& collision) override;

 private:
  SplitBallPool* splitBubblePool = nullptr;
};

class SplitBallPool : public GenericObjectPool<SplitBall> {};

}  // namespace zuno
