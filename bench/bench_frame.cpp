// Heap allocations and time of one whole frame of the real game scene with the program's
// services, drawn offscreen, on the main menu, on the HUD while aiming, with a volley in flight
// and between turns (landings, the new row, the board save, the next aim); then a line that says
// whether each comes to zero allocations per frame. A frame is the main thread's work: what the
// sound loader and the analytics writer allocate on their threads meanwhile is printed apart, and
// so is what SDL's software renderer, which draws offscreen, allocates inside each of its
// triangle calls. ZUNO_ALLOC_TRACE=N with ZUNO_TRACE_PHASE=NAME (menu, hud aiming, in flight,
// between turns) prints the stacks of the first N allocations of the main thread while counting
// that phase headless (with the picture under ZUNO_TRACE_PICTURE=1; a traced frame may be one
// that is not counted after all). ZUNO_BENCH_LOG=1 shows the game's log.
//
//   bench_frame [--frames=N] [--warm-up=TURNS] [--player-seed=N] [--headless-only] [--no-juice]
//               [--volley=BALLS]
//
// --volley=BALLS (1000) first draws the developer's volley (zuno --volley) once every ball is in
// the air, in parts and whole as above; 0 leaves it out.
//
// --no-juice plays the same game without the effects that only show: a broken brick's chips,
// the streak and the screen shake (they draw on no random sequence of the game, so the frames
// are the same frames). Run it in turns with a plain run to see what they cost.
//
// A drawn frame is printed with its multiple of the floor: filling and copying one 540 x 1170
// frame, measured in the same run. Offscreen, a frame is redrawn only where it changed; each
// drawn moment is measured that way ("in parts") and drawn whole, in alternating blocks of
// frames with blocks of the floor between them, and each figure is the median of its frames in
// processor time of the main thread.
//
// Steady play is counted after the built-in player's first TURNS turns (30), N frames (300) of
// each moment, on the HUD only: the results, the continue offer and the other screens a run
// passes through are first visits (the main menu is measured on its own).
//
// ZUNO_LAYOUT_SKIPPING=0 lays every canvas out on every call, as before the layout learnt to
// skip passes that would change nothing: the cost of a frame with and without the skipping.
#include <SDL2/SDL.h>
#include <time.h>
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
#include "app/VolleyRun.h"
#include "app/GameScene.h"
#include "app/Screens.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/GameScene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/runtime/GameRuntime.h"
#include "game/presentation/PopParticle.h"
#include "game/presentation/ScreenShake.h"
#include "game/presentation/StreakHandler.h"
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

// ZUNO_TRACE_PICTURE=1 traces the phase's frames with the picture instead of the headless ones.
bool TracePicture() { return std::getenv("ZUNO_TRACE_PICTURE") != nullptr; }

struct Phase {
  std::string name;
  bool picture = true;
  double allocsPerFrame = 0.0;  // the game's: the main thread's, but those of SDL's own code
  double sdlPerFrame = 0.0;
  double otherThreadsPerFrame = 0.0;  // the sound loader, the analytics writer: not the frame's
  double msPerFrame = 0.0;            // headless: the mean; drawn: the median drawn in parts
  double wholeMs = 0.0, floorMs = 0.0;  // drawn: the median drawn whole, and of the floor
  size_t nodes = 0;
};

// Frame times of one kind, in milliseconds.
struct Samples {
  std::vector<double> ms;
  double Median() const {
    if (ms.empty()) return 0.0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};
// The main thread's processor time in milliseconds: on a loaded machine a frame of several
// milliseconds is often preempted, which wall time would count and processor time does not.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Allocation counts so far: the frame is the main thread's work; what the threads of the
// sound loader and the analytics writer allocate meanwhile is counted apart.
struct Counts {
  long game = 0, sdl = 0, others = 0;
  static Counts Now() {
    const long mine = bench::ThreadAllocations(), sdl = bench::ThreadLibraryAllocations();
    return {mine - sdl, sdl, bench::AllAllocations() - mine};
  }
  Counts operator-(const Counts& o) const { return {game - o.game, sdl - o.sdl, others - o.others}; }
  Counts& operator+=(const Counts& o) {
    game += o.game;
    sdl += o.sdl;
    others += o.others;
    return *this;
  }
};

// The least a drawn frame can cost: filling one frame of the offscreen size and copying it out.
// A block of a few of them goes between the blocks of drawn frames.
struct Floor {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 540, 1170, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, 540, 1170, 32, SDL_PIXELFORMAT_ARGB8888);
  Uint8 shade = 0;
  ~Floor() {
    SDL_FreeSurface(frame);
    SDL_FreeSurface(copy);
  }
  void Block(Samples& into, int n = 4) {
    for (int i = 0; i < n; ++i) {
      const double t0 = CpuMs();
      SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 20, 24, ++shade));
      SDL_BlitSurface(frame, nullptr, copy, nullptr);
      into.ms.push_back(CpuMs() - t0);
    }
  }
};

