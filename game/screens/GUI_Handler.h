#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/screens/ScreenText.h"

namespace zuno {

class BallPool;
class GameHandler;
class LevelBuilder;
class SFX_Handler;
class UIButton;
class UIImage;
class UILabel;

// The labels and buttons that belong to no particular popup: the main menu, the gameplay HUD,
// the settings controls, the star stock labels several views share, and pause and resume.
class GUI_Handler : public Component, public PlainInstance<GUI_Handler>, public Linked {
 public:
  static constexpr std::string_view StarStockTemplate = kStarStockTemplate;
  static constexpr std::string_view ChallengesTemplate = "{0}/{1}";
  static constexpr std::string_view LivesSpriteText = "{0}<size=60%><sprite=14>";
  static constexpr std::string_view StarGoalStars3 = "<sprite=15><sprite=15><sprite=15>";
  static constexpr std::string_view StarGoalStars2 = "<sprite=15><sprite=15>";
  static constexpr std::string_view StarGoalGap = "     ";

  // Main menu.
  UILabel* lbl_mm_checkpoint = nullptr;
  UILabel* lbl_mm_challenges = nullptr;
  // Gameplay.
  UIImage* img_aimHider = nullptr;
  UIButton* speedUpButton = nullptr;
  UIButton* retrieveButton = nullptr;
  UIButton* btnPause = nullptr;
  UILabel* lbl_levelRecord = nullptr;
  UILabel* lbl_bestCaption = nullptr;  // "Best" before the record: it pops with it at a new best
  Color newBestColour{1.f, 0.85f, 0.2f, 1.f};  // the caption's colour once the best is beaten
  UILabel* lbl_currentLevel = nullptr;
  // In a challenge: how few shots two and three stars need (empty in an endless run).
  UILabel* lbl_starGoals = nullptr;
  UILabel* lbl_appVersion = nullptr;
  // Settings.
  std::vector<UIImage*> imgAudioButtons;
  SpritePtr sprAudioEnabled;
  SpritePtr sprAudioDisabled;
  UIImage* imgLangButton = nullptr;
  SpritePtr sprLangEN, sprLangES, sprLangDE, sprLangFR;
  // Star stock labels.
  UILabel* lbl_starsGameplay = nullptr;
  UILabel* lbl_starsContinue = nullptr;
  UILabel* lbl_starsSkins = nullptr;
  UILabel* lbl_starsGachapon = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  void InitSettingsUI();
  void InitMainMenuUI();
  void InitGameplayUI(bool loadedFromSave);
  void UpdateChallengeUI(int tries);
  // Shows what the stars of a challenge with `tries` tries need, from the level's thresholds of
  // tries left: "3 stars in N shots, 2 stars in M shots".
  void ShowStarGoals(int tries, std::array<int, 2> thresholds);
  void UpdateStarStockLabels();
  void UpdateTriesLabel(int tries);
  void ShowInteractionButtons();
  void HideInteractionButtons();
  // The fast-forward and recall buttons are offered (their keys act only then).
  bool InteractionButtonsShown() const;
  void OnStarRetrieved();
  void OnNewLevel();
  // The run's level has passed the best level held when the run began (a best of a previous
  // run: the first run beats no record). Celebrated once per run, when the level label turns.
  bool BeatBestThisRun() const;
  bool NewBestCelebrated() const { return newBestCelebrated_; }

  // Bound in the views.
  void GUI_OnMainMenuPlay();
  void GUI_OnFastforwardPressed();
  void GUI_OnPause();
  // A won challenge's completion message plays to its end: the pause button does nothing from
  // the win until the win view (a quit from that pause would lose a challenge already won).
  void SetPauseAllowed(bool allowed);
  bool IsPauseAllowed() const { return pauseAllowed_; }
  void GUI_OnResume();
  void GUI_ToggleAudio();
  // The brick palette: standard or high contrast, kept as a preference.
  void GUI_ToggleBrickPalette();
  void GUI_ToggleLang();
  // Flips the "Reduce motion" preference (no shake, no large motion).
  void GUI_ToggleReduceMotion();
  void ANIM_ShowAimHider();
  void ANIM_HideAimHider();
  void VIEW_OnShowMainMenu();
  void VIEW_ShowBannerAd();
  void VIEW_HideBannerAd();

  // The sprite of the settings language button for the current language.
  SpritePtr LanguageSprite() const;

 private:
  // Kept buffers of the texts built in play: the star goals (and one of their parts), the stock.
  std::string goalsText_, goalsPart_, stockText_;
  // The HUD follows the run, the volley and the board.
  void Follow();
  GameHandler* game_ = nullptr;
  LevelBuilder* builder_ = nullptr;
  BallPool* pool_ = nullptr;
  SFX_Handler* sfx_ = nullptr;
  void SetAudioImages();
  void UpdateLevelRecordLabel();
  // The level label's new value has just shown: the record follows it, and a new best is
  // celebrated.
  void OnLevelShown();
  void CelebrateNewBest();
  Sequence levelTween_{};
  void RefreshPauseButton();
  bool pauseAllowed_ = true;
  Tween bestTween_{};
  int bestAtRunStart_ = 0;
  bool newBestCelebrated_ = false;
  Color bestCaptionColour_{1.f, 1.f, 1.f, 1.f};  // its own, taken when it is set
};

}  // namespace zuno
