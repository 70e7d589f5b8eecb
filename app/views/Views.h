#pragma once
#include <memory>
#include <string>

#include "app/Art.h"
#include "app/UiArt.h"

namespace zuno {
class GameObject;
class Scene;
class UIFlow;
class UIView;
}  // namespace zuno

namespace zuno::app {
struct ScreenSet;
}

// One builder per view of the game scene's UI. Each makes its view under the canvas, binds its
// buttons and view events to the screen handlers and names the flow events its buttons raise;
// the transitions between the views are one table in app/Screens.cpp.
namespace zuno::app::views {

// What the views are built from and bound to: the screen handlers are those of `set`.
struct ViewContext {
  Scene& scene;
  UIFlow& flow;
  GameObject& canvas;
  const UiArt& art;
  const GameArt& game;
  ScreenSet& set;
  // The event the credits' Back raises: they return to where they were opened from.
  std::shared_ptr<std::string> creditsReturn;
  // The event the skin store's Back raises: it returns to the menu or the results.
  std::shared_ptr<std::string> skinsReturn;
};

// The view blocks the board beneath it from the moment it starts to show.
void HideAimWhileShowing(ViewContext& c, UIView& view);
// A view with an opaque backdrop: once it is fully shown the world beneath is not drawn, until
// it begins to hide (both show through the cross-fades).
void CoversTheWorldWhileShown(UIView& view);

void BuildMainMenu(ViewContext& c);
void BuildSettings(ViewContext& c);
void BuildCredits(ViewContext& c);
// Returns the point the level-bonus stars fly to: the HUD's star counter.
GameObject& BuildHud(ViewContext& c);
void BuildPause(ViewContext& c);
void BuildContinueOffer(ViewContext& c);
void BuildResults(ViewContext& c);
// The skin store, the capsule machine behind it, and the popup of a skin just won.
void BuildSkins(ViewContext& c);
void BuildGachapon(ViewContext& c);
void RegisterNewSkinPopup(ViewContext& c);
// The challenge catalogue, the win and game-over views of a challenge, and the out-of-tries popup.
void BuildChallenges(ViewContext& c);
void BuildChallengeWin(ViewContext& c);
void BuildChallengeGameOver(ViewContext& c);
void RegisterOutOfTriesPopup(ViewContext& c);
// Not a view: the layer over every view where the level-bonus stars fly to `starTarget`.
void BuildLevelBonus(ViewContext& c, GameObject& starTarget);
// Not a view: the tutorials' own canvas above every view and popup, with their sequencer.
void BuildTutorials(Scene& scene);

}  // namespace zuno::app::views
