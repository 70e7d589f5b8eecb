#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/ProjectileField.h"
#include "engine/physics/Rigidbody2D.h"

namespace zuno {
namespace {

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }

ProjectilePath PathFromEnvironment() {
  const char* v = std::getenv("ZUNO_PROJECTILES");
  return v && std::strcmp(v, "box2d") == 0 ? ProjectilePath::Box2D : ProjectilePath::Swept;
}
ProjectilePath g_defaultPath = PathFromEnvironment();

}  // namespace

ProjectilePath PhysicsWorld::DefaultProjectilePath() { return g_defaultPath; }
void PhysicsWorld::SetDefaultProjectilePath(ProjectilePath path) { g_defaultPath = path; }

// Box2D's hooks. They run inside the step, so they only record.
class PhysicsWorld::Callbacks : public b2ContactListener, public b2ContactFilter, public b2QueryCallback {
 public:
  explicit Callbacks(PhysicsWorld& world) : world_(world) {}

  // The layer of a fixture's collider travels in its category bits.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return world_.LayersCollide(a->GetFilterData().categoryBits, b->GetFilterData().categoryBits);
  }
  void BeginContact(b2Contact* contact) override { world_.OnBeginContact(*contact); }
  bool ReportFixture(b2Fixture* fixture) override {
    world_.ConsiderOverlap(*querying, *fixture);
    return true;
  }

  Collider2D* querying = nullptr;

 private:
  PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld()
    : callbacks_(std::make_unique<Callbacks>(*this)),
      world_(std::make_unique<b2World>(b2Vec2(0.f, 0.f))),
      projectiles_(std::make_unique<ProjectileField>(*this)),
      projectilePath_(g_defaultPath) {
  collisionMasks_.fill(0xFFFFFFFFu);
  world_->SetContactListener(callbacks_.get());
  world_->SetContactFilter(callbacks_.get());
  // Forces are cleared after a step only when one was applied (Step): Box2D would walk every
  // body after every step to zero what is zero already.
  world_->SetAutoClearForces(false);
  simulated_.reserve(256);
  childColliders_.reserve(16);
  movers_.reserve(16);
  overlapCandidates_.reserve(128);
  overlapPairs_.reserve(64);
  events_.reserve(256);
  PrepareMoveBuffer();
}

void PhysicsWorld::PrepareMoveBuffer() {
  // Box2D's broad phase lists the proxies made or moved in a step, and the pairs they overlap,
  // and doubles either list when a step brings more than ever before (a whole board built or
  // cleared, or sliding, at once). Both are grown here instead, with two overlapping proxies of
  // one body: the second is touched again and again and found overlapping the first each time,
  // in a step of no time (which finds pairs and moves nothing). One body's pairs make no
  // contact, and the body goes again before anything else is made; its tree nodes are freed in
  // the reverse of their making, so that the world is left as it was made.
  b2BodyDef def;
  b2Body* body = world_->CreateBody(&def);
  b2CircleShape shape;
  shape.m_radius = 0.5f;
  b2FixtureDef fixtureDef;
  fixtureDef.shape = &shape;
  fixtureDef.isSensor = true;
  body->CreateFixture(&fixtureDef);
  b2Fixture* touched = body->CreateFixture(&fixtureDef);
  for (int i = 2; i < kPreparedMoves; ++i) touched->Refilter();
  world_->Step(0.f, kVelocityIterations, kPositionIterations);
  world_->DestroyBody(body);  // the later fixture first
}

PhysicsWorld::~PhysicsWorld() {
  // The engine destroys every object before the world; whatever is left is cut loose here.
  projectiles_->WorldGone();
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    auto* link = reinterpret_cast<BodyLink*>(b->GetUserData().pointer);
    if (!link) continue;
    if (link->rigidbody)
      link->rigidbody->OnWorldGone();
    else if (link->collider)
      link->collider->OnWorldGone();
  }
}

