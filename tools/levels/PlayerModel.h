#pragma once
#include <random>
#include <vector>

#include "tools/levels/LevelPlayer.h"

namespace zuno::tools {

// An aim that a person would consider, and how strongly it draws them.
struct AimIdea {
  enum class Kind { Brick, Pickup, Bank, Lane };
  float degrees = 90.f;
  Kind kind = Kind::Brick;
  float weight = 1.f;
};

// The aims that look good from the launch point: straight at every brick and pickup the ball
// can reach in a straight line, off the left or the right wall onto them, and up the empty cells
// of the top row (to get balls behind the bricks). Aims flatter than a person would shoot are
// left out.
std::vector<AimIdea> AimIdeas(const Sight& sight);

// A first-time player: picks one of the aims that look good (pickups twice as often as a brick,
// a bank shot half as often), misses it by a normal error of `aimError` degrees and releases
// 0 to `mostLateFrames` frames after the ball is ready. Seeded, so an attempt can be played again.
class PlayerModel {
 public:
  static constexpr float kAimError = 1.f;
  static constexpr int kMostLateFrames = 5;

  explicit PlayerModel(unsigned seed, float aimError = kAimError, int mostLateFrames = kMostLateFrames)
      : rng_(seed), aimError_(aimError), mostLate_(mostLateFrames) {}

  Shot Choose(const Sight& sight);

 private:
  std::mt19937_64 rng_;
  float aimError_;
  int mostLate_;
};

// The star goals a level gets from what the player model did: `winShots` holds, per attempt, the
// shot that cleared the board (0 when it was not cleared within `tries`).
struct StarGoals {
  bool found = false;
  int second = 0;  // tries left at the win for the second star
  int third = 0;   // and for the third
  double twoShare = 0, threeShare = 0;  // of the model's wins, those reaching two and three stars
};

inline constexpr double kThreeStarShare = 0.20;  // of the wins, the model reaches three stars in this share
inline constexpr double kTwoStarShare = 0.50;    // and at least two stars in this share

// The thresholds whose shares of the wins come nearest to the aims above while every rating
// stays reachable: 2 <= second < third <= tries, so that a win on the last try earns one star and
// a win on the first earns three. `fewestShots` is the fewest shots of a recorded three-star
// solution (the third star may not need fewer). Nothing is found with fewer than 3 tries or
// without a win.
StarGoals ChooseStarGoals(const std::vector<int>& winShots, int tries, int fewestShots = 1);

// Stars of a win with `triesLeft` (the winning shot included) against the thresholds.
int StarsFor(int triesLeft, int second, int third);

}  // namespace zuno::tools
