/*
 * Plays the game unattended by feeding it pointer, key and button input before a frame runs.
 * BeforeFrame offers the frame first to a tutorial stage, then to an advert, popup or view, and
 * only when none of these takes it does it aim or handle a running volley. Views are answered from
 * a table of small functions that each choose a button and note in the shared MenuTour what the
 * walk does next, so a choice can depend on the views met before it. A shot is spread over several
 * calls, with phase_ remembering how far it has got. The random draws come from rng_, which the
 * seed sets up.
 */
#include "app/AutoPlayer.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "app/Screens.h"
#include "app/views/AdvertView.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIView.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/core/GameConstants.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/TutorialHandler.h"
#include "game/screens/UiEvents.h"
#include "game/services/AdsHandler.h"

namespace zuno::app {
namespace {
constexpr float kFastForwardAfter = 6.f;  // game seconds into a volley
constexpr float kRecallAfter = 24.f;
constexpr float kMinAngle = 12.f;    // degrees above the horizontal
constexpr double kScreenLook = 0.6;  // real seconds a screen is looked at before a press
}  // namespace

// A view not met yet gives 0 and is not added to the map. PlayScreens raises the count before it
// asks the row, so a row sees 1 on the first visit.
int MenuTour::Arrivals(std::string_view view) const {
  auto it = arrivals.find(view);
  return it == arrivals.end() ? 0 : it->second;
}

namespace {

using Step = MenuTour::Step;

// The select buttons' ids, made once: a row hands out a pointer to one.
const char* SkinSelectId(int index) {
  // Static, so the strings outlive the call and the pointers handed out stay valid.
  static const auto ids = [] {
    std::array<std::string, GameConstants::SkinCount> out;
    for (int i = 0; i < GameConstants::SkinCount; ++i)
      out[static_cast<size_t>(i)] = ui::kSkinSelectPrefix + std::to_string(i);
    return out;
  }();
  return index >= 0 && index < GameConstants::SkinCount ? ids[static_cast<size_t>(index)].c_str() : ui::kSkinsBack;
}

// A new view adds its row here.
constexpr ScreenRow kScreenRows[] = {
    {ui::kMenu,
     [](MenuTour& t) -> ScreenPress {
       // The results row set this step before going home; the settings row picks the walk up from
       // ChangeLanguage.
       if (t.step == Step::ToSettings) {
         t.step = Step::ChangeLanguage;
         return {ui::kMenuSettings};
       }
       t.step = Step::None;
       if (t.challengeTourDue) {
         // All four flags are cleared together, so each challenge tour goes through Next, the quit
         // and Retry afresh.
         t.challengeTourDue = t.usedNext = t.usedRetry = t.quitChallenge = false;
         return {ui::kMenuChallenges};
       }
       return {ui::kMenuPlay};
     }},
    {ui::kChallenges,
     [](MenuTour& t) -> ScreenPress {
       // The first challenge still to win, or the first one when all are won.
       int pick = 1;
       // With challenges 1 and 2 won and 3 unlocked, this picks 3. With no loader or nothing left
       // to win, pick stays 1.
       if (const ChallengeLoader* loader = ChallengeLoader::Instance)
         for (const ChallengeEntry& e : loader->Entries())
           if (e.isUnlocked && !e.wasCompleted && e.index <= loader->GetChallengesCount()) {
             pick = e.index;
             break;
           }
       // The id is kept in the tour because ScreenPress carries only a pointer, which a local
       // string would leave dangling.
       t.challengeButton = std::string(ui::kChallengePrefix) + std::to_string(pick);
       return {t.challengeButton.c_str()};
     }},
    {ui::kChallengeWin,
     [](MenuTour& t) -> ScreenPress {
       if (!t.usedNext && ChallengeHandler::Instance && ChallengeHandler::Instance->nextChallengeButton &&
           ChallengeHandler::Instance->nextChallengeButton->IsInteractable()) {
         t.usedNext = true;
         // Once Retry has been used, the game over view has been seen, so the next challenge is
         // played out instead.
         t.quitChallenge = !t.usedRetry;  // the next challenge is given up, to see the game over
         return {ui::kChallengeWinNext};
       }
       return {ui::kChallengeWinMenu};
     }},
    {ui::kChallengeGameOver,
     [](MenuTour& t) -> ScreenPress {
       // The challenge has ended, so a quit still pending must not carry over to the retried one.
       t.quitChallenge = false;
       if (!t.usedRetry) {
         t.usedRetry = true;
         return {ui::kChallengeOverRetry};
       }
       return {ui::kChallengeOverMenu};
     }},
    {ui::kContinue,
     [](MenuTour& t) -> ScreenPress {
       // Every other offer, the advert, when one is ready.
       if (AdsHandler::IsRewardedAdReady() && t.Arrivals(ui::kContinue) % 2 == 0) return {ui::kContinueAds};
       // Odd visits, and even ones with no advert ready, end up here. A stock exactly equal to the
       // price is enough to pay.
       return {PlayerPrefsManager::GetPlayerStarStock() >= GameConstants::ContinuePrice ? ui::kContinueStars
                                                                                        : ui::kContinueClose};
     }},
    {ui::kResults,
     [](MenuTour& t) -> ScreenPress {
       t.pausedThisRun = false;
       // Now and then the run's stars once more for an advert; the view stays for the flight.
       const bool stars = GameHandler::Instance && GameHandler::Instance->SessionStars() > 0;
       // Met on visits 2, 5, 8 and so on. The view stays after the press and this row is asked
       // again with the same count, so doubledThisResults is what stops a second advert.
       if (!t.doubledThisResults && stars && AdsHandler::IsRewardedAdReady() && t.Arrivals(ui::kResults) % 3 == 2) {
         t.doubledThisResults = true;
         return {ui::kResultsDoubleStars, true};
       }
       t.doubledThisResults = false;
       // Visits 1, 6, 11 go home and visits 2, 7, 12 go to the skins; the others play again. On
       // visit 2 the advert above may come first, and the trip to the skins follows when the row
       // is asked again.
       if (t.Arrivals(ui::kResults) % 5 == 1) {
         t.step = Step::ToSettings;
         return {ui::kResultsHome};
       }
       if (t.Arrivals(ui::kResults) % 5 == 2) {
         t.step = Step::ToSkins;
         return {ui::kResultsSkins};
       }
       return {ui::kResultsPlay};
     }},
    {ui::kPause,
     [](MenuTour& t) -> ScreenPress {
       const State s = GameHandler::Instance ? GameHandler::Instance->GetCurrentState() : State::INIT;
       // Only a challenge's pause uses up the flag; any other pause is resumed and leaves it set.
       if (t.quitChallenge && IsChallengePause(s)) {
         t.quitChallenge = false;
         return {ui::kPauseQuit};
       }
       return {ui::kPauseResume};
     }},
    {ui::kSettings,
     [](MenuTour& t) -> ScreenPress {
       // One trip passes here up to three times: the language press keeps the view up, the next
       // look opens the credits, and after them BackToMenu, having no case of its own, takes the
       // default and leaves.
       switch (t.step) {
         case Step::ChangeLanguage:
           // The view stays; its labels change language at once.
           t.step = Step::ToCredits;
           t.challengeTourDue = true;
           return {ui::kSettingsLanguage, true};
         case Step::ToCredits: t.step = Step::BackToMenu; return {ui::kSettingsCredits};
         default: t.step = Step::None; return {ui::kSettingsBack};
       }
     }},
    {ui::kCredits, [](MenuTour&) -> ScreenPress { return {ui::kCreditsBack}; }},
    {ui::kSkins,
     [](MenuTour& t) -> ScreenPress {
       if (t.step == Step::ToSkins) {
         t.step = Step::DrawCapsule;
         return {ui::kSkinsGachapon};
       }
       // wonSkin comes from the new-skin popup's row. It is cleared as the skin is selected, so
       // the next look falls through to Back; a skin already worn needs no press.
       if (t.step == Step::SelectNewSkin && t.wonSkin >= 0 && SkinStoreHandler::Instance &&
           SkinStoreHandler::Instance->selectedSkin != t.wonSkin) {
         const char* id = SkinSelectId(t.wonSkin);
         t.wonSkin = -1;
         return {id, true};
       }
       t.step = Step::None;
       return {ui::kSkinsBack};
     }},
    {ui::kGachapon,
     [](MenuTour& t) -> ScreenPress {
       const GachaponHandler* g = GachaponHandler::Instance;
       // Until the first-skin tutorial has been seen, the draw is tried whatever the star stock.
       const bool free = !TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey);
       if (t.step == Step::DrawCapsule && g && !g->Exhausted() &&
           (free || PlayerPrefsManager::GetPlayerStarStock() >= GameConstants::GachaponPrice)) {
         // The step moves on before the draw, so when this row is asked again it goes back instead
         // of drawing twice.
         t.step = Step::SelectNewSkin;
         return {ui::kGachaponDraw, true};
       }
       t.step = Step::SelectNewSkin;
       return {ui::kGachaponBack};
     }},
    {uiflow::kNewSkinPopup,
     [](MenuTour& t) -> ScreenPress {
       // Noted before the popup closes, for the skins row to put on later.
       if (GachaponHandler::Instance) t.wonSkin = GachaponHandler::Instance->GetLastUnlockedSkin();
       return {ui::kNewSkinClose};
     }},
};

// The same for the popups it meets over the views.
constexpr ScreenRow kPopupRows[] = {
    {uiflow::kOutOfTriesPopup, [](MenuTour&) -> ScreenPress { return {ui::kOutOfTriesDecline}; }},
};

}  // namespace

