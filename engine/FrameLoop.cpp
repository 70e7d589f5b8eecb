#include "engine/FrameLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/platform/Host.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

namespace zuno {

WallClock::WallClock() : last_(SDL_GetPerformanceCounter()) {}

float WallClock::NextFrame() {
  const uint64_t now = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const float dt =
      static_cast<float>(std::min(static_cast<double>(kLongestWallFrame), static_cast<double>(now - last_) / freq));
  last_ = now;
  return dt;
}

WindowPresenter::WindowPresenter(Window& window)
    : window_(window), renderer_(std::make_unique<RenderSystem>(window.device())) {}

WindowPresenter::~WindowPresenter() = default;

bool WindowPresenter::BeginFrame() {
  // Sleeps until input comes, or until the next look is due.
  if (resting_) SDL_WaitEventTimeout(nullptr, window_.visible() ? kRestLookMs : kHiddenLookMs);
  return window_.PumpEvents() && !window_.closeRequested();
}

void WindowPresenter::Present(Engine& engine) {
  if (!window_.visible()) {
    resting_ = true;
    shown_.reset();  // drawn afresh when it comes back
    ++rested_;
    return;
  }
  // The developer panel draws beside the scene, where no digest sees it: it is always drawn.
  const bool mustDraw = window_.TakeRedrawRequest() || renderer_->hasOverlays() || !shown_;
  // Summing the frame up costs a small part of drawing it (the rasteriser is the cost).
  const uint64_t digest = renderer_->Fingerprint(engine.scenes());
  resting_ = !mustDraw && digest == *shown_;
  if (resting_) {
    ++rested_;
    return;
  }
  renderer_->Render(engine.scenes());
  window_.device().Present();
  shown_ = digest;
  ++drawn_;
}

long RunFrameLoop(Engine& engine, FrameClock& clock, FramePresenter& presenter, const FrameHooks& hooks) {
  long frames = 0;
  while (!Application::quitRequested()) {
    if (!presenter.BeginFrame()) break;
    const float dt = clock.NextFrame();
    if (hooks.before) hooks.before();
    engine.Frame(dt);
    if (hooks.after) hooks.after();
    presenter.Present(engine);
    engine.EndFrame();
    host::FrameEnded(engine, clock.RealTime());
    ++frames;
    if (hooks.done && hooks.done(frames)) break;
  }
  return frames;
}

}  // namespace zuno
