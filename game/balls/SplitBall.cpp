/*
 * Carries one split ball from launch to its removal from play. Setup places it and sends it off; a
 * floor contact, a recall or a move outside then ends its turn. A landing and SetOutsidePosition
 * hand the ball back to splitBubblePool themselves, while Retract leaves that to its caller.
 */
#include "game/balls/SplitBall.h"

#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/TweenManager.h"
#include "game/balls/BallPool.h"

namespace zuno {

void SplitBall::Setup(const glm::vec3& position, const glm::vec2& velocity) {
  isPaused = false;
  SetPosition(position);
  // Only x changes sign: a velocity of (3, 4) leaves as (-3, 4).
  if (rigidBody) rigidBody->SetVelocity({-velocity.x, velocity.y});
  ShowSprite(originalSprite);
  StartFloorCheckDelay();
}

void SplitBall::SetPool(SplitBallPool* pool) {
  if (!splitBubblePool) splitBubblePool = pool;
}

void SplitBall::HandleContact(const Collision2D& collision) {
  if (!shouldCheckFloorColision || !_isActive || !collision.gameObject || !collision.gameObject->CompareTag("Floor"))
    return;
  // A pending bounce uses up this one floor contact; the ball stays active and the next contact
  // lands it.
  if (isBouncing) {
    isBouncing = false;
    return;
  }
  _isActive = false;
  if (rigidBody) rigidBody->SetVelocity({0.f, 0.f});
  ShowSprite(originalSprite);
  // Read before Reset, which moves the transform to outsidePosition.
  const glm::vec3 contact = transform().position();
  if (BallPool* pool = BallPool::Required()) pool->OnCollisionWithFloor(contact);
  Reset();
  shouldCheckFloorColision = false;
  if (splitBubblePool) splitBubblePool->ReturnToPool(this);
}

void SplitBall::Reset() {
  if (rigidBody) {
    rigidBody->SetVelocity({0.f, 0.f});
    rigidBody->SetAngularVelocity(0.f);
  }
  isPaused = _isActive = shouldCheckFloorColision = isBouncing = false;
  moveTween_.Kill();
  moveTween_ = {};
  CheckTransformInitialization();
  m_transform->SetPosition(outsidePosition);
}

void SplitBall::SetOutsidePosition() {
  Ball::SetOutsidePosition();
  if (splitBubblePool) splitBubblePool->ReturnToPool(this);
}

void SplitBall::Retract(const glm::vec3& landingPosition) {
  const glm::vec2 v = Velocity();
  // Compares squared speed, so the limit is a speed of about 0.00001; a ball slower than that is
  // left untouched, flags included.
  if (v.x * v.x + v.y * v.y < 9.9999994e-11f) return;
  shouldCheckFloorColision = false;
  StopBody();
  ShowSprite(originalSprite);
  isBouncing = isPaused = _isActive = false;
  CheckTransformInitialization();
  moveTween_.Kill();
  moveTween_ = Tweens::Move(*m_transform, landingPosition, 0.5f).OnComplete([this] {
    moveTween_ = {};
    m_transform->SetPosition(initialPosition);
  });
}

}  // namespace zuno
