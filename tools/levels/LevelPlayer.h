#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board/ChallengeLevel.h"

namespace zuno {
class GameRuntime;
}

namespace zuno::tools {

// What one attempt at a level did.
struct PlayOutcome {
  bool loaded = false;  // the level file was read and built
  bool won = false;     // the last brick went within the level's tries
  int triesUsed = 0;    // shots taken
  int triesLeft = 0;    // tries left when the last brick went, the winning shot included
  int score = 0;        // the stars the game gave the win
  int remainingHp = 0;  // points left on the board at the end
  int remainingBricks = 0;
  bool stalled = false;  // a volley did not end in time
};

// Plays challenge levels in the game itself: the program's game scene, headless, fixed frame
// time, through the same pointer input a player uses. One per process: the game's managers
// are process-wide.
class LevelPlayer {
 public:
  // `dataDir` is the packaged data folder holding "Challenges/Level_N.lvl".
  explicit LevelPlayer(std::filesystem::path dataDir);
  ~LevelPlayer();

  // Starts challenge `number` from its file and shoots `aims` (degrees) one per try, stopping at
  // a win or when the tries run out. `stopAfter` limits the shots (0: all of them).
  PlayOutcome Play(int number, const std::vector<float>& aims);

  // Draws challenge `number` as built, before the first shot, to a PNG.
  bool Preview(int number, const std::filesystem::path& png, int width = 540, int height = 1170);

 private:
  bool Start(int number);
  void Frames(int n);
  bool RunUntil(const std::function<bool()>& done, float maxSeconds);
  void Shoot(float degrees);
  int RemainingHp(int* bricks) const;

  std::filesystem::path dataDir_;
  std::filesystem::path saveDir_;
  std::unique_ptr<GameRuntime> runtime_;
};

}  // namespace zuno::tools
