// The full game scene firing a volley of 1001 (or 101) balls: time per frame of one fixed step
// while every ball is in flight among 42 bricks, against bare Box2D stepping copies of the same
// balls. The two alternate in blocks inside one run, so that the shared machine's drift falls
// on both; each block's ratio is printed, then the median. Heap allocations per frame once
// running, and per shot once the pools hold every ball.
//
//   bench_volley [--blocks=N] [--balls=1001,101] [benchmark flags]
//   bench_volley --only=game|bare --balls=N --steps=S   one side alone, for an instruction count
//                                                       (bench/callgrind_volley runs it)
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/Layout.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/GameScene.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tutorial/TutorialManager.h"
#include "game/balls/BallPool.h"
#include "game/balls/BubblePool.h"
#include "game/balls/MainBall.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/runtime/GameRuntime.h"
#include "game/save/DataSerializer.h"
#include "game/screens/TutorialHandler.h"

namespace {

using namespace zuno;
constexpr int kBalls = 1001;
constexpr float kStep = 0.02f;

// One game: the real scene, a board of 42 bricks that never break, and a volley of 1001 balls.
struct Game {
  std::filesystem::path dir;
  std::unique_ptr<GameRuntime> runtime;
  Engine* engine = nullptr;

  explicit Game(int balls = kBalls) {
    runtime = bench::StartGameScene("zuno-bench-", dir);
    engine = &runtime->engine();
    Frames(60);  // into play, first row in place
    // A first launch teaches how to play, and holds the shot meanwhile.
    if (TutorialHandler::Instance && TutorialHandler::Instance->tmManager->IsPlaying()) {
      TutorialHandler::Instance->StopTutorial();
      Frames(30);
    }
    LevelBuilder& board = *LevelBuilder::Instance;
    board.OnGameOver();
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 7; ++col) {
        LevelSquare* s = board.GetNewSquare();
        s->SetPosition({board.originPosition.x + board.squareOffset * static_cast<float>(col),
                        board.originPosition.y - board.squareOffset * static_cast<float>(row + 1), 0.f});
        s->EnableBrick(1000000, BRICK_TYPE::SQUARE);
      }
    BallPool::Instance->SetBallCount(balls);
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
  // The whole volley in the air: a floor that does not land balls keeps it there.
  int LaunchAndFly(int balls) {
    Floor()->SetTag("Untagged");
    Shoot(71.f);
    for (int i = 0; BallPool::Instance->BallsLaunchedThisVolley() < balls; ++i) {
      if (i > 2000) {
        std::fprintf(stderr, "bench_volley: the volley never got into the air\n");
        std::exit(1);
      }
      Frames(10);
    }
    Frames(100);
    return BallPool::Instance->GetActiveBubbles();
  }
};

// Bare Box2D with the same walls and bricks, and the game's balls as they fly at this moment:
// what a step costs Box2D alone.
class BareWorld {
 public:
  BareWorld() : world_(b2Vec2(0.f, 0.f)) {
    const float hw = app::Layout::kBoardHalfWidth;
    Box(-hw - 1.f, 0.f, 1.f, 15.f);
    Box(hw + 1.f, 0.f, 1.f, 15.f);
    Box(0.f, app::Layout::kTopWall + 1.f, 6.f, 1.f);
    Box(0.f, app::Layout::kFloorTop - 1.f, 6.f, 1.f);
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 7; ++col)
        Box(app::Layout::kOrigin.x + app::Layout::kCell * static_cast<float>(col),
            app::Layout::kOrigin.y - app::Layout::kCell * static_cast<float>(row + 1), 0.4f, 0.4f);
    for (const Ball* b : BallPool::Instance->CachedBubbles()) {
      if (!b->IsActive()) continue;
      const glm::vec3 p = b->transform().position();
      const glm::vec2 v = b->Velocity();
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.bullet = true;
      bd.fixedRotation = true;
      bd.position.Set(p.x, p.y);
      bd.linearVelocity.Set(v.x, v.y);
      b2Body* body = world_.CreateBody(&bd);
      b2CircleShape c;
      c.m_radius = app::Layout::kBallRadius;
      b2FixtureDef fd;
      fd.shape = &c;
      fd.density = 1.f / (3.14159265f * c.m_radius * c.m_radius);
      fd.friction = 0.f;
      fd.restitution = 1.f;
      fd.filter.categoryBits = 0x2;
      fd.filter.maskBits = 0xFFFF & ~0x2;
      body->CreateFixture(&fd);
      ++balls_;
    }
  }
  void Step() { world_.Step(kStep, 8, 3); }
  int balls() const { return balls_; }

