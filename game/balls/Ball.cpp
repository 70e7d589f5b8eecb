/*
 * Flies one ball from its launch to its return. A launch turns the ball and pushes it once, then
 * DelayFloorCheck holds back contact handling until the ball has risen; from there HandleContact
 * and CheckIfStuck work side by side. Land reports to BallPool, slides the ball to the shared
 * launch point and hands it back to its pool. Two flags, shouldCheckFloorColision and _isActive,
 * gate contacts, so the paths that take a ball out of play clear both.
 */
#include "game/balls/Ball.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/balls/BallPool.h"
#include "game/balls/BubblePool.h"
#include "game/core/GameConstants.h"
#include "game/core/PlayStats.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {
namespace {
// Compares heights to one decimal, rounding halves to the even neighbour.
float OneDecimal(float v) { return std::nearbyint(v * 10.f) / 10.f; }
// Compared with squared speeds, which saves a square root: a speed below about 0.00001 counts as
// standing still.
constexpr float kZeroVelocitySq = 9.9999994e-11f;
}  // namespace

Ball::Ball() : movementSpeed(GameConstants::BallMovementSpeed) {}

void Ball::Awake() { CheckTransformInitialization(); }

// Besides caching the transform, this copies outsidePosition into initialPosition, whose y is the
// height at which Land rests the ball.
void Ball::CheckTransformInitialization() {
  if (!m_transform) m_transform = &transform();
  initialPosition = outsidePosition;
}

void Ball::SetPool(BubblePool* pool) {
  if (!bubblePool) bubblePool = pool;
}

void Ball::CheckNewBall(const glm::vec3& position) {
  CheckTransformInitialization();
  // Left of -10 means the ball was parked off the field; a ball still on the field keeps its
  // place.
  if (m_transform->position().x < -10.f) SetPosition(position);
}

glm::vec2 Ball::Velocity() const { return rigidBody ? rigidBody->velocity() : glm::vec2(0.f); }

bool Ball::IsInFlight() const {
  const glm::vec2 v = Velocity();
  // The flag is still false while a launched ball rises, so its speed has to count as well.
  return shouldCheckFloorColision || v.x * v.x + v.y * v.y >= kZeroVelocitySq;
}

void Ball::StopBody() {
  if (!rigidBody) return;
  rigidBody->SetVelocity({0.f, 0.f});
  rigidBody->SetAngularVelocity(0.f);
}

void Ball::ShowSprite(const SpritePtr& sprite) {
  if (spriteRenderer && sprite) spriteRenderer->sprite = sprite;
}

void Ball::OnPause() {
  isPaused = true;
  // Read the velocity before zeroing it, since OnResume gives back exactly this value. Pauses and
  // resumes must come in pairs.
  lastVelocity = Velocity();
  if (rigidBody) rigidBody->SetVelocity({0.f, 0.f});
}

void Ball::OnResume() {
  if (rigidBody) rigidBody->SetVelocity(lastVelocity);
  isPaused = false;
  lastVelocity = {0.f, 0.f};
}

void Ball::SetPosition(const glm::vec3& newPosition) {
  CheckTransformInitialization();
  m_transform->SetPosition(newPosition);
}

void Ball::Push(const glm::vec2& force) {
  if (rigidBody) rigidBody->AddForce(force);
}

// The rotation must be set first, because the push follows the ball's right axis: turned 90
// degrees under an unrotated parent, it goes straight up.
void Ball::SetLocalRotationAndShoot(const glm::quat& newRotation) {
  CheckTransformInitialization();
  m_transform->SetLocalRotation(newRotation);
  const glm::vec3 right = m_transform->right();
  Push(glm::vec2(right.x, right.y) * movementSpeed);
  StartFloorCheckDelay();
}

void Ball::StartFloorCheckDelay() {
  if (!gameObject().activeInHierarchy()) return;
  StopCoroutine(floorDelay_);
  floorDelay_ = StartCoroutine(DelayFloorCheck());
}

Routine Ball::DelayFloorCheck() {
  // The launch touches the floor, so that contact must not land the ball; but a ball under a
  // full lowest row can never lift its centre to the in-play line. It counts once it has risen
  // above that line or has left the floor it started from, whichever comes first.
  const float launchY = transform().position().y;
  while (transform().position().y < kInPlayLine && transform().position().y < launchY + kLeftFloor)
    co_await Yielders::EndOfFrame();
  // Both flags go up together, as HandleContact ignores contacts while either is down.
  shouldCheckFloorColision = true;
  _isActive = true;
  // A watcher left from an earlier flight would carry on once the flag is up again, and two would
  // run the timer at double speed.
  StopCoroutine(stuckCheck_);
  stuckCheck_ = StartCoroutine(CheckIfStuck());
}

