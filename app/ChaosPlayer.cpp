#include "app/ChaosPlayer.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "app/Replay.h"
#include "app/Screens.h"
#include "app/views/AdvertView.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIView.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/balls/SplitBall.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/core/PlayStats.h"
#include "game/core/Playfield.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/TutorialHandler.h"

namespace zuno::app {
namespace {

// A board as the game reads it: a pickup keeps in its record the brick type its square last had,
// which a restored pickup, on another square, need not have and which means nothing for it; and
// the squares in play come in the order the pool hands them out (a challenge played since
// leaves it shuffled), so both are read cell by cell.
std::string BoardData(std::vector<SaveSquare> squares) {
  for (SaveSquare& s : squares)
    if (s.type != SQUARE_TYPE::BRICK) s.brickType = BRICK_TYPE::SQUARE;
  std::sort(squares.begin(), squares.end(), [](const SaveSquare& a, const SaveSquare& b) {
    return std::tie(a.position.y, a.position.x, a.type, a.hp) < std::tie(b.position.y, b.position.x, b.type, b.hp);
  });
  return PlayerPrefsManager::BuildBoardSaveString(squares);
}

// A finger's press at the middle of the node lands on it or on something drawn inside it: not on
// an advert, a tutorial's shade or anything else over it.
bool FingerReaches(const UICanvas& canvas, const UINode& n) {
  const glm::vec2 centre = Apply2D(n.matrix, (n.box.min + n.box.max) * 0.5f);
  const UIInput::Hit hit = UIInput::HitTest(canvas.CanvasToScreen(centre));
  if (!hit || hit.canvas != &canvas) return false;
  for (const GameObject* o = canvas.nodes()[static_cast<size_t>(hit.node)].object; o; o = o->parent())
    if (o == n.object) return true;
  return false;
}

}  // namespace

std::vector<std::string> PressableButtons() {
  std::vector<std::string> ids;
  UIFlow* flow = UIFlow::Current();
  UICanvas* canvas = flow ? flow->canvas() : nullptr;
  if (!canvas) return ids;
  canvas->UpdateLayout();
  const auto& nodes = canvas->nodes();
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
    const UINode& n = nodes[static_cast<size_t>(i)];
    if (!n.input) continue;
    if (n.button && n.button->IsInteractable() && n.object && n.object->activeInHierarchy() && !n.button->id.empty() &&
        FingerReaches(*canvas, n))
      ids.push_back(n.button->id);
    if (n.modal) break;
  }
  return ids;
}

glm::vec2 ChaosPlayer::RandomScreenPoint(bool outsideBand) {
  const float x = draw::Real(rng_, 0.f, static_cast<float>(Screen::width()));
  glm::vec2 p{x, draw::Real(rng_, 0.f, static_cast<float>(Screen::height()))};
  Camera* camera = Camera::main();
  if (!outsideBand || !camera) return p;
  // Above the band or below the launch line, as a finger slips off.
  const glm::vec3 launch = Playfield::kLaunchPoint;
  const float worldY = Chance(0.5) ? MainBall::kBandTop + 0.3f : launch.y - 0.3f;
  const glm::vec2 onLine = camera->WorldToScreenPoint({0.f, worldY, 0.f});
  return {p.x, onLine.y};
}

void ChaosPlayer::StartBurst(Burst kind) {
  burst_ = kind;
  switch (kind) {
    case Burst::Tap: {
      const glm::vec2 p = RandomScreenPoint(false);
      Input::PointerDown(p);
      Input::PointerUp(p);
      burst_ = Burst::None;
      break;
    }
    case Burst::Drag:
      Input::PointerDown(RandomScreenPoint(false));
      framesLeft_ = draw::Int(rng_, 20, 150);
      releaseOutside_ = Chance(0.35);
      dragTo_ = RandomScreenPoint(false);
      break;
    case Burst::Key:
      key_ = Chance(0.6) ? SDLK_f : SDLK_r;
      Input::KeyDown(key_);
      framesLeft_ = 1;
      break;
    case Burst::Button: {
      std::vector<std::string> ids = PressableButtons();
      // Giving the run up is pressed too, but seldom: long runs reach the higher levels.
      if (Chance(0.8))
        std::erase_if(ids, [](const std::string& id) { return id == ui::kPauseQuit || id == ui::kContinueClose; });
      std::erase(ids, std::string(ui::kMenuQuit));  // it would end the run being checked
      if (!ids.empty()) PressButtonRecorded(ids[draw::Int<size_t>(rng_, 0, ids.size() - 1)]);
      burst_ = Burst::None;
      break;
    }
    case Burst::Adverts:
      RunActionRecorded(kToggleInterstitials);
      burst_ = Burst::None;
      break;
    case Burst::Pause:
      if (const auto buttons = PressableButtons();
          std::find(buttons.begin(), buttons.end(), std::string(ui::kHudPause)) != buttons.end())
        PressButtonRecorded(ui::kHudPause);
      burst_ = Burst::None;
      break;
    case Burst::None: break;
  }
}

