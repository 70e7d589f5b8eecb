#pragma once
#include "engine/GameObject.h"

namespace zuno::app {

// Desktop keys: F toggles fast-forward and R recalls the balls while a volley runs.
class KeyboardShortcuts : public Component {
 public:
  void Update() override;
};

}  // namespace zuno::app
