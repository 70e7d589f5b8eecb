#pragma once
#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/tween/Tween.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UiEvents.h"

namespace zuno {

class AnalyticsHandler;
class BallPool;
class ChallengeLoader;
class GameHandler;
class GUI_Handler;
class LevelBuilder;
class SFX_Handler;
class SplitBallsHandler;
class LevelBonusStar;
class SpineHandler;
class UIButton;
class UILabel;

// One challenge attempt: counts the tries, offers one extra try when they run out, scores a win
// from 1 to 3 stars by the tries left, pays 5 stars for each score star beyond the stored best,
// and serves the buttons of the win and game-over views.
class ChallengeHandler : public Component, public PlainInstance<ChallengeHandler>, public Linked {
 public:
  static constexpr int ChallengeStarBonus = 5;
  static constexpr std::string_view PopupName = uiflow::kOutOfTriesPopup;
  static constexpr std::string_view geOnChallengeGameOver = uiflow::geOnChallengeGameOver;
  static constexpr std::string_view geOnChallengeWin = uiflow::geOnChallengeWin;
  static constexpr std::string_view geOnUnlockedWithAds = uiflow::geOnUnlockedWithAds;
  static constexpr std::string_view StarStockTemplate = kStarStockTemplate;

  // Scene references.
  ChallengeLoader* challengeLoader = nullptr;
  UIButton* nextChallengeButton = nullptr;
  UIButton* nextChallengeAdsButton = nullptr;
  std::vector<std::string> skinArray;
  SpineHandler* spineWin = nullptr;
  SpineHandler* spineGameOver = nullptr;
  std::array<Transform*, 3> winUIStars{};
  std::array<std::vector<LevelBonusStar*>, 3> starSets;  // stars1, stars2, stars3
  std::array<Transform*, 3> starPathOrigin{};
  Transform* starPathDestination = nullptr;
  Transform* starsLabelTransform = nullptr;
  glm::vec3 starsMaxScale{1.3f, 1.3f, 1.f};
  UILabel* starsLabelText = nullptr;
  float flyAnimationDuration = 0.25f;

  // A challenge has just been won (after the board's completion effects and the mascot's
  // game-over call).
  Notification<> onWon;
  // An attempt's board and balls are being cleared (a win, a retry, a way out): raised before
  // the balls are put away, where the mascot takes its game-over pose.
  Notification<> onAttemptCleared;
  // SetSelectedSkin: the result views' figures (spineWin, spineGameOver) are to wear the
  // selected skin from skinArray, without accessories; the mascot dresses them.
  Notification<> onResultSkinDue;

  int challengeToUnlockWithAds = -1;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Skip follows whether an advert can be shown while the game-over view is up.
  void LateUpdate() override;
  void DeclareLinks(Links& links) override;

  void Setup(int challengeId, int _tries);
  void OnShotFinished();
  void CheckChallengeOver();
  void HandleWin();
  void OnGameOver();
  void OnChallengeGameOver(bool showInterstitial);
  void OnPauseQuit();
  void ShowChallengeWinUI();
  void SetSelectedSkin();
  void OnContinueWithAd();

  void GUI_Retry();
  void GUI_Home();
  void GUI_NextChallenge();
  void GUI_NextChallengeWithAds();
  // The "SkipChallenge" advert has paid out.
  void OnSkipRewarded();

  // The best score stored for challenge `id`, 0 when none.
  static int StoredStars(int id);
  // The stored key of challenge `id`, in a buffer kept from call to call: valid until the next
  // call (main thread only).
  static const std::string& StarsKey(int id);

  int CurrentChallengeId() const { return currentChallengeId; }
  int Tries() const { return tries; }
  int InitialTries() const { return initialTries; }
  bool HasSeenContinuePopup() const { return hasSeenContinuePopup; }
  int LastRecordedStars() const { return lastRecordedStars; }
  int NewStarReward() const { return newStarReward; }
  // The score of the last win, 0 before one.
  int LastScore() const { return lastScore_; }
  // Won, with the completion message still playing before the win view.
  bool IsWinPending() const { return winPending_; }
  // Wins and losses of this program run.
  int Wins() const { return wins_; }
  int Losses() const { return losses_; }
  // Stars paid for new score stars in this program run.
  int RewardStarsPaid() const { return rewardStarsPaid_; }

 private:
  GameHandler* game_ = nullptr;
  LevelBuilder* builder_ = nullptr;
  BallPool* pool_ = nullptr;
  SplitBallsHandler* splits_ = nullptr;
  GUI_Handler* gui_ = nullptr;
  SFX_Handler* sfx_ = nullptr;
  AnalyticsHandler* analytics_ = nullptr;
  int Score(int triesLeft) const;
  bool CanSkip() const;
  void ClearBoardAndBalls();
  void SetWinPending(bool pending);
  void StartBonusFlight();
  Routine DelayedContinue();

  int currentChallengeId = -1;
  int tries = 0;
  int initialTries = 0;
  int lastRecordedStars = 0;
  int newStarReward = 0;
  bool hasSeenContinuePopup = false;
  int currentStarContainer = 0;
  int lastScore_ = 0;
  bool winPending_ = false;
  int wins_ = 0;
  int losses_ = 0;
  int rewardStarsPaid_ = 0;
  int stockBeforeReward_ = 0;  // the stock before the last win paid its stars
  Sequence winSequence_{};
  std::string flightText_;  // each flying star's stock text in turn (the star copies it)
  static constexpr size_t kFlightTextRoom = 32;
};

}  // namespace zuno
