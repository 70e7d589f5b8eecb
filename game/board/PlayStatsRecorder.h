#pragma once
#include "engine/GameObject.h"

namespace zuno {

// Keeps the play statistics from the game's notifications; gameplay does not call it.
class PlayStatsRecorder : public Component {
 public:
  void Start() override;
};

}  // namespace zuno
