#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace zuno::test {

// A runtime of its own with one empty active scene: game time at zero, a fixed seed, the
// default screen size, silent audio.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = std::make_unique<Runtime>(Options());
    runtime_->StartAudio();  // silent
    engine = &runtime_->StartEngine();
    engine->scenes().Register(1, "Test", [](Scene&) {});
    engine->scenes().LoadScene(1);
  }
  void TearDown() override { runtime_.reset(); }
  // What the runtime is built with; a test that needs a data folder of its own says so here.
  virtual RuntimeOptions Options() { return {}; }
  Scene& scene() { return *engine->scenes().active(); }
  // Runs whole frames of 1/60 s (or the given length).
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine->Tick(dt);
  }
  void Seconds(float s, float dt = 1.f / 60.f) {
    const int n = static_cast<int>(s / dt + 0.5f);
    Frames(n, dt);
  }
  // Ends the engine before the test does; `engine` is null from then on.
  void StopEngine() {
    runtime_->StopEngine();
    engine = nullptr;
  }
  Runtime& runtime() { return *runtime_; }
  Engine* engine = nullptr;

 private:
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace zuno::test
