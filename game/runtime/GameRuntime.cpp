#include "game/runtime/GameRuntime.h"

#include "game/save/PlayerAction.h"

namespace zuno {

GameRuntime::GameRuntime(const RuntimeOptions& options) : Runtime(options) {
  Provide(&saveFile_);
  Provide(&progress_);
  saveFile_.Setup();
  // A stop between the two commits of an action is settled before anything is played.
  PlayerAction::SettleRewards();
  Provide(&playStats_);
  Provide(&adverts_);
  StartAudio();
  StartEngine();
  services_ = std::make_unique<Services>();
  OnTeardown([this] { services_.reset(); });
  Provide(services_.get());
}

GameRuntime::~GameRuntime() { TearDown(); }

}  // namespace zuno
