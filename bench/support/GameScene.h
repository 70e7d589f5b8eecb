#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameScene.h"
#include "app/ServiceSetup.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/runtime/GameRuntime.h"

namespace bench {

// The program's game scene and services on a fresh private data folder (named after `tag` and
// the process), with the packaged data and a fixed seed, as the benches measure it.
inline std::unique_ptr<zuno::GameRuntime> StartGameScene(const std::string& tag, std::filesystem::path& dir) {
  zuno::Log::SetConsoleEnabled(std::getenv("ZUNO_BENCH_LOG") != nullptr);
  dir = std::filesystem::temp_directory_path() / (tag + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  zuno::RuntimeOptions options;
  options.seed = 7;
  options.persistentDataPath = dir;
  options.streamingAssetsPath = ZUNO_DATA_DIR;
  auto runtime = std::make_unique<zuno::GameRuntime>(options);
  // The program's own services (house adverts, recorded analytics, consent), as it runs them.
  zuno::app::InstallServices(runtime->services(), options.streamingAssetsPath, dir, options.seed);
  runtime->engine().scenes().Register(1, "Game", zuno::app::BuildGameScene);
  runtime->engine().scenes().LoadScene(1);
  return runtime;
}

}  // namespace bench
