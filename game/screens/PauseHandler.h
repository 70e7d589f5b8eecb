#pragma once
#include <string>

#include "engine/GameObject.h"
#include "game/core/Instances.h"

namespace zuno {

class UILabel;

// The pause view: which checkpoint a new run would start from, whether this run still has its
// continue, and the quit that ends the run at once.
class PauseHandler : public Component, public PlainInstance<PauseHandler> {
 public:
  UILabel* lbl_checkpoint = nullptr;
  UILabel* lbl_continue = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnPaused();
  void GUI_OnPauseQuit();

  const std::string& CheckpointLabel() const { return checkpointLabel; }

 private:
  std::string checkpointLabel;
  // Read once when the handler starts: the continue line keeps that language's yes and no.
  std::string affirmative;
  std::string negative;
};

}  // namespace zuno
