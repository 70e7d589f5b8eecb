// Balls bouncing among the bricks: one fixed step through the engine's objects (balls as the
// game makes them: keep-speed projectiles) against the same world in bare Box2D, with the heap
// allocations each step makes once it is running. The two alternate in blocks inside one run,
// so the shared machine's drift falls on both; each block's ratio is printed, then the median.
// The engine's projectiles are flown by the swept path, then once more by Box2D for reference.
//
//   bench_physics [--blocks=N]
#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/support/CountingAllocator.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using bench::MallocCalls;
using bench::NewCalls;

// --- the playfield ---

constexpr float kHalfWidth = 5.85f / 2.f;
constexpr float kFloor = -3.5f;
constexpr float kTop = 4.9f;
constexpr float kWall = 0.5f;  // wall thickness
constexpr float kPitch = 0.835f;
constexpr float kBrick = 0.8f;
constexpr int kRows = 6;
constexpr int kColumns = 7;
constexpr float kBallRadius = 0.1f;
constexpr float kBallSpeed = 9.f;  // 450 x 0.02 / 1
constexpr int kBallLayer = 8;
constexpr float kStep = 0.02f;
// Steps both worlds take before any timing or counting, so the blocks see balls already in motion
// among the bricks and not the first steps after creation.
constexpr int kWarmUpSteps = 500;

// Centre and full size. BoxCollider2D takes the size as it is, while Box2D's SetAsBox wants half
// extents, so BareField halves w and h.
struct Rect {
  float x, y, w, h;
};

// Both worlds build their static geometry from this one list, four walls and then 42 bricks, so a
// change here keeps them comparable.
std::vector<Rect> StaticRects() {
  std::vector<Rect> r;
  const float height = kTop - kFloor;
  const float midY = (kTop + kFloor) / 2.f;
  // Wall centres sit half a thickness outside the field, which puts the inner faces exactly on its
  // edges: -2.925 - 0.25 = -3.175 for the left wall. The extra 2 * kWall of length overlaps the
  // corners, leaving no gap for a ball to escape through.
  r.push_back({-kHalfWidth - kWall / 2, midY, kWall, height + 2 * kWall});
  r.push_back({kHalfWidth + kWall / 2, midY, kWall, height + 2 * kWall});
  r.push_back({0.f, kTop + kWall / 2, 2 * kHalfWidth + 2 * kWall, kWall});
  r.push_back({0.f, kFloor - kWall / 2, 2 * kHalfWidth + 2 * kWall, kWall});  // a wall here: balls go on
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col)
      r.push_back({(col - kColumns / 2) * kPitch, kTop - kPitch * (row + 1), kBrick, kBrick});
  // Column 0 is centred at -3 * 0.835 = -2.505 and column 6 at 2.505. Bricks are 0.035 apart, far
  // less than a ball's diameter of 0.2, so balls cannot slip between them. The lowest row is
  // centred at 4.9 - 6 * 0.835 = -0.11 and ends at -0.51.
  return r;
}

struct BallStart {
  float x, y, vx, vy;
};

// Below the bricks, in random directions; the same for both worlds.
std::vector<BallStart> BallStarts(int n) {
  // The constant seed makes every call with the same n return the same list, which is what lets
  // the two worlds start alike.
  std::mt19937 rng(20240611u);
  std::uniform_real_distribution<float> x(-kHalfWidth + 0.3f, kHalfWidth - 0.3f);
  // Starting centres stay 0.3 from walls and floor, more than the radius of 0.1, and at most at
  // -0.8, so a ball's top reaches -0.7 and no ball begins inside a brick.
  std::uniform_real_distribution<float> y(kFloor + 0.3f, -0.8f);
  std::uniform_real_distribution<float> angle(0.f, 6.2831853f);
  std::vector<BallStart> s;
  for (int i = 0; i < n; ++i) {
    const float a = angle(rng);
    s.push_back({x(rng), y(rng), kBallSpeed * std::cos(a), kBallSpeed * std::sin(a)});
  }
  return s;
}