std::span<const ScreenRow> ScreenRows() { return kScreenRows; }
std::span<const ScreenRow> PopupRows() { return kPopupRows; }

// Searches the view rows only; an id listed just in kPopupRows gives null, and PlayScreens looks
// there itself.
const ScreenRow* FindScreenRow(std::string_view view) {
  for (const ScreenRow& row : kScreenRows)
    if (row.view == view) return &row;
  return nullptr;
}

bool AutoPlayer::WatchAdvert() {
  AdvertOverlay* ad = AdvertOverlay::Instance;
  if (!ad || !ad->showing()) {
    // A negative time means no advert is being timed, so the next one starts its own clock and its
    // own choice of closing early.
    advertSince_ = -1.0;
    return false;
  }
  if (advertSince_ < 0.0) {
    advertSince_ = Time::unscaledTime();
    // Counted before the test, so adverts 4, 8, 12 and so on are the ones closed early.
    closeEarly_ = ++tour_.advertsSeen % 4 == 0;
  }
  const double watched = Time::unscaledTime() - advertSince_;
  const bool done = ad->remaining() <= 0.f;  // a rewarded advert has paid, or an interstitial
  // An early close waits two seconds and ignores the time remaining; otherwise the advert must
  // have run out and the close delay must have passed too.
  if ((closeEarly_ && watched >= 2.0) || (!closeEarly_ && done && watched >= AdvertOverlay::kInterstitialCloseDelay))
    PressButtonRecorded(ui::kAdvertClose);  // recorded, so that a replay closes it too
  return true;
}

