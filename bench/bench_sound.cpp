// What the synthesised music costs to make (time, the memory it keeps and the peak while it is
// made), and what a button press costs in the game scene: the press, its shrink, the click
// sound and the spring back, which must allocate nothing once the first press has been made.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>

#include "app/Screens.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/GameScene.h"
#include "engine/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "game/presentation/SoundBank.h"
#include "game/screens/UiEvents.h"

namespace {

using namespace zuno;

long MaxResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The first synthesis in the process: the growth of the peak resident size is what making the
// loop needs at most. Later rounds time it.
void BM_SynthesiseMusic(benchmark::State& state) {
  static const long before = MaxResidentKb();
  static const AudioClipPtr first = SoundBank::Synthesise(SoundBank::Id::Music);
  static const long peakKb = MaxResidentKb() - before;
  for (auto _ : state) benchmark::DoNotOptimize(SoundBank::Synthesise(SoundBank::Id::Music));
  state.counters["seconds"] = first->length();
  state.counters["keptMB"] = static_cast<double>(first->samples() * sizeof(float)) / (1024.0 * 1024.0);
  state.counters["peakGrowthMB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_SynthesiseMusic)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SynthesiseEffects(benchmark::State& state) {
  for (auto _ : state)
    for (size_t i = 0; i < SoundBank::kCount; ++i)
      if (static_cast<SoundBank::Id>(i) != SoundBank::Id::Music)
        benchmark::DoNotOptimize(SoundBank::Synthesise(static_cast<SoundBank::Id>(i)));
}
BENCHMARK(BM_SynthesiseEffects)->Unit(benchmark::kMillisecond);

// The menu's settings button held for a few frames and let go away from it (so that the menu
// stays), over and over.
void BM_ButtonPressInTheMenu(benchmark::State& state) {
  std::filesystem::path dir;
  auto runtime = bench::StartGameScene("zuno-bench-sound-", dir);
  Engine& engine = runtime->engine();
  const auto frames = [&engine](int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.f / 60.f);
      engine.EndFrame();
    }
  };
  frames(30);
  UIFlow* flow = UIFlow::Current();
  // The menu, as a start without a save shows it (a first start goes straight into play).
  if (flow) flow->RaiseEvent(uiflow::geOnNoSave);
  frames(90);
  UIButton* button = flow ? flow->FindButton(app::ui::kMenuSettings) : nullptr;
  if (!button || flow->CurrentViewId() != app::ui::kMenu) {
    state.SkipWithError("no settings button on the menu");
    return;
  }
  const auto* rt = button->GetComponent<RectTransform>();
  const glm::vec2 at = flow->canvas()->CanvasToScreen(rt->canvasPosition());
  const glm::vec2 away{1.f, 1.f};
  float held = 1.f;
  long pressed = 0;
  auto counting = UIButton::onAnyPressed().Listen([&pressed] { ++pressed; });
  const auto press = [&] {
    Input::PointerDown(at);
    frames(6);
    held = button->pressScale();
    Input::PointerUp(away);
    frames(14);
  };
  press();  // the first press sizes the buffers
  long allocations = 0, presses = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    press();
    allocations += scope.count();
    ++presses;
  }
  state.counters["allocs/press"] = static_cast<double>(allocations) / static_cast<double>(presses);
  state.counters["heldScale"] = held;
  state.counters["restScale"] = button->pressScale();
  state.counters["pressesHeard"] = static_cast<double>(pressed);
  runtime.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ButtonPressInTheMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
