// Steady play takes no memory on the main thread: a whole autoplay run of the real game scene
// with the program's services, the built-in player and the watchdog, counted by the allocator
// the benches use (in sanitizer builds it counts C++ allocations only). What remains after the
// first turns are first sights and events: a language file read when the player first picks
// its language, glyphs of its characters met for the first time (FreeType), a pool's new
// peak, screens a run passes through (the pause, the continue offer, the results) and their
// texts and analytics events. They are printed with their call sites and capped at what they
// came to when the cap was set, so that new ones show at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/AutoPlayer.h"
#include "app/Watchdog.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/GameScene.h"
#include "engine/Time.h"
#include "game/balls/BallPool.h"

namespace {

using namespace zuno;

constexpr int kWarmUpTurns = 100;
constexpr int kTurns = 400;
// 3,024 C++ allocations (3,857 with the C allocator's) in 66,474 frames when it was set, most of
// them the language files the tour reads (they grow with every text added); the room above them
// takes a run that meets a few more screens.
constexpr long kFirstSightsCap = 3150;
constexpr long kFirstSightsCapWithMalloc = 4000;
constexpr long kFrameCap = 400000;

TEST(FrameAllocations, AnAutoplayRunTakesNoMemoryOnTheMainThreadAfterItsFirstHundredTurns) {
  std::filesystem::path dir;
  std::unique_ptr<GameRuntime> runtime = bench::StartGameScene("zuno-frame-allocations-", dir);
  Engine& engine = runtime->engine();
  app::AutoPlayer player(1);
  app::Watchdog watchdog;
  long frames = 0;
  auto frame = [&] {
    player.BeforeFrame();
    engine.Frame(1.f / 60.f);
    engine.EndFrame();
    ASSERT_TRUE(watchdog.ObserveCurrent(Time::unscaledTime())) << watchdog.Describe();
    ++frames;
  };
  while (BallPool::Instance->TurnsEnded() < kWarmUpTurns && frames < kFrameCap && !HasFatalFailure()) frame();
  ASSERT_GE(BallPool::Instance->TurnsEnded(), kWarmUpTurns) << "the warm-up did not end within " << frames << " frames";

  // Where what is left comes from, printed at the end.
  bench::RecordSites(true);
  const long before = bench::ThreadAllocations();
  const long counted = frames;
  while (BallPool::Instance->TurnsEnded() < kTurns && frames < kFrameCap) {
    frame();
    if (HasFatalFailure()) break;
  }
  const long made = bench::ThreadAllocations() - before;
  bench::RecordSites(false);
  ASSERT_GE(BallPool::Instance->TurnsEnded(), kTurns) << "the run did not end within " << frames << " frames";

  std::printf("frame allocations: %ld on the main thread in %ld frames of turns %d to %d (%.5f per frame)%s\n", made,
              frames - counted, kWarmUpTurns, kTurns, static_cast<double>(made) / static_cast<double>(frames - counted),
              bench::CountsMalloc() ? "" : "; C allocations not counted in this build");
  std::fflush(stdout);
  bench::PrintSites(1);
  EXPECT_LE(made, bench::CountsMalloc() ? kFirstSightsCapWithMalloc : kFirstSightsCap)
      << "steady play allocates more than it did: the call sites are printed above";
  runtime.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
