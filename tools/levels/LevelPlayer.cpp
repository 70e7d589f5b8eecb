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
#include "engine/storage/AtomicFile.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/core/GameRuntime.h"
#include "game/screens/TutorialFlags.h"

namespace zuno::tools {
namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kVolleyLimit = 90.f;  // seconds of game time; a volley that long is stuck

}  // namespace

LevelPlayer::LevelPlayer(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zuno-levels-XXXXXX").string();
  if (mkdtemp(pattern.data())) saveDir_ = pattern;
  Log::SetConsoleEnabled(false);
}

LevelPlayer::~LevelPlayer() {
  runtime_.reset();
  std::error_code ec;
  if (!saveDir_.empty()) std::filesystem::remove_all(saveDir_, ec);
}

void LevelPlayer::Frames(int n) {
  for (int i = 0; i < n; ++i) runtime_->engine().Tick(kFrame);
}

bool LevelPlayer::RunUntil(const std::function<bool()>& done, float maxSeconds) {
  const int limit = static_cast<int>(std::ceil(maxSeconds / kFrame));
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    runtime_->engine().Tick(kFrame);
  }
  return done();
}

bool LevelPlayer::Start(int number) {
  runtime_.reset();
  RuntimeOptions options;
  options.persistentDataPath = saveDir_;
  options.streamingAssetsPath = dataDir_;
  runtime_ = std::make_unique<GameRuntime>(options);
  // The player has been here before: the game opens on the menu, not on a first endless run.
  TutorialFlags::SetSeen(TutorialFlags::FirstLaunchKey);
  runtime_->engine().scenes().Register(1, "Game", app::BuildGameScene);
  runtime_->engine().scenes().LoadScene(1);
  if (!RunUntil([] { return UIFlow::Current() && UIFlow::Current()->CurrentViewId() == "menu"; }, 2.f)) return false;

  const std::filesystem::path file = dataDir_ / "Challenges" / ("Level_" + std::to_string(number) + ".lvl");
  const auto bytes = ReadWholeFile(file);
  if (!bytes) return false;
  const auto read = LevelFile::Read(*bytes);
  if (!read.level) return false;
  LevelBuilder& builder = *LevelBuilder::Instance;
  UIFlow::Current()->RaiseEvent("OnSaveExists");
  for (int r = 0; r < Level::kGrid; ++r)
    for (int c = 0; c < Level::kGrid; ++c) {
      const EditorCell& cell = read.level->At(c, r);
      using T = LevelEditor::SquareType;
      if (cell.squareType == T::Erase) continue;
      LevelSquare* s = builder.GetNewSquare();
      const int t = static_cast<int>(cell.squareType);
      if (cell.squareType == T::Brick) s->EnableBrick(cell.hp, BRICK_TYPE::SQUARE);
      else if (t >= 10 && t <= 13) s->EnableBrick(cell.hp, static_cast<BRICK_TYPE>(t - 9));
      else if (cell.squareType == T::Bonus) s->EnableBonus();
      else if (cell.squareType == T::Star) s->EnableStar();
      else if (t >= 4 && t <= 9) s->EnableAbility(t - 4);
      s->SetPosition({builder.originPosition.x + builder.squareOffset * static_cast<float>(c),
                      builder.originPosition.y - builder.squareOffset - builder.squareOffset * static_cast<float>(r),
                      0.f});
    }
  GameHandler::Instance->SetChallengeStateAndProperties(number, read.level->tries, read.level->initialAmmo);
  builder.onSquareInPlace.Raise();
  tries_ = read.level->tries;
  // The aim is hidden for a moment when the play view opens.
  Frames(75);
  return BallPool::Instance->mainBall->CanShoot();
}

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
  int left = tries_;
  for (float aim : aims) {
    if (left <= 0) break;
    Shoot(aim);
    ++out.triesUsed;
    bool won = false;
    const bool ended = RunUntil(
        [&] {
          if (RemainingHp(nullptr) == 0) won = true;
          return won || (!BallPool::Instance->IsTurnInProgress() && BallPool::Instance->mainBall->CanShoot());
        },
        kVolleyLimit);
    if (!ended) {
      out.stalled = true;
      break;
    }
    if (won) {
      out.won = true;
      out.triesLeft = left;
      break;
    }
    --left;
  }
  out.remainingHp = RemainingHp(&out.remainingBricks);
  return out;
}

bool LevelPlayer::Preview(int number, const std::filesystem::path& png, int width, int height) {
  if (!Start(number)) return false;
  return RenderSceneToPNG(runtime_->engine().scenes(), width, height, png.string());
}

}  // namespace zuno::tools
