#pragma once
#include "engine/GameObject.h"

namespace zuno {
class Scene;
}

namespace zuno::app {

// Starts a challenge as the game scene opens (zuno --challenge N), instead of the first view the
// save checker would pick: as if it had been chosen in the catalogue.
class DirectChallenge : public Component {
 public:
  int challenge = 1;
  bool unlockAll = false;

  void Start() override;

 private:
  Routine OpenNextFrame();
};

// Makes a game scene just built open challenge `challenge` instead of the save checker's view.
void OpenChallengeFirst(Scene& scene, int challenge, bool unlockAll);

}  // namespace zuno::app