bool PhysicsWorld::IsLocked() const { return world_->IsLocked(); }

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
  const uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
  const uint32_t before = collisionMasks_[layer1];
  if (ignore) {
    collisionMasks_[layer1] &= ~bit2;
    collisionMasks_[layer2] &= ~bit1;
  } else {
    collisionMasks_[layer1] |= bit2;
    collisionMasks_[layer2] |= bit1;
  }
  if (collisionMasks_[layer1] != before) RefilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return !LayersCollide(layer1, layer2);
}

void PhysicsWorld::RefilterAll() {
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

void PhysicsWorld::SetVelocityThreshold(float threshold) {
  velocityThreshold_ = std::max(0.f, threshold);
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetRestitutionThreshold(velocityThreshold_);
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) c->ResetRestitutionThreshold();
}

// --- bodies in and out of the simulation ---

void PhysicsWorld::Simulate(BodyLink& link, bool simulated) {
  if (!link.body) return;
  if (!link.dynamic) FieldChanged();
  if (simulated) {
    if (link.index >= 0) return;
    // Placed first: a disabled body has no broad-phase proxies to move.
    SyncLink(link, true);
    link.index = static_cast<int>(simulated_.size());
    simulated_.push_back(&link);
    link.body->SetEnabled(true);
  } else {
    if (link.index < 0) return;
    BodyLink* last = simulated_.back();
    simulated_[static_cast<size_t>(link.index)] = last;
    last->index = link.index;
    simulated_.pop_back();
    link.index = -1;
    link.body->SetEnabled(false);
  }
}

void PhysicsWorld::SyncLink(BodyLink& link, bool force) {
  Transform& t = *link.transform;
  const uint64_t version = t.hierarchyVersion();
  if (!force && version == link.version && t.parent() == link.parent) return;
  link.version = version;
  link.parent = t.parent();

  bool moved = false;
  const glm::vec3 p = t.position();
  const float degrees = t.eulerZ();
  if (p.x != link.position.x || p.y != link.position.y || degrees != link.angleDegrees) {
    // An unchanged rotation keeps Box2D's own (unwrapped) angle.
    const float angle = degrees == link.angleDegrees ? link.bodyAngle : glm::radians(degrees);
    link.body->SetTransform(b2Vec2(p.x, p.y), angle);
    // A sleeping body skips contact updates: one put somewhere new must look around.
    if (link.dynamic) link.body->SetAwake(true);
    link.position = {p.x, p.y};
    link.angleDegrees = degrees;
    link.bodyAngle = angle;
    moved = true;
  }
  const glm::vec3 scale = t.lossyScale();
  if (scale != link.scale) {
    link.scale = scale;
    if (link.rigidbody)
      link.rigidbody->RebuildColliders();
    else if (link.collider && link.collider->fixture_)
      link.collider->Rebuild();
    moved = true;
  }
  if (SyncLayer(link)) moved = true;
  if (moved && !link.dynamic) MarkMoved(link);
}

bool PhysicsWorld::SyncLayer(BodyLink& link) {
  const int layer = link.transform->gameObject().layer();
  if (layer == link.layer) return false;
  link.layer = layer;
  if (link.rigidbody)
    link.rigidbody->RefreshLayer();
  else if (link.collider)
    link.collider->RefreshLayer();
  return true;
}

void PhysicsWorld::FieldChanged() { projectiles_->MarkDirty(); }

void PhysicsWorld::MarkMoved(BodyLink& link) {
  FieldChanged();
  if (link.rigidbody) {
    for (Collider2D* c : link.rigidbody->colliders_) QueueOverlapTest(*c);
  } else if (link.collider) {
    QueueOverlapTest(*link.collider);
  }
}

void PhysicsWorld::QueueOverlapTest(Collider2D& collider) {
  if (collider.overlapQueued_) return;
  collider.overlapQueued_ = true;
  overlapCandidates_.push_back(&collider);
}

void PhysicsWorld::AddChildCollider(Collider2D& collider) {
  if (collider.childIndex_ >= 0) return;
  collider.childIndex_ = static_cast<int>(childColliders_.size());
  childColliders_.push_back(&collider);
}

