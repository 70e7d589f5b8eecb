#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "game/board/ChallengeLevel.h"
#include "game/core/BoardTypes.h"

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

// One square on the board as a player sees it before a shot.
struct SeenSquare {
  glm::vec2 centre{0.f, 0.f};
  SQUARE_TYPE type = SQUARE_TYPE::NONE;
  BRICK_TYPE shape = BRICK_TYPE::SQUARE;  // bricks
  int ability = -1;                       // AbilityType of an ability, else -1
  int hp = 0;
};

// The board before a shot: where the ball leaves from and what stands there.
struct Sight {
  int shot = 0;  // shots taken before this one
  int triesLeft = 0;
  glm::vec2 launch{0.f, 0.f};
  std::vector<SeenSquare> squares;
};

// One shot: its aim in degrees (0 = right, 90 = straight up) and how many frames after the ball
// is ready it is released.
struct Shot {
  float degrees = 90.f;
  int lateFrames = 0;
};

// Chooses the next shot; no value ends the attempt.
using Shooter = std::function<std::optional<Shot>(const Sight&)>;

// Plays challenge levels in the game itself: the program's game scene, headless, fixed frame
// time, through the same pointer input a player uses. One per process: the game's managers
// are process-wide.
class LevelPlayer {
 public:
  // `dataDir` is the packaged data folder holding "Challenges/Level_N.lvl".
  explicit LevelPlayer(std::filesystem::path dataDir);
  ~LevelPlayer();

  // Starts challenge `number` from its file and shoots `aims` (degrees) one per try, each moved
  // by `offset` degrees and released `lateFrames` after the ball is ready, stopping at a win or
  // when the tries or the aims run out.
  PlayOutcome Play(int number, const std::vector<float>& aims, float offset = 0.f, int lateFrames = 0);
  // The same with each shot chosen by `shooter` from the board it sees. `tries` > 0 gives the
  // attempt that many tries instead of the level's own (the play is the same shot for shot; only
  // the count differs).
  PlayOutcome Play(int number, const Shooter& shooter, int tries = 0);

  // Draws challenge `number` as built, before the first shot, to a PNG.
  bool Preview(int number, const std::filesystem::path& png, int width = 540, int height = 1170);

  // Draws the challenge catalogue in language `lang` (0 EN, 1 ES, 2 DE, 3 FR) as a player part
  // of the way through sees it: each section's page scrolled to its top and to its bottom, then
  // the catalogue after a level file could not be read, and challenge `hud` before its first
  // shot. Files "lang-NN-what.png" in `dir`; false when one could not be drawn.
  bool CatalogueShots(int lang, int hud, const std::filesystem::path& dir, int width = 540, int height = 1170);

 private:
  bool Boot(int lang);
  bool Start(int number);
  void Frames(int n);
  bool RunUntil(const std::function<bool()>& done, float maxSeconds);
  void Shoot(const Shot& shot);
  int RemainingHp(int* bricks) const;
  Sight Look(int shot) const;

  std::filesystem::path dataDir_;
  std::filesystem::path saveDir_;
  std::unique_ptr<GameRuntime> runtime_;
};

}  // namespace zuno::tools
