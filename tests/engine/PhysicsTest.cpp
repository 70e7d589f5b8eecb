#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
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
  void OnCollisionEnter2D(const Collision2D& c) override {
    collisions.push_back(c);
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter2D(Collider2D& other) override {
    triggers.push_back(&other);
    if (onTrigger) onTrigger(other);
  }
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
  PhysicsWorld& world() { return engine->physics(); }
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
    c.SetRestitution(1.f);
    c.SetFriction(0.f);
    auto& log = o.AddComponent<Contacts>();
    o.SetActive(true);
    rb.SetVelocity(velocity);
    return {&o, &rb, &c, &log};
  }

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
    constexpr float t = 0.5f;
    MakeBox("left", "Wall", {-hw - t / 2, 0.f}, {t, 2 * hh + 2 * t});
    MakeBox("right", "Wall", {hw + t / 2, 0.f}, {t, 2 * hh + 2 * t});
    MakeBox("top", "Wall", {0.f, hh + t / 2}, {2 * hw + 2 * t, t});
    MakeBox("bottom", "Wall", {0.f, -hh - t / 2}, {2 * hw + 2 * t, t});
  }
};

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

TEST_F(Physics, AddForceActsForOneStepGivingForceTimesStepOverMass) {
  for (const ForceCase& fc : {ForceCase{1.f, 0.1f, 0.f}, ForceCase{0.5f, 0.1f, 30.f}, ForceCase{2.5f, 0.5f, 135.f}}) {
    SCOPED_TRACE("mass " + std::to_string(fc.mass) + " radius " + std::to_string(fc.radius));
    Ball b = MakeBall({0.f, 0.f}, {0.f, 0.f}, 0, fc.radius, fc.mass);
    // As the launch does: turn the ball, push along its right axis.
    b.go->transform().SetLocalRotationZ(fc.aimDegrees);
    b.rb->AddForce(450.f * glm::vec2(b.go->transform().right()));
    Steps(1);
    const float expected = 450.f * 0.02f / fc.mass;
    EXPECT_NEAR(glm::length(b.rb->velocity()), expected, 1e-3f * expected);
    EXPECT_NEAR(glm::dot(glm::normalize(b.rb->velocity()), Direction(fc.aimDegrees)), 1.f, 1e-5f);
    EXPECT_NEAR(glm::length(b.pos()), expected * 0.02f, 1e-4f) << "moved during the push step";
    Steps(5);
    EXPECT_NEAR(glm::length(b.rb->velocity()), expected, 1e-3f * expected) << "the force is gone after one step";
    EXPECT_NEAR(b.rb->rotation(), fc.aimDegrees, 1e-3f) << "fixed rotation keeps the aim";
    GameObject::Destroy(b.go);
    Steps(1);
  }
}

TEST_F(Physics, BallsKeepTheirSpeedOverHundredsOfBounces) {
  MakeWalls(1.f, 1.f);
  std::vector<Ball> balls;
  for (float deg : {37.f, 61.f, 103.f, 200.f})
    balls.push_back(MakeBall({0.f, 0.f}, 9.f * Direction(deg), kBallLayer));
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
  Steps(10);

  ASSERT_EQ(ball.log->collisions.size(), 1u);
  const Collision2D& hit = ball.log->collisions[0];
  EXPECT_EQ(hit.gameObject, brick.go);
  EXPECT_EQ(hit.gameObject->tag(), "Brick");
  EXPECT_EQ(hit.collider, brick.collider);
  EXPECT_EQ(hit.otherCollider, ball.collider);
  EXPECT_EQ(hit.rigidbody, nullptr) << "the brick has no rigidbody of its own";
  EXPECT_FALSE(lockedInHandler);
  EXPECT_EQ(transformAtHit, bodyAtHit) << "transforms are written back before events";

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
  EXPECT_GT(ball.pos().x, 2.f);
}

TEST_F(Physics, ARestingBallPlacedOnATriggerEntersIt) {
  Ball ball = MakeBall({-2.f, 0.f}, {0.f, 0.f});
  GameObject& pickup = scene().CreateObject("pickup");
  auto& area = pickup.AddComponent<CircleCollider2D>();
  area.SetRadius(0.3f);
  area.SetTrigger(true);
  auto& log = pickup.AddComponent<Contacts>();
  Steps(50);
  EXPECT_FALSE(ball.rb->IsAwake()) << "fell asleep at rest";
  ball.go->transform().SetPosition({0.f, 0.f, 0.f});
  Steps(2);
  EXPECT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(ball.log->triggers.size(), 1u);
}

