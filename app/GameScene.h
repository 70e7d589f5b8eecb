#pragma once
#include <vector>

#include "engine/Scene.h"
#include "game/core/Wiring.h"

namespace zuno::app {

// Scene 1: the playfield, the board, the balls and every manager, with their placed values.
void BuildGameScene(Scene& scene);
// The links and single instances the built game scene must have, as its managers state them.
std::vector<RequiredLink> GameSceneLinks();

}  // namespace zuno::app