void ChaosPlayer::Continue() {
  switch (burst_) {
    case Burst::Drag: {
      const glm::vec2 at = Input::mousePosition();
      Input::SetPointer(at + (dragTo_ - at) * 0.1f);
      if (Chance(0.05)) dragTo_ = RandomScreenPoint(false);
      if (--framesLeft_ <= 0) {
        Input::PointerUp(releaseOutside_ ? RandomScreenPoint(true) : Input::mousePosition());
        burst_ = Burst::None;
      }
      break;
    }
    case Burst::Key:
      if (--framesLeft_ <= 0) {
        Input::KeyUp(key_);
        burst_ = Burst::None;
      }
      break;
    default: burst_ = Burst::None; break;
  }
}

void ChaosPlayer::BeforeFrame() {
  if (burst_ != Burst::None) {
    Continue();
    return;
  }
  const BallPool* pool = BallPool::Instance;
  const LevelBuilder* builder = LevelBuilder::Instance;
  const bool volley = pool && pool->IsTurnInProgress();
  const bool sliding = builder && builder->IsBoardMoving();
  UIFlow* flow = UIFlow::Current();
  const bool onHud = flow && !flow->TopPopup() && flow->CurrentViewId() == ui::kGameplay;
  // Rare enough that the run still moves on: a few bursts per turn.
  if (onHud && sliding && Chance(0.04)) return StartBurst(Burst::Pause);
  if (onHud && volley && Chance(0.003)) return StartBurst(Burst::Pause);
  // A challenge's own moments: the recall's last 0.6 s and the completion message of a win.
  const State state = GameHandler::Instance ? GameHandler::Instance->GetCurrentState() : State::INIT;
  if (onHud && IsChallenge(state) && pool && pool->IsRetracting() && Chance(0.1)) return StartBurst(Burst::Pause);
  if (onHud && ChallengeHandler::Instance && ChallengeHandler::Instance->IsWinPending() && Chance(0.05))
    return StartBurst(Burst::Pause);
  // About once in a hundred turns.
  if (Chance(0.00004)) return StartBurst(Burst::Adverts);
  if (Chance(onHud ? 0.004 : 0.002)) return StartBurst(Burst::Key);
  if (onHud && Chance(volley ? 0.01 : 0.02)) return StartBurst(Chance(0.5) ? Burst::Tap : Burst::Drag);
  if (Chance(onHud ? 0.002 : 0.02)) return StartBurst(Burst::Button);
  calm_.BeforeFrame();
}

// --- Checks -------------------------------------------------------------------------------------

void ChaosChecks::Fail(long frame, const std::string& what) {
  if (broken()) return;
  failedAt_ = frame;
  std::ostringstream s;
  s << "seed " << seed_ << ", frame " << frame << ": " << what;
  failure_ = s.str();
  Log::Error("[Chaos] rule broken: " + failure_);
}

void ChaosChecks::Follow() {
  // A new game scene brings a new board: follow its restores.
  if (LevelBuilder::Instance != builder_) {
    builder_ = LevelBuilder::Instance;
    loaded_ = {};
    if (builder_)
      loaded_ = builder_->onLoadCompleted.Listen([this] {
        ++restores_;
        const std::string stored = PlayerPrefs::GetString(PlayerPrefsManager::LEVEL_SAVE_KEY, "");
        const std::vector<SaveSquare> saved = PlayerPrefsManager::GetSavedSquares();
        const auto records = static_cast<size_t>(std::count(stored.begin(), stored.end(), '@'));
        if (records != saved.size())
          pendingRestoreFailure_ = "the saved board has " + std::to_string(records) + " records, of which " +
                                   std::to_string(saved.size()) + " are read back";
        else if (BoardData(saved) != BoardData(builder_->GetActiveSquaresData()))
          pendingRestoreFailure_ = "the restored board differs from the saved one";
        else if (builder_->currentRow - 1 != PlayerPrefsManager::GetSavedLevel())
          pendingRestoreFailure_ = "the restored level differs from the saved one";
        lastSave_ = stored;
      });
  }
  if (!starsKnown_) {
    starsKnown_ = true;
    starsStart_ = PlayerPrefsManager::GetPlayerStarStock();
    earned_ = PlayerPrefsManager::onStarsEarned().Listen([this](int n) { earned_total_ += n; });
    spent_ = PlayerPrefsManager::onStarsSpent().Listen([this](int n) { spent_total_ += n; });
  }
}