Routine Ball::CheckIfStuck() {
  while (shouldCheckFloorColision) {
    if (!isPaused) {
      const float y = transform().position().y;
      // Heights 1.21 and 1.24 both round to 1.2 and let the timer run; 1.26 rounds to 1.3 and
      // restarts it. Pausing freezes the timer.
      if (OneDecimal(y) != OneDecimal(ballStuckYPos)) {
        ballStuckYPos = y;
        ballStuckTimer = 0.f;
      } else {
        ballStuckTimer += Time::deltaTime();
        if (ballStuckTimer >= 2.5f) {
          Push({0.f, -movementSpeed});
          ballStuckTimer = 0.f;
          ++PlayStats::Get().stuckPushes;
        }
      }
    }
    co_await Yielders::EndOfFrame();
  }
}

void Ball::OnCollisionEnter2D(const Collision2D& collision) { HandleContact(collision); }

void Ball::HandleContact(const Collision2D& collision) {
  if (!shouldCheckFloorColision || !_isActive || !collision.gameObject) return;
  const GameObject& other = *collision.gameObject;
  if (other.CompareTag("Brick")) {
    if (audioSource && !audioSource->isPlaying() && PlayerPrefsManager::IsAudioEnabled()) audioSource->Play();
  } else if (other.CompareTag("Floor")) {
    // An acquired bounce is used up by one floor contact; the next one lands the ball.
    if (isBouncing)
      isBouncing = false;  // the physics bounce off the floor stands
    else
      Land();
  }
}

void Ball::Land() {
  _isActive = false;
  if (rigidBody) rigidBody->SetVelocity({0.f, 0.f});
  ShowSprite(originalSprite);
  const glm::vec3 p = m_transform->position();
  const glm::vec3 landed{p.x, initialPosition.y, 0.f};
  m_transform->SetPosition(landed);
  BallPool* pool = BallPool::Instance;
  // Report before asking for the first landing: the volley's first ball records the point itself,
  // so the check below already holds for it.
  if (pool) pool->OnLanding(landed, false);
  shouldCheckFloorColision = false;
  if (pool && pool->FirstLandingRecorded()) {
    moveTween_.Kill();
    moveTween_ = Tweens::Move(*m_transform, pool->GetLandingPosition(), 0.1f).OnComplete([this] {
      moveTween_ = {};
      if (bubblePool) bubblePool->ReturnToPool(this);
    });
  } else if (bubblePool) {
    bubblePool->ReturnToPool(this);
  }
}

// Skips balls that are at rest, including those already sliding home after landing. It neither
// reports a landing nor returns the ball to its pool; that is left to the caller.
void Ball::Retract(const glm::vec3& landingPosition) {
  const glm::vec2 v = Velocity();
  if (v.x * v.x + v.y * v.y < kZeroVelocitySq) return;
  shouldCheckFloorColision = false;
  StopBody();
  ShowSprite(originalSprite);
  isBouncing = isPaused = _isActive = false;
  moveTween_.Kill();
  moveTween_ = Tweens::Move(*m_transform, landingPosition, 0.5f);
}

void Ball::Reset() {
  StopBody();
  _isActive = isBouncing = isPaused = false;
  ShowSprite(originalSprite);
  shouldCheckFloorColision = false;
  // End a running slide before parking, or it would pull the ball back onto the field.
  moveTween_.Kill();
  moveTween_ = {};
  CheckTransformInitialization();
  m_transform->SetPosition(outsidePosition);
}

void Ball::OnBounceAcquired() {
  ShowSprite(bounceSprite);
  isBouncing = true;
}

void Ball::SetOutsidePosition() {
  shouldCheckFloorColision = false;
  _isActive = false;
  CheckTransformInitialization();
  m_transform->SetPosition(outsidePosition);
  // Left active, every removed ball would stay out of the pool until the run ends.
  if (bubblePool) bubblePool->ReturnToPool(this);
}

void Ball::PlayDeathSFX() {
  if (deathAudioSource && !deathAudioSource->isPlaying() && PlayerPrefsManager::IsAudioEnabled())
    deathAudioSource->Play();
}

}  // namespace zuno
