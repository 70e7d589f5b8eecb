/*
 * Plays a challenge level by starting the whole game afresh, aiming with simulated pointer presses
 * and ticking the engine until each volley is over. Play and Preview both go through Start, which
 * replaces the runtime, so nothing may keep pointers into the game from one call to the next. Time
 * passes only through Tick, in fixed steps, so waits are counted in frames and not by the clock.
 */
#include "tools/levels/LevelPlayer.h"

#include <stdlib.h>

#include <cmath>
#include <glm/trigonometric.hpp>

#include "app/GameScene.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/core/GameRuntime.h"
#include "game/save/DataSerializer.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/TutorialHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::tools {
namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kVolleyLimit = 90.f;  // seconds of game time; a volley that long is stuck

}  // namespace

// Gives this player a save folder of its own, so parallel checkers do not share saved data.
LevelPlayer::LevelPlayer(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zuno-levels-XXXXXX").string();
  if (mkdtemp(pattern.data())) saveDir_ = pattern;
  Log::SetConsoleEnabled(false);
}

// The runtime goes first, so no game is still running on the save folder when it is deleted. An
// empty path means the folder was never made, and there is nothing to delete.
LevelPlayer::~LevelPlayer() {
  runtime_.reset();
  std::error_code ec;
  if (!saveDir_.empty()) std::filesystem::remove_all(saveDir_, ec);
}

void LevelPlayer::Frames(int n) {
  for (int i = 0; i < n; ++i) runtime_->engine().Tick(kFrame);
}

// Checks `done` before each frame and once more after the last, so a condition that already holds
// costs no frame. The limit is game time: 90 seconds are 5400 frames, however fast they run.
bool LevelPlayer::RunUntil(const std::function<bool()>& done, float maxSeconds) {
  const int limit = static_cast<int>(std::ceil(maxSeconds / kFrame));
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    runtime_->engine().Tick(kFrame);
  }
  return done();
}

// Brings the game from nothing to the point where the first shot can be taken, and returns false
// if a stage is not reached in time.
bool LevelPlayer::Start(int number) {
  // The old runtime must be gone before the next is built, because the game's managers are
  // process-wide.
  runtime_.reset();
  RuntimeOptions options;
  options.persistentDataPath = saveDir_;
  options.streamingAssetsPath = dataDir_;
  runtime_ = std::make_unique<GameRuntime>(options);
  // The player has been here before: the game opens on the menu, not on a first endless run.
  DataSerializer::Save(std::string(TutorialHandler::FirstLaunchKey), true);
  runtime_->engine().scenes().Register(1, "Game", app::BuildGameScene);
  runtime_->engine().scenes().LoadScene(1);
  if (!RunUntil([] { return UIFlow::Current() && UIFlow::Current()->CurrentViewId() == "menu"; }, 2.f)) return false;

  // As a player opens it from the catalogue.
  UIFlow::Current()->RaiseEvent(uiflow::geOnLoadLevel);
  LevelBuilder::Instance->LoadChallengeLevel(number);
  if (!RunUntil([] { return GameHandler::Instance->GetCurrentState() == State::CHALLENGE; }, 1.f)) return false;
  // The aim is hidden for a moment when the play view opens.
  Frames(75);
  return BallPool::Instance->mainBall->CanShoot();
}

// Adds up the points of the active bricks that still have some; other squares do not count.
// `bricks` may be null when the number is not wanted.
int LevelPlayer::RemainingHp(int* bricks) const {
  int hp = 0, n = 0;
  for (const LevelSquare* s : LevelBuilder::Instance->CachedSquares())
    if (s->IsActive() && s->GetSquareType() == SQUARE_TYPE::BRICK && s->GetHP() > 0) {
      hp += s->GetHP();
      ++n;
    }
  if (bricks) *bricks = n;
  return hp;
}

// Presses and releases at a point 1.5 units from the ball in the aim's direction; 90 degrees gives
// a point straight above it. The frame between press and release lets the game see them as two
// separate events.
void LevelPlayer::Shoot(float degrees) {
  MainBall& ball = *BallPool::Instance->mainBall;
  const float r = glm::radians(degrees);
  const glm::vec3 target = ball.GetPosition() + glm::vec3(std::cos(r), std::sin(r), 0.f) * 1.5f;
  const glm::vec2 screen = Camera::main()->WorldToScreenPoint(target);
  Input::PointerDown(screen);
  Frames(1);
  Input::PointerUp(screen);
  Frames(1);
}

PlayOutcome LevelPlayer::Play(int number, const std::vector<float>& aims) {
  PlayOutcome out;
  if (!Start(number)) return out;
  out.loaded = true;
  const ChallengeHandler& challenge = *ChallengeHandler::Instance;
  // A win is recognised by this counter going up, so it has to be read before the first shot.
  const int winsBefore = challenge.Wins();
  for (float aim : aims) {
    if (GameHandler::Instance->GetCurrentState() != State::CHALLENGE || challenge.Tries() <= 0) break;
    Shoot(aim);
    // Counted before the wait, so a volley that gets stuck is included.
    ++out.triesUsed;
    // Until the board is cleared, or the turn has ended and the next shot can be taken (or the
    // tries are out).
    const bool ended = RunUntil(
        [&] {
          return challenge.Wins() > winsBefore || (!BallPool::Instance->IsTurnInProgress() &&
                                                   (BallPool::Instance->mainBall->CanShoot() ||
                                                    GameHandler::Instance->GetCurrentState() != State::CHALLENGE));
        },
        kVolleyLimit);
    if (!ended) {
      out.stalled = true;
      break;
    }
    if (challenge.Wins() > winsBefore) {
      out.won = true;
      out.triesLeft = challenge.Tries();
      out.score = challenge.LastScore();
      break;
    }
  }
  // Measured after a win, a stall or the last aim alike; Search ranks unfinished games by it.
  out.remainingHp = RemainingHp(&out.remainingBricks);
  return out;
}

bool LevelPlayer::Preview(int number, const std::filesystem::path& png, int width, int height) {
  if (!Start(number)) return false;
  return RenderSceneToPNG(runtime_->engine().scenes(), width, height, png.string());
}

}  // namespace zuno::tools
