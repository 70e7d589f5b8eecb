#pragma once
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace zuno::app {

// Object templates: each builds an inactive object with its children in a scene.
GameObject& MakeSquare(Scene& scene);
GameObject& MakeBall(Scene& scene);
GameObject& MakeSplitBall(Scene& scene);
// The launch ball with its aim guide, and its ball-count label beside it (scene objects).
GameObject& MakeMainBall(Scene& scene);

}  // namespace zuno::app
