#pragma once
#include "engine/GameObject.h"

namespace zuno {

class LevelSquare;
class CircleCollider2D;

// A bonus ball pickup: the first ball through it adds one ball from the next volley on.
class BonusBall : public Component {
 public:
  LevelSquare* parent = nullptr;
  CircleCollider2D* circleCollider = nullptr;

  void OnEnable() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void EnableCollider();
  void DisableCollider();
  bool IsDead() const { return isDead; }

 private:
  bool isDead = false;
};

}  // namespace zuno
