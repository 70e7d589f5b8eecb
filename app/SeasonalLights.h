#pragma once

namespace zuno {
class Scene;
}

namespace zuno::app {

// The string of lights across the top of the playfield, which the season switches on.
void BuildSeasonalLights(Scene& scene);

}  // namespace zuno::app
