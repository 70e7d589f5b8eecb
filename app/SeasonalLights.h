#pragma once

namespace zuno {
class GameObject;
class Scene;
}

namespace zuno::app {

// The string of lights across the top of the playfield, which the season switches on.
void BuildSeasonalLights(Scene& scene);
// The same string along the top of a menu view, over the bricks, blinking; also only in season.
void BuildMenuLights(GameObject& view);

}  // namespace zuno::app