void PhysicsWorld::RemoveChildCollider(Collider2D& collider) {
  if (collider.childIndex_ < 0) return;
  Collider2D* last = childColliders_.back();
  childColliders_[static_cast<size_t>(collider.childIndex_)] = last;
  last->childIndex_ = collider.childIndex_;
  childColliders_.pop_back();
  collider.childIndex_ = -1;
}

void PhysicsWorld::QueueMove(Rigidbody2D& body) { movers_.push_back(&body); }

void PhysicsWorld::ForgetMove(Rigidbody2D& body) {
  if (!body.moveQueued_) return;
  body.moveQueued_ = false;
  std::erase(movers_, &body);
}

void PhysicsWorld::ForgetCollider(Collider2D& collider, bool destroyed) {
  if (collider.overlapQueued_) {
    collider.overlapQueued_ = false;
    std::replace(overlapCandidates_.begin(), overlapCandidates_.end(), &collider, static_cast<Collider2D*>(nullptr));
  }
  std::erase_if(overlapPairs_, [&](const OverlapPair& p) { return p.a == &collider || p.b == &collider; });
  if (destroyed) {
    for (PendingEvent& e : events_) {
      if (e.a == &collider || e.b == &collider) e.a = e.b = nullptr;
    }
  }
}

// --- the step ---

void PhysicsWorld::Step(float dt) {
  if (stepping_ || dt <= 0.f) return;
  stepping_ = true;

  SyncTransformsToBodies();

  for (Rigidbody2D* rb : movers_) {
    b2Body* b = rb->link_.body;
    if (!b) continue;
    const b2Vec2 target(rb->moveTarget_.x, rb->moveTarget_.y);
    const b2Vec2 v0 = b->GetLinearVelocity();
    rb->velocityBeforeMove_ = {v0.x, v0.y};
    b->SetLinearVelocity((1.f / dt) * (target - b->GetPosition()));
    b->SetAwake(true);
  }

  // Without a body that moves by itself Box2D's step integrates and solves nothing: only its
  // broad phase has work (the proxies that moved), which a step of no time does.
  world_->Step(Box2DHasMotion() ? dt : 0.f, kVelocityIterations, kPositionIterations);
  // A force acts for exactly one step.
  if (forcesApplied_) {
    world_->ClearForces();
    forcesApplied_ = false;
  }

  for (Rigidbody2D* rb : movers_) {
    rb->moveQueued_ = false;
    if (b2Body* b = rb->link_.body) b->SetLinearVelocity(b2Vec2(rb->velocityBeforeMove_.x, rb->velocityBeforeMove_.y));
  }
  movers_.clear();

  KeepSpeeds();
  WriteBodiesToTransforms();
  projectiles_->Step(dt);
  TestStaticOverlaps();
  DeliverEvents();
  stepping_ = false;
}

bool PhysicsWorld::Box2DHasMotion() const {
  if (!movers_.empty()) return true;
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
    if (b->GetType() == b2_dynamicBody) return true;
    const b2Vec2 v = b->GetLinearVelocity();
    if (v.x != 0.f || v.y != 0.f || b->GetAngularVelocity() != 0.f) return true;
  }
  return false;
}

void PhysicsWorld::SyncTransformsToBodies() {
  // Backwards: a rebuild that fails takes its body out of the list.
  for (size_t i = simulated_.size(); i-- > 0;) {
    if (i >= simulated_.size()) continue;
    BodyLink& link = *simulated_[i];
    const Transform& t = *link.transform;
    if (t.hierarchyVersion() != link.version || t.parent() != link.parent)
      SyncLink(link, false);
    else if (SyncLayer(link) && !link.dynamic)
      MarkMoved(link);
  }
  for (size_t i = childColliders_.size(); i-- > 0;) {
    if (i >= childColliders_.size()) continue;
    Collider2D& c = *childColliders_[i];
    const uint64_t v = c.VersionBelowBody();
    if (v == UINT64_MAX) {
      // Re-parented away from its body.
      c.Detach();
      c.Attach();
      continue;
    }
    if (v != c.childVersion_) c.Rebuild();
    const int layer = c.gameObject().layer();
    if ((ValidLayer(layer) ? layer : 0) != c.layer_) c.RefreshLayer();
  }
}