void ChaosChecks::CheckSave(long frame) {
  const std::string stored = PlayerPrefs::GetString(PlayerPrefsManager::LEVEL_SAVE_KEY, "");
  if (stored == lastSave_) return;
  lastSave_ = stored;
  if (stored.empty()) return;
  ++saves_;
  const std::vector<SaveSquare> saved = PlayerPrefsManager::GetSavedSquares();
  for (const SaveSquare& s : saved)
    if (s.type == SQUARE_TYPE::BRICK && s.hp > 0 && s.position.y < Playfield::kBottomY)
      return Fail(frame, "the saved board holds a brick below the bottom line at y " + std::to_string(s.position.y));
  // Every collected bonus is paid once: in the saved count, and not again as a saved square.
  // Saves are written in mid-volley too (a star pays and saves at once), and a bonus taken later
  // in the same frame is not in them yet: these two are read between turns only.
  const BallPool* pool = BallPool::Instance;
  if (pool && pool->IsTurnInProgress()) return;
  if (builder_)
    for (const LevelSquare* live : builder_->CachedSquares()) {
      if (!live->IsActive() || live->GetSquareType() != SQUARE_TYPE::BONUS || !live->IsBonusCollected()) continue;
      const glm::vec3 at = live->GetRestingPosition();
      // A live bonus resting in the same cell (a new row's, under a floating +1) is saved rightly.
      bool liveOne = false;
      for (const LevelSquare* other : builder_->CachedSquares())
        if (other != live && other->IsActive() && other->GetSquareType() == SQUARE_TYPE::BONUS &&
            !other->IsBonusCollected() && glm::distance(other->GetRestingPosition(), at) < 1e-3f)
          liveOne = true;
      if (liveOne) continue;
      for (const SaveSquare& s : saved)
        if (s.type == SQUARE_TYPE::BONUS && std::abs(s.position.x - at.x) < 1e-3f &&
            std::abs(s.position.y - at.y) < 1e-3f)
          return Fail(frame, "a collected bonus ball is saved as a live one");
    }
  const PlayStats& st = PlayStats::Get();
  const int entitled = st.runStartAmmo + st.runBonusCollected;
  if (game_ && IsEndlessPlay(game_->GetCurrentState()) && st.runStartAmmo > 0 &&
      PlayerPrefsManager::GetSavedBallCount() != entitled)
    return Fail(frame, "the saved ball count " + std::to_string(PlayerPrefsManager::GetSavedBallCount()) +
                           " is not the run's " + std::to_string(st.runStartAmmo) + " plus its " +
                           std::to_string(st.runBonusCollected) + " bonus balls");
}

