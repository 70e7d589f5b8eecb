#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/screens/UiEvents.h"

namespace zuno {

class BonusStarsPool;
class GameHandler;
class UIButton;
class UILabel;

// The results screen of an endless run: session stars, last and best level, checkpoint, the
// double-stars advert with its star flight, and Play again.
class GameOverHandler : public Component, public PlainInstance<GameOverHandler>, public Linked {
 public:
  static constexpr std::string_view geOnGameOver = uiflow::geOnGameOver;

  // Scene references.
  UILabel* lbl_levelRecord = nullptr;
  UILabel* lbl_lastLevel = nullptr;
  UILabel* lbl_checkpoint = nullptr;
  UILabel* lbl_sessionStars = nullptr;
  // "New best!" when the run beat the best of the runs before; the crown beside the best level
  // shows otherwise (scene values, optional).
  UILabel* lbl_newBest = nullptr;
  GameObject* gobRecordCrown = nullptr;
  UIButton* btn_gameOverAds = nullptr;
  BonusStarsPool* bonusStarsPool = nullptr;
  Transform* gameOverCanvas = nullptr;
  Transform* starPathOrigin = nullptr;
  Transform* starPathDestination = nullptr;
  Transform* starsLabelTransform = nullptr;
  glm::vec3 starsMaxScale{1.35f, 1.35f, 1.f};
  float starsFlyAnimationDuration = 0.25f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  // The run has really ended (before the board is cleared).
  void OnGameOver();
  void ShowInterstitial();
  // Overlays come one at a time: an interstitial opens only over a screen that nothing else
  // covers or is about to cover (a tutorial playing or due, a popup). It is not kept for later:
  // the next result screen asks again, paced as ever.
  static bool NothingElseOverTheScreen(bool tutorialDue);
  void GUI_OnPlay();
  void GUI_ShowRewardedAdDoubleStars();
  // What the "GameOverStars" advert pays out: the run's stars once more, only in GAMEOVER.
  void OnDoubleStarsRewarded();
  // The results offer the doubling: the run earned stars and the offer was not taken yet.
  bool DoubleStarsOffered() const { return doubleStarsOffered_; }

 private:
  GameHandler* game_ = nullptr;
  bool doubleStarsOffered_ = false;
  // The results' texts are written into kept buffers: a run's end takes no memory for them.
  static constexpr size_t kTextRoom = 128;
  std::string starsText_, checkpointPattern_, checkpointText_, flightText_, newBestText_;
};

}  // namespace zuno
