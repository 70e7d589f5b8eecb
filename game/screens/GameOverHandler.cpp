/*
 * Fills the results view when an endless run ends and pays out the optional doubling of its stars.
 * Start subscribes OnGameOver to the run's end; that method gathers the run's values, decides on
 * an interstitial, writes the labels, and then raises the UI event and updates the counters. The
 * two GUI_ methods answer the buttons, and the advert's reward comes back later through
 * OnDoubleStarsRewarded. The doubling offer links the two halves: a run's end sets it and taking
 * the advert clears it.
 */
#include "game/screens/GameOverHandler.h"

#include <string>

#include "engine/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UILabel.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/PlayStats.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {

void GameOverHandler::Awake() {
  RegisterInstance(this);
  // Room for the longest of the results' texts, in any language.
  for (std::string* buffer : {&starsText_, &checkpointPattern_, &checkpointText_, &flightText_, &newBestText_})
    buffer->reserve(kTextRoom);
}

void GameOverHandler::OnDestroy() { UnregisterInstance(this); }

void GameOverHandler::DeclareLinks(Links& links) { links.Single("GameOverHandler.game", game_); }

// game_ is dereferenced only once the links have resolved; otherwise nothing is subscribed and
// OnGameOver is not called from here.
void GameOverHandler::Start() {
  if (ResolveLinks()) WhileEnabled(game_->onRunEnded.Listen([this] { OnGameOver(); }));
}

void GameOverHandler::OnGameOver() {
  const int sessionStars = GameHandler::Instance ? GameHandler::Instance->SessionStars() : 0;
  // A run quit from the pause in mid fast-forward would leave the results (and the next run)
  // running three times too fast: nothing else sets the speed back outside a volley.
  Time::SetTimeScale(1.f);
  // The offer depends on the stars alone, the button on a ready advert as well: a run with 5 stars
  // and no advert loaded keeps its offer behind a disabled button. With 0 stars there is nothing
  // to double.
  doubleStarsOffered_ = sessionStars > 0;
  if (btn_gameOverAds) btn_gameOverAds->SetInteractable(AdsHandler::IsRewardedAdReady() && doubleStarsOffered_);
  // The first results bring the capsule tutorial, which points at a button the advert would
  // cover: that game over goes without an interstitial.
  const bool tutorialDue = !TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey);
  // Asked before geOnGameOver is raised and before the tutorial starts, so the check sees the flow
  // as the run left it. That is why a tutorial still to come has to be passed in as a flag.
  if (NothingElseOverTheScreen(tutorialDue)) ShowInterstitial();
  if (lbl_sessionStars) {
    StarStockTextInto(starsText_, sessionStars);
    lbl_sessionStars->SetText(std::string_view(starsText_));
  }
  const int row = LevelBuilder::Instance ? LevelBuilder::Instance->currentRow : 1;
  // The level reached is one less than the current row: row 13 shows 12, and with no builder the
  // fallback row 1 shows 0. The analytics event below takes the row itself.
  if (lbl_lastLevel) lbl_lastLevel->SetText(std::to_string(row - 1));
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance) analytics->SendLevelGameOverEvent(row);
  if (lbl_levelRecord) lbl_levelRecord->SetText(std::to_string(PlayerPrefsManager::GetLevelRecord()));
  const bool beaten = GUI_Handler::Instance && GUI_Handler::Instance->BeatBestThisRun();
  if (lbl_newBest) {
    // The buffer is kept between results, so it is emptied first: a run that beat nothing then
    // sets an empty text instead of repeating the words of an earlier one.
    newBestText_.clear();
    if (beaten && LocalizationManager::Instance)
      LocalizationManager::Instance->GetTextInto(newBestText_, LocalizationManager::NEW_BEST);
    lbl_newBest->SetText(std::string_view(newBestText_));
  }
  if (gobRecordCrown) gobRecordCrown->SetActive(!beaten);
  if (lbl_checkpoint) {
    const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
    // A checkpoint below 1 means there is none to announce, and the label is blanked so that no
    // earlier text stays. Pattern and result have separate buffers because the pattern is read
    // while the result is being written.
    if (checkpoint >= 1 && LocalizationManager::Instance) {
      LocalizationManager::Instance->GetTextInto(checkpointPattern_, LocalizationManager::GAMEOVER_CHECKPOINT);
      FormatTextInto(checkpointText_, checkpointPattern_, checkpoint);
      lbl_checkpoint->SetText(std::string_view(checkpointText_));
    } else {
      lbl_checkpoint->SetText(std::string_view());
    }
  }
  if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(geOnGameOver);
  PlayerPrefsManager::IncrementGameOverCount();
  ++PlayStats::Get().gameOvers;
  // Uses the flag read before the interstitial decision, so the two choices cannot disagree: when
  // the tutorial is due, the advert has already been held back.
  if (tutorialDue)
    if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->PlayGachaponTutorial();
}

