#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

class b2Fixture;

namespace zuno {

class Rigidbody2D;

// A shape in the 2D simulation. It attaches to the nearest Rigidbody2D on its object or a
// parent; without one it gets its own static body that follows its transform. The transform's
// scale applies to the shape. Disabling the component or deactivating the object takes the
// shape out of every contact; enabling puts it back. Triggers report overlaps and let bodies
// through.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  glm::vec2 offset() const { return offset_; }
  void SetOffset(glm::vec2 offset);
  // Mixed per contact: friction by the square root of the product, restitution by the larger.
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float restitution() const { return restitution_; }
  void SetRestitution(float restitution);

  Rigidbody2D* attachedRigidbody() const { return attached_; }
  // Part of the running simulation (active, enabled, with a valid shape).
  bool IsSimulated() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The shape in the collider's own space (offset included), before the transform applies.
  struct Outline {
    bool circle = false;
    glm::vec2 center{0.f};
    float radius = 0.f;
    int count = 0;
    glm::vec2 points[8];
  };

 protected:
  Collider2D() = default;
  virtual bool MakeOutline(Outline& out) const = 0;
  // Rebuilds the shape after a parameter changed.
  void Rebuild();

 private:
  friend class PhysicsWorld;
  friend class ProjectileField;
  friend class Rigidbody2D;
  void Attach();
  void Detach();
  bool EnsureOwnBody();
  void DestroyOwnBody();
  bool CreateFixture(b2Body& body, const Outline& outline);
  void RefreshLayer();
  void OnBodyGone();
  void OnWorldGone();
  void TearDown();
  uint64_t VersionBelowBody() const;  // changes of the transforms between this and its body

  bool isTrigger_ = false;
  glm::vec2 offset_{0.f};
  float friction_ = 0.f;
  float restitution_ = 0.f;

  PhysicsWorld* world_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  BodyLink ownLink_;
  int layer_ = 0;
  uint64_t childVersion_ = 0;
  int childIndex_ = -1;
  bool overlapQueued_ = false;
  bool onProjectile_ = false;  // attached to a swept projectile: no fixture of its own
  // New each time the collider joins the simulation: a trigger switched off and on is entered
  // afresh, as Box2D makes a new contact for a new fixture.
  uint32_t serial_ = 0;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  bool MakeOutline(Outline& out) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
 public:
  glm::vec2 size() const { return size_; }
  void SetSize(glm::vec2 size);

 protected:
  bool MakeOutline(Outline& out) const override;

 private:
  glm::vec2 size_{1.f, 1.f};
};

// A convex polygon of 3 to 8 points (the four triangular bricks use three).
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<glm::vec2>& points() const { return points_; }
  void SetPoints(std::vector<glm::vec2> points);

 protected:
  bool MakeOutline(Outline& out) const override;

 private:
  std::vector<glm::vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace zuno
