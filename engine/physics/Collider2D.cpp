/*
 * Turns collider components into Box2D fixtures and keeps them in step with settings, layer,
 * transform and rigidbody. Enabling runs Attach, which takes an outline from the subclass's
 * MakeOutline, maps it into the body's frame and puts a fixture on the parent rigidbody's body or
 * on a static body of the collider's own. A swept projectile gets no fixture and is told to
 * refresh its shape instead. Setters change the live fixture directly or go through Rebuild, and
 * PhysicsWorld calls back here when a transform, scale or layer changes. Changes on non-dynamic
 * bodies also queue an overlap test and mark the projectile field dirty.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/physics/Rigidbody2D.h"

namespace zuno {
namespace {

// An out-of-range layer such as -1 counts as 0. SyncTransformsToBodies applies the same rule
// before comparing with layer_; if the two differed, a child collider with a bad layer would be
// refreshed on every step.
int PhysicsLayer(const GameObject& o) {
  const int layer = o.layer();
  return layer >= 0 && layer < PhysicsWorld::kLayerCount ? layer : 0;
}

// A collider's shape mapped into its body's frame.
struct BodyShape {
  b2CircleShape circle;
  b2PolygonShape polygon;
  bool isCircle = false;
  // Points into this struct, so it is valid only while the BodyShape lives. That is enough for a
  // fixture, since Box2D clones the shape it is given.
  b2Shape* shape() { return isCircle ? static_cast<b2Shape*>(&circle) : &polygon; }
};

// Box2D welds points closer than half a linear slop and needs a hull with area; anything
// less would fail inside it.
bool UsablePolygon(const b2Vec2* p, int n) {
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  constexpr float kMinDistSq = b2_linearSlop * b2_linearSlop;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (b2DistanceSquared(p[i], p[j]) < kMinDistSq) continue;
      for (int k = j + 1; k < n; ++k) {
        if (b2DistanceSquared(p[i], p[k]) < kMinDistSq || b2DistanceSquared(p[j], p[k]) < kMinDistSq) continue;
        // The cross product is twice the triangle's area. (0,0), (1,0), (2,0) give 0 and are
        // refused; with (0,1) added, one triple gives 1 and the outline passes. One good triple is
        // enough.
        if (std::fabs(b2Cross(p[j] - p[i], p[k] - p[i])) > 1e-4f) return true;
      }
    }
  return false;
}

uint32_t g_serial = 0;
uint32_t NextSerial() {
  if (++g_serial == 0) ++g_serial;  // 0 is no collider
  return g_serial;
}

}  // namespace

// Maps the outline through the collider's transform (scale included) into the body's frame.
static bool BuildShape(const Collider2D::Outline& o, const glm::mat4& toWorld, const b2Transform& body,
                       BodyShape& out) {
  auto toBody = [&](glm::vec2 q) {
    const glm::vec4 w = toWorld * glm::vec4(q.x, q.y, 0.f, 1.f);
    // b2MulT applies the inverse of the body's transform: with an unrotated body at (2,0), the
    // world point (3,1) becomes (1,1).
    return b2MulT(body, b2Vec2(w.x, w.y));
  };
  if (o.circle) {
    const float sx = glm::length(glm::vec2(toWorld[0])), sy = glm::length(glm::vec2(toWorld[1]));
    out.isCircle = true;
    out.circle.m_p = toBody(o.center);
    // A circle can't become an ellipse, so the larger axis scale wins: radius 0.5 under scale
    // (2,1) becomes 1.
    out.circle.m_radius = o.radius * std::max(sx, sy);
    return std::isfinite(out.circle.m_radius) && out.circle.m_radius > 0.f && out.circle.m_p.IsValid();
  }
  b2Vec2 points[b2_maxPolygonVertices];
  if (o.count < 3 || o.count > b2_maxPolygonVertices) return false;
  for (int i = 0; i < o.count; ++i) points[i] = toBody(o.points[i]);
  if (!UsablePolygon(points, o.count)) return false;
  out.isCircle = false;
  // Set builds the convex hull itself, so the winding order, which a mirroring scale reverses,
  // does not matter.
  out.polygon.Set(points, o.count);
  return true;
}

Collider2D::~Collider2D() { TearDown(); }

void Collider2D::OnEnable() { Attach(); }
void Collider2D::OnDisable() { Detach(); }
void Collider2D::OnDestroy() { TearDown(); }

// Reached from OnDestroy and again from the destructor; the cleared world_ makes the second call
// do nothing. ForgetCollider gets true here so that pending events drop their pointers to this
// collider, while a plain Detach leaves those events queued.
void Collider2D::TearDown() {
  if (!world_) return;
  Detach();
  DestroyOwnBody();
  world_->ForgetCollider(*this, true);
  world_ = nullptr;
}

bool Collider2D::IsSimulated() const {
  if (onProjectile_) return attached_ && attached_->IsSimulated();
  return fixture_ && fixture_->GetBody()->IsEnabled();
}

void Collider2D::Attach() {
  if (fixture_ || onProjectile_ || !isActiveAndEnabled()) return;
  Engine* engine = Engine::Current();
  if (!engine) return;
  // Set before the checks that can fail, so a later Rebuild still gets past its world_ test and
  // can try Attach again.
  world_ = &engine->physics();
  if (world_->IsLocked()) return;
  Outline outline;
  if (!MakeOutline(outline)) {
    Log::Warning("Collider2D on '" + gameObject().name() + "' has no usable shape");
    return;
  }
  layer_ = PhysicsLayer(gameObject());

  Rigidbody2D* rb = gameObject().GetComponentInParent<Rigidbody2D>();
  // A rigidbody that cannot provide a body is treated as absent, and the collider falls back to
  // its own static body.
  if (rb && !rb->EnsureBody()) rb = nullptr;
  serial_ = NextSerial();
  if (rb && rb->swept_) {
    // The projectile path reads the circle straight from the collider.
    DestroyOwnBody();
    onProjectile_ = true;
    attached_ = rb;
    rb->colliders_.push_back(this);
    if (&rb->gameObject() != &gameObject()) {
      // Needs attached_ to be set already, because the sum stops at that body's transform.
      childVersion_ = VersionBelowBody();
      world_->AddChildCollider(*this);
    }
    rb->RefreshProjectileShape();
    rb->proj_.insideCount = 0;  // a collider that joins enters what it overlaps
    return;
  }
  b2Body* body = nullptr;
  if (rb) {
    DestroyOwnBody();
    body = rb->link_.body;
  } else {
    if (!EnsureOwnBody()) return;
    // Simulating moves the body to the transform's current place first, and CreateFixture then
    // maps the outline against that placement.
    world_->Simulate(ownLink_, true);
    body = ownLink_.body;
  }
  if (!CreateFixture(*body, outline)) {
    Log::Warning("Collider2D on '" + gameObject().name() + "' has no usable shape");
    // The body is only taken out of the simulation, not destroyed, so the next Attach can reuse
    // it.
    if (!rb) world_->Simulate(ownLink_, false);
    return;
  }
  if (rb) {
    attached_ = rb;
    rb->colliders_.push_back(this);
    rb->ApplyMass();
    if (&rb->gameObject() != &gameObject()) {
      childVersion_ = VersionBelowBody();
      world_->AddChildCollider(*this);
    }
  }
  // A non-dynamic trigger that appears on top of a non-dynamic collider still enters it.
  if (body->GetType() != b2_dynamicBody) {
    world_->QueueOverlapTest(*this);
    world_->FieldChanged();
  }
}

void Collider2D::Detach() {
  if (!world_) return;
  if (fixture_) {
    fixture_->GetBody()->DestroyFixture(fixture_);
    fixture_ = nullptr;
    world_->FieldChanged();
  }
  if (attached_) {
    // Leaves the list before the refresh below, so the body updates its shape or mass without this
    // collider.
    std::erase(attached_->colliders_, this);
    Rigidbody2D* rb = attached_;
    attached_ = nullptr;
    if (onProjectile_) {
      onProjectile_ = false;
      rb->RefreshProjectileShape();
    } else {
      rb->ApplyMass();
    }
  }
  world_->RemoveChildCollider(*this);
  if (ownLink_.body) world_->Simulate(ownLink_, false);
  world_->ForgetCollider(*this, false);
}

bool Collider2D::CreateFixture(b2Body& body, const Outline& outline) {
  BodyShape shape;
  if (!BuildShape(outline, transform().localToWorldMatrix(), body.GetTransform(), shape)) return false;
  b2FixtureDef def;
  def.shape = shape.shape();
  def.friction = friction_;
  def.restitution = restitution_;
  def.restitutionThreshold = world_->velocityThreshold();
  def.density = 1.f;  // the rigidbody sets its own mass; shapes only give centre and inertia
  def.isSensor = isTrigger_;
  // Holds the layer number itself, not a bit: layer 5 is stored as 5, not as 1 << 5. Box2D's usual
  // mask test would misread it, but the world's ShouldCollide replaces that test.
  def.filter.categoryBits = static_cast<uint16>(layer_);  // read by the world's layer filter
  def.filter.maskBits = 0xFFFF;
  def.filter.groupIndex = 0;
  // Contact and overlap callbacks get from a fixture back to its collider through this pointer.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  fixture_ = body.CreateFixture(&def);
  return fixture_ != nullptr;
}

void Collider2D::Rebuild() {
  if (!world_ || !isActiveAndEnabled()) return;
  if (onProjectile_) {
    if (attached_) attached_->RefreshProjectileShape();
    // Records the versions this shape was built from, or the next step would see a difference and
    // rebuild again.
    if (childIndex_ >= 0) childVersion_ = VersionBelowBody();
    return;
  }
  // No fixture yet, for example because the last outline was unusable; the new settings may work.
  if (!fixture_) {
    Attach();
    return;
  }
  b2Body* body = fixture_->GetBody();
  Outline outline;
  BodyShape shape;
  if (!MakeOutline(outline) || !BuildShape(outline, transform().localToWorldMatrix(), body->GetTransform(), shape)) {
    Log::Warning("Collider2D on '" + gameObject().name() + "' has no usable shape");
    Detach();
    return;
  }
  // Reshaped in place: the fixture keeps its contacts, so nothing already touching enters again
  // (a trigger punched in scale while a ball is inside it stays one entry).
  b2Shape* s = fixture_->GetShape();
  // The casts rely on each collider class giving the same kind of outline every time, so the
  // fixture's shape type never changes.
  if (shape.isCircle)
    *static_cast<b2CircleShape*>(s) = shape.circle;
  else
    *static_cast<b2PolygonShape*>(s) = shape.polygon;
  body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the broad-phase box
  if (attached_) attached_->ApplyMass();
  if (childIndex_ >= 0) childVersion_ = VersionBelowBody();
  if (body->GetType() != b2_dynamicBody) {
    world_->QueueOverlapTest(*this);
    world_->FieldChanged();
  }
}

bool Collider2D::EnsureOwnBody() {
  if (ownLink_.body) return true;
  Transform& t = transform();
  const glm::vec3 p = t.position();
  const float degrees = t.eulerZ();
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position.Set(p.x, p.y);
  def.angle = glm::radians(degrees);
  // Stays disabled until Simulate has placed it and entered it in the world's list.
  def.enabled = false;
  // A body's user data is its BodyLink, while a fixture's is the collider; the world's destructor
  // reads this one.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&ownLink_);
  ownLink_.body = world_->world().CreateBody(&def);
  if (!ownLink_.body) return false;
  ownLink_.transform = &t;
  ownLink_.collider = this;
  // Not movable means the step never writes this body back to the transform; the transform drives
  // the body.
  ownLink_.movable = false;
  ownLink_.dynamic = false;
  // The link records the state the body was made from, so SyncLink acts only on later changes.
  ownLink_.version = t.hierarchyVersion();
  ownLink_.parent = t.parent();
  ownLink_.position = {p.x, p.y};
  ownLink_.angleDegrees = degrees;
  ownLink_.bodyAngle = def.angle;
  ownLink_.scale = t.lossyScale();
  ownLink_.layer = gameObject().layer();
  return true;
}

void Collider2D::DestroyOwnBody() {
  if (!ownLink_.body || !world_) return;
  if (fixture_ && fixture_->GetBody() == ownLink_.body) fixture_ = nullptr;
  // Must come before the body is destroyed: the world's list holds a pointer to ownLink_, and the
  // step uses the body of each entry.
  world_->Simulate(ownLink_, false);
  world_->world().DestroyBody(ownLink_.body);
  ownLink_.body = nullptr;
}

void Collider2D::RefreshLayer() {
  layer_ = PhysicsLayer(gameObject());
  if (onProjectile_ && attached_) attached_->RefreshProjectileShape();
  if (!fixture_) return;
  b2Filter filter = fixture_->GetFilterData();
  if (filter.categoryBits == layer_) return;
  filter.categoryBits = static_cast<uint16>(layer_);
  fixture_->SetFilterData(filter);  // refilters its contacts
  if (fixture_->GetBody()->GetType() != b2_dynamicBody) {
    world_->QueueOverlapTest(*this);
    world_->FieldChanged();
  }
}

// Makes no Box2D call, since the fixture no longer exists, and leaves the rigidbody's collider
// list alone, unlike Detach.
void Collider2D::OnBodyGone() {
  fixture_ = nullptr;  // went with the body
  onProjectile_ = false;
  if (world_) {
    world_->FieldChanged();
    world_->RemoveChildCollider(*this);
    world_->ForgetCollider(*this, false);
  }
  attached_ = nullptr;
}

// Runs from the world's destructor, so it only clears fields and never calls back into the world.
// With world_ null, a later TearDown does nothing.
void Collider2D::OnWorldGone() {
  fixture_ = nullptr;
  onProjectile_ = false;
  ownLink_.body = nullptr;
  ownLink_.index = -1;
  attached_ = nullptr;
  childIndex_ = -1;
  overlapQueued_ = false;
  world_ = nullptr;
}

// Sums the versions from this transform up to, but not including, the body's. Versions 3 and 2
// give 5; if the parent goes to 3, the sum is 6 and the step rebuilds the shape. UINT64_MAX means
// the walk passed the root without meeting the body, and the step then detaches and attaches
// again.
uint64_t Collider2D::VersionBelowBody() const {
  const Transform* stop = attached_ ? &attached_->transform() : nullptr;
  uint64_t v = 0;
  for (const Transform* t = &transform(); t != stop; t = t->parent()) {
    if (!t) return UINT64_MAX;
    v += t->version();
  }
  return v;
}

// --- settings ---

void Collider2D::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (onProjectile_ && attached_) attached_->RefreshProjectileShape();
  if (!fixture_) return;
  fixture_->SetSensor(trigger);
  if (fixture_->GetBody()->GetType() != b2_dynamicBody) {
    world_->QueueOverlapTest(*this);
    world_->FieldChanged();
  }
}

void Collider2D::SetOffset(glm::vec2 offset) {
  offset_ = offset;
  Rebuild();
}

void Collider2D::SetFriction(float friction) {
  friction_ = std::max(0.f, friction);
  if (!fixture_) return;
  fixture_->SetFriction(friction_);
  // Box2D keeps the mixed friction in each contact, so contacts that already exist must be told to
  // mix it again.
  for (b2ContactEdge* e = fixture_->GetBody()->GetContactList(); e; e = e->next)
    if (e->contact->GetFixtureA() == fixture_ || e->contact->GetFixtureB() == fixture_) e->contact->ResetFriction();
}

void Collider2D::SetRestitution(float restitution) {
  restitution_ = std::max(0.f, restitution);
  if (!fixture_) return;
  fixture_->SetRestitution(restitution_);
  // As with friction, existing contacts hold their own mixed value.
  for (b2ContactEdge* e = fixture_->GetBody()->GetContactList(); e; e = e->next)
    if (e->contact->GetFixtureA() == fixture_ || e->contact->GetFixtureB() == fixture_) e->contact->ResetRestitution();
}

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  Rebuild();
}

bool CircleCollider2D::MakeOutline(Outline& out) const {
  // Written as a negation so that NaN is refused along with zero and negative radii.
  if (!(radius_ > 0.f)) return false;
  out.circle = true;
  out.center = offset();
  out.radius = radius_;
  return true;
}

void BoxCollider2D::SetSize(glm::vec2 size) {
  size_ = size;
  Rebuild();
}

bool BoxCollider2D::MakeOutline(Outline& out) const {
  // A negative size gives the same box as a positive one: (-2, 1) has half extents (1, 0.5). A
  // zero size still returns an outline here, and UsablePolygon refuses it later.
  const glm::vec2 h = 0.5f * glm::abs(size_);
  const glm::vec2 c = offset();
  out.count = 4;
  out.points[0] = c + glm::vec2(-h.x, -h.y);
  out.points[1] = c + glm::vec2(h.x, -h.y);
  out.points[2] = c + glm::vec2(h.x, h.y);
  out.points[3] = c + glm::vec2(-h.x, h.y);
  return true;
}

void PolygonCollider2D::SetPoints(std::vector<glm::vec2> points) {
  points_ = std::move(points);
  Rebuild();
}

bool PolygonCollider2D::MakeOutline(Outline& out) const {
  // The upper limit is the length of Outline::points, so this check must come before the copy.
  if (points_.size() < 3 || points_.size() > 8) return false;
  out.count = static_cast<int>(points_.size());
  for (int i = 0; i < out.count; ++i) out.points[i] = points_[static_cast<size_t>(i)] + offset();
  return true;
}

}  // namespace zuno
