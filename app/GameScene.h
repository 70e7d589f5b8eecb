#pragma once
#include "engine/Scene.h"

namespace zuno::app {

// Scene 1: the playfield, the board, the balls and every manager, with their placed values.
void BuildGameScene(Scene& scene);
// Scene 0: start-up, then the switch to the game scene.
void BuildLoadingScene(Scene& scene);

}  // namespace zuno::app
