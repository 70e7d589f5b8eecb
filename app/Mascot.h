#pragma once
#include "engine/Scene.h"
#include "engine/skeleton/SkeletonData.h"

namespace zuno {
class SpineHandler;
class ZunoHandler;
}  // namespace zuno

namespace zuno::app {

// The mascot's skeleton from the packaged data folder, read once and shared by every view
// (null, with the reason in the log, when the file cannot be read: nothing is drawn then).
SkeletonDataPtr ZunoSkeleton();

// Where the mascot stands: the launch point's x, in the band under the floor, between the floor
// line (its hats stay below it, so the resting balls and the aim are clear) and the HUD's
// fast-forward and recall buttons.
struct MascotPlace {
  static constexpr float kFeetY = -4.85f;
  static constexpr float kScale = 0.8f;
};

// The mascot on the playfield (world kind), idling, in the selected skin once it starts.
ZunoHandler& MakeMascot(Scene& scene);
// A skeleton view inside a UI widget (interface kind), idling.
SpineHandler& AddMascotGraphic(GameObject& widget);

}  // namespace zuno::app
