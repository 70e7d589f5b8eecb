#pragma once
#include <vector>

#include "engine/Scene.h"
#include "game/core/Wiring.h"

namespace zuno::app {

// Scene 1: the playfield, the board, the balls and every manager, with their placed values.
void BuildGameScene(Scene& scene);
// The single instances the game scene must hold, then the declared links of each of its
// components, in the scene's order.
std::vector<Links> GameSceneLinkLists();
// What the built game scene's check asks of them.
std::vector<RequiredLink> GameSceneLinks();

}  // namespace zuno::app