bool AutoPlayer::PlayScreens() {
  if (WatchAdvert()) return true;
  UIFlow* flow = UIFlow::Current();
  // A popup over the views is what the player sees and presses.
  UIView* view = flow ? (flow->TopPopup() ? static_cast<UIView*>(flow->TopPopup()) : flow->CurrentView()) : nullptr;
  if (!view || view->id == ui::kGameplay) {
    // Forgetting the last screen on the HUD makes the next view a new arrival, even if it is the
    // same one as before.
    screen_.clear();
    return false;
  }
  // A view that is not fully shown still holds the frame, but its arrival and its looking time do
  // not start yet.
  if (view->state() != UIView::State::Shown) return true;
  if (screen_ != view->id) {
    screen_ = view->id;
    screenSince_ = Time::unscaledTime();
    ++tour_.arrivals[view->id];
  }
  if (Time::unscaledTime() - screenSince_ < kScreenLook) return true;
  const ScreenRow* row = FindScreenRow(view->id);
  if (!row)
    for (const ScreenRow& r : kPopupRows)
      if (r.view == view->id) row = &r;
  if (!row) return true;
  const ScreenPress press = row->choose(tour_);
  // If the press is not taken, the timer is left alone and the row is asked again on the next
  // frame.
  if (!press.button || !PressButtonRecorded(press.button)) return true;
  // A view that stays keeps screen_, so it is looked at again without counting as another arrival.
  if (press.viewStays)
    screenSince_ = Time::unscaledTime();
  else
    screen_.clear();
  return true;
}

