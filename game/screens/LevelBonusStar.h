#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/core/GenericObjectPool.h"

namespace zuno {

class UILabel;
class LevelBonusStar;

// The pool of flying stars of the results screen's double-stars reward.
class BonusStarsPool : public GenericObjectPool<LevelBonusStar> {};

// One star icon that flies to a star counter, makes it pulse and writes the new count into it.
class LevelBonusStar : public Component {
 public:
  void Start() override;

  // Starts the flight after `delay` seconds of game time. `pool` may be null; a pooled star
  // goes back to it after its pulse.
  void SetAnimationAndPlay(Transform& pathOrigin, Transform& pathDestination, Transform& starsLabel, UILabel* label,
                           glm::vec3 maxScale, float duration, std::string_view stock, float delay, bool lastStar,
                           BonusStarsPool* pool);

  bool IsFlying() const { return flight_.IsActive(); }

 private:
  void OnArrived();
  void OnPulsed();

  Transform* _transform = nullptr;
  Sequence flight_{};
  // The flight under way: its callbacks read these instead of carrying copies, so a star
  // picked up in play takes no memory.
  Transform* pulse_ = nullptr;
  UILabel* label_ = nullptr;
  glm::vec3 maxScale_{1.f};
  float duration_ = 0.f;
  std::string stock_;
  bool lastStar_ = false;
  BonusStarsPool* pool_ = nullptr;
};

}  // namespace zuno
