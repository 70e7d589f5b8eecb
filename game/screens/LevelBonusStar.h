#pragma once
#include <glm/vec3.hpp>
#include <string>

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
                           glm::vec3 maxScale, float duration, std::string stock, float delay, bool lastStar,
                           BonusStarsPool* pool);

  bool IsFlying() const { return flight_.IsActive(); }

 private:
  Transform* _transform = nullptr;
  Sequence flight_{};
};

}  // namespace zuno
