#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace zuno::test {

// A fresh engine with one empty active scene, game time at zero and a fixed seed.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Input::Reset();
    Application::ResetQuit();
    Random::InitState(1);
    engine = std::make_unique<Engine>();
    engine->scenes().Register(1, "Test", [](Scene&) {});
    engine->scenes().LoadScene(1);
  }
  void TearDown() override {
    engine.reset();
    Time::Reset();
  }
  Scene& scene() { return *engine->scenes().active(); }
  // Runs whole frames of 1/60 s (or the given length).
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine->Tick(dt);
  }
  void Seconds(float s, float dt = 1.f / 60.f) {
    const int n = static_cast<int>(s / dt + 0.5f);
    Frames(n, dt);
  }
  std::unique_ptr<Engine> engine;
};

}  // namespace zuno::test
