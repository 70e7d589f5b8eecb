#pragma once
#include <memory>

#include "engine/Runtime.h"
#include "game/core/PlayStats.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/SaveStore.h"
#include "game/services/AdsHandler.h"
#include "game/services/Services.h"

namespace zuno {

// The engine's runtime plus the game's own facilities, each in its place in the order: the
// key-value save file, the progress notifications, the play statistics and what the advert
// calls keep after the preference store, then audio and the engine, and the outside services last. Torn down in reverse.
class GameRuntime : public Runtime {
 public:
  explicit GameRuntime(const RuntimeOptions& options);
  ~GameRuntime() override;

  Services& services() { return *services_; }
  SaveStore& saveFile() { return saveFile_; }
  PlayStats& playStats() { return playStats_; }

 private:
  SaveStore saveFile_;
  PlayStats playStats_;
  PlayerPrefsManager::Notifications progress_;
  AdsHandler::State adverts_;
  std::unique_ptr<Services> services_;
};

}  // namespace zuno
