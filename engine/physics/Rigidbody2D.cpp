/*
 * Gives a game object its 2D body, which takes one of two forms: a Box2D body reached through
 * link_, or plain state in proj_ that ProjectileField steps. EnsureBody picks the form when the
 * body is made and swept_ records it, so later calls go to proj_, to link_.body or, while there is
 * no body, to the component's own fields. Those fields hold the settings until EnsureBody hands
 * them over. Enabling and disabling move the body in and out of the simulation; DestroyBody and
 * OnWorldGone end it. Angles are degrees for callers and radians inside Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/physics/Collider2D.h"

namespace zuno {
namespace {

b2BodyType ToBox2D(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: break;
  }
  return b2_staticBody;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

// Returns true at once if a body exists, so callers may repeat it. Without an engine, or while the
// world is locked, it makes nothing and returns false.
bool Rigidbody2D::EnsureBody() {
  if (HasBody()) return true;
  Engine* engine = Engine::Current();
  if (!engine) return false;
  world_ = &engine->physics();
  if (world_->IsLocked()) return false;

  Transform& t = transform();
  const glm::vec3 p = t.position();
  // All three conditions must hold for the swept form. A kinematic or static body marked as a
  // projectile still gets a Box2D body.
  if (projectile_ && bodyType_ == RigidbodyType2D::Dynamic && world_->projectilePath() == ProjectilePath::Swept) {
    swept_ = true;
    proj_.transform = &t;
    proj_.position = {p.x, p.y};
    proj_.velocity = velocity_;
    // The transform as it stands now is the baseline: a later difference counts as a teleport, so
    // these must match the position copied above.
    proj_.version = t.hierarchyVersion();
    proj_.parent = t.parent();
    proj_.scale = t.lossyScale();
    world_->projectiles().Register(*this);
    ApplyMass();
    ReattachColliders();
    return true;
  }
  const float degrees = t.eulerZ();
  b2BodyDef def;
  def.type = ToBox2D(bodyType_);
  def.position.Set(p.x, p.y);
  def.angle = glm::radians(degrees);
  def.linearVelocity.Set(velocity_.x, velocity_.y);
  def.angularVelocity = glm::radians(angularVelocity_);
  def.linearDamping = drag_;
  def.angularDamping = angularDrag_;
  def.gravityScale = gravityScale_;
  def.bullet = isBullet_;
  def.fixedRotation = fixedRotation_;
  def.enabled = false;  // OnEnable puts it into the simulation
  // Box2D keeps this raw address of a member, so the component must stay where it is in memory for
  // as long as the body lives.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&link_);
  link_.body = world_->world().CreateBody(&def);
  if (!link_.body) return false;

  link_.transform = &t;
  link_.rigidbody = this;
  link_.movable = bodyType_ != RigidbodyType2D::Static;
  link_.dynamic = bodyType_ == RigidbodyType2D::Dynamic;
  link_.version = t.hierarchyVersion();
  link_.parent = t.parent();
  link_.position = {p.x, p.y};
  link_.angleDegrees = degrees;
  link_.bodyAngle = def.angle;
  link_.scale = t.lossyScale();
  link_.layer = gameObject().layer();
  ApplyMass();
  ReattachColliders();
  return true;
}

void Rigidbody2D::ReattachColliders() {
  // Colliders that came first sit on their own bodies (or an ancestor's): this one is nearer now.
  // The list's memory is kept from one body to the next (a nested call makes its own).
  static thread_local std::vector<Collider2D*> kept;
  std::vector<Collider2D*> found = std::move(kept);
  found.clear();
  gameObject().GetComponentsInChildren<Collider2D>(found);
  for (Collider2D* c : found) {
    if (!c->fixture_ || c->attached_ == this) continue;
    // A collider belongs to the nearest body at or above its object. One below another Rigidbody2D
    // in the hierarchy stays with that one.
    if (c->gameObject().GetComponentInParent<Rigidbody2D>() != this) continue;
    c->Detach();
    c->Attach();
  }
  kept = std::move(found);
}

// Runs from OnDestroy and again from the destructor. The second call finds swept_ false and
// link_.body null, and does nothing.
void Rigidbody2D::DestroyBody() {
  if (swept_ && world_) {
    for (Collider2D* c : colliders_) c->OnBodyGone();
    colliders_.clear();
    world_->projectiles().Remove(*this);
    world_->projectiles().Unregister(*this);
    // Saved before proj_ is reset, so that a body made later starts with the speed this one had.
    velocity_ = proj_.velocity;
    proj_ = ProjectileState{};
    swept_ = false;
    return;
  }
  if (!link_.body || !world_) return;
  // Box2D destroys the fixtures along with their body, so the colliders must let go of theirs
  // first. The loop walks colliders_ itself: OnBodyGone must not change the list.
  for (Collider2D* c : colliders_) c->OnBodyGone();
  colliders_.clear();
  world_->Simulate(link_, false);
  world_->ForgetMove(*this);
  world_->world().DestroyBody(link_.body);
  link_.body = nullptr;
}

// The world is going away, so this only drops pointers and calls neither Box2D nor the world. With
// world_ null, a later DestroyBody returns early.
void Rigidbody2D::OnWorldGone() {
  for (Collider2D* c : colliders_) {
    c->fixture_ = nullptr;
    c->attached_ = nullptr;
    c->childIndex_ = -1;
    c->onProjectile_ = false;
    c->world_ = nullptr;
  }
  colliders_.clear();
  link_.body = nullptr;
  link_.index = -1;
  if (swept_) velocity_ = proj_.velocity;
  proj_ = ProjectileState{};
  swept_ = false;
  // A flag left set would keep MovePosition from ever queueing this body in the next world.
  moveQueued_ = false;
  world_ = nullptr;
}

void Rigidbody2D::ApplyMass() {
  if (swept_) {
    proj_.invMass = 1.f / mass_;
    return;
  }
  if (!link_.body || bodyType_ != RigidbodyType2D::Dynamic) return;
  // Shapes give the centre and the inertia; the mass is ours, with the inertia scaled to it.
  b2Body* b = link_.body;
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  // Shapes that add up to mass 2 and inertia 0.5, with mass_ 6, give k = 3 and inertia 1.5.
  // Without any shape mass k stays 1, which avoids dividing by zero.
  const float k = md.mass > 0.f ? mass_ / md.mass : 1.f;
  md.I *= k;
  md.mass = mass_;
  b->SetMassData(&md);
}

void Rigidbody2D::RebuildColliders() {
  if (swept_) {
    RefreshProjectileShape();
    return;
  }
  // Counts down and checks the index again, so a list that shrinks during a Rebuild is not read
  // past its end.
  for (size_t i = colliders_.size(); i-- > 0;)
    if (i < colliders_.size()) colliders_[i]->Rebuild();
}

// Colliders on child objects are skipped, since their layer comes from their own object. The
// projectile goes last because it copies the layer_ its circle has just refreshed.
void Rigidbody2D::RefreshLayer() {
  for (Collider2D* c : colliders_)
    if (&c->gameObject() == &gameObject()) c->RefreshLayer();
  if (swept_) RefreshProjectileShape();
}

// Takes the first attached circle with a radius above zero; with none, the radius stays 0 and
// circle null.
void Rigidbody2D::RefreshProjectileShape() {
  const Collider2D* before = proj_.circle;
  proj_.circle = nullptr;
  proj_.radius = 0.f;
  proj_.offset = {0.f, 0.f};
  for (Collider2D* c : colliders_) {
    auto* circle = dynamic_cast<CircleCollider2D*>(c);
    if (!circle || !(circle->radius() > 0.f)) continue;
    const glm::mat4 m = circle->transform().localToWorldMatrix();
    const glm::vec4 centre = m * glm::vec4(circle->offset(), 0.f, 1.f);
    // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at scale
    // (2, 3) becomes 1.5.
    const float scale = std::max(glm::length(glm::vec2(m[0])), glm::length(glm::vec2(m[1])));
    const glm::vec3 p = transform().position();
    proj_.circle = circle;
    proj_.radius = circle->radius() * scale;
    // World-space offset with rotation and scale already in it: a circle on the body's own object
    // at (1, 0), turned 90 degrees at scale 2, gives (0, 2). It goes stale when either changes,
    // until the next refresh.
    proj_.offset = glm::vec2(centre) - glm::vec2(p);
    proj_.trigger = circle->isTrigger();
    proj_.layer = circle->layer_;
    proj_.objectLayer = circle->gameObject().layer();
    break;
  }
  if (proj_.circle != before) proj_.insideCount = 0;  // another circle: what it overlaps is new
  proj_.fieldStamp = 0;                               // looks around at its next step
}

void Rigidbody2D::OnEnable() {
  if (!EnsureBody()) return;
  if (swept_)
    world_->projectiles().Add(*this);
  else
    world_->Simulate(link_, true);
}

// The body and its colliders are kept for the next OnEnable; only its place in the simulation and
// any move queued with the world are given up.
void Rigidbody2D::OnDisable() {
  if (!HasBody() || !world_) return;
  if (swept_) {
    world_->projectiles().Remove(*this);
    return;
  }
  world_->ForgetMove(*this);
  world_->Simulate(link_, false);
}

void Rigidbody2D::OnDestroy() { DestroyBody(); }

bool Rigidbody2D::IsSimulated() const { return swept_ ? proj_.index >= 0 : link_.body && link_.index >= 0; }

// EnsureBody reads the flag once, when it chooses the form, so a change is refused while a body
// exists.
void Rigidbody2D::SetProjectile(bool projectile) {
  if (projectile == projectile_) return;
  if (HasBody()) {
    Log::Warning("Rigidbody2D on '" + gameObject().name() + "': projectile set after its body was made");
    return;
  }
  projectile_ = projectile;
}

// --- settings ---

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == bodyType_) return;
  if (swept_) {
    Log::Warning("Rigidbody2D on '" + gameObject().name() + "': a projectile stays dynamic");
    return;
  }
  bodyType_ = type;
  if (!link_.body) return;
  link_.body->SetType(ToBox2D(type));
  link_.movable = type != RigidbodyType2D::Static;
  link_.dynamic = type == RigidbodyType2D::Dynamic;
  // Box2D works out the mass again from the shapes when the type changes, so mass_ has to be put
  // back.
  ApplyMass();
  if (!link_.dynamic && IsSimulated()) world_->MarkMoved(link_);
}

void Rigidbody2D::SetMass(float mass) {
  // Written this way round to turn away NaN as well as zero and negatives. ApplyMass divides by
  // mass_, so it must stay positive.
  if (!(mass > 0.f)) return;
  mass_ = mass;
  ApplyMass();
}

// For a swept projectile this is only stored, as are both drags, the bullet flag and fixed
// rotation: there is no Box2D body to pass them to.
void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (link_.body) link_.body->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
  drag_ = std::max(0.f, drag);
  if (link_.body) link_.body->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.f, drag);
  if (link_.body) link_.body->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetBullet(bool bullet) {
  isBullet_ = bullet;
  if (link_.body) link_.body->SetBullet(bullet);
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
  fixedRotation_ = fixed;
  if (!link_.body) return;
  link_.body->SetFixedRotation(fixed);  // resets the mass data
  ApplyMass();
}

// --- motion ---

glm::vec2 Rigidbody2D::velocity() const {
  if (swept_) return proj_.velocity;
  if (!link_.body) return velocity_;
  const b2Vec2& v = link_.body->GetLinearVelocity();
  return {v.x, v.y};
}

// Ignored for static bodies. velocity_ is written only while there is no body; EnsureBody passes
// it on as the starting speed.
void Rigidbody2D::SetVelocity(glm::vec2 velocity) {
  if (bodyType_ == RigidbodyType2D::Static) return;
  speedDirty_ = true;
  if (swept_) {
    proj_.velocity = velocity;
    proj_.awake = true;
  } else if (link_.body) {
    link_.body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
  } else {
    velocity_ = velocity;
  }
}

float Rigidbody2D::angularVelocity() const {
  return link_.body ? glm::degrees(link_.body->GetAngularVelocity()) : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (bodyType_ == RigidbodyType2D::Static) return;
  if (link_.body)
    link_.body->SetAngularVelocity(glm::radians(degreesPerSecond));
  else
    angularVelocity_ = degreesPerSecond;
}

// Does nothing unless the body is dynamic and in the simulation. On a projectile, forces add up in
// proj_.force until the step, while an impulse changes the speed at once: (4, 0) on mass 2 adds
// (2, 0).
void Rigidbody2D::AddForce(glm::vec2 force, ForceMode2D mode) {
  if (!IsSimulated() || bodyType_ != RigidbodyType2D::Dynamic) return;
  speedDirty_ = true;
  if (swept_) {
    proj_.awake = true;
    if (mode == ForceMode2D::Force)
      proj_.force += force;
    else
      proj_.velocity += force * proj_.invMass;
    return;
  }
  const b2Vec2 f(force.x, force.y);
  // The world clears accumulated forces after the next step: a force acts for exactly one step.
  if (mode == ForceMode2D::Force) {
    link_.body->ApplyForceToCenter(f, true);
    if (world_) world_->forcesApplied_ = true;
  } else
    link_.body->ApplyLinearImpulseToCenter(f, true);
}

glm::vec2 Rigidbody2D::position() const {
  // Outside the simulation no step keeps proj_.position current, so a disabled projectile falls
  // through to its transform.
  if (swept_ && IsSimulated()) return proj_.position;
  if (!link_.body) {
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
  }
  const b2Vec2& p = link_.body->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const { return link_.body ? glm::degrees(link_.body->GetAngle()) : transform().eulerZ(); }

void Rigidbody2D::MovePosition(glm::vec2 position) {
  if (!IsSimulated()) return;
  if (bodyType_ == RigidbodyType2D::Static) {
    // Static bodies do not sweep: they go where their transform goes.
    Transform& t = transform();
    t.SetPosition({position.x, position.y, t.position().z});
    return;
  }
  if (swept_) {
    proj_.moveTarget = position;
    proj_.moveQueued = true;
    proj_.awake = true;
    return;
  }
  moveTarget_ = position;
  // One queue entry per body, while the target is overwritten: moves to (1, 0) and then (2, 0)
  // before the step leave only (2, 0).
  if (!moveQueued_) {
    moveQueued_ = true;
    world_->QueueMove(*this);
  }
}

bool Rigidbody2D::IsAwake() const {
  if (swept_) return IsSimulated() && proj_.awake;
  return link_.body && link_.body->IsAwake();
}

void Rigidbody2D::WakeUp() {
  if (swept_) proj_.awake = true;
  if (link_.body) link_.body->SetAwake(true);
}

void Rigidbody2D::Sleep() {
  if (swept_) {
    // As Box2D does: a body put to sleep stops.
    proj_.awake = false;
    proj_.velocity = proj_.force = {0.f, 0.f};
  }
  if (link_.body) link_.body->SetAwake(false);
}

}  // namespace zuno
