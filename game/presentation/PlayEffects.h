#pragma once
#include "engine/GameObject.h"
#include "game/core/Wiring.h"

namespace zuno {

class BallPool;
class GameHandler;
class LevelBuilder;
class PopParticlePool;
class SFX_Handler;

// The sounds and pops of play: which of the sound desk's effects and the pop bursts each event of
// the board, the volley and the run plays. Gameplay announces; it never calls the desk or the pops.
class PlayEffects : public Component, public Linked {
 public:
  void DeclareLinks(Links& links) override;
  void Start() override;

 private:
  SFX_Handler* desk_ = nullptr;
  PopParticlePool* pops_ = nullptr;
  GameHandler* game_ = nullptr;
  LevelBuilder* builder_ = nullptr;
  BallPool* pool_ = nullptr;
};

}  // namespace zuno