bool AutoPlayer::PickAim(float& worldX, float& worldY) {
  MainBall* ball = BallPool::Instance ? BallPool::Instance->mainBall : nullptr;
  if (!ball) return false;
  const glm::vec3 from = ball->GetPosition();
  std::vector<glm::vec3>& bricks = bricks_;
  std::vector<glm::vec3>& bonuses = bonuses_;
  // Clearing keeps the capacity reserved in the constructor, so refilling does not allocate up to
  // that size.
  bricks.clear();
  bonuses.clear();
  if (LevelBuilder::Instance)
    for (const LevelSquare* s : LevelBuilder::Instance->CachedSquares()) {
      if (!s->IsActive()) continue;
      if (s->GetSquareType() == SQUARE_TYPE::BRICK) bricks.push_back(s->GetPosition());
      if (s->GetSquareType() == SQUARE_TYPE::BONUS) bonuses.push_back(s->GetPosition());
    }
  float angle;
  // With bonuses and bricks both up, 0 to 4 aims at a bonus, 5 to 8 at a brick and 9 anywhere.
  // With no bonus, 0 to 8 all go to the bricks.
  const int pick = draw::Int(rng_, 0, 9);
  auto aimAt = [&](const glm::vec3& target) {
    return glm::degrees(std::atan2(target.y - from.y, target.x - from.x)) + draw::Real(rng_, -4.f, 4.f);
  };
  if (!bonuses.empty() && pick < 5) {
    // More balls first: the lowest bonus ball.
    std::sort(bonuses.begin(), bonuses.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
    angle = aimAt(bonuses.front());
  } else if (!bricks.empty() && pick < 9) {
    // Otherwise mostly the lowest bricks: they are the danger.
    std::sort(bricks.begin(), bricks.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
    // Picks among the three lowest bricks, or fewer if fewer are left; the branch has already
    // ruled out an empty list.
    const size_t pool = std::min<size_t>(bricks.size(), 3);
    angle = aimAt(bricks[draw::Int<size_t>(rng_, 0, pool - 1)]);
  } else {
    angle = draw::Real(rng_, kMinAngle, 180.f - kMinAngle);
  }
  // The jitter or a target nearly level with the ball can give too flat an angle: 3 degrees
  // becomes 12, and 175 becomes 168.
  angle = std::clamp(angle, kMinAngle, 180.f - kMinAngle);
  const float r = glm::radians(angle);
  // A point along the aim that stays inside the aiming band.
  const float reach = std::min(2.5f, (MainBall::kBandTop - 0.1f - from.y) / std::max(0.05f, std::sin(r)));
  // With 1 unit of height left in the band, an aim at 90 degrees reaches 1 unit and one at 30
  // degrees reaches 2, while at 12 degrees about 4.8 is cut to 2.5.
  worldX = from.x + std::cos(r) * reach;
  worldY = from.y + std::sin(r) * reach;
  return true;
}

bool AutoPlayer::FollowTutorial() {
  // The release comes before the stage is looked up, so the pointer is lifted even if the press
  // has already ended the stage.
  if (tutorialTap_) {
    Input::PointerUp(tapAt_);
    tutorialTap_ = false;
    return true;
  }
  TutorialHandler* handler = TutorialHandler::Instance;
  TutorialManager* tm = handler ? handler->tmManager : nullptr;
  const TutorialStage* stage = tm ? tm->CurrentStage() : nullptr;
  if (!stage) {
    tutorialStage_[0] = tutorialStage_[1] = -1;
    return false;
  }
  // Both indices are compared, since the first stages of two tutorials share a stage index.
  if (tutorialStage_[0] != tm->activeTutorialIndex() || tutorialStage_[1] != tm->activeStageIndex()) {
    tutorialStage_[0] = tm->activeTutorialIndex();
    tutorialStage_[1] = tm->activeStageIndex();
    stageSince_ = Time::unscaledTime();
  }
  UIButton* own = tm->stageButton();
  const bool wantsPress = own || !stage->advanceButton.empty();
  if (!wantsPress) return false;
  if (Time::unscaledTime() - stageSince_ < kScreenLook) return true;
  if (own) {
    // The stage's own button is pressed through the pointer at its centre: down in this call, up
    // in the next.
    const Rect2 r = own->GetComponent<RectTransform>()->canvasRect();
    tapAt_ = tm->canvas()->CanvasToScreen((r.min + r.max) * 0.5f);
    Input::PointerDown(tapAt_);
    tutorialTap_ = true;
    return true;
  }
  PressButtonRecorded(stage->advanceButton);
  stageSince_ = Time::unscaledTime();  // pressed once: a moment before the next try
  return true;
}

void AutoPlayer::BeforeFrame() {
  // Done ahead of every early return, so a key is held for one frame even when a screen has just
  // come up.
  if (keyToRelease_) {
    Input::KeyUp(keyToRelease_);
    keyToRelease_ = 0;
  }
  // The order matters: while a tutorial takes the frame, PlayScreens is not run, so no view behind
  // it is pressed or counted.
  if (FollowTutorial() || PlayScreens()) {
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
    // A negative start marks the first frame of a volley; it is set back once no turn is in
    // progress.
    if (volleyStart_ < 0.0) {
      volleyStart_ = Time::time();
      fastForwarded_ = recalled_ = false;
    }
    const double elapsed = Time::time() - volleyStart_;
    // Pressed at most once a volley, and only at normal speed. A volley that lasts gets F at 6
    // game seconds and R at 24, never both in one frame.
    if (!fastForwarded_ && elapsed >= kFastForwardAfter && Time::timeScale() == 1.f) {
      fastForwarded_ = true;
      Input::KeyDown(SDLK_f);
      keyToRelease_ = SDLK_f;
    } else if (recallLongVolleys && !recalled_ && elapsed >= kRecallAfter && !pool->IsRetracting()) {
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
      // A challenge to give up from the pause view, when pausing is open to the player yet (it
      // opens with the first results): no shot until the pause button takes.
      if (tour_.quitChallenge && IsChallenge(s)) {
        UIFlow* flow = UIFlow::Current();
        UIButton* pause = flow ? flow->FindButton(ui::kHudPause) : nullptr;
        if (pause && pause->interactable) {
          PressButtonRecorded(ui::kHudPause);
          return;
        }
        // Pausing is not open, so the quit is dropped and the challenge is played on instead of
        // waiting for the button.
        tour_.quitChallenge = false;
      }
      // Due when 3, 10, 17 and so on turns have ended. If the button does not take the press, the
      // shot goes ahead.
      if (!tour_.pausedThisRun && pool->TurnsEnded() % 7 == 3) {
        UIFlow* flow = UIFlow::Current();
        if (flow && PressButtonRecorded(ui::kHudPause)) {
          tour_.pausedThisRun = true;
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
      // The count starts at 0 on the press, so the pointer comes up on the second call after it.
      if (++holdFrames_ >= 2) {
        // Released where the pointer already is, so letting go does not shift the aim.
        Input::PointerUp(Input::mousePosition());
        phase_ = Phase::Released;
      }
      break;
    // Reached only when the release has started no volley, as a running one goes back to Idle
    // further up; the next call may then aim again.
    case Phase::Released: phase_ = Phase::Idle; break;
  }
}

}  // namespace zuno::app
