/*
 * Starts the game's facilities in order, registering cleanup along the way.
 */
#include "game/core/GameRuntime.h"

#include "game/core/PlayStats.h"
#include "game/save/DataSerializer.h"

namespace zuno {

GameRuntime::GameRuntime(const RuntimeOptions& options) : Runtime(options) {
  DataSerializer::Setup();
  PlayStats::Reset();
  OnTeardown([] { PlayStats::Reset(); });
  StartAudio();
  StartEngine();
  services_ = std::make_unique<Services>();
  OnTeardown([this] { services_.reset(); });
}

// Called here because the services callback uses services_, which is gone once the base destructor
// runs.
GameRuntime::~GameRuntime() { TearDown(); }

}  // namespace zuno
