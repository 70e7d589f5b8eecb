#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "game/core/Playfield.h"

namespace zuno {

class AudioSource;
class Rigidbody2D;
class SpriteRenderer;
class BubblePool;

// One ball of a volley: launched by a single push, then flown by the physics engine. Its own
// code watches its contacts (brick hit sound, landing on the floor), gathers at the launch point
// and can be paused, recalled, pushed when stuck, parked and reset.
class Ball : public Component {
 public:
  static constexpr float kInPlayLine = Playfield::kInPlayY;
  // How far above its launch height a ball has left the floor for good.
  static constexpr float kLeftFloor = 0.5f * Playfield::kBallRadius;

  float movementSpeed = 0.f;
  // Set by the object template.
  AudioSource* audioSource = nullptr;
  AudioSource* deathAudioSource = nullptr;
  Rigidbody2D* rigidBody = nullptr;
  SpriteRenderer* spriteRenderer = nullptr;
  SpritePtr originalSprite;
  SpritePtr bounceSprite;
  glm::vec3 outsidePosition = Playfield::kParkedPoint;

  Ball();
  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  bool IsActive() const { return _isActive; }
  bool IsBouncing() const { return isBouncing; }
  bool IsPaused() const { return isPaused; }
  bool FloorCheck() const { return shouldCheckFloorColision; }
  // Part of a volley's flight: in play, or launched and still rising. A ball resting on the launch
  // line, gathering there or parked is not, though the sliding board may pass over it.
  bool IsInFlight() const;

  void CheckTransformInitialization();
  void SetPool(BubblePool* pool);
  BubblePool* Pool() const { return bubblePool; }
  void CheckNewBall(const glm::vec3& position);
  void OnPause();
  void OnResume();
  void SetPosition(const glm::vec3& newPosition);
  void SetLocalRotationAndShoot(const glm::quat& newRotation);
  Routine CheckIfStuck();
  Routine DelayFloorCheck();
  virtual void Reset();
  virtual void Retract(const glm::vec3& landingPosition);
  void OnBounceAcquired();
  // Taken off the board by the death ability: parked, and back in its pool if it has one.
  virtual void SetOutsidePosition();
  void PlayDeathSFX();
  glm::vec2 Velocity() const;

 protected:
  // Shared by the main ball and the volley balls.
  virtual void HandleContact(const Collision2D& collision);
  void Land();
  void Push(const glm::vec2& direction);
  void StopBody();
  void ShowSprite(const SpritePtr& sprite);
  void StartFloorCheckDelay();

  bool shouldCheckFloorColision = false;
  bool isBouncing = false;
  bool isPaused = false;
  float ballStuckTimer = 0.f;
  float ballStuckYPos = 0.f;
  bool _isActive = false;
  glm::vec2 lastVelocity{0.f};
  Transform* m_transform = nullptr;
  glm::vec3 initialPosition{0.f};
  BubblePool* bubblePool = nullptr;
  Tween moveTween_{};
  RoutineHandle floorDelay_{};
  RoutineHandle stuckCheck_{};
};

}  // namespace zuno
