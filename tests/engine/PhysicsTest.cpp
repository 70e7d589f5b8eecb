/*
 * Tests the physics layer in fixed steps of 0.02 s, first for bodies simulated by Box2D, then for
 * projectiles moved by the engine's own swept path. Helpers build balls, boxes and walls, each
 * with a Contacts component that stores what its object hears. A test sets velocities or forces,
 * runs a known number of steps and compares positions, velocities and stored events. Distances
 * follow from the numbers: a ball at speed 9 covers 0.18 per step. The last test plays random
 * boards and checks the same rules after each step.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

// Records what its object hears from physics; optional hooks act inside the delivery.
struct Contacts : Component {
  std::vector<Collision2D> collisions;
  std::vector<Collider2D*> triggers;
  std::function<void(const Collision2D&)> onCollision;
  std::function<void(Collider2D&)> onTrigger;
  // The event is stored before the hook runs, so a hook that disables, destroys or inspects
  // something cannot lose it.
  void OnCollisionEnter2D(const Collision2D& c) override {
    collisions.push_back(c);
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter2D(Collider2D& other) override {
    triggers.push_back(&other);
    if (onTrigger) onTrigger(other);
  }
  // Tags are read when counting, through the stored pointers, so the objects counted must not have
  // been destroyed by then. The comparison adds 0 or 1 per event.
  int CollisionsWith(const std::string& tag) const {
    int n = 0;
    for (const auto& c : collisions) n += c.gameObject->CompareTag(tag);
    return n;
  }
  int TriggersWith(const std::string& tag) const {
    int n = 0;
    for (Collider2D* c : triggers) n += c->gameObject().CompareTag(tag);
    return n;
  }
};

// Plain pointers into the scene with no ownership. They dangle once the object is destroyed or the
// engine is replaced by FreshEngine.
struct Ball {
  GameObject* go;
  Rigidbody2D* rb;
  CircleCollider2D* collider;
  Contacts* log;
  glm::vec2 pos() const { return glm::vec2(go->transform().position()); }
};

struct Box {
  GameObject* go;
  BoxCollider2D* collider;
  Contacts* log;
};

constexpr int kBallLayer = 8;

class Physics : public EngineTest {
 protected:
  // Projectiles take the engine's swept path here whatever the environment asks for.
  void SetUp() override {
    // The default is changed before the base class sets up and put back after it has torn down, so
    // it stays the same for the whole life of the test's engine and does not leak into other
    // tests.
    previousPath_ = PhysicsWorld::DefaultProjectilePath();
    PhysicsWorld::SetDefaultProjectilePath(ProjectilePath::Swept);
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    PhysicsWorld::SetDefaultProjectilePath(previousPath_);
  }
  PhysicsWorld& world() { return engine->physics(); }
  // Calls the base versions directly. Going through this class's SetUp again would overwrite the
  // remembered path with the swept one, and the original setting could not be restored.
  void FreshEngine() {
    EngineTest::TearDown();
    EngineTest::SetUp();
  }

  // One fixed step per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Tick(Time::kFixedDeltaTime);
      ASSERT_EQ(engine->fixedStepsLastFrame(), 1);
    }
  }

  // A ball as the game builds it: template built inactive, then activated and given a speed.
  Ball MakeBall(glm::vec2 at, glm::vec2 velocity, int layer = 0, float radius = 0.1f, float mass = 1.f,
                const std::string& name = "ball") {
    // Built inactive so that mass, shape and material are set before activation. The velocity is
    // given afterwards.
    GameObject& o = scene().CreateInactiveObject(name);
    o.SetTag("Ball");
    o.SetLayer(layer);
    o.transform().SetPosition({at, 0.f});
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.SetMass(mass);
    rb.SetGravityScale(0.f);
    rb.SetBullet(true);
    rb.SetFixedRotation(true);
    auto& c = o.AddComponent<CircleCollider2D>();
    c.SetRadius(radius);
    // Full restitution and no friction let a bounce reverse the normal part of the velocity and
    // leave the rest alone, which is why tests can expect the speed to be unchanged.
    c.SetRestitution(1.f);
    c.SetFriction(0.f);
    auto& log = o.AddComponent<Contacts>();
    o.SetActive(true);
    rb.SetVelocity(velocity);
    return {&o, &rb, &c, &log};
  }

  // A ball as the game's templates make it: a keep-speed projectile of radius 0.1 and mass 1.
  Ball MakeProjectile(glm::vec2 at, glm::vec2 velocity, const std::string& name = "ball", int layer = kBallLayer) {
    GameObject& o = scene().CreateInactiveObject(name);
    o.SetTag("Ball");
    o.SetLayer(layer);
    o.transform().SetPosition({at, 0.f});
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.SetMass(1.f);
    rb.SetGravityScale(0.f);
    rb.SetBullet(true);
    rb.SetFixedRotation(true);
    rb.SetKeepSpeed(true);
    // Together with the keep-speed flag this is what sets these balls apart from those of
    // MakeBall: under the swept setting they get no Box2D body. The default layer differs as well.
    rb.SetProjectile(true);
    auto& c = o.AddComponent<CircleCollider2D>();
    c.SetRadius(0.1f);
    c.SetRestitution(1.f);
    c.SetFriction(0.f);
    auto& log = o.AddComponent<Contacts>();
    o.SetActive(true);
    rb.SetVelocity(velocity);
    return {&o, &rb, &c, &log};
  }

  // Without a rigidbody of its own the box is static. Its position is given in world space even
  // when it has a parent.
  Box MakeBox(const std::string& name, const std::string& tag, glm::vec2 at, glm::vec2 size, bool trigger = false,
              GameObject* parent = nullptr) {
    GameObject& o = scene().CreateObject(name, parent);
    o.SetTag(tag);
    o.transform().SetPosition({at, 0.f});
    auto& c = o.AddComponent<BoxCollider2D>();
    c.SetSize(size);
    c.SetTrigger(trigger);
    auto& log = o.AddComponent<Contacts>();
    return {&o, &c, &log};
  }

  // Static walls around the box [-hw, hw] x [-hh, hh].
  void MakeWalls(float hw, float hh) {
    // The centres lie half a thickness outside the field, so the inner faces fall exactly on hw
    // and hh: with hw = 1 the right wall spans 1 to 1.5. The extra length makes the walls overlap
    // at the corners and leaves no gap there.
    constexpr float t = 0.5f;
    MakeBox("left", "Wall", {-hw - t / 2, 0.f}, {t, 2 * hh + 2 * t});
    MakeBox("right", "Wall", {hw + t / 2, 0.f}, {t, 2 * hh + 2 * t});
    MakeBox("top", "Wall", {0.f, hh + t / 2}, {2 * hw + 2 * t, t});
    MakeBox("bottom", "Wall", {0.f, -hh - t / 2}, {2 * hw + 2 * t, t});
  }

 private:
  ProjectilePath previousPath_ = ProjectilePath::Swept;
};

// Unit vector for an angle counted counter-clockwise from the positive x axis.
glm::vec2 Direction(float degrees) {
  const float r = glm::radians(degrees);
  return {std::cos(r), std::sin(r)};
}

// --- motion ---

struct ForceCase {
  float mass;
  float radius;
  float aimDegrees;
};

TEST(PhysicsWorldTest, ANewWorldIsEmptyAfterItsBroadPhaseIsMadeReady) {
  // The world grows Box2D's list of moved proxies when it is made, with a proxy of its own that
  // must be gone before anything else is made.
  PhysicsWorld world;
  b2World& box2d = world.world();
  EXPECT_EQ(box2d.GetBodyCount(), 0);
  EXPECT_EQ(box2d.GetProxyCount(), 0);
  EXPECT_EQ(box2d.GetTreeHeight(), 0);
  EXPECT_EQ(box2d.GetContactCount(), 0);
  // Two overlapping boxes, one of them moving, meet in the first step as in any world.
  b2BodyDef still;
  // Half extents of 0.5 make unit boxes, so centres 0.5 apart overlap. Box2D copies the shape into
  // the fixture, which is why one local shape serves both bodies.
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  box2d.CreateBody(&still)->CreateFixture(&box, 0.f);
  b2BodyDef moving;
  moving.type = b2_dynamicBody;
  moving.position.Set(0.5f, 0.f);
  box2d.CreateBody(&moving)->CreateFixture(&box, 1.f);
  EXPECT_EQ(box2d.GetProxyCount(), 2);
  box2d.Step(1.f / 60.f, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
  // Box2D pairs new fixtures when it steps, so the contact exists only after the first Step.
  EXPECT_EQ(box2d.GetContactCount(), 1);
  EXPECT_EQ(box2d.GetBodyCount(), 2);
}

TEST_F(Physics, AddForceActsForOneStepGivingForceTimesStepOverMass) {
  for (const ForceCase& fc : {ForceCase{1.f, 0.1f, 0.f}, ForceCase{0.5f, 0.1f, 30.f}, ForceCase{2.5f, 0.5f, 135.f}}) {
    SCOPED_TRACE("mass " + std::to_string(fc.mass) + " radius " + std::to_string(fc.radius));
    Ball b = MakeBall({0.f, 0.f}, {0.f, 0.f}, 0, fc.radius, fc.mass);
    // As the launch does: turn the ball, push along its right axis.
    b.go->transform().SetLocalRotationZ(fc.aimDegrees);
    b.rb->AddForce(450.f * glm::vec2(b.go->transform().right()));
    Steps(1);
    // Force times step over mass: 9 for mass 1, 18 for mass 0.5 and 3.6 for mass 2.5. The new
    // velocity already moves the ball within the same step, by 0.18 in the first case.
    const float expected = 450.f * 0.02f / fc.mass;
    EXPECT_NEAR(glm::length(b.rb->velocity()), expected, 1e-3f * expected);
    EXPECT_NEAR(glm::dot(glm::normalize(b.rb->velocity()), Direction(fc.aimDegrees)), 1.f, 1e-5f);
    EXPECT_NEAR(glm::length(b.pos()), expected * 0.02f, 1e-4f) << "moved during the push step";
    Steps(5);
    EXPECT_NEAR(glm::length(b.rb->velocity()), expected, 1e-3f * expected) << "the force is gone after one step";
    EXPECT_NEAR(b.rb->rotation(), fc.aimDegrees, 1e-3f) << "fixed rotation keeps the aim";
    // The next ball starts at the same point and on the same layer, so this one has to be gone
    // first.
    GameObject::Destroy(b.go);
    Steps(1);
  }
}

TEST_F(Physics, BallsKeepTheirSpeedOverHundredsOfBounces) {
  MakeWalls(1.f, 1.f);
  std::vector<Ball> balls;
  for (float deg : {37.f, 61.f, 103.f, 200.f}) balls.push_back(MakeBall({0.f, 0.f}, 9.f * Direction(deg), kBallLayer));
  // The balls start on top of each other, so their layer must ignore itself before the first step
  // is run.
  Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer, true);

  float worst = 0.f;
  for (int i = 0; i < 3000; ++i) {
    Steps(1);
    for (const Ball& b : balls) {
      worst = std::max(worst, std::fabs(glm::length(b.rb->velocity()) - 9.f));
      ASSERT_LT(std::fabs(b.pos().x), 1.f);
      ASSERT_LT(std::fabs(b.pos().y), 1.f);
    }
  }
  EXPECT_LT(worst, 1e-3f);
  for (const Ball& b : balls) {
    // In 60 s a ball flies 540 units between faces that leave its centre 1.8 to travel. At 103
    // degrees, the least favourable angle, that gives about 360 wall hits over both axes, so 300
    // is a bound each of them passes.
    EXPECT_GE(b.log->CollisionsWith("Wall"), 300);
    EXPECT_EQ(b.log->CollisionsWith("Ball"), 0);
  }
}

TEST_F(Physics, SettingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  Ball b = MakeBall({0.f, 0.f}, {9.f, 0.f});
  Steps(1);
  EXPECT_NEAR(b.pos().x, 0.18f, 1e-5f);
  b.go->transform().SetPosition({-1.f, 2.f, 0.5f});
  b.go->transform().SetLocalRotationZ(90.f);
  Steps(1);
  // One more step of 0.18 from the new place. The turn to 90 degrees does not bend the flight, as
  // the velocity is held in world space.
  EXPECT_NEAR(b.pos().x, -1.f + 0.18f, 1e-5f);
  EXPECT_NEAR(b.pos().y, 2.f, 1e-5f);
  EXPECT_FLOAT_EQ(b.go->transform().position().z, 0.5f) << "z is the transform's own";
  EXPECT_NEAR(b.rb->rotation(), 90.f, 1e-3f);
  EXPECT_NEAR(b.rb->velocity().x, 9.f, 1e-5f);
}

// --- layers ---

TEST_F(Physics, BallLayerThatIgnoresItselfLetsBallsThroughButNotPastBricks) {
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore ? "ball layer ignores itself" : "ball layer collides with itself");
    // Each setting starts from a new engine, so neither the balls nor the layer rule of the
    // previous round remain.
    FreshEngine();
    Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer, ignore);
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(kBallLayer, kBallLayer), ignore);

    Ball a = MakeBall({-1.f, 0.f}, {9.f, 0.f}, kBallLayer, 0.1f, 1.f, "a");
    Ball b = MakeBall({1.f, 0.f}, {-9.f, 0.f}, kBallLayer, 0.1f, 1.f, "b");
    Ball c = MakeBall({0.f, -2.f}, {0.f, 9.f}, kBallLayer, 0.1f, 1.f, "c");
    Box brick = MakeBox("brick", "Brick", {0.f, -1.f}, {0.8f, 0.4f});
    Steps(20);  // 0.4 s: a and b meet at 0.11 s; c reaches the brick at 0.08 s

    EXPECT_EQ(c.log->CollisionsWith("Brick"), 1);
    EXPECT_LT(c.rb->velocity().y, -8.9f) << "bounced off the brick";
    EXPECT_EQ(brick.log->CollisionsWith("Ball"), 1);
    if (ignore) {
      EXPECT_EQ(a.log->collisions.size(), 0u);
      EXPECT_NEAR(a.rb->velocity().x, 9.f, 1e-4f);
      // Undisturbed, the ball covers 3.6 in 20 steps and ends near 2.6; after a bounce it would be
      // on the left instead.
      EXPECT_GT(a.pos().x, 2.f) << "passed through b";
      EXPECT_LT(b.pos().x, -2.f);
    } else {
      EXPECT_EQ(a.log->CollisionsWith("Ball"), 1);
      EXPECT_EQ(b.log->CollisionsWith("Ball"), 1);
      EXPECT_LT(a.rb->velocity().x, -8.9f);
    }
  }
}

TEST_F(Physics, ALayerChangedInPlayTakesEffect) {
  Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer, true);
  Ball a = MakeBall({-1.f, 0.f}, {9.f, 0.f}, 0, 0.1f, 1.f, "a");
  Ball b = MakeBall({1.f, 0.f}, {-9.f, 0.f}, 0, 0.1f, 1.f, "b");
  // After two steps the balls stand at -0.64 and 0.64, still apart. The layer change must
  // therefore reach bodies already in the simulation, before they meet.
  Steps(2);
  a.go->SetLayer(kBallLayer);
  b.go->SetLayer(kBallLayer);
  Steps(20);
  EXPECT_TRUE(a.log->collisions.empty());
  EXPECT_GT(a.pos().x, 2.f);
}

// --- contact events ---

TEST_F(Physics, ContactEventsArriveAfterTheStepWithTheOtherObject) {
  Ball ball = MakeBall({-1.f, 0.f}, {9.f, 0.f});
  Box brick = MakeBox("brick", "Brick", {0.5f, 0.f}, {0.8f, 0.8f});
  Rigidbody2D* spawned = nullptr;
  bool lockedInHandler = true;
  // The two start out different, and the lock flag starts as true, so the checks further down fail
  // if the handler never runs.
  glm::vec2 transformAtHit{0.f}, bodyAtHit{1.f};
  ball.log->onCollision = [&](const Collision2D&) {
    lockedInHandler = world().IsLocked();
    transformAtHit = ball.pos();
    bodyAtHit = ball.rb->position();
    // Bodies may be created and taken out here: the step is over.
    GameObject& o = scene().CreateObject("spawned");
    o.transform().SetPosition({0.f, 3.f, 0.f});
    spawned = &o.AddComponent<Rigidbody2D>();
    o.AddComponent<CircleCollider2D>().SetRadius(0.1f);
    spawned->SetVelocity({0.f, 5.f});
    brick.go->SetActive(false);
  };
  // The ball touches the face at x = 0.1 when its centre is at 0, during the sixth step. The steps
  // that remain give the body made in the handler time to move.
  Steps(10);

  ASSERT_EQ(ball.log->collisions.size(), 1u);
  const Collision2D& hit = ball.log->collisions[0];
  EXPECT_EQ(hit.gameObject, brick.go);
  EXPECT_EQ(hit.gameObject->tag(), "Brick");
  EXPECT_EQ(hit.collider, brick.collider);
  EXPECT_EQ(hit.otherCollider, ball.collider);
  EXPECT_EQ(hit.rigidbody, nullptr) << "the brick has no rigidbody of its own";
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-4f) << "the brick's face, pointing at the ball";
  EXPECT_NEAR(hit.normal.y, 0.f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 0.1f, 0.02f) << "on the brick's left face (Box2D adds its skin)";
  EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
  EXPECT_FALSE(lockedInHandler);
  EXPECT_EQ(transformAtHit, bodyAtHit) << "transforms are written back before events";

  // The ball's handler deactivates the brick, so whether the brick hears the same contact depends
  // on which side is told first. Either result is accepted.
  EXPECT_LE(brick.log->collisions.size(), 1u);
  EXPECT_FALSE(brick.collider->IsSimulated()) << "taken out from inside the handler";
  ASSERT_NE(spawned, nullptr);
  EXPECT_TRUE(spawned->IsSimulated());
  EXPECT_GT(spawned->position().y, 3.3f) << "a body created in a handler moves";
}

TEST_F(Physics, BothSidesHearAContactWithEachOther) {
  Ball ball = MakeBall({-1.f, 0.f}, {9.f, 0.f});
  Box brick = MakeBox("brick", "Brick", {0.5f, 0.f}, {0.8f, 0.8f});
  Steps(10);
  ASSERT_EQ(brick.log->collisions.size(), 1u);
  EXPECT_EQ(brick.log->collisions[0].gameObject, ball.go);
  EXPECT_EQ(brick.log->collisions[0].rigidbody, ball.rb);
  // Each side receives the contact from its own point of view: the normal is turned round, and
  // otherCollider is the listener's own collider.
  EXPECT_NEAR(brick.log->collisions[0].normal.x, 1.f, 1e-4f) << "the ball's side, pointing at the brick";
  EXPECT_EQ(brick.log->collisions[0].otherCollider, brick.collider);
  EXPECT_EQ(ball.log->CollisionsWith("Brick"), 1);
}

TEST_F(Physics, AnEventIsSkippedWhenAnEarlierOneSwitchedItsColliderOff) {
  // Two balls reach a one-point brick in the same step: only the first contact counts.
  Ball left = MakeBall({-1.f, 0.f}, {9.f, 0.f}, kBallLayer, 0.1f, 1.f, "left");
  Ball right = MakeBall({1.f, 0.f}, {-9.f, 0.f}, kBallLayer, 0.1f, 1.f, "right");
  Box brick = MakeBox("brick", "Brick", {0.f, 0.f}, {0.4f, 0.4f});
  int hits = 0;
  brick.log->onCollision = [&](const Collision2D&) {
    ++hits;
    brick.collider->SetEnabled(false);
  };
  // Both balls have 0.7 to fly before they touch the brick, so they arrive together in the fourth
  // step. The contact handled second must be dropped, for its ball as well as for the brick.
  Steps(10);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(left.log->collisions.size() + right.log->collisions.size(), 1u);
}

// --- triggers ---

TEST_F(Physics, BallThroughAStaticTriggerEntersOnBothSidesAndFliesOn) {
  Ball ball = MakeBall({-1.5f, 0.f}, {9.f, 0.f});
  GameObject& pickup = scene().CreateObject("pickup");
  pickup.SetTag("Star");
  auto& area = pickup.AddComponent<CircleCollider2D>();
  area.SetRadius(0.3f);
  area.SetTrigger(true);
  auto& log = pickup.AddComponent<Contacts>();
  Steps(30);

  ASSERT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(log.triggers[0], ball.collider);
  EXPECT_TRUE(log.triggers[0]->gameObject().CompareTag("Ball"));
  ASSERT_EQ(ball.log->triggers.size(), 1u);
  EXPECT_EQ(ball.log->triggers[0], &area);
  EXPECT_TRUE(ball.log->collisions.empty());
  EXPECT_NEAR(ball.rb->velocity().x, 9.f, 1e-5f);
  EXPECT_NEAR(ball.rb->velocity().y, 0.f, 1e-5f);
  // Thirty steps cover 5.4 units, from -1.5 to 3.9, if nothing slows the ball.
  EXPECT_GT(ball.pos().x, 2.f);
}

TEST_F(Physics, ARestingBallPlacedOnATriggerEntersIt) {
  Ball ball = MakeBall({-2.f, 0.f}, {0.f, 0.f});
  GameObject& pickup = scene().CreateObject("pickup");
  auto& area = pickup.AddComponent<CircleCollider2D>();
  area.SetRadius(0.3f);
  area.SetTrigger(true);
  auto& log = pickup.AddComponent<Contacts>();
  // One second without motion, longer than the half second after which Box2D by default puts a
  // resting body to sleep. The teleport that follows has to produce the entry even for a sleeping
  // body.
  Steps(50);
  EXPECT_FALSE(ball.rb->IsAwake()) << "fell asleep at rest";
  ball.go->transform().SetPosition({0.f, 0.f, 0.f});
  Steps(2);
  EXPECT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(ball.log->triggers.size(), 1u);
}

enum class Slide { ParentTransform, KinematicTransform, KinematicMovePosition };

// The pickup is moved in three ways: through its parent, by its own transform, and by
// MovePosition. Box2D by itself makes no contacts between two bodies when neither is dynamic, so
// entries between such a trigger and a static floor are checked for each way separately.
TEST_F(Physics, NonDynamicTriggerMovedOntoTheStaticFloorEntersOncePerEntry) {
  for (Slide how : {Slide::ParentTransform, Slide::KinematicTransform, Slide::KinematicMovePosition}) {
    SCOPED_TRACE(static_cast<int>(how));
    FreshEngine();

    Box floor = MakeBox("floor", "Floor", {0.f, -3.6f}, {6.f, 0.2f});
    GameObject& square = scene().CreateObject("square");
    square.transform().SetPosition({0.f, -2.5f, 0.f});
    GameObject& pickup = scene().CreateObject("bonus", &square);
    Rigidbody2D* rb = nullptr;
    if (how != Slide::ParentTransform) {
      rb = &pickup.AddComponent<Rigidbody2D>();
      rb->SetBodyType(RigidbodyType2D::Kinematic);
    }
    auto& area = pickup.AddComponent<CircleCollider2D>();
    area.SetRadius(0.3f);
    area.SetTrigger(true);
    auto& log = pickup.AddComponent<Contacts>();

    // Slides down 0.05 per step, as a tween would, into the floor and on through it.
    auto slideTo = [&](float y) {
      switch (how) {
        case Slide::ParentTransform: square.transform().SetPosition({0.f, y, 0.f}); break;
        case Slide::KinematicTransform: pickup.transform().SetPosition({0.f, y, 0.f}); break;
        case Slide::KinematicMovePosition: rb->MovePosition({0.f, y}); break;
      }
    };
    float y = -2.5f;
    auto slide = [&](float to) {
      // Works in both directions. The last move is shortened so that it lands on the target, and
      // the small tolerance ends the loop despite rounding in y.
      const float dir = to < y ? -1.f : 1.f;
      while (dir * (to - y) > 1e-4f) {
        y += dir * std::min(0.05f, std::fabs(to - y));
        slideTo(y);
        Steps(1);
      }
    };
    // The floor's top is at -3.5 and the trigger's radius 0.3, so it touches from y = -3.2 on. The
    // remaining steps inside the floor must not add further entries.
    slide(-3.5f);
    EXPECT_EQ(log.TriggersWith("Floor"), 1);
    EXPECT_EQ(floor.log->TriggersWith("Untagged"), 1);
    EXPECT_EQ(floor.log->triggers.size(), 1u);
    EXPECT_EQ(floor.log->triggers[0], &area);

    // Going fully out ends the overlap, which is what makes the next way in count as a new entry.
    slide(-2.5f);  // out again
    slide(-3.4f);  // a second entry
    EXPECT_EQ(log.TriggersWith("Floor"), 2);
    EXPECT_EQ(floor.log->triggers.size(), 2u);

    // Switched off while sliding, switched on where it came to rest on the floor.
    slide(-2.5f);
    area.SetEnabled(false);
    // A disabled trigger slides in unheard, so the count stays at 2. Enabling it at rest has to
    // find the existing overlap without any movement.
    slide(-3.5f);
    EXPECT_EQ(log.TriggersWith("Floor"), 2);
    area.SetEnabled(true);
    Steps(2);
    EXPECT_EQ(log.TriggersWith("Floor"), 3);
    EXPECT_EQ(floor.log->triggers.size(), 3u);
  }
}

// --- activation ---

TEST_F(Physics, DeactivatedObjectLeavesTheSimulationAndReturns) {
  MakeBox("wall", "Wall", {2.f, 0.f}, {0.5f, 4.f});
  Ball ball = MakeBall({0.f, 0.f}, {9.f, 0.f}, 0, 0.1f, 1.f, "parked");
  Steps(2);
  const glm::vec2 parkedAt = ball.pos();
  const int simulated = world().simulatedBodyCount();
  ball.go->SetActive(false);
  EXPECT_EQ(world().simulatedBodyCount(), simulated - 1);
  ball.rb->AddForce({0.f, 1000.f});  // ignored while out

  // Another ball runs straight through where the inactive one stands.
  Ball runner = MakeBall({parkedAt.x, -1.f}, {0.f, 9.f}, 0, 0.1f, 1.f, "runner");
  Steps(20);
  // Exact equality is meant: an inactive ball is not moved at all, not even by rounding.
  EXPECT_EQ(ball.pos(), parkedAt);
  EXPECT_TRUE(runner.log->collisions.empty());
  EXPECT_TRUE(ball.log->collisions.empty());
  EXPECT_NEAR(runner.rb->velocity().y, 9.f, 1e-4f);

  ball.go->SetActive(true);
  // The earlier count included the ball but not the runner, so with the ball back there is one
  // body more.
  EXPECT_EQ(world().simulatedBodyCount(), simulated + 1);
  Steps(20);
  EXPECT_NEAR(ball.rb->velocity().y, 0.f, 1e-5f) << "the force given while inactive was dropped";
  // It resumes at 0.36 and touches the wall, whose face is at 1.75, when its centre reaches 1.65,
  // about seven steps later.
  EXPECT_EQ(ball.log->CollisionsWith("Wall"), 1) << "moves again with the velocity it had";
  EXPECT_LT(ball.rb->velocity().x, -8.9f);
}

struct DisableCase {
  const char* name;
  bool trigger;
};

TEST_F(Physics, DisabledColliderGetsNoContactsUntilEnabledAgain) {
  for (const DisableCase& dc : {DisableCase{"brick", false}, DisableCase{"pickup", true}}) {
    SCOPED_TRACE(dc.name);
    Box target = MakeBox(dc.name, "Brick", {0.f, 0.f}, {0.8f, 0.8f}, dc.trigger);
    target.collider->SetEnabled(false);
    Ball first = MakeBall({-1.f, 0.f}, {9.f, 0.f});
    Steps(20);
    EXPECT_TRUE(target.log->collisions.empty());
    EXPECT_TRUE(target.log->triggers.empty());
    EXPECT_TRUE(first.log->collisions.empty());
    // Twenty steps take the ball from -1 to about 2.6, straight across the target.
    EXPECT_GT(first.pos().x, 1.f) << "passed where the collider is";

    target.collider->SetEnabled(true);
    Ball second = MakeBall({-1.f, 0.f}, {9.f, 0.f});
    Steps(20);
    if (dc.trigger) {
      EXPECT_EQ(second.log->TriggersWith("Brick"), 1);
    } else {
      EXPECT_EQ(second.log->CollisionsWith("Brick"), 1);
      EXPECT_LT(second.rb->velocity().x, -8.9f);
    }
    // The first ball passed while the collider was off and must not receive a late event when it
    // is switched on.
    EXPECT_TRUE(first.log->collisions.empty() && first.log->triggers.empty());
    for (GameObject* o : {target.go, first.go, second.go}) GameObject::Destroy(o);
    Steps(1);
  }
}

// --- shapes ---

struct ShapeCase {
  const char* name;
  std::function<void(GameObject&)> build;  // puts a collider at the origin
  float surfaceX;                          // where its right side ends up
};

TEST_F(Physics, ShapesFollowTheirSizeOffsetAndTransformScale) {
  auto box = [](glm::vec2 size, glm::vec2 offset, glm::vec3 scale) {
    // Captures by value, because the returned function runs long after the helper's parameters are
    // gone.
    return [=](GameObject& o) {
      o.transform().SetLocalScale(scale);
      auto& c = o.AddComponent<BoxCollider2D>();
      c.SetSize(size);
      c.SetOffset(offset);
    };
  };
  const std::vector<ShapeCase> cases = {
      {"box", box({1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f, 1.f}), 0.5f},
      {"box scaled", box({1.f, 1.f}, {0.f, 0.f}, {2.f, 1.f, 1.f}), 1.f},
      {"box offset", box({1.f, 1.f}, {0.5f, 0.f}, {1.f, 1.f, 1.f}), 1.f},
      {"box rotated",
       [](GameObject& o) {
         o.transform().SetLocalRotationZ(90.f);
         o.AddComponent<BoxCollider2D>().SetSize({0.4f, 2.f});
       },
       1.f},
      {"circle under a scaled parent",
       [](GameObject& o) {
         // The child's radius of 0.25 is doubled by its parent's scale, which puts the right side
         // at 0.5. The scale has to come from the whole chain and not just from the collider's own
         // object.
         o.transform().SetLocalScale({2.f, 2.f, 1.f});
         GameObject& child = o.scene().CreateObject("child", &o);
         child.AddComponent<CircleCollider2D>().SetRadius(0.25f);
       },
       0.5f},
      {"triangle scaled",
       [](GameObject& o) {
         o.transform().SetLocalScale({1.5f, 1.5f, 1.f});
         o.AddComponent<PolygonCollider2D>().SetPoints({{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}});
       },
       0.6f},
  };
  for (const ShapeCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    GameObject& target = scene().CreateObject("target");
    sc.build(target);
    // Slow enough to sample the turning point closely; fast enough to bounce.
    Ball b = MakeBall({3.f, 0.f}, {-2.f, 0.f});
    // The turning point is found by sampling. The ball moves 0.04 per step, so the lowest sample
    // can miss the true one by that much, and the tolerance of 0.05 covers it. For the scaled box
    // it should turn near 1.1: the surface at 1 plus the radius.
    float closest = 10.f;
    for (int i = 0; i < 120; ++i) {
      Steps(1);
      closest = std::min(closest, b.pos().x);
    }
    EXPECT_NEAR(closest, sc.surfaceX + 0.1f, 0.05f);
    EXPECT_GT(b.rb->velocity().x, 1.9f) << "bounced back";
    // Target and ball are removed and a step is run, so the next shape starts in an empty field.
    GameObject::Destroy(&target);
    GameObject::Destroy(b.go);
    Steps(1);
  }
}

struct TriangleCase {
  const char* corner;
  std::vector<glm::vec2> points;
  glm::vec2 from;
  glm::vec2 velocity;
  glm::vec2 out;
};

TEST_F(Physics, TriangleBricksDeflectBallsAlongTheirSlantedSide) {
  constexpr float h = 0.4f;
  // The point lists wind in both directions: NW, NE and SE clockwise, SW counter-clockwise.
  // Colliders have to accept either.
  const std::vector<TriangleCase> cases = {
      {"NW", {{-h, h}, {h, h}, {-h, -h}}, {0.f, -1.5f}, {0.f, 9.f}, {1.f, 0.f}},
      {"NE", {{-h, h}, {h, h}, {h, -h}}, {0.f, -1.5f}, {0.f, 9.f}, {-1.f, 0.f}},
      {"SE", {{h, h}, {h, -h}, {-h, -h}}, {0.f, 1.5f}, {0.f, -9.f}, {-1.f, 0.f}},
      {"SW", {{-h, h}, {-h, -h}, {h, -h}}, {0.f, 1.5f}, {0.f, -9.f}, {1.f, 0.f}},
      {"NW from the right", {{-h, h}, {h, h}, {-h, -h}}, {1.5f, 0.f}, {-9.f, 0.f}, {0.f, -1.f}},
  };
  for (const TriangleCase& tc : cases) {
    SCOPED_TRACE(tc.corner);
    GameObject& brick = scene().CreateObject("brick");
    brick.SetTag("Brick");
    brick.AddComponent<PolygonCollider2D>().SetPoints(tc.points);
    Ball b = MakeBall(tc.from, tc.velocity);
    Steps(25);
    EXPECT_EQ(b.log->CollisionsWith("Brick"), 1);
    EXPECT_NEAR(glm::length(b.rb->velocity()), 9.f, 1e-3f);
    // A 45 degree side turns the flight by a right angle. For NW the outward normal is (0.707,
    // -0.707), so (0, 9) becomes (9, 0). A dot product above 0.999 allows a deviation of about 2.5
    // degrees.
    EXPECT_GT(glm::dot(glm::normalize(b.rb->velocity()), tc.out), 0.999f);
    GameObject::Destroy(&brick);
    GameObject::Destroy(b.go);
    Steps(1);
  }
}

// --- attachment ---

TEST_F(Physics, CollidersAttachToTheNearestRigidbody) {
  MakeBox("wall", "Wall", {2.f, 0.f}, {0.5f, 4.f});

  // A child collider rides on its parent's body; both objects hear the contact.
  GameObject& carrier = scene().CreateObject("carrier");
  // The parent has the body but no collider, and the child has the collider but no body. The
  // search for a body therefore has to go up the hierarchy.
  auto& rb = carrier.AddComponent<Rigidbody2D>();
  auto& carrierLog = carrier.AddComponent<Contacts>();
  GameObject& hull = scene().CreateObject("hull", &carrier);
  hull.transform().SetLocalPosition({0.5f, 0.f, 0.f});
  auto& hullCollider = hull.AddComponent<CircleCollider2D>();
  hullCollider.SetRadius(0.2f);
  hullCollider.SetRestitution(1.f);
  auto& hullLog = hull.AddComponent<Contacts>();
  rb.SetVelocity({9.f, 0.f});
  EXPECT_EQ(hullCollider.attachedRigidbody(), &rb);

  // A collider added before its rigidbody moves over to it.
  GameObject& late = scene().CreateObject("late");
  late.transform().SetPosition({0.f, 1.f, 0.f});
  auto& lateCollider = late.AddComponent<CircleCollider2D>();
  lateCollider.SetRadius(0.1f);
  EXPECT_EQ(lateCollider.attachedRigidbody(), nullptr);
  auto& lateRb = late.AddComponent<Rigidbody2D>();
  lateRb.SetVelocity({9.f, 0.f});
  // The collider had no body until the line before, so adding the rigidbody must re-attach
  // colliders that already exist.
  EXPECT_EQ(lateCollider.attachedRigidbody(), &lateRb);
  auto& lateLog = late.AddComponent<Contacts>();

  Steps(25);
  EXPECT_EQ(hullLog.CollisionsWith("Wall"), 1);
  EXPECT_EQ(carrierLog.CollisionsWith("Wall"), 1);
  EXPECT_LT(rb.velocity().x, 0.f);
  // The hull keeps its offset, since it is carried by the parent's body and does not move on its
  // own.
  EXPECT_NEAR(hull.transform().position().x - carrier.transform().position().x, 0.5f, 1e-4f);
  EXPECT_EQ(lateLog.CollisionsWith("Wall"), 1) << "the late collider moved with its body";
}

// --- projectiles: the engine's swept path ---

// Distance from p to a convex outline (negative inside), independent of the engine's own.
float OutlineDistance(glm::vec2 p, const std::vector<glm::vec2>& pts) {
  bool inside = true;
  float best = 1e9f, deepest = -1e9f;
  const size_t n = pts.size();
  float area = 0.f;
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2 a = pts[i], b = pts[(i + 1) % n];
    // Twice the signed area: positive for counter-clockwise points, for which (e.y, -e.x) points
    // outwards. For clockwise points the normal is flipped below.
    area += a.x * b.y - a.y * b.x;
  }
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2 a = pts[i], b = pts[(i + 1) % n];
    const glm::vec2 e = b - a;
    glm::vec2 out = glm::normalize(glm::vec2(e.y, -e.x));
    if (area < 0.f) out = -out;
    const float side = glm::dot(p - a, out);
    if (side > 0.f) inside = false;
    deepest = std::max(deepest, side);
    // Clamping keeps the nearest point on the edge itself, so beyond its ends the distance is
    // taken to a corner.
    const float u = std::clamp(glm::dot(p - a, e) / glm::dot(e, e), 0.f, 1.f);
    best = std::min(best, glm::length(p - (a + u * e)));
  }
  return inside ? deepest : best;
}

struct BounceCase {
  const char* name;
  std::function<Collider2D&(GameObject&)> build;  // the target, at the origin unless it moves itself
  glm::vec2 from;
  glm::vec2 velocity;
  glm::vec2 out;     // velocity after the bounce
  glm::vec2 normal;  // the target's surface normal where it is touched
  glm::vec2 point;   // where it is touched
};

TEST_F(Physics, ProjectilesReflectExactlyOffFacesCornersSlantsAndCircles) {
  auto box = [](float degrees) {
    return [=](GameObject& o) -> Collider2D& {
      o.transform().SetLocalRotationZ(degrees);
      auto& c = o.AddComponent<BoxCollider2D>();
      c.SetSize({0.8f, 0.8f});
      return c;
    };
  };
  // s is half the square root of two, the component of a unit vector at 45 degrees. For the
  // triangle the ball's centre lies 0.1 from the slant along (s, -s), which puts the point touched
  // at -0.1 s on both axes.
  constexpr float h = 0.4f, s = 0.70710678f;
  const glm::vec2 diagonal = 9.f * glm::vec2(s, s);
  const std::vector<BounceCase> cases = {
      {"face head-on", box(0.f), {-1.5f, 0.f}, {9.f, 0.f}, {-9.f, 0.f}, {-1.f, 0.f}, {-0.4f, 0.f}},
      {"face at a slant", box(0.f), {-1.5f, -0.3f}, {9.f, 2.f}, {-9.f, 2.f}, {-1.f, 0.f}, {-0.4f, -0.3f + 2.f / 9.f}},
      {"top face from above", box(0.f), {0.2f, 1.5f}, {0.f, -9.f}, {0.f, 9.f}, {0.f, 1.f}, {0.2f, 0.4f}},
      {"corner straight on", box(0.f), {-1.5f, -1.5f}, diagonal, -diagonal, {-s, -s}, {-0.4f, -0.4f}},
      {"face of a turned box", box(45.f), {-0.5f * s, 1.5f}, {0.f, -9.f}, {-9.f, 0.f}, {-s, s}, {-0.4f * s, 0.4f * s}},
      {"slanted side of a triangle",
       [](GameObject& o) -> Collider2D& {
         auto& c = o.AddComponent<PolygonCollider2D>();
         c.SetPoints({{-h, h}, {h, h}, {-h, -h}});
         return c;
       },
       {0.f, -1.5f},
       {0.f, 9.f},
       {9.f, 0.f},
       {s, -s},
       {-0.1f * s, -0.1f * s}},
      {"wall",
       [](GameObject& o) -> Collider2D& {
         o.transform().SetPosition({3.f, 0.f, 0.f});
         auto& c = o.AddComponent<BoxCollider2D>();
         c.SetSize({2.f, 30.f});
         return c;
       },
       {0.f, 0.5f},
       {9.f, 0.f},
       {-9.f, 0.f},
       {-1.f, 0.f},
       {2.f, 0.5f}},
      {"floor as wide as a world, with a brick far off",
       [](GameObject& o) -> Collider2D& {
         o.transform().SetPosition({0.f, -3.f, 0.f});
         auto& c = o.AddComponent<BoxCollider2D>();
         c.SetSize({4000.f, 2.f});
         GameObject& far = o.scene().CreateObject("far", &o);
         far.transform().SetPosition({1500.f, 0.f, 0.f});
         far.AddComponent<BoxCollider2D>();
         return c;
       },
       {0.5f, 0.f},
       {0.f, -9.f},
       {0.f, 9.f},
       {0.f, 1.f},
       {0.5f, -2.f}},
      {"circle",
       [](GameObject& o) -> Collider2D& {
         auto& c = o.AddComponent<CircleCollider2D>();
         c.SetRadius(0.3f);
         return c;
       },
       {-1.5f, 0.f},
       {9.f, 0.f},
       {-9.f, 0.f},
       {-1.f, 0.f},
       {-0.3f, 0.f}},
  };
  for (const BounceCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    GameObject& target = scene().CreateObject("target");
    target.SetTag("Brick");
    Collider2D& targetCollider = bc.build(target);
    auto& targetLog = target.AddComponent<Contacts>();
    // Counted with the target in place, so that the comparison after making the ball shows just
    // what the ball adds.
    const int boxBodies = world().simulatedBodyCount();
    Ball b = MakeProjectile(bc.from, bc.velocity);
    EXPECT_EQ(world().simulatedBodyCount(), boxBodies) << "the ball has no Box2D body";
    Steps(25);

    ASSERT_EQ(b.log->collisions.size(), 1u);
    const Collision2D& hit = b.log->collisions[0];
    EXPECT_EQ(hit.gameObject, &target);
    // In the wide floor's case a child holds a second collider far away, so this also shows that
    // the hit names the right one.
    EXPECT_EQ(hit.collider, &targetCollider);
    EXPECT_EQ(hit.otherCollider, b.collider);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.normal.x, bc.normal.x, 1e-4f);
    EXPECT_NEAR(hit.normal.y, bc.normal.y, 1e-4f);
    // The tolerance is 0.0001, against 0.02 in the Box2D contact test above, because the swept
    // path meets the true outline without a skin.
    EXPECT_NEAR(hit.point.x, bc.point.x, 1e-4f);
    EXPECT_NEAR(hit.point.y, bc.point.y, 1e-4f);
    EXPECT_NEAR(b.rb->velocity().x, bc.out.x, 1e-4f);
    EXPECT_NEAR(b.rb->velocity().y, bc.out.y, 1e-4f);
    ASSERT_EQ(targetLog.collisions.size(), 1u);
    EXPECT_EQ(targetLog.collisions[0].gameObject, b.go);
    EXPECT_EQ(targetLog.collisions[0].rigidbody, b.rb);
    EXPECT_NEAR(targetLog.collisions[0].normal.x, -bc.normal.x, 1e-4f) << "the ball's side, pointing at the target";
    EXPECT_NEAR(targetLog.collisions[0].normal.y, -bc.normal.y, 1e-4f);
    EXPECT_TRUE(b.log->triggers.empty());
    GameObject::Destroy(&target);
    GameObject::Destroy(b.go);
    Steps(1);
  }
}

TEST_F(Physics, AProjectileMeetingTwoSurfacesInOneStepHearsBothAndTurnsBack) {
  // Into the inside corner of a wall and a floor: both are reached within the same step.
  Box wall = MakeBox("wall", "Wall", {1.5f, 0.f}, {1.f, 4.f});
  Box floor = MakeBox("floor", "Floor", {0.f, -1.5f}, {4.f, 1.f});
  const glm::vec2 v = 9.f * glm::normalize(glm::vec2(1.f, -1.f));
  // The centre starts 0.04 short of touching each surface. One step moves it about 0.127 along
  // each axis, so both are reached with most of the step left to fly.
  Ball b = MakeProjectile({1.f - 0.1f - 0.04f, -1.f + 0.1f + 0.04f}, v);
  Steps(1);
  EXPECT_EQ(b.log->CollisionsWith("Wall"), 1);
  EXPECT_EQ(b.log->CollisionsWith("Floor"), 1);
  EXPECT_EQ(wall.log->collisions.size(), 1u);
  EXPECT_EQ(floor.log->collisions.size(), 1u);
  EXPECT_NEAR(b.rb->velocity().x, -v.x, 1e-4f);
  EXPECT_NEAR(b.rb->velocity().y, -v.y, 1e-4f);
  EXPECT_LE(b.pos().x, 0.9f + 1e-4f);
  EXPECT_GE(b.pos().y, -0.9f - 1e-4f);
  // The rest of the step was flown back out of the corner.
  EXPECT_LT(b.pos().x, 0.9f - 0.05f);
  Steps(5);
  EXPECT_EQ(b.log->collisions.size(), 2u) << "no second entry while flying away";
}

TEST_F(Physics, ProjectilesEnterTriggersOncePerEntryIncludingOneTheyStartIn) {
  GameObject& pickup = scene().CreateObject("pickup");
  pickup.SetTag("Bonus");
  auto& area = pickup.AddComponent<CircleCollider2D>();
  area.SetRadius(0.3f);
  area.SetTrigger(true);
  auto& log = pickup.AddComponent<Contacts>();
  // A tiny trigger crossed within a single step still counts.
  GameObject& dot = scene().CreateObject("dot");
  dot.transform().SetPosition({0.f, 1.f, 0.f});
  auto& dotArea = dot.AddComponent<CircleCollider2D>();
  // The dot and the ball overlap only for y from about 0.954 to 1.046. The steps end at 0.9 and
  // 1.08, so a test of the end positions alone would miss the entry.
  dotArea.SetRadius(0.01f);
  dotArea.SetTrigger(true);
  auto& dotLog = dot.AddComponent<Contacts>();

  Ball b = MakeProjectile({0.1f, 0.f}, {0.f, 9.f});  // born inside the pickup
  Steps(1);
  ASSERT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(log.triggers[0], b.collider);
  EXPECT_EQ(log.triggers[0]->attachedRigidbody(), b.rb) << "pickups reach the ball's body through it";
  ASSERT_EQ(b.log->triggers.size(), 1u);
  EXPECT_EQ(b.log->triggers[0], &area);
  Steps(20);
  EXPECT_EQ(log.triggers.size(), 1u) << "still one entry while inside, and after leaving";
  EXPECT_EQ(dotLog.triggers.size(), 1u);
  EXPECT_TRUE(b.log->collisions.empty());
  EXPECT_NEAR(b.rb->velocity().y, 9.f, 1e-5f) << "triggers let it through";

  // Back in: a second entry. Switched off and on while inside: entered again, as a new area.
  b.go->transform().SetPosition({0.f, -1.f, 0.f});
  // Ten steps carry the ball from -1 to 0.8, through the pickup and out again, but not yet as far
  // as the dot.
  Steps(10);
  EXPECT_EQ(log.triggers.size(), 2u);
  b.rb->SetVelocity({0.f, 0.f});
  b.go->transform().SetPosition({0.f, 0.f, 0.f});
  Steps(2);
  EXPECT_EQ(log.triggers.size(), 3u) << "placed inside at rest";
  area.SetEnabled(false);
  // Off and on with no step in between still has to forget the earlier overlap, so the resting
  // ball enters a fourth time.
  area.SetEnabled(true);
  Steps(2);
  EXPECT_EQ(log.triggers.size(), 4u);
  Steps(5);
  EXPECT_EQ(log.triggers.size(), 4u);
}

TEST_F(Physics, ProjectilesSeeCollidersWhereTheStepLeavesThem) {
  // A brick put in the way by game code, a kinematic brick sliding in, and a trigger slid onto a
  // resting ball: each is met in the step that moved it.
  Box placed = MakeBox("placed", "Brick", {5.f, 5.f}, {0.8f, 0.8f});
  Ball first = MakeProjectile({-1.f, 0.f}, {9.f, 0.f}, "first");
  Steps(1);
  placed.go->transform().SetPosition({-0.3f, 0.f, 0.f});  // its face at -0.7: reached next step
  // The ball is at -0.82 and touches the new face when its centre is at -0.8. It flies 0.02
  // forward and the rest of the step back.
  Steps(1);
  EXPECT_EQ(first.log->CollisionsWith("Brick"), 1);
  EXPECT_LT(first.rb->velocity().x, 0.f);
  EXPECT_LE(first.pos().x, -0.8f + 1e-4f);

  GameObject& slider = scene().CreateObject("slider");
  slider.SetTag("Brick");
  slider.transform().SetPosition({3.f, 3.f, 0.f});
  auto& kinematic = slider.AddComponent<Rigidbody2D>();
  kinematic.SetBodyType(RigidbodyType2D::Kinematic);
  slider.AddComponent<BoxCollider2D>().SetSize({2.f, 0.2f});
  kinematic.SetVelocity({0.f, -5.f});
  Ball second = MakeProjectile({3.f, 1.f}, {0.f, 0.f}, "second");
  // The slider sinks 0.1 per step, reaches the ball after 18 of them and pushes it for the other
  // 12. The ball's centre then stays 0.2 below the slider's: half its height plus the radius.
  Steps(30);
  EXPECT_EQ(second.log->CollisionsWith("Brick"), 1) << "one entry while it is pushed along";
  EXPECT_NEAR(second.pos().y, slider.transform().position().y - 0.2f, 1e-3f) << "kept out of it";

  GameObject& square = scene().CreateObject("square");
  square.transform().SetPosition({-3.f, 2.f, 0.f});
  GameObject& pickup = scene().CreateObject("pickup", &square);
  auto& area = pickup.AddComponent<CircleCollider2D>();
  area.SetRadius(0.3f);
  area.SetTrigger(true);
  auto& log = pickup.AddComponent<Contacts>();
  Ball resting = MakeProjectile({-3.f, 0.f}, {0.f, 0.f}, "resting");
  // Contact begins when the pickup is 0.4 above the ball. The remaining steps, down to the same
  // point, must not count as further entries, nor move the ball.
  for (float y = 2.f; y > 0.f; y -= 0.05f) {
    square.transform().SetPosition({-3.f, y, 0.f});
    Steps(1);
  }
  EXPECT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(resting.log->triggers.size(), 1u);
  EXPECT_EQ(resting.pos(), glm::vec2(-3.f, 0.f));
}

TEST_F(Physics, ABrickSwitchedOffByTheFirstOfTwoHitsInAStepTakesOneAndLetsLaterBallsThrough) {
  Box brick = MakeBox("brick", "Brick", {0.f, 0.f}, {0.4f, 0.4f});
  int hits = 0;
  brick.log->onCollision = [&](const Collision2D&) {
    ++hits;
    brick.collider->SetEnabled(false);
  };
  Ball left = MakeProjectile({-1.f, 0.f}, {9.f, 0.f}, "left");
  Ball right = MakeProjectile({1.f, 0.f}, {-9.f, 0.f}, "right");
  // Each ball has 0.7 to fly, so both arrive in the fourth step. Hits within a step are therefore
  // handled one after another, and the second has to notice that the brick is already off.
  Steps(10);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(left.log->collisions.size() + right.log->collisions.size(), 1u);
  Ball later = MakeProjectile({0.f, -1.f}, {0.f, 9.f}, "later");
  Steps(20);
  EXPECT_TRUE(later.log->collisions.empty());
  EXPECT_GT(later.pos().y, 1.f) << "flew through where the brick was";
}

TEST_F(Physics, ProjectilesKeepTheRulesOfForcesLayersActivationAndTheSwitch) {
  MakeBox("brick", "Brick", {0.f, 2.f}, {0.8f, 0.4f});
  // A push acts over one step: force x step / mass, as the launch and the spring expect.
  Ball b = MakeProjectile({0.f, 0.f}, {0.f, 0.f});
  b.rb->AddForce({0.f, 450.f});
  Steps(1);
  EXPECT_NEAR(b.rb->velocity().y, 9.f, 1e-5f);
  EXPECT_NEAR(b.pos().y, 0.18f, 1e-5f) << "moved within the push's step";
  // The spring: stopped, then pushed another way.
  b.rb->SetVelocity({0.f, 0.f});
  b.rb->AddForce(450.f * Direction(200.f));
  Steps(1);
  EXPECT_NEAR(glm::length(b.rb->velocity()), 9.f, 1e-4f);
  EXPECT_GT(glm::dot(glm::normalize(b.rb->velocity()), Direction(200.f)), 0.99999f);
  // A push added to the flight, as the stuck detector does: the new speed is kept from then on.
  b.rb->SetVelocity({9.f, 0.f});
  // With the keep-speed flag the push must not be scaled back to the old speed: 9 and -9 together
  // give about 12.7, and that becomes the speed to keep.
  b.rb->AddForce({0.f, -450.f});
  Steps(1);
  EXPECT_NEAR(b.rb->velocity().x, 9.f, 1e-4f);
  EXPECT_NEAR(b.rb->velocity().y, -9.f, 1e-4f);
  // Moved by position over one step, its own velocity untouched.
  b.rb->MovePosition({-1.f, -1.f});
  // The body travels to the given place within this one step, and its velocity does not add to the
  // move.
  Steps(1);
  EXPECT_NEAR(b.pos().x, -1.f, 1e-5f);
  EXPECT_NEAR(b.pos().y, -1.f, 1e-5f);
  EXPECT_NEAR(b.rb->velocity().x, 9.f, 1e-4f);
  GameObject::Destroy(b.go);

  // Put in play on a layer that ignores the brick's, it flies through it.
  Ball ghost = MakeProjectile({0.f, 1.f}, {0.f, 9.f}, "ghost", 0);
  Physics2D::IgnoreLayerCollision(3, 0, true);
  Steps(1);
  // After one step the ball is at 1.18 and would touch the brick at 1.7. The change of layer has
  // to count for a ball already in flight.
  ghost.go->SetLayer(3);
  Steps(20);
  EXPECT_TRUE(ghost.log->collisions.empty());
  EXPECT_GT(ghost.pos().y, 3.f);
  // The rule is put back, so the rest of the test runs with layers 3 and 0 colliding again.
  Physics2D::IgnoreLayerCollision(3, 0, false);
  GameObject::Destroy(ghost.go);

  // Inactive: out of the world, velocity kept, pushes dropped.
  Ball parked = MakeProjectile({2.f, 0.f}, {0.f, 9.f}, "parked");
  parked.go->SetActive(false);
  parked.rb->AddForce({1000.f, 0.f});
  EXPECT_FALSE(parked.rb->IsSimulated());
  Steps(5);
  EXPECT_EQ(parked.pos(), glm::vec2(2.f, 0.f));
  parked.go->SetActive(true);
  Steps(1);
  EXPECT_NEAR(parked.rb->velocity().x, 0.f, 1e-6f);
  // Exactly one step of 0.18 from where it was parked: the old velocity returns, and the five
  // steps spent inactive are not made up.
  EXPECT_NEAR(parked.pos().y, 0.18f, 1e-5f);
  GameObject::Destroy(parked.go);
  Steps(1);

  // Handed to Box2D by the switch: a body of its own there, and the same bounce.
  for (ProjectilePath path : {ProjectilePath::Box2D, ProjectilePath::Swept}) {
    SCOPED_TRACE(path == ProjectilePath::Box2D ? "Box2D" : "swept");
    // The path is chosen before the ball is made. A ball under Box2D adds one simulated body and a
    // swept one adds none, while both must bounce off the brick once.
    Physics2D::SetProjectilePath(path);
    const int bodies = world().simulatedBodyCount();
    Ball ball = MakeProjectile({0.f, 0.f}, {0.f, 9.f}, "switched");
    EXPECT_EQ(world().simulatedBodyCount(), bodies + (path == ProjectilePath::Box2D ? 1 : 0));
    Steps(20);
    EXPECT_EQ(ball.log->CollisionsWith("Brick"), 1);
    EXPECT_NEAR(ball.rb->velocity().y, -9.f, 1e-3f);
    GameObject::Destroy(ball.go);
    Steps(1);
  }
}

// Many random shots into random boards of the game's shape: square and triangular bricks that
// break, springs, walls all round. No ball leaves the field, none overlaps a brick, and every
// ball keeps the speed its push gave it.
TEST_F(Physics, RandomShotsStayInTheFieldOutOfTheBricksAndAtTheirSpeed) {
  // The field is seven cells wide, so the side walls face each other at 2.9225 either way. The
  // wall boxes are 2 thick with centres 1 outside, which puts their faces exactly on these limits.
  constexpr float kCell = 0.835f, kHalfWidth = 3.5f * kCell, kTop = 5.0775f, kFloor = -3.6f, kR = 0.1f;
  constexpr float h = 0.4f;
  const std::vector<std::vector<glm::vec2>> outlines = {{{-h, -h}, {h, -h}, {h, h}, {-h, h}},
                                                        {{-h, h}, {h, h}, {-h, -h}},
                                                        {{-h, h}, {h, h}, {h, -h}},
                                                        {{h, h}, {h, -h}, {-h, -h}},
                                                        {{-h, h}, {-h, -h}, {h, -h}}};
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("board " + std::to_string(seed));
    FreshEngine();
    std::mt19937 rng(seed);
    // Layout, shots and springs draw from one generator seeded with the board's number, so the
    // order of these draws is part of what makes a board repeatable.
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    MakeBox("left", "Wall", {-kHalfWidth - 1.f, 0.f}, {2.f, 30.f});
    MakeBox("right", "Wall", {kHalfWidth + 1.f, 0.f}, {2.f, 30.f});
    MakeBox("top", "Wall", {0.f, kTop + 1.f}, {12.f, 2.f});
    MakeBox("floor", "Floor", {0.f, kFloor - 1.f}, {12.f, 2.f});

    // What the checks need to know about a brick: its collider, the outline in world space and the
    // hits it has left. The outline is computed once, which holds because bricks do not move.
    struct Brick {
      GameObject* go;
      Collider2D* collider;
      std::vector<glm::vec2> world;
      int hp;
    };
    // Held through pointers so that a brick keeps its address while the list grows; the collision
    // hooks store that address.
    std::vector<std::unique_ptr<Brick>> bricks;
    std::vector<Rigidbody2D*> sprung;
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 7; ++col) {
        const glm::vec2 at{-3.f * kCell + kCell * static_cast<float>(col), 3.825f - kCell * static_cast<float>(row)};
        // One draw decides the cell: below 0.45 a brick, up to 0.55 a spring, otherwise nothing.
        const float roll = uniform(0.f, 1.f);
        if (roll < 0.45f) {
          auto brick = std::make_unique<Brick>();
          const auto& outline = outlines[static_cast<size_t>(rng() % 5)];
          GameObject& o = scene().CreateObject("brick");
          o.SetTag("Brick");
          o.transform().SetPosition({at, 0.f});
          auto& poly = o.AddComponent<PolygonCollider2D>();
          poly.SetPoints(outline);
          for (glm::vec2 q : outline) brick->world.push_back(at + q);
          brick->go = &o;
          brick->collider = &poly;
          brick->hp = 1 + static_cast<int>(rng() % 4);
          Brick* self = brick.get();
          o.AddComponent<Contacts>().onCollision = [self](const Collision2D&) {
            // Only the collider is switched off. The object stays, so the checks can still ask
            // whether the brick is standing.
            if (--self->hp <= 0) self->collider->SetEnabled(false);
          };
          bricks.push_back(std::move(brick));
        } else if (roll < 0.55f) {
          GameObject& o = scene().CreateObject("spring");
          o.transform().SetPosition({at, 0.f});
          auto& area = o.AddComponent<CircleCollider2D>();
          area.SetRadius(0.3f);
          area.SetTrigger(true);
          o.AddComponent<Contacts>().onTrigger = [&, seed](Collider2D& other) {
            Rigidbody2D* body = other.attachedRigidbody();
            if (!body) return;
            // The ball is stopped first, so the push alone sets its new velocity: 450 times 0.02
            // over mass 1 gives speed 9 again. The angles from 0.1 to 3.1 radians all point
            // upwards.
            body->SetVelocity({0.f, 0.f});
            body->AddForce(450.f * Direction(glm::degrees(uniform(0.1f, 3.1f))));
            // The push takes effect in the next step, so right after this one the ball is still at
            // rest. Listing it here exempts it from the speed check for that one step.
            sprung.push_back(body);
          };
        }
      }

    std::vector<Ball> balls;
    for (int i = 0; i < 30; ++i) {
      // Balls start resting on the floor, their centres 0.1 above it, and below the lowest row of
      // bricks, whose undersides are at about -3.255.
      Ball b = MakeProjectile({uniform(-2.5f, 2.5f), -3.5f}, {0.f, 0.f}, "ball " + std::to_string(i));
      b.rb->AddForce(450.f * Direction(uniform(8.f, 172.f)));
      balls.push_back(b);
    }
    // The first step turns the pushes into speed, so the speed check can hold from the first pass
    // of the loop on.
    Steps(1);
    for (int step = 0; step < 1500; ++step) {
      sprung.clear();
      Steps(1);
      for (const Ball& b : balls) {
        const glm::vec2 p = b.pos();
        ASSERT_GE(p.x, -kHalfWidth + kR - 1e-4f) << "step " << step;
        ASSERT_LE(p.x, kHalfWidth - kR + 1e-4f) << "step " << step;
        ASSERT_GE(p.y, kFloor + kR - 1e-4f) << "step " << step;
        ASSERT_LE(p.y, kTop - kR + 1e-4f) << "step " << step;
        for (const auto& brick : bricks) {
          if (brick->collider->enabled()) {
            // The centre has to stay a full radius away from the outline, measured by the test's
            // own function and not by the engine. Broken bricks are left out, since balls may
            // cross them.
            ASSERT_GE(OutlineDistance(p, brick->world), kR - 1e-4f) << "step " << step;
          }
        }
        if (std::find(sprung.begin(), sprung.end(), b.rb) == sprung.end()) {
          ASSERT_NEAR(glm::length(b.rb->velocity()), 9.f, 1e-3f) << "step " << step;
        }
      }
    }
    int broken = 0;
    for (const auto& brick : bricks) broken += !brick->collider->enabled();
    // Guards against a run in which the checks pass merely because no ball ever hit anything.
    EXPECT_GT(broken, 0) << "the shots reached the bricks";
  }
}

}  // namespace
}  // namespace zuno::test
