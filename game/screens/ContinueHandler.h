#pragma once
#include <string_view>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/screens/UiEvents.h"

namespace zuno {

class GameHandler;
class UIButton;
class UILabel;

// The continue offer of the endless mode: once per run the player may go on after losing, for
// 20 stars or a rewarded advert, or decline and see the results.
class ContinueHandler : public Component, public PlainInstance<ContinueHandler>, public Linked {
 public:
  static constexpr std::string_view geOnContinue = uiflow::geOnContinue;
  static constexpr std::string_view geOnGameOver = uiflow::geOnGameOver;
  static constexpr std::string_view geOnRetry = uiflow::geOnRetry;

  // Scene references.
  UIButton* btn_ads = nullptr;
  UILabel* stars = nullptr;  // the text of the stars button; red while the stock is too small

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  void VIEW_OnEnteredContinue();
  void GUI_ContinueWithStars();
  void GUI_ContinueWithAds();
  void GUI_OnSelectedGameover();
  void ShowRewardedAd();
  // What the "Continue" advert pays out: the continue, only while the offer still stands.
  void OnContinueAdRewarded();

  // Spends the run's continue, closes the offer, clears the lower board and resumes play.
  static void OnRetry();

 private:
  GameHandler* game_ = nullptr;
  bool offerOpen_ = false;  // from the view's opening to the continue or the decline
};

}  // namespace zuno