 private:
  void Box(float x, float y, float hw, float hh) {
    b2BodyDef bd;
    bd.position.Set(x, y);
    b2Body* b = world_.CreateBody(&bd);
    b2PolygonShape s;
    s.SetAsBox(hw, hh);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.friction = 0.f;
    fd.restitution = 1.f;
    b->CreateFixture(&fd);
  }
  b2World world_;
  int balls_ = 0;
};

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Alternating blocks: the game's frames (one fixed step each) and bare Box2D's steps, the order
// swapped every block.
void CompareInBlocks(int balls, int blocks) {
  Game game(balls);
  const int inFlight = game.LaunchAndFly(balls);
  BareWorld bare;
  const long allocsBefore = bench::ThreadAllocations();
  constexpr int kCounted = 300;
  bench::ArmTrace();
  game.Frames(kCounted);
  bench::DisarmTrace();
  const double allocsPerFrame = static_cast<double>(bench::ThreadAllocations() - allocsBefore) / kCounted;
  for (int i = 0; i < 50; ++i) bare.Step();
  // About 40 ms of Box2D per block.
  const int steps = std::max(5, static_cast<int>(40000.0 / (2.2 * static_cast<double>(std::max(1, inFlight)))));
  std::vector<double> ratios, gameMs, bareMs;
  for (int b = 0; b < blocks; ++b) {
    double g = 0.0, x = 0.0;
    for (int half = 0; half < 2; ++half) {
      const bool gameTurn = (half == 0) == (b % 2 == 0);
      const double t0 = Now();
      if (gameTurn)
        game.Frames(steps);
      else
        for (int i = 0; i < steps; ++i) bare.Step();
      (gameTurn ? g : x) = (Now() - t0) * 1e3 / steps;
    }
    ratios.push_back(g / x);
    gameMs.push_back(g);
    bareMs.push_back(x);
    std::printf("balls=%-5d block %2d  game %.4f ms/frame  bare box2d %.4f ms/step  ratio %.3f\n", inFlight, b + 1, g,
                x, g / x);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "balls=%-5d median  game %.4f ms/frame  bare box2d %.4f ms/step  ratio %.3f  (bare balls %d, allocs/frame "
      "%.2f)\n",
      inFlight, median(gameMs), median(bareMs), median(ratios), bare.balls(), allocsPerFrame);
  std::fflush(stdout);
}

// Kept out of line and named, so that an instruction counter can count these calls alone.
__attribute__((noinline)) void MeasuredGameFrames(Game& game, int n) { game.Frames(n); }
__attribute__((noinline)) void MeasuredBareSteps(BareWorld& bare, int n) {
  for (int i = 0; i < n; ++i) bare.Step();
}

int RunOneSide(const std::string& side, int balls, int steps) {
  Game game(balls);
  const int inFlight = game.LaunchAndFly(balls);
  game.Frames(300);  // where the timed blocks begin too
  if (side == "game") {
    MeasuredGameFrames(game, steps);
  } else if (side == "bare") {
    BareWorld bare;
    for (int i = 0; i < 50; ++i) bare.Step();
    MeasuredBareSteps(bare, steps);
  } else {
    std::fprintf(stderr, "--only takes game or bare\n");
    return 2;
  }
  std::printf("%s balls=%d steps=%d\n", side.c_str(), inFlight, steps);
  return 0;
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
    const long before = bench::ThreadAllocations();
    state.ResumeTiming();
    game.Shoot(115.f);
    while (BallPool::Instance->IsTurnInProgress()) {
      game.engine->Tick(kStep);
      ++frames;
    }
    state.PauseTiming();
    allocs += bench::ThreadAllocations() - before;
    ++shots;
    game.Frames(60);
    state.ResumeTiming();
  }
  state.counters["balls_created_by_later_shots"] = static_cast<double>(pool->CreatedCount() - created);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, frames));
}

BENCHMARK(BM_GameSecondVolleyFromFullPools)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  std::vector<int> ballCounts{kBalls, 101};
  int blocks = 15, steps = 100;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) { return a.rfind(name, 0) == 0 ? a.substr(std::strlen(name)) : std::string(); };
    if (!value("--only=").empty()) {
      only = value("--only=");
    } else if (!value("--balls=").empty()) {
      ballCounts.clear();
      std::string list = value("--balls=");
      for (size_t p = 0; p < list.size();) {
        const size_t q = std::min(list.find(',', p), list.size());
        ballCounts.push_back(std::stoi(list.substr(p, q - p)));
        p = q + 1;
      }
    } else if (!value("--blocks=").empty()) {
      blocks = std::max(1, std::stoi(value("--blocks=")));
    } else if (!value("--steps=").empty()) {
      steps = std::max(1, std::stoi(value("--steps=")));
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!only.empty()) return RunOneSide(only, ballCounts.front(), steps);
  for (int n : ballCounts) CompareInBlocks(n, blocks);
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
