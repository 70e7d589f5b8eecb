#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/Input.h"
#include "engine/Notification.h"
#include "game/core/GameState.h"

namespace zuno {
class GameHandler;
class LevelBuilder;
}  // namespace zuno

namespace zuno::app {

// The buttons a finger could press now: on a shown view, not under a modal popup, enabled, and
// with nothing over their middle (an advert, a tutorial's shade but for its hole).
std::vector<std::string> PressableButtons();

// A careless player for headless runs: mostly it plays as the built-in player does, but at
// random moments (from the seed) it breaks in with a burst: a quick tap anywhere, a long drag
// that may let go outside the aiming band, F or R, a pause (often during the board's slide),
// or any button the current view offers, back and home included; now and then it flips the
// interstitial adverts on or off as the developer switch does. Every input goes through the
// pointer, the keys or a recorded call, so a recording replays it.
class ChaosPlayer {
 public:
  static constexpr const char* kToggleInterstitials = "ToggleInterstitials";

  explicit ChaosPlayer(uint64_t seed) : calm_(seed), rng_(seed ^ 0xc4a05u) {}
  // Runs of odd seeds start with the interstitials on (a start option of the recording), so
  // that the very first results meet an advert beside the tutorial and the popups they bring.
  static bool StartsWithInterstitials(uint64_t seed) { return seed % 2 == 1; }
  void BeforeFrame();

 private:
  enum class Burst { None, Tap, Drag, Key, Button, Pause, Adverts };
  void StartBurst(Burst kind);
  void Continue();
  glm::vec2 RandomScreenPoint(bool outsideBand);
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  AutoPlayer calm_;
  std::mt19937_64 rng_;
  Burst burst_ = Burst::None;
  int framesLeft_ = 0;
  glm::vec2 dragTo_{0.f, 0.f};
  bool releaseOutside_ = false;
  KeyCode key_ = 0;
};

// The rules no play may break, checked after every frame. The first broken one is kept with
// the frame it was seen in.
class ChaosChecks {
 public:
  static constexpr int kExitCode = 4;
  // Bound on a volley's game time before the recall must be on offer.
  static constexpr float kOfferBound = 5.5f;
  // Bound on the unpaused game time from a win or a loss to its result view (a won challenge's
  // completion message takes 3.5 s).
  static constexpr float kResultBound = 6.f;
  // Bound on the time the launch ball may stay unready on a settled board with nothing over it.
  static constexpr float kReadyBound = 3.f;
  // Bound on the real time an advert may show before its close button can be pressed.
  static constexpr float kAdvertCloseBound = 4.f;

  explicit ChaosChecks(uint64_t seed) : seed_(seed) {}
  // False once a rule is broken.
  bool AfterFrame(long frame);
  bool broken() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  long failedAt() const { return failedAt_; }
  long restoresChecked() const { return restores_; }
  long savesChecked() const { return saves_; }

 private:
  void Fail(long frame, const std::string& what);
  void Follow();
  void CheckSave(long frame);
  void CheckJourneys(long frame, State state);
  void CheckAdvert(long frame);

  uint64_t seed_;
  std::string failure_;
  long failedAt_ = -1;
  long frame_ = 0;
  GameHandler* game_ = nullptr;
  LevelBuilder* builder_ = nullptr;
  Subscription loaded_, earned_, spent_;
  bool starsKnown_ = false;
  long starsStart_ = 0, earned_total_ = 0, spent_total_ = 0;
  float volleyTime_ = 0.f;
  int turnsSeen_ = 0;
  std::string lastSave_;
  long restores_ = 0, saves_ = 0;
  std::string pendingRestoreFailure_;
  // Results owed: wins, losses and run ends seen, the view that shows them, the time waited.
  int winsSeen_ = 0, lossesSeen_ = 0, gameOversSeen_ = 0;
  std::string owedView_;
  float owedFor_ = 0.f;
  float unreadyFor_ = 0.f;
  float advertFor_ = 0.f;
};

}  // namespace zuno::app
