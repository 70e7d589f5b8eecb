#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace zuno {

class Collider2D;
class GameObject;
class ProjectileField;
class Rigidbody2D;
class Transform;

// Who flies the bodies marked as projectiles: the engine's swept path, or Box2D like any body.
enum class ProjectilePath { Swept, Box2D };

// One Box2D body and the transform it follows. A Rigidbody2D owns one; so does a collider
// that has no rigidbody to attach to (its own static body). Engine-internal.
struct BodyLink {
  b2Body* body = nullptr;
  Transform* transform = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // owner, or
  Collider2D* collider = nullptr;    // owner of a collider's own static body
  bool movable = false;              // not static: Box2D may move it
  bool dynamic = false;
  int index = -1;  // in the world's list of simulated bodies, -1 when out
  // What body and transform agreed on at the last sync, so unchanged ones cost one compare.
  uint64_t version = 0;
  const Transform* parent = nullptr;
  glm::vec2 position{0.f};
  float angleDegrees = 0.f;  // the transform's eulerZ
  float bodyAngle = 0.f;     // radians, as Box2D holds it
  glm::vec3 scale{1.f};
  int layer = 0;
};

// The 2D physics of the engine, on Box2D, without gravity. Each fixed step:
//  1. bodies whose transforms game code moved are placed where their transforms are,
//  2. Box2D steps,
//  3. moved bodies write their pose back to their transforms,
//  4. projectiles are swept against the non-dynamic colliders where the step left them,
//  5. non-dynamic triggers that moved or appeared are tested against non-dynamic colliders,
//     since Box2D reports no contact between two non-dynamic bodies,
//  6. the contact and trigger events queued during the step are delivered.
class PhysicsWorld {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  // Proxies that one step can make or move, and pairs of them that it can find, without Box2D
  // growing its lists of them: several times what a full board brings.
  static constexpr int kPreparedMoves = 512;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Step(float dt);

  // Collision matrix of the 32 layers; every pair collides until told otherwise.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  bool LayersCollide(int layer1, int layer2) const {
    return (collisionMasks_[static_cast<unsigned>(layer1) & 31u] >> (static_cast<unsigned>(layer2) & 31u)) & 1u;
  }
  // Approach speed below which contacts do not bounce (Box2D's restitution threshold).
  float velocityThreshold() const { return velocityThreshold_; }
  void SetVelocityThreshold(float threshold);

  // Bodies marked as projectiles take the path chosen when their body is made. The default is
  // the swept path, or Box2D when the environment says ZUNO_PROJECTILES=box2d.
  ProjectilePath projectilePath() const { return projectilePath_; }
  void SetProjectilePath(ProjectilePath path) { projectilePath_ = path; }
  static ProjectilePath DefaultProjectilePath();
  static void SetDefaultProjectilePath(ProjectilePath path);
  ProjectileField& projectiles() { return *projectiles_; }

  // True while Box2D steps (its callbacks run): bodies cannot be created or destroyed then.
  bool IsLocked() const;
  int simulatedBodyCount() const { return static_cast<int>(simulated_.size()); }

  b2World& world() { return *world_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class ProjectileField;
  class Callbacks;
  struct PendingEvent {
    Collider2D* a;
    Collider2D* b;
    bool trigger;
    glm::vec2 point{0.f};
    glm::vec2 normal{0.f};  // from b towards a
  };
  struct OverlapPair {
    Collider2D* a;
    Collider2D* b;
    uint32_t stamp;
  };

  void PrepareMoveBuffer();
  // Whether Box2D's step would move anything: an awake dynamic body, a kinematic one with a
  // velocity, or a body moved to a target.
  bool Box2DHasMotion() const;
  // Puts a body into the simulation (placed at its transform) or takes it out.
  void Simulate(BodyLink& link, bool simulated);
  void KeepSpeeds();
  // Places the body at its transform; rebuilds shapes when the scale changed.
  void SyncLink(BodyLink& link, bool force);
  bool SyncLayer(BodyLink& link);  // true if the object's layer changed
  void MarkMoved(BodyLink& link);
  // A non-dynamic collider changed: projectiles look at the colliders afresh.
  void FieldChanged();
  void QueueOverlapTest(Collider2D& collider);
  void AddChildCollider(Collider2D& collider);
  void RemoveChildCollider(Collider2D& collider);
  void QueueMove(Rigidbody2D& body);
  void ForgetMove(Rigidbody2D& body);
  // Drops every pending reference to a collider; `destroyed` also clears queued events.
  void ForgetCollider(Collider2D& collider, bool destroyed);
  void RefilterAll();

  void SyncTransformsToBodies();
  void WriteBodiesToTransforms();
  void TestStaticOverlaps();
  void TestOverlapsOf(Collider2D& collider);
  void OnBeginContact(b2Contact& contact);
  void ConsiderOverlap(Collider2D& self, b2Fixture& other);
  void DeliverEvents();
  bool DeliverSide(size_t eventIndex, bool sideA);
  bool SendToObject(GameObject& object, size_t eventIndex, bool sideA);

  std::unique_ptr<Callbacks> callbacks_;  // outlives the world
  std::unique_ptr<b2World> world_;
  std::unique_ptr<ProjectileField> projectiles_;
  ProjectilePath projectilePath_ = ProjectilePath::Swept;
  std::array<uint32_t, kLayerCount> collisionMasks_;
  float velocityThreshold_ = 1.f;
  bool stepping_ = false;
  bool forcesApplied_ = false;  // a Box2D body was given a force since the last step

  std::vector<BodyLink*> simulated_;
  std::vector<Collider2D*> childColliders_;  // attached to a rigidbody on an ancestor
  std::vector<Rigidbody2D*> movers_;         // MovePosition this step
  std::vector<Collider2D*> overlapCandidates_;
  std::vector<OverlapPair> overlapPairs_;
  uint32_t overlapStamp_ = 0;
  std::vector<PendingEvent> events_;
};

}  // namespace zuno