// Through the engine: objects, components, fixed step.
class EngineField {
 public:
  EngineField(int n, zuno::ProjectilePath path) {
    runtime_ = std::make_unique<zuno::Runtime>(zuno::RuntimeOptions{});
    engine_ = &runtime_->StartEngine();
    // The path is set through a static call and not on this object, so each EngineField sets its
    // own before its balls are created.
    zuno::Physics2D::SetProjectilePath(path);
    engine_->scenes().Register(1, "Bench", [](zuno::Scene&) {});
    engine_->scenes().LoadScene(1);
    zuno::Scene& scene = *engine_->scenes().active();
    // Counterpart of the category and mask bits in BareField: balls ignore each other in both
    // worlds.
    zuno::Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer, true);
    for (const Rect& r : StaticRects()) {
      zuno::GameObject& o = scene.CreateObject("static");
      o.SetTag("Brick");
      o.transform().SetPosition({r.x, r.y, 0.f});
      o.AddComponent<zuno::BoxCollider2D>().SetSize({r.w, r.h});
    }
    for (const BallStart& b : BallStarts(n)) {
      // Created inactive so that body and collider are fully configured before SetActive; the
      // velocity is given after that.
      zuno::GameObject& o = scene.CreateInactiveObject("Ball");
      o.SetTag("Ball");
      o.SetLayer(kBallLayer);
      o.transform().SetPosition({b.x, b.y, 0.f});
      auto& rb = o.AddComponent<zuno::Rigidbody2D>();
      rb.SetMass(1.f);
      rb.SetGravityScale(0.f);
      rb.SetBullet(true);
      rb.SetFixedRotation(true);
      rb.SetKeepSpeed(true);
      rb.SetProjectile(true);
      auto& c = o.AddComponent<zuno::CircleCollider2D>();
      c.SetRadius(kBallRadius);
      c.SetRestitution(1.f);
      c.SetFriction(0.f);
      o.SetActive(true);
      rb.SetVelocity({b.vx, b.vy});
      bodies_.push_back(&rb);
    }
  }
  // Passes kStep of time, the same span that BareField::Step simulates.
  void Step() { engine_->Tick(kStep); }
  float MeanSpeed() const {
    float s = 0.f;
    for (auto* rb : bodies_) s += std::hypot(rb->velocity().x, rb->velocity().y);
    return bodies_.empty() ? 0.f : s / static_cast<float>(bodies_.size());
  }

 private:
  std::unique_ptr<zuno::Runtime> runtime_;
  zuno::Engine* engine_ = nullptr;
  std::vector<zuno::Rigidbody2D*> bodies_;
};

