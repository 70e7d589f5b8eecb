/*
 * Runs a challenge attempt from its start to a win or a loss, driven by the signals that Start
 * listens to. Each spent try passes through OnShotFinished; running out offers a continue the
 * first time and ends the attempt the second. A cleared board leads to HandleWin, which stores the
 * score and pays the stars at once, and ShowChallengeWinUI later only animates what was paid.
 * Setup has to run first, because scoring, retrying and skipping all use the id and tries it
 * keeps.
 */
#include "game/screens/ChallengeHandler.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIPopup.h"
#include "game/balls/BallPool.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/GameConstants.h"
#include "game/presentation/SFX_Handler.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/StoredKeys.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {
namespace {

void Raise(std::string_view eventName) {
  if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(eventName);
}

// Without a GameHandler the state reads as INIT, so the checks below for a challenge state fail
// and their callers do nothing.
State CurrentState() { return GameHandler::Instance ? GameHandler::Instance->GetCurrentState() : State::INIT; }

void SetState(State s) {
  if (GameHandler* game = GameHandler::Required()) game->SetCurrentState(s);
}

// Rest angles of the win view's three stars.
constexpr std::array<float, 3> kSpinOffsets{31.42f, 36.2f, 0.f};

}  // namespace

void ChallengeHandler::Awake() {
  RegisterInstance(this);
  flightText_.reserve(kFlightTextRoom);
}

void ChallengeHandler::OnDestroy() {
  // The sequence's callbacks capture this object, so it must stop before the object goes.
  winSequence_.Kill();
  UnregisterInstance(this);
}

void ChallengeHandler::DeclareLinks(Links& links) {
  links.Reference("ChallengeHandler.challengeLoader", challengeLoader);
  links.Reference("ChallengeHandler.nextChallengeButton", nextChallengeButton);
  links.Reference("ChallengeHandler.nextChallengeAdsButton", nextChallengeAdsButton);
  links.Reference("ChallengeHandler.starPathDestination", starPathDestination);
  links.Reference("ChallengeHandler.starsLabelTransform", starsLabelTransform);
  links.Reference("ChallengeHandler.starsLabelText", starsLabelText);
  links.Reference("ChallengeHandler.spineWin", spineWin);
  links.Reference("ChallengeHandler.spineGameOver", spineGameOver);
  links.References("ChallengeHandler.winUIStars", winUIStars);
  links.References("ChallengeHandler.starPathOrigin", starPathOrigin);
  links.Single("ChallengeHandler.game", game_);
  links.Single("ChallengeHandler.builder", builder_);
  links.Single("ChallengeHandler.pool", pool_);
  links.Single("ChallengeHandler.splits", splits_);
  links.Single("ChallengeHandler.gui", gui_);
  links.Single("ChallengeHandler.sfx", sfx_);
  links.Single("ChallengeHandler.analytics", analytics_);
}

void ChallengeHandler::Start() {
  // The signal handlers use game_, builder_, pool_ and the other single links without null tests,
  // so nothing is subscribed unless the links resolve.
  if (!ResolveLinks()) return;
  // The attempt follows the board: its start, each turn that spends a try, the cleared board and
  // the end of its completion message.
  WhileEnabled(game_->onChallengeStarted.Listen([this](int id, int triesGiven) { Setup(id, triesGiven); }));
  WhileEnabled(pool_->onTrySpent.Listen([this] { OnShotFinished(); }));
  WhileEnabled(builder_->onChallengeBoardCleared.Listen([this] { CheckChallengeOver(); }));
  WhileEnabled(builder_->onChallengeCompletedShown.Listen([this] { ShowChallengeWinUI(); }));
}

const std::string& ChallengeHandler::StarsKey(int id) {
  static std::string key = [] {
    std::string kept;
    kept.reserve(32);  // longer than any challenge's key
    return kept;
  }();
  // The result refers to one buffer shared by all calls: after StarsKey(3) it holds
  // "Challenge_3_Stars", and the next call overwrites it. Use it at once, or copy it.
  return keys::ChallengeStars.Into(id, key);
}

