#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ProjectileField.h"

namespace zuno {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D {
  Force,    // acts during the next physics step: speed gained = force x step / mass
  Impulse,  // changes the velocity at once: speed gained = impulse / mass
};

// A body in the 2D simulation. Colliders on its object and on its children attach to it.
// The body is created when the component is first enabled on an active object, leaves the
// simulation while the object is inactive (or the component disabled) and keeps its velocity.
// Setting the transform teleports the body at the next step; the step writes the body's pose
// back to the transform. Angles are in degrees, as on Transform.
class Rigidbody2D : public Component {
 public:
  // A body's colliders are listed again whenever it is made anew: their room is made with it.
  Rigidbody2D() { colliders_.reserve(2); }
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);
  float mass() const { return mass_; }
  void SetMass(float mass);  // ignored unless positive
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Continuous collision also against other dynamic bodies (static ones always get it).
  bool isBullet() const { return isBullet_; }
  void SetBullet(bool bullet);
  bool fixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool fixed);
  // Keeps the speed a body was last given (by SetVelocity or AddForce) through every contact.
  // Box2D gains a little energy when a body touches two others at once; balls must not.
  bool keepSpeed() const { return keepSpeed_; }
  void SetKeepSpeed(bool keep) {
    keepSpeed_ = keep;
    speedDirty_ = true;
  }
  // A projectile is a dynamic circle that never meets another projectile or dynamic body and
  // feels no gravity or drag: the engine flies it on its own swept path against the static and
  // kinematic colliders and the triggers (Physics2D can hand projectiles to Box2D instead). It
  // does not turn. Decided when the body is made: set it before the object is first enabled.
  bool isProjectile() const { return projectile_; }
  void SetProjectile(bool projectile);

  glm::vec2 velocity() const;
  void SetVelocity(glm::vec2 velocity);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  // Does nothing while the body is out of the simulation.
  void AddForce(glm::vec2 force, ForceMode2D mode = ForceMode2D::Force);

  glm::vec2 position() const;
  float rotation() const;  // degrees
  // Moves the body to `position` during the next step, sweeping (and colliding) on the way.
  void MovePosition(glm::vec2 position);

  bool IsAwake() const;
  void WakeUp();
  void Sleep();
  // In the running simulation: a body exists, the object is active and the component enabled.
  bool IsSimulated() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  friend class ProjectileField;
  bool HasBody() const { return link_.body || swept_; }
  bool EnsureBody();
  void DestroyBody();
  void ApplyMass();
  void ReattachColliders();
  void RebuildColliders();
  void RefreshLayer();
  void OnWorldGone();
  // The circle a swept body touches the world with, after its colliders or scale changed.
  void RefreshProjectileShape();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  float mass_ = 1.f;
  float gravityScale_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.f;
  bool isBullet_ = false;
  bool fixedRotation_ = false;
  bool keepSpeed_ = false;
  bool projectile_ = false;
  bool swept_ = false;  // the body is the engine's projectile, not Box2D's
  ProjectileState proj_;
  bool speedDirty_ = true;  // the speed to keep is measured after the next step
  float keptSpeed_ = 0.f;
  // Held until the body exists.
  glm::vec2 velocity_{0.f};
  float angularVelocity_ = 0.f;

  PhysicsWorld* world_ = nullptr;
  BodyLink link_;
  std::vector<Collider2D*> colliders_;
  bool moveQueued_ = false;
  glm::vec2 moveTarget_{0.f};
  glm::vec2 velocityBeforeMove_{0.f};
};

}  // namespace zuno