bool GameOverHandler::NothingElseOverTheScreen(bool tutorialDue) {
  if (tutorialDue) return false;
  if (TutorialHandler::Instance && TutorialHandler::Instance->IsTutorialPlaying()) return false;
  UIFlow* flow = UIFlow::Current();
  // With no current flow there can be no popup to collide with, so the screen counts as free.
  return !flow || !flow->TopPopup();
}

void GameOverHandler::ShowInterstitial() {
  if (!AdsHandler::IsInterstitialReady()) return;
  AdsHandler::ShowInterstitialAd("GameOver");
}

void GameOverHandler::GUI_OnPlay() {
  if (GameHandler* game = GameHandler::Required()) game->SetCurrentState(State::GAMEPLAY);
  // The checkpoint message gets its text only from a Play: a run begun here needs it as well.
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnGameplayStart();
}

void GameOverHandler::GUI_ShowRewardedAdDoubleStars() {
  // Readiness is asked again at the press, since it may have changed after OnGameOver set the
  // button. Returning here leaves the offer untouched.
  if (!AdsHandler::IsRewardedAdReady()) return;
  // The offer is spent before the advert opens, not when it pays, so nothing here brings it back
  // until the next run ends.
  doubleStarsOffered_ = false;
  if (btn_gameOverAds) btn_gameOverAds->SetInteractable(false);  // one use per results screen
  AdsHandler::ShowRewardedAd([this] { OnDoubleStarsRewarded(); }, nullptr, "GameOverStars");
}

void GameOverHandler::OnDoubleStarsRewarded() {
  // The reward arrives by callback, when the player may have left the results; in any other state
  // nothing is paid, as the session stars may no longer be those of the run that was offered.
  if (!GameHandler::Instance || !IsEndlessOver(GameHandler::Instance->GetCurrentState())) return;
  const int s = GameHandler::Instance->SessionStars();
  PlayerPrefsManager::IncreasePlayerStarStock(s);
  PlayStats::Get().starsDoubled += s;
  // The stock has already been paid at this point, so a scene lacking the pool or part of the path
  // loses just the animation.
  if (!bonusStarsPool || !starPathOrigin || !starPathDestination || !starsLabelTransform) return;
  // One star flies for each star paid, carrying the total to show. With 12 session stars the first
  // carries 13 and the last 24, the doubled amount. The stagger is a third of the flight duration
  // per star: at the default 0.25 s, 0 for the first, about 0.08 for the second and 0.17 for the
  // third.
  for (int i = 1; i <= s; ++i) {
    LevelBonusStar* star = bonusStarsPool->Get();
    if (!star) break;
    if (gameOverCanvas) star->transform().SetParent(gameOverCanvas, false);
    star->gameObject().SetActive(true);
    StarStockTextInto(flightText_, s + i);  // the star keeps its own copy
    star->SetAnimationAndPlay(*starPathOrigin, *starPathDestination, *starsLabelTransform, lbl_sessionStars,
                              starsMaxScale, starsFlyAnimationDuration, flightText_,
                              starsFlyAnimationDuration / 3.f * static_cast<float>(i - 1), i == s, bonusStarsPool);
  }
}

}  // namespace zuno
