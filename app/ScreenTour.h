#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Notification.h"
#include "game/core/Languages.h"

namespace zuno {
class SceneManager;
class TutorialManager;
class UIFlow;
}  // namespace zuno

namespace zuno::app {

// Hears of every screen of the flow as it comes to rest: a view or popup once it has opened
// (by its id: "results", "New Skin Popup"), a tutorial stage as it begins
// ("tutorial_howtoplay_0"). Follows the current flow and tutorials across scene loads.
class OpenedScreens {
 public:
  // Before each frame: follows a new flow or tutorial manager.
  void Watch();
  // The screens opened since the last call, in the order they opened.
  std::vector<std::string> Take();

 private:
  UIFlow* flow_ = nullptr;
  Subscription opened_;
  TutorialManager* tutorials_ = nullptr;
  Subscription stages_;
  std::vector<std::string> pending_;
};

// A screen at rest in one language, where a check looks at what is drawn.
struct TourStop {
  std::string screen;  // as OpenedScreens names it; "age_gate", "terms"; bricks pages
  LANGUAGES language = LANGUAGES::EN;
};

struct TourOptions {
  int width = 540, height = 1170;
  std::string dataDir;  // empty: the packaged data folder
  // The built-in player's run in the first language, which reaches most screens with the
  // content a player sees there; whatever it did not reach is opened directly.
  int turns = 40;
  uint64_t seed = 9;
  // The board filled with bricks of every number from 1 to this, a page at a time, in each
  // brick palette (stops "bricks_1-56", "bricks_high_contrast_1-56", ...), in the first language.
  int brickPoints = 0;
  // Called for each stop once the frame is drawn; the scenes are as the player sees them.
  std::function<void(const TourStop&, SceneManager&)> visit;
};

// Plays the game headless once per language, from its first start, and stops at every view,
// popup, consent panel and tutorial stage: first as the built-in player meets them (in the
// first language), then, for each one not met in that language, opened directly. Each stop is
// looked at once per language, when no view is coming or going. Returns false, with the reason
// in `why`, when a pass could not run to its end.
bool RunScreenTour(const TourOptions& options, std::string* why);

}  // namespace zuno::app
