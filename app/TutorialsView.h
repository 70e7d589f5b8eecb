#pragma once

namespace zuno {
class Scene;
}

namespace zuno::app {

// The tutorials' object of the game scene: their canvas above every view, the sequencer with
// the stages of data/Tutorials.json, and the handler that starts them.
void BuildTutorials(Scene& scene);

}  // namespace zuno::app