int ChallengeHandler::StoredStars(int id) {
  const auto& k = keys::ChallengeStars;
  // An id outside 1 to 120 names no key of the family, so it scores 0 without a look at the store.
  if (!k.numbers.Holds(id)) return k.fallback;
  return DataSerializer::LoadInt(StarsKey(id), k.fallback, k.range.min, k.range.max);
}

// The flag and the pause permission change together: pausing is shut off from the win until its
// view appears, or until a new Setup or GUI_Home ends the wait.
void ChallengeHandler::SetWinPending(bool pending) {
  winPending_ = pending;
  gui_->SetPauseAllowed(!pending);
}

void ChallengeHandler::Setup(int challengeId, int _tries) {
  SetWinPending(false);
  hasSeenContinuePopup = false;
  newStarReward = 0;
  // initialTries keeps the full number for the star goals and for a retry, while tries counts
  // down.
  tries = initialTries = _tries;
  currentChallengeId = challengeId;
  // A first win stores the challenge's score under a new key: its room is made now, not in the
  // frame of the win.
  DataSerializer::Reserve(1);
  StarsKey(challengeId);
  gui_->UpdateChallengeUI(tries);
  gui_->ShowStarGoals(initialTries, builder_->GetCurrentLevelThresholds());
}

void ChallengeHandler::OnShotFinished() {
  // A turn that ended with the board cleared costs no try.
  if (builder_->GetRemainingBricks() > 0) tries = std::max(0, tries - 1);
  gui_->UpdateChallengeUI(tries);
  // With bricks left, the last try takes the count from 1 to 0 and ends up here; the clamp above
  // keeps it from going negative.
  if (tries == 0) OnGameOver();
}

void ChallengeHandler::OnGameOver() {
  // The flag is cleared only by Setup, so an attempt gets one continue offer and the next time the
  // tries run out it is lost.
  if (hasSeenContinuePopup) {
    OnChallengeGameOver(true);
    return;
  }
  SetState(State::CHALLENGE_NOMOVES);
  if (UIFlow* flow = UIFlow::Current())
    if (UIPopup* popup = flow->GetPopup(PopupName)) flow->ShowPopup(popup, false);
  hasSeenContinuePopup = true;
}

void ChallengeHandler::OnContinueWithAd() { StartCoroutine(DelayedContinue()); }

Routine ChallengeHandler::DelayedContinue() {
  co_await Yielders::Seconds(0.25f);
  // The continue grants a single try. hasSeenContinuePopup stays set, so spending this try with
  // bricks left ends the attempt.
  tries = 1;
  gui_->UpdateChallengeUI(1);
  // Needed for the try to count: CheckChallengeOver ignores a cleared board in any state but
  // CHALLENGE.
  SetState(State::CHALLENGE);
}

// Running out of tries passes true; quitting from the pause passes false and so shows no
// interstitial.
void ChallengeHandler::OnChallengeGameOver(bool showInterstitial) {
  analytics_->SendChallengeGameOverEvent(currentChallengeId);
  if (showInterstitial && AdsHandler::IsInterstitialReady() && GameOverHandler::NothingElseOverTheScreen(false))
    AdsHandler::ShowInterstitialAd("ChallengeGameOver");
  if (nextChallengeAdsButton) nextChallengeAdsButton->SetInteractable(CanSkip());
  ++losses_;
  SetState(State::CHALLENGE_GAMEOVER);
  Raise(geOnChallengeGameOver);
}

// Only towards a challenge still locked, and (an advert-only button) only while an advert can be
// shown: it never looks pressable when pressing would do nothing.
bool ChallengeHandler::CanSkip() const {
  // For the last challenge the first test fails, so IsChallengeUnlocked is not asked about an id
  // past the end.
  return currentChallengeId < ChallengeLoader::challengesCount && challengeLoader &&
         !challengeLoader->IsChallengeUnlocked(currentChallengeId + 1) && AdsHandler::IsRewardedAdReady();
}

