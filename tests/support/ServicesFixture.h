#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "game/runtime/GameRuntime.h"
#include "game/services/ServerTimeHandler.h"
#include "game/services/ServicePump.h"

namespace zuno::test {

// The game runtime on a folder of its own, a scene with the service handlers and the pump that
// polls the providers. Frames are 1/60 s of game time with a short real pause between them, so
// requests on loopback can end while frames go on.
class ServicesScene : public ::testing::Test {
 protected:
  // What the scene holds besides the pump and the server time handler.
  virtual void Populate(Scene&) {}

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-services-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    RuntimeOptions o;
    o.persistentDataPath = dir_;
    runtime_ = std::make_unique<GameRuntime>(o);
    runtime_->engine().scenes().Register(1, "Services", [this](Scene& s) {
      s.CreateObject("Pump").AddComponent<ServicePump>();
      s.CreateObject("ServerTimeHandler").AddComponent<ServerTimeHandler>();
      Populate(s);
    });
    runtime_->engine().scenes().LoadScene(1);
  }
  void TearDown() override {
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Services& services() { return runtime_->services(); }
  // Frames until `done` (at most `limit`); returns the frames run.
  template <typename F>
  int FramesUntil(F done, int limit = 600) {
    int i = 0;
    for (; i < limit && !done(); ++i) {
      runtime_->engine().Tick(1.f / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return i;
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) runtime_->engine().Tick(dt);
  }

  std::filesystem::path dir_;
  std::unique_ptr<GameRuntime> runtime_;
};

}  // namespace zuno::test