void PhysicsWorld::KeepSpeeds() {
  for (BodyLink* link : simulated_) {
    Rigidbody2D* rb = link->rigidbody;
    if (!link->dynamic || !rb || !rb->keepSpeed_) continue;
    b2Body* b = link->body;
    const b2Vec2 v = b->GetLinearVelocity();
    const float speed = v.Length();
    if (rb->speedDirty_) {
      // Given a new velocity or a push before this step: that is the speed from now on.
      rb->keptSpeed_ = speed;
      rb->speedDirty_ = false;
    } else if (rb->keptSpeed_ > 0.f && speed > 1e-6f && std::fabs(speed - rb->keptSpeed_) > 1e-6f * rb->keptSpeed_) {
      b->SetLinearVelocity((rb->keptSpeed_ / speed) * v);
    }
  }
}

void PhysicsWorld::WriteBodiesToTransforms() {
  for (BodyLink* link : simulated_) {
    if (!link->movable) continue;
    b2Body* b = link->body;
    if (!b->IsAwake()) continue;
    const b2Vec2 p = b->GetPosition();
    const float a = b->GetAngle();
    const bool moved = p.x != link->position.x || p.y != link->position.y;
    const bool turned = a != link->bodyAngle;
    if (!moved && !turned) continue;
    Transform& t = *link->transform;
    if (moved) {
      if (t.parent())
        t.SetPosition({p.x, p.y, t.position().z});
      else
        t.SetLocalPosition({p.x, p.y, t.localPosition().z});
      link->position = {p.x, p.y};
    }
    if (turned) {
      t.SetRotation(glm::angleAxis(a, glm::vec3(0.f, 0.f, 1.f)));
      link->bodyAngle = a;
      link->angleDegrees = t.eulerZ();
    }
    link->version = t.hierarchyVersion();
    if (!link->dynamic) MarkMoved(*link);
  }
}

// --- contacts Box2D does not report: non-dynamic triggers against non-dynamic colliders ---

void PhysicsWorld::TestStaticOverlaps() {
  for (size_t i = 0; i < overlapCandidates_.size(); ++i) {
    Collider2D* c = overlapCandidates_[i];
    if (!c) continue;
    c->overlapQueued_ = false;
    TestOverlapsOf(*c);
  }
  overlapCandidates_.clear();
}

void PhysicsWorld::TestOverlapsOf(Collider2D& collider) {
  b2Fixture* f = collider.fixture_;
  if (!f || !collider.isActiveAndEnabled()) return;
  b2Body* body = f->GetBody();
  if (!body->IsEnabled() || body->GetType() == b2_dynamicBody) return;
  ++overlapStamp_;
  b2AABB box;
  f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
  callbacks_->querying = &collider;
  world_->QueryAABB(callbacks_.get(), box);
  callbacks_->querying = nullptr;
  // Pairs of this collider not seen again have separated: a later overlap is a new entry.
  for (size_t i = 0; i < overlapPairs_.size();) {
    OverlapPair& p = overlapPairs_[i];
    if ((p.a == &collider || p.b == &collider) && p.stamp != overlapStamp_) {
      p = overlapPairs_.back();
      overlapPairs_.pop_back();
    } else {
      ++i;
    }
  }
}

void PhysicsWorld::ConsiderOverlap(Collider2D& self, b2Fixture& other) {
  Collider2D* o = ColliderOf(&other);
  b2Fixture* mine = self.fixture_;
  if (!o || o == &self || !mine) return;
  b2Body* mb = mine->GetBody();
  b2Body* ob = other.GetBody();
  if (ob == mb || ob->GetType() == b2_dynamicBody) return;  // dynamic pairs are Box2D's
  if (!mine->IsSensor() && !other.IsSensor()) return;
  if (!LayersCollide(self.layer_, o->layer_)) return;
  if (!b2TestOverlap(mine->GetShape(), 0, other.GetShape(), 0, mb->GetTransform(), ob->GetTransform())) return;
  for (OverlapPair& p : overlapPairs_) {
    if ((p.a == &self && p.b == o) || (p.a == o && p.b == &self)) {
      p.stamp = overlapStamp_;
      return;
    }
  }
  overlapPairs_.push_back({&self, o, overlapStamp_});
  events_.push_back({&self, o, true});
}

