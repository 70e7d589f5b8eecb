#pragma once
#include "engine/GameObject.h"
#include "game/core/Wiring.h"

namespace zuno {

class BallPool;
class GameHandler;
class LevelBuilder;

// Keeps the play statistics from the game's notifications; gameplay does not call it.
class PlayStatsRecorder : public Component, public Linked {
 public:
  void DeclareLinks(Links& links) override;
  void Start() override;

 private:
  LevelBuilder* builder_ = nullptr;
  GameHandler* game_ = nullptr;
  BallPool* pool_ = nullptr;
};

}  // namespace zuno