// Bare Box2D with identical bodies, filter and step.
class BareField {
 public:
  explicit BareField(int n) : world_(b2Vec2(0.f, 0.f)) {
    for (const Rect& r : StaticRects()) {
      b2BodyDef def;
      def.position.Set(r.x, r.y);
      b2Body* body = world_.CreateBody(&def);
      b2PolygonShape shape;
      // Half extents: a 0.8 brick becomes 0.4 by 0.4.
      shape.SetAsBox(r.w / 2, r.h / 2);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.friction = 0.f;
      fd.density = 1.f;
      fd.filter.categoryBits = 0x0001;
      fd.filter.maskBits = 0xFFFF;
      body->CreateFixture(&fd);
    }
    for (const BallStart& b : BallStarts(n)) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(b.x, b.y);
      def.linearVelocity.Set(b.vx, b.vy);
      def.bullet = true;
      def.fixedRotation = true;
      def.gravityScale = 0.f;
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape shape;
      shape.m_radius = kBallRadius;
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.friction = 0.f;
      // Box2D takes the larger restitution of the two fixtures, so 1 on the ball is enough
      // although the walls and bricks keep the default of 0.
      fd.restitution = 1.f;
      fd.density = 1.f;
      fd.filter.categoryBits = 0x0002;
      fd.filter.maskBits = 0xFFFF & ~0x0002;  // balls pass through balls
      body->CreateFixture(&fd);
      // Density 1 on a circle of radius 0.1 would give a mass of about 0.031. Only the mass is
      // overwritten, with the 1 that EngineField sets; centre and inertia stay as computed.
      b2MassData md;
      body->GetMassData(&md);
      md.mass = 1.f;
      body->SetMassData(&md);
      bodies_.push_back(body);
    }
  }
  // 8 velocity and 3 position iterations.
  void Step() { world_.Step(kStep, 8, 3); }
  float MeanSpeed() const {
    float s = 0.f;
    for (b2Body* b : bodies_) s += b->GetLinearVelocity().Length();
    return bodies_.empty() ? 0.f : s / static_cast<float>(bodies_.size());
  }

 private:
  b2World world_;
  std::vector<b2Body*> bodies_;
};

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Takes a copy, so sorting leaves the caller's block order alone. An even count yields the upper
// of the two middle values; an empty vector is not allowed, which main ensures by running at least
// one block.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Blocks of steps, the engine's and bare Box2D's in turn, the order swapped every block.
void CompareInBlocks(int n, zuno::ProjectilePath path, int blocks) {
  const char* name = path == zuno::ProjectilePath::Swept ? "swept" : "box2d";
  EngineField engine(n, path);
  BareField bare(n);
  // Both worlds advance by the same number of steps here and in every block, so they stay at equal
  // simulated time.
  for (int i = 0; i < kWarmUpSteps; ++i) {
    engine.Step();
    bare.Step();
  }
  // About 40 ms of Box2D per block.
  const int steps = std::max(20, 40000 / (2 * n));
  std::vector<double> ratios, engineMs, bareMs;
  long newCalls = 0, mallocCalls = 0, engineSteps = 0;
  for (int b = 0; b < blocks; ++b) {
    double e = 0.0, x = 0.0;
    for (int half = 0; half < 2; ++half) {
      // Even b runs the engine first, odd b Box2D first: engine, box2d, box2d, engine, and so on.
      // Each block has one half of either kind, so e and x are both set before the division.
      const bool engineTurn = (half == 0) == (b % 2 == 0);
      const long newBefore = NewCalls(), mallocBefore = MallocCalls();
      const double t0 = Now();
      // 200 steps per half at n = 100 (40000 / 200) and 20 at n = 1000, where the lower bound of
      // 20 is just met.
      for (int i = 0; i < steps; ++i) engineTurn ? engine.Step() : bare.Step();
      const double ms = (Now() - t0) * 1e3 / steps;
      if (engineTurn) {
        e = ms;
        // Only the engine's halves are counted, and engineSteps grows with them to serve as the
        // divisor.
        newCalls += NewCalls() - newBefore;
        mallocCalls += MallocCalls() - mallocBefore;
        engineSteps += steps;
      } else {
        x = ms;
      }
    }
    ratios.push_back(e / x);
    engineMs.push_back(e);
    bareMs.push_back(x);
    std::printf("N=%-5d %s block %2d  engine %.4f ms/step  box2d %.4f ms/step  ratio %.3f\n", n, name, b + 1, e, x,
                e / x);
  }
  // The printed ratio is the median of the per-block ratios, which need not equal the quotient of
  // the two median times. The mean speeds can be held against kBallSpeed to see whether either
  // world gained or lost speed.
  std::printf(
      "N=%-5d %s median  engine %.4f ms/step  box2d %.4f ms/step  ratio %.3f  mean speed %.4f / %.4f"
      "  new/step %.2f",
      n, name, Median(engineMs), Median(bareMs), Median(ratios), engine.MeanSpeed(), bare.MeanSpeed(),
      static_cast<double>(newCalls) / static_cast<double>(engineSteps));
  // malloc is also Box2D's block allocator growing to the peak number of contacts.
  if (bench::CountsMalloc())
    std::printf("  malloc/step %.2f", static_cast<double>(mallocCalls) / static_cast<double>(engineSteps));
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  zuno::Log::SetConsoleEnabled(false);
  int blocks = 11;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--blocks=", 0) == 0) {
      // Skips the 9 characters of "--blocks=". Text that is not a number reads as 0 and is raised
      // to 1.
      blocks = std::max(1, std::atoi(a.c_str() + 9));
    } else {
      std::fprintf(stderr, "usage: bench_physics [--blocks=N]\n");
      return 2;
    }
  }
  for (zuno::ProjectilePath path : {zuno::ProjectilePath::Swept, zuno::ProjectilePath::Box2D})
    for (int n : {100, 1000}) CompareInBlocks(n, path, blocks);
  return 0;
}
