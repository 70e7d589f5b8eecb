// The full game scene firing a volley of 1001 balls: time per frame of one fixed step while every
// ball is in flight among 42 bricks, against bare Box2D with the same bodies; heap allocations
// per frame once running, and per shot once the pools hold every ball.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "app/GameScene.h"
#include "app/Layout.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/storage/PreferenceStore.h"
#include "game/balls/BallPool.h"
#include "game/balls/BubblePool.h"
#include "game/balls/MainBall.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/core/GameRuntime.h"
#include "game/save/DataSerializer.h"

namespace {
std::atomic<long> g_allocs{0};
}

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace zuno;
constexpr int kBalls = 1001;
constexpr float kStep = 0.02f;

// One game: the real scene, a board of 42 bricks that never break, and a volley of 1001 balls.
struct Game {
  std::filesystem::path dir;
  std::unique_ptr<GameRuntime> runtime;
  Engine* engine = nullptr;

  Game() {
    Log::SetConsoleEnabled(false);
    dir = std::filesystem::temp_directory_path() / ("zuno-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    RuntimeOptions options;
    options.seed = 7;
    options.persistentDataPath = dir;
    options.streamingAssetsPath = ZUNO_DATA_DIR;
    runtime = std::make_unique<GameRuntime>(options);
    engine = &runtime->engine();
    engine->scenes().Register(1, "Game", app::BuildGameScene);
    engine->scenes().LoadScene(1);
    Frames(60);  // into play, first row in place
    LevelBuilder& board = *LevelBuilder::Instance;
    board.OnGameOver();
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 7; ++col) {
        LevelSquare* s = board.GetNewSquare();
        s->SetPosition({board.originPosition.x + board.squareOffset * static_cast<float>(col),
                        board.originPosition.y - board.squareOffset * static_cast<float>(row + 1), 0.f});
        s->EnableBrick(1000000, BRICK_TYPE::SQUARE);
      }
    BallPool::Instance->SetBallCount(kBalls);
  }
  ~Game() {
    runtime.reset();
    std::filesystem::remove_all(dir);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Tick(kStep);
  }
  void Shoot(float degrees) {
    Camera* cam = Camera::main();
    const glm::vec3 from = BallPool::Instance->mainBall->GetPosition();
    const float r = glm::radians(degrees);
    const glm::vec2 at = cam->WorldToScreenPoint(from + glm::vec3(std::cos(r), std::sin(r), 0.f) * 2.f);
    Input::PointerDown(at);
    Frames(1);
    Input::PointerUp(at);
    Frames(1);
  }
  GameObject* Floor() const { return engine->scenes().active()->Find("Floor"); }
};

void BM_GameVolleyInFlight(benchmark::State& state) {
  Game game;
  // A floor that does not land balls keeps the whole volley in the air.
  game.Floor()->SetTag("Untagged");
  game.Shoot(71.f);
  while (BallPool::Instance->BallsLaunchedThisVolley() < kBalls) game.Frames(10);
  const int inPlay = BallPool::Instance->GetActiveBubbles();
  game.Frames(100);
  // Allocations are counted over a block of frames of their own, away from the timing loop.
  constexpr int kCounted = 300;
  const long allocsBefore = g_allocs.load();
  game.Frames(kCounted);
  const long allocs = g_allocs.load() - allocsBefore;
  for (auto _ : state) game.engine->Tick(kStep);
  state.counters["balls_in_flight"] = inPlay;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / kCounted;
}

void BM_GameSecondVolleyFromFullPools(benchmark::State& state) {
  Game game;
  game.Shoot(65.f);
  while (BallPool::Instance->IsTurnInProgress()) game.Frames(10);
  game.Frames(60);
  auto* pool = GenericObjectPool<Ball>::Instance;
  const size_t created = pool->CreatedCount();
  long shots = 0, allocs = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const long before = g_allocs.load();
    state.ResumeTiming();
    game.Shoot(115.f);
    while (BallPool::Instance->IsTurnInProgress()) {
      game.engine->Tick(kStep);
      ++frames;
    }
    state.PauseTiming();
    allocs += g_allocs.load() - before;
    ++shots;
    game.Frames(60);
    state.ResumeTiming();
  }
  state.counters["balls_created_by_later_shots"] = static_cast<double>(pool->CreatedCount() - created);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, frames));
}

// The balls of the game's volley, copied at the same moment of flight (positions and
// velocities) into bare Box2D with the same walls and bricks: the floor of what a step can cost.
void BM_BareBox2DSameBalls(benchmark::State& state) {
  std::vector<std::pair<glm::vec2, glm::vec2>> balls;
  {
    Game game;
    game.Floor()->SetTag("Untagged");
    game.Shoot(71.f);
    while (BallPool::Instance->BallsLaunchedThisVolley() < kBalls) game.Frames(10);
    game.Frames(100);
    for (const Ball* b : BallPool::Instance->CachedBubbles())
      if (b->IsActive()) {
        const glm::vec3 p = b->transform().position();
        balls.push_back({{p.x, p.y}, b->Velocity()});
      }
  }
  b2World world(b2Vec2(0.f, 0.f));
  auto box = [&](float x, float y, float hw, float hh) {
    b2BodyDef bd;
    bd.position.Set(x, y);
    b2Body* b = world.CreateBody(&bd);
    b2PolygonShape s;
    s.SetAsBox(hw, hh);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.friction = 0.f;
    fd.restitution = 1.f;
    b->CreateFixture(&fd);
  };
  const float hw = app::Layout::kBoardHalfWidth;
  box(-hw - 1.f, 0.f, 1.f, 15.f);
  box(hw + 1.f, 0.f, 1.f, 15.f);
  box(0.f, app::Layout::kTopWall + 1.f, 6.f, 1.f);
  box(0.f, app::Layout::kFloorTop - 1.f, 6.f, 1.f);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 7; ++col)
      box(app::Layout::kOrigin.x + app::Layout::kCell * static_cast<float>(col),
          app::Layout::kOrigin.y - app::Layout::kCell * static_cast<float>(row + 1), 0.4f, 0.4f);
  for (const auto& [p, v] : balls) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.bullet = true;
    bd.fixedRotation = true;
    bd.position.Set(p.x, p.y);
    bd.linearVelocity.Set(v.x, v.y);
    b2Body* b = world.CreateBody(&bd);
    b2CircleShape c;
    c.m_radius = app::Layout::kBallRadius;
    b2FixtureDef fd;
    fd.shape = &c;
    fd.density = 1.f / (3.14159265f * c.m_radius * c.m_radius);
    fd.friction = 0.f;
    fd.restitution = 1.f;
    fd.filter.categoryBits = 0x2;
    fd.filter.maskBits = 0xFFFF & ~0x2;
    b->CreateFixture(&fd);
  }
  for (auto _ : state) world.Step(kStep, 8, 3);
  state.counters["balls_in_flight"] = static_cast<double>(balls.size());
}

BENCHMARK(BM_GameVolleyInFlight)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BareBox2DSameBalls)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GameSecondVolleyFromFullPools)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
