#pragma once
#include "engine/physics/PhysicsWorld.h"

namespace zuno {

// World-wide physics settings, applied to the running engine's world.
class Physics2D {
 public:
  // Layers 0..31. Ignored pairs neither collide nor raise triggers; existing contacts end.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Contacts approaching slower than this (units/s) do not bounce. Default 1.
  static float velocityThreshold();
  static void SetVelocityThreshold(float threshold);
  // Who flies projectile bodies made from now on (this world and the worlds made after it).
  static ProjectilePath projectilePath();
  static void SetProjectilePath(ProjectilePath path);
};

}  // namespace zuno
