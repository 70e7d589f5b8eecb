#pragma once
#include <array>
#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/tween/Tween.h"
#include "game/core/BoardTypes.h"

namespace zuno {

class Brick;
class BonusBall;
class Star;
class Ability;
class SquarePool;
class Renderer;

// One occupied cell of the board. It carries every kind of content as a hidden child and shows
// exactly the child of its current type; it slides one row down on every new row.
class LevelSquare : public Component {
 public:
  static constexpr float movementDuration = 0.5f;

  // Set by the object template.
  std::array<Brick*, 5> brickChildren{};
  BonusBall* bonusChild = nullptr;
  Star* starChild = nullptr;
  Ability* abilityChild = nullptr;
  GameObject* plusOneTextChild = nullptr;
  Renderer* plusOneRenderer = nullptr;  // the marker's sprite (faded as it floats)
  glm::vec3 abilityPunchScale{1.3f, 1.3f, 1.f};
  glm::vec3 brickPunchScale{1.12f, 1.12f, 1.f};

  SQUARE_TYPE currentType = SQUARE_TYPE::NONE;
  BRICK_TYPE brickType = BRICK_TYPE::SQUARE;

  const glm::vec3& AbilityPunchScale() const { return abilityPunchScale; }
  const glm::vec3& BrickPunchScale() const { return brickPunchScale; }

  void OnEnable() override;

  void SetPosition(const glm::vec3& position);
  void EnableBrick(int currentRow, BRICK_TYPE _brickType);
  void EnableBonus();
  void EnableStar();
  void EnableAbility(int abilityIndex);
  void OnSquareDestroyed();

  bool IsActive() const { return m_isActive; }
  SQUARE_TYPE GetSquareType() const { return currentType; }
  glm::vec3 GetPosition() const;
  // Where the square stands between moves: the end of its slide while it slides. A save taken
  // mid-slide (a pause) must not put the board between rows.
  glm::vec3 GetRestingPosition() const { return sliding_ ? targetPosition : GetPosition(); }
  bool IsBonusCollected() const;
  int GetHP() const;
  int GetAbilityType() const;

  void DisableColliders();
  void EnableColliders();
  void OnRetract() { DisableColliders(); }
  void OnRetractFinished() { EnableColliders(); }
  void HideAllBrickChildren();
  void PlayPopParticles(SQUARE_TYPE type);
  // The brick's pop with chips in its colours (see PopParticlePool::EnableBrickBreak).
  void PlayBreakParticles(Color face, Color start, int points);
  void PlayPlusOneAnimation();
  void SetPool(SquarePool* pool);

  // Board notifications.
  void OnNewRowReady();
  bool IsSliding() const { return sliding_; }

 private:
  void CacheTransform();
  void HidePickups();
  void OnSlideComplete();

  bool m_isActive = false;
  bool transformCached_ = false;
  glm::vec3 initialPosition{0.f};
  glm::vec3 targetPosition{0.f};
  SquarePool* squarePool = nullptr;
  bool sliding_ = false;
  Tween slideTween_{};
  Tween plusOneTween_{};
};

}  // namespace zuno
