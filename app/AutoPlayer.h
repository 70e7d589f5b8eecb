#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Playfield.h"

namespace zuno::app {

// The player's walk round the menus. Now and then it looks round them the way a curious player
// would: from the results to the main menu, the settings (one language further each time), the
// credits and back into play; from the results to the skins, where it draws a capsule when it
// can pay and puts on what it won; and it pauses each run once. From the main menu it also plays
// a challenge after each change of language: the catalogue, the first challenge still to win,
// Next after a win, a quit from the pause view and Retry after a loss, and Home. So one long run
// shows every view in every language.
struct MenuTour {
  enum class Step { None, ToSettings, ChangeLanguage, ToCredits, BackToMenu, ToSkins, DrawCapsule, SelectNewSkin };
  Step step = Step::None;
  // The skin the last capsule gave, until the player has put it on.
  int wonSkin = -1;
  bool pausedThisRun = false;
  bool doubledThisResults = false;  // the double-stars advert was taken on this results screen
  int advertsSeen = 0;
  bool challengeTourDue = true;
  bool usedNext = false;
  bool usedRetry = false;
  bool quitChallenge = false;  // the next pause in a challenge gives it up
  std::string challengeButton;
  // How often each view has come up.
  std::map<std::string, int, std::less<>> arrivals;
  int Arrivals(std::string_view view) const;
};

// What the player does on a view once it has looked at it: the button it presses, and whether
// the view stays (its content changes in place), so it looks again before the next press.
struct ScreenPress {
  const char* button = nullptr;
  bool viewStays = false;
};

// One row per view the player meets, the HUD aside: the view's id and how it chooses there.
struct ScreenRow {
  std::string_view view;
  ScreenPress (*choose)(MenuTour& tour);
};
std::span<const ScreenRow> ScreenRows();
std::span<const ScreenRow> PopupRows();
const ScreenRow* FindScreenRow(std::string_view view);

// A simple player for headless runs and demos: whenever the launch ball is ready it aims at a
// brick (with some variety, never flatter than a player would) and releases, through the same
// pointer input a player uses; a volley that runs long is fast-forwarded and then recalled.
// On the screens it presses buttons by id once a screen has been up for a moment, as the
// screen rows say: Play on the main menu, a continue with stars when it can pay (else it
// declines), Play again on the results.
class AutoPlayer {
 public:
  explicit AutoPlayer(uint64_t seed) : rng_(seed ^ 0x5eedb0a7u) {
    bricks_.reserve(Playfield::kMostSquares);
    bonuses_.reserve(Playfield::kMostSquares);
  }
  // Feeds this frame's input; call before the engine's frame.
  void BeforeFrame();
  // Off, a volley ends only by itself: the soak proves that every turn does.
  bool recallLongVolleys = true;

 private:
  enum class Phase { Idle, Holding, Released };
  bool PickAim(float& worldX, float& worldY);
  // True while a screen other than the HUD is up (this frame belongs to it).
  bool PlayScreens();
  // True while a tutorial stage wants a press (this frame belongs to it): the player reads it
  // for a moment, then presses what it points at: its own button, or the game's button it waits
  // for. A stage that waits for play leaves the frame to the game.
  bool FollowTutorial();
  // True while an advert is on screen: most are watched to the end, now and then one is closed
  // early (a rewarded one then pays nothing).
  bool WatchAdvert();

  std::mt19937_64 rng_;
  // The squares an aim looks at, kept from one aim to the next.
  std::vector<glm::vec3> bricks_, bonuses_;
  Phase phase_ = Phase::Idle;
  int holdFrames_ = 0;
  double volleyStart_ = -1.0;
  bool fastForwarded_ = false;
  bool recalled_ = false;
  int keyToRelease_ = 0;
  std::string screen_;
  MenuTour tour_;
  double screenSince_ = 0.0;
  int tutorialStage_[2] = {-1, -1};  // tutorial and stage last seen
  double stageSince_ = 0.0;
  bool tutorialTap_ = false;  // the pointer is down on a tutorial's button
  glm::vec2 tapAt_{0.f, 0.f};
  double advertSince_ = -1.0;
  bool closeEarly_ = false;
};

}  // namespace zuno::app
