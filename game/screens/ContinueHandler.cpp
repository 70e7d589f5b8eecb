/*
 * Runs the offer to go on after a lost endless run. The game's onContinueOffered raises a UI
 * event, and entering the continue view opens the offer by setting offerOpen_. Paying with stars
 * or with an advert ends in OnRetry, while a decline closes the offer and goes on to the results.
 * Both paid paths test offerOpen_ as well as the state, since the state alone cannot tell an open
 * offer from a declined one.
 */
#include "game/screens/ContinueHandler.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UILabel.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/GameConstants.h"
#include "game/core/PlayStats.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/services/AdsHandler.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {
namespace {

void Raise(std::string_view eventName) {
  if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(eventName);
}

void SendContinueEvent() {
  if (AnalyticsHandler* analytics = AnalyticsHandler::Instance)
    if (LevelBuilder* builder = LevelBuilder::Required()) analytics->SendLevelContinueEvent(builder->currentRow);
}

bool InGameOver() { return IsEndlessOver(GameHandler::CurrentState()); }

}  // namespace

void ContinueHandler::Awake() { RegisterInstance(this); }

void ContinueHandler::OnDestroy() { UnregisterInstance(this); }

void ContinueHandler::DeclareLinks(Links& links) { links.Single("ContinueHandler.game", game_); }

void ContinueHandler::Start() {
  if (ResolveLinks()) WhileEnabled(game_->onContinueOffered.Listen([] { Raise(geOnContinue); }));
}

void ContinueHandler::VIEW_OnEnteredContinue() {
  offerOpen_ = true;
  // Readiness is read once, on entry, so ShowRewardedAd asks again when the button is pressed.
  if (btn_ads) btn_ads->SetInteractable(AdsHandler::IsRewardedAdReady());
}

void ContinueHandler::GUI_ContinueWithStars() {
  // The offer stands only in GAMEOVER; a press that arrives later must not buy a second run.
  if (!InGameOver() || !offerOpen_) return;
  // A stock equal to the price is enough: at a price of 20, 20 stars buy the continue and 19 only
  // turn the label red.
  if (PlayerPrefsManager::GetPlayerStarStock() < GameConstants::ContinuePrice) {
    if (stars) stars->SetColor(Color{1.f, 0.f, 0.f, 1.f});
    return;
  }
  // The price and the continue used: one action.
  PlayerAction buy;
  PlayerPrefsManager::SpendPlayerStarStock(GameConstants::ContinuePrice);
  if (GUI_Handler* gui = GUI_Handler::Required()) gui->UpdateStarStockLabels();
  SendContinueEvent();
  // Called while buy is still in scope, so the OnContinueUsed inside it belongs to the same action
  // as the spending.
  OnRetry();
}

void ContinueHandler::GUI_ContinueWithAds() { ShowRewardedAd(); }

void ContinueHandler::ShowRewardedAd() {
  const State s = GameHandler::CurrentState();
  Log::Info("Current State " + std::string(StateName(s)));
  if (!AdsHandler::IsRewardedAdReady()) return;
  AdsHandler::ShowRewardedAd([this] { OnContinueAdRewarded(); }, nullptr, "Continue");
}

void ContinueHandler::OnContinueAdRewarded() {
  // The results of a declined offer are GAMEOVER too: a reward paid out after the decline must
  // not bring back the run that has ended.
  if (!InGameOver() || !offerOpen_) return;
  SendContinueEvent();
  ++PlayStats::Get().advertContinues;
  OnRetry();
}

void ContinueHandler::GUI_OnSelectedGameover() {
  offerOpen_ = false;
  if (stars) stars->SetColor(Color{1.f, 1.f, 1.f, 1.f});
  // A decline uses up the run's continue just as a retry does.
  PlayerPrefsManager::OnContinueUsed();
  ++PlayStats::Get().declines;
  Raise(geOnGameOver);
  if (GameHandler* game = GameHandler::Required()) game->SetCurrentState(State::GAMEOVER);
}

void ContinueHandler::OnRetry() {
  // Closed before anything else, so a second press or a late reward finds no offer. The method is
  // static, hence the way through Instance.
  if (Instance) Instance->offerOpen_ = false;
  PlayerPrefsManager::OnContinueUsed();
  ++PlayStats::Get().continues;
  Raise(geOnRetry);
  // The builder goes first, so that the board is ready before the game resumes play.
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnContinue();
  if (GameHandler* game = GameHandler::Required()) game->OnContinue();
}

}  // namespace zuno