// --- events ---

void PhysicsWorld::OnBeginContact(b2Contact& contact) {
  b2Fixture* a = contact.GetFixtureA();
  b2Fixture* b = contact.GetFixtureB();
  PendingEvent e{ColliderOf(a), ColliderOf(b), a->IsSensor() || b->IsSensor()};
  if (!e.trigger && contact.GetManifold()->pointCount > 0) {
    b2WorldManifold m;
    contact.GetWorldManifold(&m);
    e.point = {m.points[0].x, m.points[0].y};
    e.normal = {-m.normal.x, -m.normal.y};  // Box2D's points from A to B
  }
  events_.push_back(e);
}

void PhysicsWorld::DeliverEvents() {
  // Handlers may switch colliders and objects off (or on), never add events: Box2D only
  // reports inside the step. Events of colliders destroyed meanwhile are cleared.
  for (size_t i = 0; i < events_.size(); ++i) {
    const PendingEvent e = events_[i];
    if (!e.a || !e.b) continue;
    if (!e.a->isActiveAndEnabled() || !e.b->isActiveAndEnabled()) continue;
    if (!DeliverSide(i, true)) continue;
    DeliverSide(i, false);
  }
  events_.clear();
}

bool PhysicsWorld::DeliverSide(size_t eventIndex, bool sideA) {
  Collider2D* self = sideA ? events_[eventIndex].a : events_[eventIndex].b;
  if (!self) return false;
  if (!self->isActiveAndEnabled()) return true;  // switched off by the other side's handler
  GameObject& own = self->gameObject();
  if (!SendToObject(own, eventIndex, sideA)) return false;
  self = sideA ? events_[eventIndex].a : events_[eventIndex].b;
  if (!self) return false;
  // The rigidbody's object hears about contacts of its child colliders too.
  Rigidbody2D* rb = self->attached_;
  if (rb && &rb->gameObject() != &own && self->isActiveAndEnabled())
    return SendToObject(rb->gameObject(), eventIndex, sideA);
  return true;
}

bool PhysicsWorld::SendToObject(GameObject& object, size_t eventIndex, bool sideA) {
  for (size_t k = 0;; ++k) {
    const PendingEvent& e = events_[eventIndex];
    if (!e.a || !e.b) return false;  // a collider of this event was destroyed by a handler
    if (!object.activeInHierarchy()) return true;
    const auto& components = object.components();
    if (k >= components.size()) return true;
    Component* c = components[k].get();
    if (!c->enabled()) continue;
    Collider2D* self = sideA ? e.a : e.b;
    Collider2D* other = sideA ? e.b : e.a;
    if (e.trigger) {
      c->OnTriggerEnter2D(*other);
    } else {
      const Collision2D collision{&other->gameObject(), other,   self,
                                  other->attached_,     e.point, sideA ? e.normal : -e.normal};
      c->OnCollisionEnter2D(collision);
    }
  }
}

// --- world-wide settings ---

namespace {
PhysicsWorld* CurrentWorld() {
  Engine* e = Engine::Current();
  return e ? &e->physics() : nullptr;
}
}  // namespace

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* w = CurrentWorld()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* w = CurrentWorld();
  return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

float Physics2D::velocityThreshold() {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->velocityThreshold() : 1.f;
}

void Physics2D::SetVelocityThreshold(float threshold) {
  if (PhysicsWorld* w = CurrentWorld()) w->SetVelocityThreshold(threshold);
}

ProjectilePath Physics2D::projectilePath() {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->projectilePath() : PhysicsWorld::DefaultProjectilePath();
}

void Physics2D::SetProjectilePath(ProjectilePath path) {
  PhysicsWorld::SetDefaultProjectilePath(path);
  if (PhysicsWorld* w = CurrentWorld()) w->SetProjectilePath(path);
}

}  // namespace zuno
