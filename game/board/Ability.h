#pragma once
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "game/core/BoardTypes.h"

namespace zuno {

class RandomStream;

class LevelSquare;
class CircleCollider2D;
class SpriteRenderer;
class AudioSource;

// An ability pickup: acts on every ball that passes through it during one turn, and is used up
// at the next row once touched.
class Ability : public Component {
 public:
  // Set by the object template.
  LevelSquare* parent = nullptr;
  AudioSource* audioSource = nullptr;
  std::array<SpritePtr, 6> spr_Abilities{};
  SpriteRenderer* spriteRenderer = nullptr;
  CircleCollider2D* circleCollider = nullptr;
  std::array<SpriteRenderer*, 2> laserRenderers{};  // 0 vertical beam, 1 horizontal beam
  Color visibleColor{1.f, 1.f, 1.f, 1.f};
  Color invisibleColor{0.f, 0.f, 0.f, 1.f};

  ~Ability() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter2D(Collider2D& other) override;

  void SetupNewAbility(int abilityIndex);
  int GetAbilityType() const { return static_cast<int>(currentAbility); }
  void EnableCollider();
  void DisableCollider();
  void ResetActivation() { wasActivated = false; }
  bool WasActivated() const { return wasActivated; }
  void OnNewRowReady();
  static glm::vec2 RandomVector2(RandomStream& random, float angleMax, float angleMin);

 private:
  void CacheTransform();
  // `activators` takes its memory from the lists the abilities before it gave back, and gives it
  // back when emptied: one turn's worth of balls is found once for the whole board.
  void Remember(const GameObject& ball);
  void ForgetActivators();
  // Makes the first lists when the first abilities are made, before play needs them.
  static void ReadyLists();
  // Tells the board which ability has just acted on a ball.
  void Announce();
  void FlashBeam(int index);
  void PlayHitAnimation();

  AbilityType currentAbility = AbilityType::SPLIT;
  bool wasActivated = false;
  std::vector<const GameObject*> activators;
  glm::vec3 initialScale{1.f};
  Transform* m_transform = nullptr;
  std::array<Tween, 2> beamTweens_{};
  Tween hitTween_{};
};

}  // namespace zuno