// Drawn frames alternate between drawn in parts and drawn whole, in blocks of this many; the
// first frame in parts after a whole block is not counted (it has no frame before it to keep).
constexpr int kBlock = 10;

void Print(const Phase& p, const std::string& view, const char* tail) {
  std::printf("%-13s %-12s view %-9s nodes %4zu  %.4f ms/frame", p.name.c_str(), p.picture ? "with picture" : "headless",
              view.c_str(), p.nodes, p.msPerFrame);
  if (p.picture && p.floorMs > 0.0)
    std::printf(" in parts (%.2fx the floor of %.3f ms), whole %.4f (%.2fx)", p.msPerFrame / p.floorMs, p.floorMs,
                p.wholeMs, p.wholeMs / p.floorMs);
  std::printf("  allocs/frame %.3f", p.allocsPerFrame);
  if (p.picture) std::printf("  (inside SDL's software renderer %.1f)", p.sdlPerFrame);
  std::printf("  other threads %.3f%s\n", p.otherThreadsPerFrame, tail);
  std::fflush(stdout);
}

Floor* g_floor = nullptr;

Phase MeasureOnce(Game& game, const std::string& name, int frames, bool picture) {
  Phase p;
  p.name = name;
  p.picture = game.picture = picture;
  p.nodes = game.Nodes();
  if (const char* traced = std::getenv("ZUNO_TRACE_PHASE"); traced && name == traced && picture == TracePicture())
    bench::ArmTrace();
  // Kept ready: the bench's own records must not count as the frame's allocations.
  Samples parts, whole, floor;
  parts.ms.reserve(static_cast<size_t>(frames));
  whole.ms.reserve(static_cast<size_t>(frames + kBlock));
  floor.ms.reserve(static_cast<size_t>(4 * (frames / kBlock + 1)));
  RenderContext& ctx = game.device->context();
  const Counts before = Counts::Now();
  const auto t0 = std::chrono::steady_clock::now();
  if (!picture) {
    game.Frames(frames);
  } else {
    // As many frames as headless: the game goes on to the same moment either way.
    for (int done = 0; done < frames; done += 2 * kBlock) {
      g_floor->Block(floor);
      ctx.SetPartialRedraw(true);
      game.Frames(1);
      for (int i = 1; i < kBlock; ++i) {
        const double f0 = CpuMs();
        game.Frames(1);
        parts.ms.push_back(CpuMs() - f0);
      }
      ctx.SetPartialRedraw(false);
      for (int i = 0; i < kBlock; ++i) {
        const double f0 = CpuMs();
        game.Frames(1);
        whole.ms.push_back(CpuMs() - f0);
      }
    }
    ctx.SetPartialRedraw(true);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const Counts made = Counts::Now() - before;
  bench::DisarmTrace();
  const double counted = picture ? static_cast<double>(parts.ms.size() + whole.ms.size()) : frames;
  p.allocsPerFrame = static_cast<double>(made.game) / counted;
  p.sdlPerFrame = static_cast<double>(made.sdl) / counted;
  p.otherThreadsPerFrame = static_cast<double>(made.others) / counted;
  p.msPerFrame = picture ? parts.Median() : seconds * 1e3 / frames;
  p.wholeMs = whole.Median();
  p.floorMs = floor.Median();
  game.picture = true;
  Print(p, game.View(), "");
  return p;
}

bool g_headlessOnly = false;

// The developer's volley on its fixed board, drawn once all its balls are in the air.
bool MeasureVolley(int balls, int frames) {
  Game game;
  app::VolleyRun run(balls);
  game.picture = false;
  for (long i = 0; i < 20000 && BallPool::Instance->BallsLaunchedThisVolley() < balls; ++i) {
    run.BeforeFrame();
    game.Frames(1);
  }
  if (BallPool::Instance->BallsLaunchedThisVolley() < balls) {
    std::fprintf(stderr, "bench_frame: the volley of %d balls did not leave\n", balls);
    return false;
  }
  game.Frames(60);  // the last balls away from the launch point
  const int flying = BallPool::Instance->GetActiveBubbles();
  MeasureOnce(game, std::to_string(flying) + " balls", frames, true);
  return true;
}

// The same moment without and with the picture.
void Measure(std::vector<Phase>& into, Game& game, const std::string& name, int frames) {
  into.push_back(MeasureOnce(game, name, frames, false));
  if (!g_headlessOnly) into.push_back(MeasureOnce(game, name, frames, true));
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  int warmUpTurns = 30;
  uint64_t playerSeed = 7;
  bool noJuice = false;
  int volleyBalls = 1000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0) {
      frames = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--warm-up=", 10) == 0) {
      warmUpTurns = std::max(1, std::atoi(argv[i] + 10));
    } else if (std::strncmp(argv[i], "--player-seed=", 14) == 0) {
      playerSeed = std::strtoull(argv[i] + 14, nullptr, 10);
    } else if (std::strcmp(argv[i], "--headless-only") == 0) {
      g_headlessOnly = true;
    } else if (std::strcmp(argv[i], "--no-juice") == 0) {
      noJuice = true;
    } else if (std::strncmp(argv[i], "--volley=", 9) == 0) {
      volleyBalls = std::max(0, std::atoi(argv[i] + 9));
    } else {
      std::fprintf(stderr,
                   "usage: bench_frame [--frames=N] [--warm-up=TURNS] [--player-seed=N] [--headless-only] "
                   "[--no-juice] [--volley=BALLS]\n");
      return 2;
    }
  }
  Floor floorFrames;
  g_floor = &floorFrames;
  bench::CountLibraryApart("libSDL2-2.0");
  if (volleyBalls > 0 && !g_headlessOnly && !MeasureVolley(volleyBalls, frames)) return 1;
  Game game;
  if (noJuice) {
    for (const auto& o : game.engine->scenes().active()->objects())
      if (auto* pop = o->GetComponent<PopParticle>()) pop->chips = nullptr;
    if (StreakHandler::Instance) StreakHandler::Instance->gameObject().SetActive(false);
    if (ScreenShake::Instance) ScreenShake::Instance->SetEnabled(false);
  }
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
  constexpr long kFrameCap = 200000;
  app::AutoPlayer player(playerSeed);
  long played = 0;
  for (; played < kFrameCap && BallPool::Instance->TurnsEnded() < warmUpTurns; ++played) {
    player.BeforeFrame();
    game.Frames(1);
  }
  // Each played frame is one of two moments of steady play: flight proper (every ball of the
  // volley out, none landed yet) or between turns (the landings, the new row sliding in, the
  // board save and the aim of the next shot). Both are counted until each has its frames.
  for (bool picture : {false, true}) {
    if (picture && g_headlessOnly) break;
    struct Moment {
      const char* name;
      int counted = 0;
      Counts made;
      double seconds = 0.0;
      Samples parts, whole;
    };
    Samples floor;
    floor.ms.reserve(static_cast<size_t>(4 * (kFrameCap / kBlock + 1)));
    RenderContext& ctx = game.device->context();
    int sinceSwitch = 0;
    bool inParts = true;
    Moment moments[2] = {{"in flight"}, {"between turns"}};
    for (Moment& m : moments) {
      m.parts.ms.reserve(static_cast<size_t>(frames));
      m.whole.ms.reserve(static_cast<size_t>(frames));
    }
    game.picture = picture;
    const size_t nodes = game.Nodes();
    const int want = frames;
    const char* traced = std::getenv("ZUNO_TRACE_PHASE");
    // Play on the HUD only: the results, the continue offer and the other screens that a run
    // passes through are not steady play (the main menu is measured on its own above).
    auto onHud = [] {
      const State s = GameHandler::CurrentState();
      const UIFlow* flow = UIFlow::Current();
      return flow && flow->CurrentViewId() == app::ui::kGameplay && !flow->TopPopup() &&
             (s == State::GAMEPLAY || s == State::CHALLENGE);
    };
    auto flying = [&onHud] {
      const BallPool& pool = *BallPool::Instance;
      const int launched = pool.BallsLaunchedThisVolley();
      return pool.IsTurnInProgress() && launched > 0 && pool.LandingCount() == 0 &&
             launched >= pool.GetAvailableAmmo() && pool.GetActiveBubbles() > 0 && onHud();
    };
    auto between = [&onHud] { return !BallPool::Instance->IsTurnInProgress() && onHud(); };
    for (; (moments[0].counted < want || moments[1].counted < want) && played < kFrameCap; ++played) {
      player.BeforeFrame();
      const BallPool& pool = *BallPool::Instance;
      const int launched = pool.BallsLaunchedThisVolley();
      // A frame counts for the moment it starts and ends in; the launch and the first landing
      // themselves count for neither.
      Moment* m = flying() ? &moments[0] : between() ? &moments[1] : nullptr;
      if (m && m->counted >= want) m = nullptr;
      const Counts before = Counts::Now();
      const auto t0 = std::chrono::steady_clock::now();
      if (m && traced && picture == TracePicture() && std::strcmp(traced, m->name) == 0) bench::ArmTrace();
      // Drawn: blocks in parts and whole in turn, a floor block between them.
      bool warm = false;
      if (picture && ++sinceSwitch > kBlock) {
        sinceSwitch = 0;
        inParts = !inParts;
        ctx.SetPartialRedraw(inParts);
        warm = inParts;
        g_floor->Block(floor);
      }
      const double f0 = CpuMs();
      game.Frames(1);
      const double frameMs = CpuMs() - f0;
      bench::DisarmTrace();
      if (!m || warm) continue;
      if (m == &moments[0] && (!flying() || pool.BallsLaunchedThisVolley() != launched)) continue;
      if (m == &moments[1] && !between()) continue;
      m->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      m->made += Counts::Now() - before;
      ++m->counted;
      if (picture) (inParts ? m->parts : m->whole).ms.push_back(frameMs);
    }
    ctx.SetPartialRedraw(true);
    game.picture = true;
    bench::DisarmTrace();
    for (const Moment& m : moments) {
      if (m.counted == 0) {
        std::fprintf(stderr, "bench_frame: no frame %s within %ld frames\n", m.name, kFrameCap);
        return 1;
      }
      Phase p;
      p.name = m.name;
      p.picture = picture;
      p.nodes = nodes;
      p.allocsPerFrame = static_cast<double>(m.made.game) / m.counted;
      p.sdlPerFrame = static_cast<double>(m.made.sdl) / m.counted;
      p.otherThreadsPerFrame = static_cast<double>(m.made.others) / m.counted;
      p.msPerFrame = picture ? m.parts.Median() : m.seconds * 1e3 / m.counted;
      p.wholeMs = m.whole.Median();
      p.floorMs = floor.Median();
      const std::string tail =
          "  [" + std::to_string(m.counted) + " frames of turns " + std::to_string(warmUpTurns) + "+]";
      Print(p, game.View(), tail.c_str());
      phases.push_back(p);
    }
  }

  for (bool picture : {false, true}) {
    if (picture && g_headlessOnly) break;
    std::string failed;
    for (const Phase& p : phases)
      if (p.picture == picture && p.allocsPerFrame != 0.0) failed += " " + p.name;
    std::printf("check: 0 allocations per frame on the menu, the HUD, in flight and between turns, %s: %s%s%s\n",
                picture ? "with the picture" : "headless", failed.empty() ? "ok" : "FAILED:", failed.c_str(),
                bench::CountsMalloc() ? "" : " (C allocations not counted in this build)");
  }
  // The exit status is the game frame's: the picture's text shaping is reported above.
  for (const Phase& p : phases)
    if (!p.picture && p.allocsPerFrame != 0.0) return 1;
  return 0;
}
