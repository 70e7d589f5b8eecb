#include "app/AutoPlayer.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIView.h"
#include "app/Screens.h"
#include "game/board/GameConstants.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"

namespace zuno::app {
namespace {
constexpr float kFastForwardAfter = 6.f;  // game seconds into a volley
constexpr float kRecallAfter = 24.f;
constexpr float kMinAngle = 12.f;  // degrees above the horizontal
constexpr double kScreenLook = 0.6;  // real seconds a screen is looked at before a press
}  // namespace

bool AutoPlayer::PlayScreens() {
  UIFlow* flow = UIFlow::Current();
  UIView* view = flow ? flow->CurrentView() : nullptr;
  if (!view || view->id == ui::kGameplay) {
    screen_.clear();
    return false;
  }
  if (view->state() != UIView::State::Shown) return true;
  if (screen_ != view->id) {
    screen_ = view->id;
    screenSince_ = Time::unscaledTime();
    if (view->id == ui::kResults) ++resultsSeen_;
  }
  if (Time::unscaledTime() - screenSince_ < kScreenLook) return true;
  const char* press = nullptr;
  if (view->id == ui::kMenu) {
    press = tour_ == Tour::ToSettings ? ui::kMenuSettings : ui::kMenuPlay;
    if (tour_ == Tour::ToSettings) tour_ = Tour::ChangeLanguage;
    else tour_ = Tour::None;
  } else if (view->id == ui::kContinue) {
    press = PlayerPrefsManager::GetPlayerStarStock() >= GameConstants::ContinuePrice ? ui::kContinueStars
                                                                                      : ui::kContinueClose;
  } else if (view->id == ui::kResults) {
    pausedThisRun_ = false;
    if (resultsSeen_ % 5 == 1) {
      tour_ = Tour::ToSettings;
      press = ui::kResultsHome;
    } else {
      press = ui::kResultsPlay;
    }
  } else if (view->id == ui::kPause) {
    press = ui::kPauseResume;
  } else if (view->id == ui::kSettings) {
    if (tour_ == Tour::ChangeLanguage) {
      // The view stays; its labels change language at once.
      press = ui::kSettingsLanguage;
      tour_ = Tour::ToCredits;
      if (flow->PressButton(press)) screenSince_ = Time::unscaledTime();
      return true;
    }
    press = tour_ == Tour::ToCredits ? ui::kSettingsCredits : ui::kSettingsBack;
    tour_ = tour_ == Tour::ToCredits ? Tour::BackToMenu : Tour::None;
  } else if (view->id == ui::kCredits) {
    press = ui::kCreditsBack;
  }
  if (press && flow->PressButton(press)) screen_.clear();
  return true;
}

bool AutoPlayer::PickAim(float& worldX, float& worldY) {
  MainBall* ball = BallPool::Instance ? BallPool::Instance->mainBall : nullptr;
  if (!ball) return false;
  const glm::vec3 from = ball->GetPosition();
  std::vector<glm::vec3> bricks, bonuses;
  if (LevelBuilder::Instance)
    for (const LevelSquare* s : LevelBuilder::Instance->CachedSquares()) {
      if (!s->IsActive()) continue;
      if (s->GetSquareType() == SQUARE_TYPE::BRICK) bricks.push_back(s->GetPosition());
      if (s->GetSquareType() == SQUARE_TYPE::BONUS) bonuses.push_back(s->GetPosition());
    }
  float angle;
  std::uniform_real_distribution<float> jitter(-4.f, 4.f);
  const int pick = std::uniform_int_distribution<int>(0, 9)(rng_);
  auto aimAt = [&](const glm::vec3& target) {
    return glm::degrees(std::atan2(target.y - from.y, target.x - from.x)) + jitter(rng_);
  };
  if (!bonuses.empty() && pick < 5) {
    // More balls first: the lowest bonus ball.
    std::sort(bonuses.begin(), bonuses.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
    angle = aimAt(bonuses.front());
  } else if (!bricks.empty() && pick < 9) {
    // Otherwise mostly the lowest bricks: they are the danger.
    std::sort(bricks.begin(), bricks.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
    const size_t pool = std::min<size_t>(bricks.size(), 3);
    angle = aimAt(bricks[std::uniform_int_distribution<size_t>(0, pool - 1)(rng_)]);
  } else {
    angle = std::uniform_real_distribution<float>(kMinAngle, 180.f - kMinAngle)(rng_);
  }
  angle = std::clamp(angle, kMinAngle, 180.f - kMinAngle);
  const float r = glm::radians(angle);
  // A point along the aim that stays inside the aiming band.
  const float reach = std::min(2.5f, (MainBall::kBandTop - 0.1f - from.y) / std::max(0.05f, std::sin(r)));
  worldX = from.x + std::cos(r) * reach;
  worldY = from.y + std::sin(r) * reach;
  return true;
}

void AutoPlayer::BeforeFrame() {
  if (keyToRelease_) {
    Input::KeyUp(keyToRelease_);
    keyToRelease_ = 0;
  }
  if (PlayScreens()) {
    phase_ = Phase::Idle;
    return;
  }
  GameHandler* gh = GameHandler::Instance;
  BallPool* pool = BallPool::Instance;
  MainBall* ball = pool ? pool->mainBall : nullptr;
  Camera* camera = Camera::main();
  if (!gh || !ball || !camera) return;
  const State s = gh->GetCurrentState();
  if (s != State::GAMEPLAY && s != State::CHALLENGE) {
    phase_ = Phase::Idle;
    return;
  }
  if (!ball->gameObject().activeInHierarchy()) return;

  if (pool->IsTurnInProgress()) {
    // A volley is running.
    phase_ = Phase::Idle;
    if (volleyStart_ < 0.0) {
      volleyStart_ = Time::time();
      fastForwarded_ = recalled_ = false;
    }
    const double elapsed = Time::time() - volleyStart_;
    if (!fastForwarded_ && elapsed >= kFastForwardAfter && Time::timeScale() == 1.f) {
      fastForwarded_ = true;
      Input::KeyDown(SDLK_f);
      keyToRelease_ = SDLK_f;
    } else if (!recalled_ && elapsed >= kRecallAfter && !pool->IsRetracting()) {
      recalled_ = true;
      Input::KeyDown(SDLK_r);
      keyToRelease_ = SDLK_r;
    }
    return;
  }
  volleyStart_ = -1.0;
  // Like a player, wait for the board to settle before aiming.
  if (LevelBuilder::Instance && LevelBuilder::Instance->IsBoardMoving()) return;
  if (!ball->CanShoot() || ball->WaitingForResume() || ball->IsHowToPlayEnabled()) return;

  switch (phase_) {
    case Phase::Idle: {
      if (!pausedThisRun_ && pool->TurnsEnded() % 7 == 3) {
        UIFlow* flow = UIFlow::Current();
        if (flow && flow->PressButton(ui::kHudPause)) {
          pausedThisRun_ = true;
          return;
        }
      }
      float x = 0.f, y = 0.f;
      if (!PickAim(x, y)) return;
      Input::PointerDown(camera->WorldToScreenPoint({x, y, 0.f}));
      phase_ = Phase::Holding;
      holdFrames_ = 0;
      break;
    }
    case Phase::Holding:
      if (++holdFrames_ >= 2) {
        Input::PointerUp(Input::mousePosition());
        phase_ = Phase::Released;
      }
      break;
    case Phase::Released: phase_ = Phase::Idle; break;
  }
}

}  // namespace zuno::app