bool ChaosChecks::AfterFrame(long frame) {
  if (broken()) return false;
  frame_ = frame;
  game_ = GameHandler::Instance;
  Follow();
  if (!pendingRestoreFailure_.empty()) Fail(frame, pendingRestoreFailure_);

  // Star stock: what was earned minus what was spent.
  const long stock = PlayerPrefsManager::GetPlayerStarStock();
  if (stock != starsStart_ + earned_total_ - spent_total_)
    Fail(frame, "the star stock " + std::to_string(stock) + " is not " + std::to_string(starsStart_) + " + " +
                    std::to_string(earned_total_) + " earned - " + std::to_string(spent_total_) + " spent");

  BallPool* pool = BallPool::Instance;
  if (!game_ || !pool || !pool->mainBall) return !broken();
  const State state = game_->GetCurrentState();

  // No ball outside the playfield (parked balls wait far to the left on purpose).
  auto inside = [&](const Ball& b, const char* what) {
    if (!b.gameObject().activeInHierarchy()) return;
    const glm::vec3 p = b.transform().position();
    if (p.x < -10.f) return;
    constexpr float margin = 0.25f;
    if (std::abs(p.x) > Playfield::kHalfWidth + margin || p.y < Playfield::kFloorTop - margin ||
        p.y > Playfield::kTopWall + margin)
      Fail(frame,
           std::string(what) + " outside the playfield at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
  };
  inside(*pool->mainBall, "the launch ball");
  for (const Ball* b : pool->CachedBubbles()) inside(*b, "a ball");
  if (SplitBallsHandler* splits = SplitBallsHandler::Instance)
    for (const SplitBall* b : splits->CachedBubbles()) inside(*b, "a split ball");

  // The ball count between turns: the run's start plus its bonus balls. A bonus the resting
  // launch ball takes as the board slides onto it joins at the end of the next turn.
  const PlayStats& st = PlayStats::Get();
  if (state == State::GAMEPLAY && !pool->IsTurnInProgress() && st.runStartAmmo > 0 &&
      pool->GetAmmoWithCollectedBonus() != st.runStartAmmo + st.runBonusCollected)
    Fail(frame, "the ball count " + std::to_string(pool->GetAmmoWithCollectedBonus()) + " is not the run's " +
                    std::to_string(st.runStartAmmo) + " plus its " + std::to_string(st.runBonusCollected) +
                    " bonus balls");

  // A volley that runs long has the recall on offer.
  const bool counting =
      IsPlaying(state) && pool->IsTurnInProgress() && !pool->IsRetracting() && !pool->mainBall->IsHowToPlayEnabled();
  // A turn may end and the next shot leave within one frame: the new volley's time starts then.
  if (pool->TurnsEnded() != turnsSeen_) {
    turnsSeen_ = pool->TurnsEnded();
    volleyTime_ = 0.f;
  }
  volleyTime_ = pool->IsTurnInProgress() ? volleyTime_ + (counting ? Time::deltaTime() : 0.f) : 0.f;
  if (volleyTime_ > kOfferBound && GUI_Handler::Instance && !GUI_Handler::Instance->InteractionButtonsShown())
    Fail(frame, "a volley ran " + std::to_string(volleyTime_) + " s without the recall on offer");

  CheckSave(frame);
  CheckJourneys(frame, state);
  CheckAdvert(frame);
  return !broken();
}

void ChaosChecks::CheckJourneys(long frame, State state) {
  UIFlow* flow = UIFlow::Current();
  if (flow && flow->unroutedEvents() > 0)
    return Fail(frame, "a flow event was raised where no rule takes it (the [UIFlow] line says which)");
  if (builder_ && IsChallenge(state) && builder_->IsBoardMoving())
    return Fail(frame, "a challenge board moves, in state " + std::string(StateName(state)));

  // A win, a loss or a run's end opens its result view within a bound of unpaused play.
  const ChallengeHandler* challenge = ChallengeHandler::Instance;
  if (challenge && challenge->Wins() != winsSeen_) {
    winsSeen_ = challenge->Wins();
    owedView_ = ui::kChallengeWin;
    owedFor_ = 0.f;
  }
  if (challenge && challenge->Losses() != lossesSeen_) {
    lossesSeen_ = challenge->Losses();
    owedView_ = ui::kChallengeGameOver;
    owedFor_ = 0.f;
  }
  if (PlayStats::Get().gameOvers != gameOversSeen_) {
    gameOversSeen_ = PlayStats::Get().gameOvers;
    owedView_ = ui::kResults;
    owedFor_ = 0.f;
  }
  if (!owedView_.empty()) {
    if (flow && flow->CurrentViewId() == owedView_) {
      owedView_.clear();
    } else {
      if (!IsPaused(state)) owedFor_ += Time::deltaTime();
      if (owedFor_ > kResultBound)
        return Fail(frame, "the " + owedView_ + " view has not opened " + std::to_string(owedFor_) +
                               " s after its result (view " + (flow ? flow->CurrentViewId() : std::string("none")) + ")");
    }
  }

  // Once the views over the play have closed and the board has settled, the launch ball is ready.
  const BallPool* pool = BallPool::Instance;
  const bool settled = flow && !flow->TopPopup() && flow->CurrentViewId() == ui::kGameplay && IsPlaying(state) &&
                       pool && !pool->IsTurnInProgress() && !(builder_ && builder_->IsBoardMoving()) &&
                       !(TutorialHandler::Instance && TutorialHandler::Instance->IsTutorialPlaying()) &&
                       !(challenge && challenge->IsWinPending()) && flow->CurrentView() &&
                       flow->CurrentView()->state() == UIView::State::Shown;
  unreadyFor_ = settled && !pool->mainBall->CanShoot() ? unreadyFor_ + Time::deltaTime() : 0.f;
  if (unreadyFor_ > kReadyBound)
    Fail(frame, "the launch ball cannot shoot " + std::to_string(unreadyFor_) + " s after the play view settled");
}

// Overlays come one at a time and each can be answered: an advert never opens over a playing
// tutorial (whose shade would cover its close button), and its close button can be pressed once
// it is due.
void ChaosChecks::CheckAdvert(long frame) {
  const AdvertOverlay* ad = AdvertOverlay::Instance;
  if (!ad || !ad->showing()) {
    advertFor_ = 0.f;
    return;
  }
  if (TutorialHandler::Instance && TutorialHandler::Instance->IsTutorialPlaying())
    return Fail(frame, "an advert shows while a tutorial plays");
  advertFor_ += Time::unscaledDeltaTime();
  if (advertFor_ < kAdvertCloseBound) return;
  const std::vector<std::string> buttons = PressableButtons();
  if (std::find(buttons.begin(), buttons.end(), std::string(ui::kAdvertClose)) == buttons.end())
    Fail(frame, "an advert has shown " + std::to_string(advertFor_) + " s and its close button cannot be pressed");
}

}  // namespace zuno::app
