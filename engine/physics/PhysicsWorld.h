#pragma once

namespace zuno {

// Placeholder world: the Box2D-backed implementation replaces this file.
class PhysicsWorld {
 public:
  void Step(float dt) { (void)dt; }
};

}  // namespace zuno
