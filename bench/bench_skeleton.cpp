// Cost per frame of the mascot on the playfield plus the 20 items of the skin store: posing
// alone, and posing with drawing offscreen at the game's reference size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/CountingAllocator.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/skeleton/SkeletonRenderers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "game/mascot/ZunoSkins.h"

namespace zuno {
namespace {

SkeletonDataPtr Mascot() {
  static SkeletonDataPtr data =
      SkeletonData::LoadFile(std::string(ZUNO_DATA_DIR) + "/" + std::string(kZunoSkeletonFile));
  return data;
}

// Posing only: 21 skeletons, the mascot shooting at five times speed, the items idling.
void BM_PoseMascotAndStore(benchmark::State& state) {
  std::vector<std::unique_ptr<SkeletonInstance>> all;
  for (int i = 0; i < 21; ++i) {
    auto s = std::make_unique<SkeletonInstance>(Mascot());
    s->skeleton.SetSkin(kZunoSkinNames[static_cast<size_t>(i % 20)]);
    s->state.SetAnimation(0, i == 0 ? kZunoShoot : kZunoIdle, true);
    if (i == 0) s->state.timeScale = 5.f;
    all.push_back(std::move(s));
  }
  long allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    for (auto& s : all) s->Advance(1.f / 60.f);
    allocations += scope.count();
  }
  state.counters["skeletons"] = 21;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PoseMascotAndStore)->Unit(benchmark::kMicrosecond);

// The whole frame: engine tick (components pose their skeletons) and drawing 540 x 1170 with the
// offscreen software renderer (whose triangle filling allocates inside SDL; a window does not
// draw through it).
void BM_MascotAndStoreFrame(benchmark::State& state) {
  Screen::SetSize(540, 1170);
  Engine engine;
  engine.scenes().Register(1, "Bench", [](Scene&) {});
  engine.scenes().LoadScene(1);
  Scene& s = *engine.scenes().active();
  s.CreateObject("camera").AddComponent<Camera>().orthographicSize = 6.3f;
  GameObject& mascot = s.CreateObject("mascot");
  mascot.transform().SetPosition({0.f, -5.f, 0.f});
  auto& world = mascot.AddComponent<SkeletonAnimation>(Mascot());
  world.skeleton()->SetSkin(kZunoSkinNames[8]);
  world.state()->SetAnimation(0, kZunoShoot, true);
  world.state()->timeScale = 5.f;
  GameObject& ui = s.CreateObject("ui");
  ui.AddComponent<UICanvas>();
  for (int i = 0; i < 20; ++i) {
    GameObject& item = s.CreateObject("item", &ui);
    item.AddComponent<RectTransform>().Place(
        {0.f, 0.f}, {20.f + 128.f * static_cast<float>(i % 4), 100.f + 150.f * static_cast<float>(i / 4)},
        {120.f, 140.f}, {0.f, 0.f});
    auto& g = item.AddComponent<SkeletonGraphic>(Mascot());
    g.skeleton()->SetSkin(kZunoSkinNames[static_cast<size_t>(i)]);
    g.state()->SetAnimation(0, kZunoIdle, true);
  }
  auto device = RenderDevice::CreateOffscreen(540, 1170);
  RenderSystem system(*device);
  for (int i = 0; i < 3; ++i) {
    engine.Tick(1.f / 60.f);
    system.Render(engine.scenes());
  }
  long allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    engine.Tick(1.f / 60.f);
    system.Render(engine.scenes());
    allocations += scope.count();
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(device->context().trianglesThisFrame());
}
BENCHMARK(BM_MascotAndStoreFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zuno

BENCHMARK_MAIN();
