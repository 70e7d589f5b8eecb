/*
 * Owns the scenes, physics, tweens and routines and drives them through each frame. Frame runs as
 * many fixed steps as the elapsed time has earned, then the per-frame updates; EndFrame must
 * follow it to resume end-of-frame routines, remove destroyed objects and close the frame's input
 * and time. The latest engine built is the one Current returns.
 */
#include "engine/Engine.h"

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"

namespace zuno {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine()
    : routines_(std::make_unique<RoutineScheduler>()),
      physics_(std::make_unique<PhysicsWorld>()),
      tweens_(std::make_unique<TweenManager>()),
      scenes_(std::make_unique<SceneManager>()) {
  g_engine = this;
}

Engine::~Engine() {
  // Objects go first: their OnDisable/OnDestroy may still reach physics, tweens and routines.
  scenes_->UnloadAll();
  scenes_.reset();
  tweens_.reset();
  physics_.reset();
  routines_.reset();
  // A newer engine may have taken the place since, and must keep it.
  if (g_engine == this) g_engine = nullptr;
}

Engine* Engine::Current() { return g_engine; }

void Engine::Frame(float unscaledDelta) {
  Time::BeginFrame(unscaledDelta);
  AudioDevice::Update();
  scenes_->Tick();

  accumulator_ += Time::deltaTime();
  int steps = 0;
  constexpr double kStep = Time::kFixedDeltaTime;
  // Time left over carries to the next frame: 2.5 steps' worth runs two and keeps half. The small
  // tolerance stops rounding from delaying a step that is due.
  while (accumulator_ + 1e-9 >= kStep) {
    if (steps >= maxFixedStepsPerFrame) {
      accumulator_ = 0.0;  // drop what cannot be caught up, as a slow device would
      break;
    }
    accumulator_ -= kStep;
    ++steps;
    ++fixedStepCount_;
    Time::BeginFixedStep();
    scenes_->ForEachScene([](Scene& s) { s.RunStarts(); });
    scenes_->ForEachScene([](Scene& s) { s.FixedUpdate(); });
    physics_->Step(Time::kFixedDeltaTime);
    Time::EndFixedStep();
  }
  fixedStepsLastFrame_ = steps;

  // Repeated outside the loop because a short frame may run no fixed step at all.
  scenes_->ForEachScene([](Scene& s) { s.RunStarts(); });
  scenes_->ForEachScene([](Scene& s) { s.Update(); });
  routines_->ResumeFrameWaits();
  tweens_->Update(Time::deltaTime(), Time::unscaledDeltaTime());
  scenes_->ForEachScene([](Scene& s) { s.LateUpdate(); });
}

void Engine::EndFrame() {
  routines_->ResumeEndOfFrame();
  scenes_->ForEachScene([](Scene& s) { s.FlushDestroyed(); });
  Input::EndFrame();
  Time::EndFrame();
}

void Engine::ApplicationQuit() {
  if (quitSent_) return;
  quitSent_ = true;
  scenes_->ForEachScene([](Scene& s) { s.ApplicationQuit(); });
  // Set after the scenes have been told, so their quit handlers run before the flag goes up.
  Application::SetQuitting(true);
}

}  // namespace zuno
