#pragma once
#include "engine/GameObject.h"

namespace zuno {

class LevelSquare;
class CircleCollider2D;

// A star pickup: one star of the currency.
class Star : public Component {
 public:
  LevelSquare* parent = nullptr;
  CircleCollider2D* circleCollider = nullptr;

  void OnTriggerEnter2D(Collider2D& other) override;
  void EnableCollider();
  void DisableCollider();
};

}  // namespace zuno
