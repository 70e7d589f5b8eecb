// Cost of drawing a board of numbered bricks offscreen, and heap allocations per frame once the
// text caches are warm. Every frame is drawn whole (the scenes stand still, and an offscreen
// frame that did not change would otherwise redraw nothing).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/support/CountingAllocator.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"

namespace zuno {
namespace {

// `bricks` rounded bricks, each with its hit points on top, under a 540 x 1170 camera.
struct Board {
  explicit Board(int bricks) {
    engine.scenes().Register(1, "Bench", [](Scene&) {});
    engine.scenes().LoadScene(1);
    Scene& s = *engine.scenes().active();
    auto& cam = s.CreateObject("camera").AddComponent<Camera>();
    cam.orthographicSize = 6.3f;
    const SpritePtr brick = MakeSprite({Shape::RoundedRect({0.f, 0.f}, {1.f, 1.f}, 0.12f)});
    for (int i = 0; i < bricks; ++i) {
      GameObject& o = s.CreateObject("brick");
      const int col = i % 7, row = (i / 7) % 14;
      o.transform().SetPosition(
          {-2.505f + 0.835f * static_cast<float>(col), 5.f - 0.7f * static_cast<float>(row), 0.f});
      auto& sr = o.AddComponent<SpriteRenderer>(brick, glm::vec2(0.78f, 0.78f));
      sr.SetColor(Color(0.9f, 0.4f, 0.3f));
      auto& t = o.AddComponent<TextRenderer>(std::to_string(1 + i * 13 % 997), 0.3f);
      t.sortingOrder = 1;
      t.bold = true;
    }
    device = RenderDevice::CreateOffscreen(540, 1170);
    device->context().SetPartialRedraw(false);
    system = std::make_unique<RenderSystem>(*device);
  }
  Engine engine;
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderSystem> system;
};

void BM_RenderBoard(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) board.system->Render(board.engine.scenes());  // warm the caches
  long allocations = 0;
  for (auto _ : state) {
    const long before = bench::AllAllocations();
    board.system->Render(board.engine.scenes());
    allocations += bench::AllAllocations() - before;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["triangles"] = static_cast<double>(board.device->context().trianglesThisFrame());
  state.counters["batches"] = static_cast<double>(board.device->context().flushesThisFrame());
}
BENCHMARK(BM_RenderBoard)->Arg(42)->Arg(300)->Unit(benchmark::kMillisecond);

// The same frames clipped to one pixel: what remains is everything but filling pixels
// (collecting, sorting, tessellating, text lookups and SDL's work per call).
void BM_RenderBoardClipped(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) board.system->Render(board.engine.scenes());
  for (auto _ : state) {
    board.device->context().SetClipRect(SDL_Rect{0, 0, 1, 1});
    board.system->Render(board.engine.scenes());
  }
}
BENCHMARK(BM_RenderBoardClipped)->Arg(300)->Unit(benchmark::kMillisecond);

// The least a frame costs: filling one frame of 540 x 1170 and copying it out. The figures
// above are read as multiples of it.
void BM_FrameFloor(benchmark::State& state) {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 540, 1170, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, 540, 1170, 32, SDL_PIXELFORMAT_ARGB8888);
  Uint8 shade = 0;
  for (auto _ : state) {
    SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 20, 24, shade++));
    SDL_BlitSurface(frame, nullptr, copy, nullptr);
  }
  SDL_FreeSurface(frame);
  SDL_FreeSurface(copy);
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMillisecond);

// `balls` balls in flight over the playfield: round sprites of the game's ball size.
void BM_RenderBalls(benchmark::State& state) {
  Engine engine;
  engine.scenes().Register(1, "Bench", [](Scene&) {});
  engine.scenes().LoadScene(1);
  Scene& s = *engine.scenes().active();
  auto& cam = s.CreateObject("camera").AddComponent<Camera>();
  cam.orthographicSize = 6.3f;
  const SpritePtr ball = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f, Color::White())});
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& o = s.CreateObject("ball");
    // Spread over the board at positions off the pixel grid, as flight leaves them.
    const float x = -2.8f + 5.6f * static_cast<float>((i * 37) % 1000) / 1000.f;
    const float y = -3.f + 8.5f * static_cast<float>((i * 61) % 997) / 997.f;
    o.transform().SetPosition({x, y, 0.f});
    o.AddComponent<SpriteRenderer>(ball, glm::vec2(0.24f, 0.24f));
  }
  auto device = RenderDevice::CreateOffscreen(540, 1170);
  device->context().SetPartialRedraw(false);
  RenderSystem system(*device);
  for (int i = 0; i < 3; ++i) system.Render(engine.scenes());
  for (auto _ : state) system.Render(engine.scenes());
  state.counters["triangles"] = static_cast<double>(device->context().trianglesThisFrame());
  state.counters["batches"] = static_cast<double>(device->context().flushesThisFrame());
}
BENCHMARK(BM_RenderBalls)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// A label whose text was never drawn before: parse, layout, glyph rendering and texture upload.
void BM_NewLabelText(benchmark::State& state) {
  auto device = RenderDevice::CreateOffscreen(540, 1170);
  RenderContext& ctx = device->context();
  int n = 0;
  for (auto _ : state) {
    const std::string text = std::to_string(100000 + n++);
    ctx.DrawText(text, {270.f, 585.f}, 28.f, Color::White());
    ctx.Flush();
    if (n % 256 == 0) device->EndFrame();
  }
}
BENCHMARK(BM_NewLabelText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zuno

BENCHMARK_MAIN();
