#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

class b2World;

namespace zuno {

class Collider2D;
class PhysicsWorld;
class Rigidbody2D;
class Transform;

// What a projectile body carries instead of a Box2D body. Engine-internal.
struct ProjectileState {
  static constexpr int kMaxInside = 8;

  Transform* transform = nullptr;
  glm::vec2 position{0.f};  // of the transform; the circle's centre is position + offset
  glm::vec2 velocity{0.f};
  glm::vec2 force{0.f};  // acts during the next step, as Box2D's forces do
  glm::vec2 moveTarget{0.f};
  bool moveQueued = false;
  bool awake = true;
  float invMass = 1.f;
  // The circle that touches the world: the first circle collider attached, or none.
  Collider2D* circle = nullptr;
  glm::vec2 offset{0.f};
  float radius = 0.f;
  bool trigger = false;
  int layer = 0;
  int objectLayer = 0;  // the circle's object's layer as last seen, to notice a change
  // What the transform held when the step last wrote it: anything else was a teleport.
  uint64_t version = 0;
  const Transform* parent = nullptr;
  glm::vec3 scale{1.f};
  uint32_t fieldStamp = 0;  // the field's layout at the last look around
  int index = -1;           // in the field's list of simulated projectiles
  int registryIndex = -1;   // in the list of every projectile body
  // Triggers overlapped after the last step, by attach serial: no second entry while inside.
  uint32_t inside[kMaxInside] = {};
  int insideCount = 0;
  // The colliders near it, gathered from the grid for a box a little larger than one step needs:
  // good for the next few steps while the layout stays the same.
  static constexpr int kMaxNear = 12;
  uint16_t nearShapes[kMaxNear] = {};
  int nearCount = -1;  // none gathered
  glm::vec2 nearLo{0.f}, nearHi{0.f};
  uint32_t nearStamp = 0;
  // Solids it was pushed out of in the last step: a body pressing on it is one entry.
  uint32_t pressed[4] = {};
  int pressedCount = 0;
};

// The engine's own path for projectile bodies: circles at constant speed that meet only the
// non-dynamic colliders (statics, kinematics, triggers) and never each other. Each step it
// mirrors those colliders out of Box2D when any of them changed, files them in a uniform grid,
// and sweeps every projectile against the few it can reach: exact time of impact, exact
// reflection, several contacts in one step. Events go into the world's queue like Box2D's.
class ProjectileField {
 public:
  explicit ProjectileField(PhysicsWorld& world);
  ~ProjectileField();

  void Register(Rigidbody2D& body);
  void Unregister(Rigidbody2D& body);
  void Add(Rigidbody2D& body);
  void Remove(Rigidbody2D& body);
  int simulatedCount() const { return static_cast<int>(simulated_.size()); }
  // A non-dynamic collider appeared, went, moved or changed: the mirror is rebuilt before the
  // next sweep.
  void MarkDirty() { dirty_ = true; }
  void Step(float dt);
  // Cuts every projectile loose from a world that is going away.
  void WorldGone();

  // The mirror, for tests and benches.
  int shapeCount() const { return static_cast<int>(shapes_.size()); }

  struct Shape {
    Collider2D* collider = nullptr;
    uint32_t serial = 0;
    int layer = 0;
    bool trigger = false;
    bool circle = false;
    glm::vec2 center{0.f};  // circles
    float radius = 0.f;
    int count = 0;  // polygons, counter-clockwise, world space
    glm::vec2 v[8];
    glm::vec2 n[8];
    glm::vec2 lo{0.f}, hi{0.f};
  };

 private:
  void Rebuild(b2World& world);
  void MirrorShapes(b2World& world);
  void BuildGrid();
  void Gather(glm::vec2 lo, glm::vec2 hi);
  void StepOne(Rigidbody2D& body, float dt);
  // StepOne's parts, each used once by it: inlined, so that the step keeps its state in
  // registers as one function would (a call each costs the volley about 3% more instructions).
  struct Stepping;
  [[gnu::always_inline]] inline void FindNear(Stepping& s, float dt);
  [[gnu::always_inline]] inline void PushOut(Stepping& s);
  [[gnu::always_inline]] inline int SweepPath(Stepping& s, float dt, bool moving, glm::vec2* path);
  [[gnu::always_inline]] inline void CrossTriggers(Stepping& s, const glm::vec2* path, int points);
  [[gnu::always_inline]] inline void Settle(Rigidbody2D& body, const Stepping& s);
  [[gnu::always_inline]] inline void Announce(ProjectileState& p, const Shape& s, glm::vec2 point, glm::vec2 normal);
  void SyncFromTransform(Rigidbody2D& body);
  void Queue(ProjectileState& p, const Shape& s, bool trigger, glm::vec2 point, glm::vec2 normal);

  PhysicsWorld& world_;
  std::vector<Rigidbody2D*> registry_;
  std::vector<Rigidbody2D*> simulated_;
  bool dirty_ = true;
  uint32_t fieldStamp_ = 1;

  std::vector<Shape> shapes_;
  // Kept apart from the shapes, so that the grid query reads only a few small arrays.
  struct Box {
    glm::vec2 lo, hi;
  };
  std::vector<Box> boxes_;
  std::vector<uint32_t> stamps_;
  std::vector<float> extents_;
  glm::vec2 gridLo_{0.f};
  float cell_ = 1.f, invCell_ = 1.f;
  int nx_ = 0, ny_ = 0;
  std::vector<uint32_t> cellStart_;
  std::vector<uint32_t> cellItems_;
  uint32_t queryStamp_ = 0;
  std::vector<uint32_t> candidates_;
  // Solids already announced for the projectile being stepped: one entry per pair and step.
  uint32_t hitSerials_[16] = {};
  int hitCount_ = 0;
};

}  // namespace zuno
