// Heap allocations and time of one whole frame of the real game scene, drawn offscreen, on the
// main menu, on the HUD while aiming, and with a volley in flight; then a line that says whether
// each comes to zero allocations per frame. SDL's software renderer, which draws offscreen,
// allocates inside each of its triangle calls: those are printed apart and not counted as the
// frame's. ZUNO_ALLOC_TRACE=N prints the stacks of the first N
// allocations made while counting.
//
//   bench_frame [--frames=N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/GameScene.h"
#include "app/Screens.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/GameScene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/core/GameRuntime.h"
#include "game/screens/UiEvents.h"

namespace {

using namespace zuno;
constexpr float kFrame = 1.f / 60.f;

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<GameRuntime> runtime;
  Engine* engine = nullptr;
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderSystem> renderer;

  Game() {
    runtime = bench::StartGameScene("zuno-bench-frame-", dir);
    engine = &runtime->engine();
    device = RenderDevice::CreateOffscreen(540, 1170);
    renderer = std::make_unique<RenderSystem>(*device);
    Frames(60);
  }
  ~Game() {
    renderer.reset();
    device.reset();
    runtime.reset();
    std::filesystem::remove_all(dir);
  }
  // Whole frames as the window runs them: the engine's frame, the picture, the end of the frame.
  // Headless runs draw no picture.
  bool picture = true;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(kFrame);
      if (picture) {
        renderer->Render(engine->scenes());
        device->EndFrame();
      }
      engine->EndFrame();
    }
  }
  std::string View() const { return UIFlow::Current() ? UIFlow::Current()->CurrentViewId() : std::string(); }
  // Presses a button as a player would, then lets its view's animation finish.
  bool Press(const char* id) {
    UIFlow* flow = UIFlow::Current();
    if (!flow || !flow->PressButton(id)) return false;
    Frames(90);
    return true;
  }
  glm::vec2 AimPoint(float degrees) const {
    const glm::vec3 from = BallPool::Instance->mainBall->GetPosition();
    const float r = glm::radians(degrees);
    return Camera::main()->WorldToScreenPoint(from + glm::vec3(std::cos(r), std::sin(r), 0.f) * 2.f);
  }
  size_t Nodes() const {
    size_t n = 0;
    for (const auto& o : engine->scenes().active()->objects())
      if (const auto* c = o->GetComponent<UICanvas>(); c && c->isActiveAndEnabled()) n += c->nodes().size();
    return n;
  }
};

struct Phase {
  std::string name;
  bool picture = true;
  double allocsPerFrame = 0.0;  // the game's: all but those of SDL's own code
  double sdlPerFrame = 0.0;
  double msPerFrame = 0.0;
  size_t nodes = 0;
};

Phase MeasureOnce(Game& game, const std::string& name, int frames, bool picture) {
  Phase p;
  p.name = name;
  p.picture = game.picture = picture;
  p.nodes = game.Nodes();
  if (const char* traced = std::getenv("ZUNO_TRACE_PHASE"); traced && name == traced && !picture) bench::ArmTrace();
  const bench::AllocationScope scope;
  const long sdl0 = bench::LibraryAllocations();
  const auto t0 = std::chrono::steady_clock::now();
  game.Frames(frames);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long sdl = bench::LibraryAllocations() - sdl0;
  p.allocsPerFrame = static_cast<double>(scope.count() - sdl) / frames;
  p.sdlPerFrame = static_cast<double>(sdl) / frames;
  bench::DisarmTrace();
  p.msPerFrame = seconds * 1e3 / frames;
  game.picture = true;
  std::printf("%-11s %-12s view %-9s nodes %4zu  %.4f ms/frame  allocs/frame %.3f", name.c_str(),
              picture ? "with picture" : "headless", game.View().c_str(), p.nodes, p.msPerFrame, p.allocsPerFrame);
  if (picture) std::printf("  (inside SDL's software renderer %.1f)", p.sdlPerFrame);
  std::printf("\n");
  std::fflush(stdout);
  return p;
}

