#pragma once
#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/tween/Tween.h"
#include "game/core/Wiring.h"

namespace zuno {

class LevelBuilder;
class Renderer;

// The danger indicator: blinks while a brick stands close to the bottom of the board.
class GameOverAlert : public Component, public Linked {
 public:
  Renderer* spriteRenderer = nullptr;  // scene reference
  float dangerYPosition = -1.61f;
  void DeclareLinks(Links& links) override {
    links.Reference("GameOverAlert.spriteRenderer", spriteRenderer);
    links.Single("GameOverAlert.builder", builder_);
  }

  void Start() override;

  void OnNewRowReady();
  void DeactivateAlert();
  void OnGameOver() { DeactivateAlert(); }
  bool IsActive() const { return isActive; }

 private:
  LevelBuilder* builder_ = nullptr;
  bool isActive = false;
  Sequence fadeSequence{};
  Tween fadeOut_{};
};

}  // namespace zuno