enum class Slide { ParentTransform, KinematicTransform, KinematicMovePosition };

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
        case Slide::ParentTransform:
          square.transform().SetPosition({0.f, y, 0.f});
          break;
        case Slide::KinematicTransform:
          pickup.transform().SetPosition({0.f, y, 0.f});
          break;
        case Slide::KinematicMovePosition:
          rb->MovePosition({0.f, y});
          break;
      }
    };
    float y = -2.5f;
    auto slide = [&](float to) {
      const float dir = to < y ? -1.f : 1.f;
      while (dir * (to - y) > 1e-4f) {
        y += dir * std::min(0.05f, std::fabs(to - y));
        slideTo(y);
        Steps(1);
      }
    };
    slide(-3.5f);
    EXPECT_EQ(log.TriggersWith("Floor"), 1);
    EXPECT_EQ(floor.log->TriggersWith("Untagged"), 1);
    EXPECT_EQ(floor.log->triggers.size(), 1u);
    EXPECT_EQ(floor.log->triggers[0], &area);

    slide(-2.5f);  // out again
    slide(-3.4f);  // a second entry
    EXPECT_EQ(log.TriggersWith("Floor"), 2);
    EXPECT_EQ(floor.log->triggers.size(), 2u);

    // Switched off while sliding, switched on where it came to rest on the floor.
    slide(-2.5f);
    area.SetEnabled(false);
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
  EXPECT_EQ(ball.pos(), parkedAt);
  EXPECT_TRUE(runner.log->collisions.empty());
  EXPECT_TRUE(ball.log->collisions.empty());
  EXPECT_NEAR(runner.rb->velocity().y, 9.f, 1e-4f);

  ball.go->SetActive(true);
  EXPECT_EQ(world().simulatedBodyCount(), simulated + 1);
  Steps(20);
  EXPECT_NEAR(ball.rb->velocity().y, 0.f, 1e-5f) << "the force given while inactive was dropped";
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
      {"box rotated", [](GameObject& o) {
         o.transform().SetLocalRotationZ(90.f);
         o.AddComponent<BoxCollider2D>().SetSize({0.4f, 2.f});
       }, 1.f},
      {"circle under a scaled parent", [](GameObject& o) {
         o.transform().SetLocalScale({2.f, 2.f, 1.f});
         GameObject& child = o.scene().CreateObject("child", &o);
         child.AddComponent<CircleCollider2D>().SetRadius(0.25f);
       }, 0.5f},
      {"triangle scaled", [](GameObject& o) {
         o.transform().SetLocalScale({1.5f, 1.5f, 1.f});
         o.AddComponent<PolygonCollider2D>().SetPoints({{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}});
       }, 0.6f},
  };
  for (const ShapeCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    GameObject& target = scene().CreateObject("target");
    sc.build(target);
    // Slow enough to sample the turning point closely; fast enough to bounce.
    Ball b = MakeBall({3.f, 0.f}, {-2.f, 0.f});
    float closest = 10.f;
    for (int i = 0; i < 120; ++i) {
      Steps(1);
      closest = std::min(closest, b.pos().x);
    }
    EXPECT_NEAR(closest, sc.surfaceX + 0.1f, 0.05f);
    EXPECT_GT(b.rb->velocity().x, 1.9f) << "bounced back";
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
  EXPECT_EQ(lateCollider.attachedRigidbody(), &lateRb);
  auto& lateLog = late.AddComponent<Contacts>();

  Steps(25);
  EXPECT_EQ(hullLog.CollisionsWith("Wall"), 1);
  EXPECT_EQ(carrierLog.CollisionsWith("Wall"), 1);
  EXPECT_LT(rb.velocity().x, 0.f);
  EXPECT_NEAR(hull.transform().position().x - carrier.transform().position().x, 0.5f, 1e-4f);
  EXPECT_EQ(lateLog.CollisionsWith("Wall"), 1) << "the late collider moved with its body";
}

}  // namespace
}  // namespace zuno::test