// The same moment without and with the picture.
void Measure(std::vector<Phase>& into, Game& game, const std::string& name, int frames) {
  into.push_back(MeasureOnce(game, name, frames, false));
  into.push_back(MeasureOnce(game, name, frames, true));
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0) {
      frames = std::max(1, std::atoi(argv[i] + 9));
    } else {
      std::fprintf(stderr, "usage: bench_frame [--frames=N]\n");
      return 2;
    }
  }
  Game game;
  bench::CountLibraryApart("libSDL2-2.0");
  std::vector<Phase> phases;
  // The menu, as a start without a save shows it (a first start goes straight into play).
  UIFlow::Current()->RaiseEvent(uiflow::geOnNoSave);
  game.Frames(90);
  if (game.View() != app::ui::kMenu) {
    std::fprintf(stderr, "bench_frame: could not reach the main menu (view %s)\n", game.View().c_str());
    return 1;
  }
  Measure(phases, game, "menu", frames);
  if (!game.Press(app::ui::kMenuPlay) || game.View() != app::ui::kGameplay) {
    std::fprintf(stderr, "bench_frame: could not start play (view %s)\n", game.View().c_str());
    return 1;
  }
  // Aiming: the pointer held down on the playfield, the aim line following it.
  Input::PointerDown(game.AimPoint(60.f));
  game.Frames(30);
  Measure(phases, game, "hud aiming", frames);
  Input::PointerUp(game.AimPoint(60.f));
  game.Frames(1);
  // Steady play is a later turn: the built-in player plays on (through the tutorials and the
  // screens), and the first turns fill the pools (particles, routines, tweens) to the most that
  // play needs at once. Then the frames of volleys in flight are counted, the player's own
  // input work left out.
  constexpr int kWarmUpTurns = 6;
  constexpr long kFrameCap = 200000;
  app::AutoPlayer player(7);
  long played = 0;
  for (; played < kFrameCap && BallPool::Instance->TurnsEnded() < kWarmUpTurns; ++played) {
    player.BeforeFrame();
    game.Frames(1);
  }
  for (bool picture : {false, true}) {
    Phase p;
    p.name = "in flight";
    p.picture = game.picture = picture;
    p.nodes = game.Nodes();
    const int want = std::min(frames, 120);
    const char* traced = std::getenv("ZUNO_TRACE_PHASE");
    const bool trace = traced && p.name == traced && !picture;
    int counted = 0;
    long allocs = 0, sdl = 0;
    double seconds = 0.0;
    for (; counted < want && played < kFrameCap; ++played) {
      player.BeforeFrame();
      // Flight proper: every ball of the volley out, none landed yet (launches and landings are
      // the turn's ends, where rows are built and the board is saved).
      const BallPool& pool = *BallPool::Instance;
      const int launched = pool.BallsLaunchedThisVolley();
      const bool flying = pool.IsTurnInProgress() && launched > 0 && pool.LandingCount() == 0 &&
                          launched >= pool.GetAvailableAmmo() && pool.GetActiveBubbles() > 0;
      const long all0 = bench::AllAllocations(), sdl0 = bench::LibraryAllocations();
      const auto t0 = std::chrono::steady_clock::now();
      if (trace && flying) bench::ArmTrace();
      game.Frames(1);
      bench::DisarmTrace();
      if (!flying || pool.LandingCount() != 0 || pool.BallsLaunchedThisVolley() != launched) continue;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      sdl += bench::LibraryAllocations() - sdl0;
      allocs += bench::AllAllocations() - all0 - (bench::LibraryAllocations() - sdl0);
      ++counted;
    }
    game.picture = true;
    bench::DisarmTrace();
    if (counted == 0) {
      std::fprintf(stderr, "bench_frame: no volley in flight within %ld frames\n", kFrameCap);
      return 1;
    }
    p.allocsPerFrame = static_cast<double>(allocs) / counted;
    p.sdlPerFrame = static_cast<double>(sdl) / counted;
    p.msPerFrame = seconds * 1e3 / counted;
    std::printf("%-11s %-12s view %-9s nodes %4zu  %.4f ms/frame  allocs/frame %.3f", p.name.c_str(),
                picture ? "with picture" : "headless", game.View().c_str(), p.nodes, p.msPerFrame, p.allocsPerFrame);
    if (picture) std::printf("  (inside SDL's software renderer %.1f)", p.sdlPerFrame);
    std::printf("  [%d frames of turns %d+]\n", counted, kWarmUpTurns);
    std::fflush(stdout);
    phases.push_back(p);
  }

  for (bool picture : {false, true}) {
    std::string failed;
    for (const Phase& p : phases)
      if (p.picture == picture && p.allocsPerFrame != 0.0) failed += " " + p.name;
    std::printf("check: 0 allocations per frame on the menu, the HUD and in flight, %s: %s%s%s\n",
                picture ? "with the picture" : "headless", failed.empty() ? "ok" : "FAILED:", failed.c_str(),
                bench::CountsMalloc() ? "" : " (C allocations not counted in this build)");
  }
  // The exit status is the game frame's: the picture's text shaping is reported above.
  for (const Phase& p : phases)
    if (!p.picture && p.allocsPerFrame != 0.0) return 1;
  return 0;
}