void ChallengeHandler::LateUpdate() {
  if (nextChallengeAdsButton && CurrentState() == State::CHALLENGE_GAMEOVER)
    nextChallengeAdsButton->SetInteractable(CanSkip());
}

void ChallengeHandler::OnPauseQuit() {
  // A won challenge is won: its win view comes once the pause is over.
  if (winPending_) return;
  OnChallengeGameOver(false);
}

void ChallengeHandler::CheckChallengeOver() {
  if (CurrentState() != State::CHALLENGE) return;
  HandleWin();
  sfx_->PlayChallengeWinSFX();
}

int ChallengeHandler::Score(int triesLeft) const {
  const auto thresholds = builder_->GetCurrentLevelThresholds();
  // The three-star bar is tested first. With thresholds of 2 and 5, for example, 5 tries left
  // score MaxStars, 3 score 2, and 1 scores 1; a win never scores 0.
  if (triesLeft >= thresholds[1]) return GameConstants::MaxStars;
  if (triesLeft >= thresholds[0]) return 2;
  return 1;
}

void ChallengeHandler::HandleWin() {
  Time::SetTimeScale(1.f);
  if (nextChallengeButton) nextChallengeButton->SetInteractable(currentChallengeId < ChallengeLoader::challengesCount);
  {
    // The score, the completion, the unlocks and the stars the new score stars pay: one action,
    // paid here and not when the win view's stars have spun in (which a stop may never reach).
    PlayerAction win;
    // Read before the Save below, which writes the same key. With 1 star recorded and a score of
    // 3, the 3 is saved and newStarReward is 2, so the loop pays twice. With 3 recorded and a
    // score of 2, the reward is -1: the record stays and nothing is paid.
    lastRecordedStars = StoredStars(currentChallengeId);
    lastScore_ = Score(tries);
    if (lastScore_ > lastRecordedStars) DataSerializer::Save(StarsKey(currentChallengeId), int32_t{lastScore_});
    newStarReward = lastScore_ - lastRecordedStars;
    ++wins_;
    SetWinPending(true);
    if (challengeLoader) challengeLoader->SetChallengeCompleted(currentChallengeId);
    // Taken before the payments, because the star flights count up from this stock.
    stockBeforeReward_ = PlayerPrefsManager::GetPlayerStarStock();
    for (int i = 0; i < newStarReward; ++i) {
      PlayerAction::PayStars(ChallengeStarBonus);  // one stars-earned event per score star
      rewardStarsPaid_ += ChallengeStarBonus;
    }
  }
  // The PlayerAction has ended with the block above, so the score and stars are dealt with before
  // the effects and listeners run.
  analytics_->SendChallengeWinEvent(currentChallengeId);
  builder_->ShowChallengeCompletedFX();
  onAttemptCleared.Raise();
  pool_->OnGameOver();
  splits_->OnGameOver();
  onWon.Raise();
}

void ChallengeHandler::ShowChallengeWinUI() {
  SetWinPending(false);
  if (nextChallengeButton) nextChallengeButton->SetInteractable(currentChallengeId < ChallengeLoader::challengesCount);
  Raise(geOnChallengeWin);
  // A sequence left from an earlier win would go on scaling the same stars.
  winSequence_.Kill();
  auto seq = Tweens::Sequence().AppendInterval(0.5f);
  currentStarContainer = 0;
  int toShow = newStarReward;
  for (int i = 0; i < static_cast<int>(winUIStars.size()); ++i) {
    Transform* star = winUIStars[static_cast<size_t>(i)];
    if (!star) continue;
    // Stars already recorded stand at full size and the rest start at zero. With 1 recorded and 1
    // newly won, star 0 is shown, star 1 spins in and star 2 stays hidden.
    star->SetLocalScale(glm::vec3(i < lastRecordedStars ? 1.f : 0.f));
    if (i < lastRecordedStars || toShow <= 0) continue;
    seq.Append(Tweens::Scale(*star, 1.f, 0.5f));
    // Joined, so it turns while the star grows, ending two whole turns past the rest angle, which
    // looks the same. With the 0.1 second gap, the new stars start at 0.5, 1.1 and 1.7 seconds.
    seq.Join(Tweens::RotateZ(*star, kSpinOffsets[static_cast<size_t>(i)] + 720.f, 0.5f).OnComplete([this] {
      StartBonusFlight();
    }));
    seq.AppendInterval(0.1f);
    --toShow;
  }
  winSequence_ = seq;
  winSequence_.Play();
}

