#pragma once
#include <string_view>

#include "game/mascot/ZunoSkins.h"
#include "engine/Scene.h"
#include "engine/skeleton/SkeletonData.h"

namespace zuno {
class SpineHandler;
class UIView;
class ZunoHandler;
}  // namespace zuno

namespace zuno::app {

// The mascot's skeleton from the packaged data folder, read once and shared by every view
// (null, with the reason in the log, when the file cannot be read: nothing is drawn then).
SkeletonDataPtr ZunoSkeleton();

// The mascot on the playfield (world kind), idling, in the selected skin once it starts.
ZunoHandler& MakeMascot(Scene& scene);
// A skeleton view inside a UI widget (interface kind), idling.
SpineHandler& AddMascotGraphic(GameObject& widget, std::string_view animation = kZunoIdle);
// A view that shows a mascot of its own (a result view): the one on the board is not drawn
// while it shows, so that one mascot with one feeling is in sight.
void ShowsItsOwnMascot(UIView& view);
// Puts skin `index` on a figure, with the accessory where that skin wears it.
void ShowSkin(SpineHandler& figure, int index);

}  // namespace zuno::app
