#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"

namespace zuno {

// Keeps its object turning about the screen axis while enabled. Once the rotation passes a full
// turn it is put back to the rotation it had when enabled, so the angle never grows without
// bound and the spin runs on without a visible jump. Disabling restores that rotation.
class Spin : public Component {
 public:
  float speed = 350.f;  // degrees per second of game time

  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Rotate();

  Transform* m_transform = nullptr;
  glm::quat defaultRotation{1.f, 0.f, 0.f, 0.f};
  RoutineHandle rotateRoutine;
};

}  // namespace zuno