void ChallengeHandler::StartBonusFlight() {
  // The stars were paid with the win; the flights count up to them from the stock before.
  const int a = stockBeforeReward_ + ChallengeStarBonus * currentStarContainer;
  if (currentStarContainer < 0 || currentStarContainer >= static_cast<int>(starSets.size())) return;
  const auto& set = starSets[static_cast<size_t>(currentStarContainer)];
  Transform* origin = starPathOrigin[static_cast<size_t>(currentStarContainer)];
  // Advanced before the links are tested, so a set without an origin is passed over and the next
  // spin uses the next set.
  ++currentStarContainer;
  if (!origin || !starPathDestination || !starsLabelTransform) return;
  const int n = static_cast<int>(set.size());
  for (int j = 0; j < n; ++j) {
    if (!set[static_cast<size_t>(j)]) continue;
    StarStockTextInto(flightText_, a + j + 1);  // the star keeps its own copy
    // Each star leaves a third of a flight after the one before: star 2 starts at two thirds of
    // flyAnimationDuration.
    set[static_cast<size_t>(j)]->SetAnimationAndPlay(
        *origin, *starPathDestination, *starsLabelTransform, starsLabelText, starsMaxScale, flyAnimationDuration,
        flightText_, flyAnimationDuration / 3.f * static_cast<float>(j), j >= n - 1, nullptr);
  }
}

void ChallengeHandler::SetSelectedSkin() { onResultSkinDue.Raise(); }

void ChallengeHandler::ClearBoardAndBalls() {
  builder_->ClearChallengeLevel();
  onAttemptCleared.Raise();
  pool_->OnGameOver();
  splits_->OnGameOver();
}

void ChallengeHandler::GUI_Retry() {
  ClearBoardAndBalls();
  builder_->LoadChallengeLevel(currentChallengeId);
  // Runs after the load because it shows the thresholds of the builder's current level. It takes
  // initialTries, since tries has been counted down.
  Setup(currentChallengeId, initialTries);
}

void ChallengeHandler::GUI_Home() {
  SetWinPending(false);
  ClearBoardAndBalls();
  SetState(State::INIT);
}

void ChallengeHandler::GUI_NextChallenge() {
  ClearBoardAndBalls();
  // currentChallengeId is not changed here; it follows when onChallengeStarted calls Setup.
  builder_->LoadChallengeLevel(currentChallengeId + 1);
}

void ChallengeHandler::GUI_NextChallengeWithAds() {
  Log::Info("Current State " + std::string(StateName(CurrentState())));
  if (!AdsHandler::IsRewardedAdReady()) return;
  AdsHandler::ShowRewardedAd([this] { OnSkipRewarded(); }, nullptr, "SkipChallenge");
}

void ChallengeHandler::OnSkipRewarded() {
  // A reward that arrives after the player has left the game-over state, for instance through
  // GUI_Home, unlocks nothing.
  if (CurrentState() != State::CHALLENGE_GAMEOVER) return;
  analytics_->SendChallengeSkipEvent(currentChallengeId);
  if (challengeLoader) challengeLoader->MakeChallengeUnlockableByID(currentChallengeId + 1);
  // Comes last of the steps that use currentChallengeId, since loading the next challenge can
  // change it through Setup.
  GUI_NextChallenge();
  Raise(geOnUnlockedWithAds);
}

}  // namespace zuno
