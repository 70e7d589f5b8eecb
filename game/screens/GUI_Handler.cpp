/*
 * Keeps the HUD, the main menu labels and the settings buttons in step with the game, and passes
 * button presses on to it. Start resolves the links, fills the labels once and then subscribes to
 * the run, row, star and ball notifications, which drive the HUD from there on. The displayed
 * values are read afresh from the stored preferences and the builder, so a change shows only once
 * the matching update method runs. The level label and the record label are shared between endless
 * runs and challenges.
 */
#include "game/screens/GUI_Handler.h"

#include <string>

#include "engine/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/balls/BallPool.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/localization/LocalizationManager.h"
#include "game/presentation/SFX_Handler.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/StoredKeys.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/PauseHandler.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"

namespace zuno {
namespace {

void SetText(UILabel* label, std::string_view text) {
  if (label) label->SetText(text);
}

}  // namespace

void GUI_Handler::Awake() { RegisterInstance(this); }

void GUI_Handler::OnDestroy() { UnregisterInstance(this); }

// The methods below use many of these fields without a null check, relying on ResolveLinks having
// succeeded in Start. A new field used that way belongs in this list; optional labels go through
// SetText instead.
void GUI_Handler::DeclareLinks(Links& links) {
  links.Single("GUI_Handler.game", game_);
  links.Single("GUI_Handler.builder", builder_);
  links.Single("GUI_Handler.pool", pool_);
  links.Single("GUI_Handler.sfx", sfx_);
  links.Reference("GUI_Handler.lbl_mm_checkpoint", lbl_mm_checkpoint);
  links.Reference("GUI_Handler.lbl_mm_challenges", lbl_mm_challenges);
  links.Reference("GUI_Handler.img_aimHider", img_aimHider);
  links.Reference("GUI_Handler.speedUpButton", speedUpButton);
  links.Reference("GUI_Handler.retrieveButton", retrieveButton);
  links.Reference("GUI_Handler.btnPause", btnPause);
  links.Reference("GUI_Handler.lbl_levelRecord", lbl_levelRecord);
  links.Reference("GUI_Handler.lbl_bestCaption", lbl_bestCaption);
  links.Reference("GUI_Handler.lbl_currentLevel", lbl_currentLevel);
  links.Reference("GUI_Handler.lbl_starGoals", lbl_starGoals);
  links.Reference("GUI_Handler.lbl_appVersion", lbl_appVersion);
  links.Reference("GUI_Handler.imgLangButton", imgLangButton);
  links.Reference("GUI_Handler.lbl_starsGameplay", lbl_starsGameplay);
  links.Reference("GUI_Handler.lbl_starsContinue", lbl_starsContinue);
  links.Reference("GUI_Handler.lbl_starsSkins", lbl_starsSkins);
  links.Reference("GUI_Handler.lbl_starsGachapon", lbl_starsGachapon);
}

void GUI_Handler::Start() {
  if (!ResolveLinks()) return;
  // Must be read before InitGameplayUI, which writes this colour back to the caption;
  // CelebrateNewBest later replaces it with newBestColour.
  bestCaptionColour_ = lbl_bestCaption->color();
  InitSettingsUI();
  InitMainMenuUI();
  InitGameplayUI(false);
  Follow();
}

void GUI_Handler::Follow() {
  // A new or restored run (not a resume, not a continue) starts with the HUD of a new run.
  WhileEnabled(game_->onRunStarted.Listen([this] { InitGameplayUI(true); }));
  WhileEnabled(builder_->onRowAdded.Listen([this](int) { OnNewLevel(); }));
  WhileEnabled(builder_->onStarCollected.Listen([this] { OnStarRetrieved(); }));
  WhileEnabled(pool_->onSpeedUpDue.Listen([this] { ShowInteractionButtons(); }));
  WhileEnabled(pool_->onBallsBack.Listen([this] { HideInteractionButtons(); }));
}

SpritePtr GUI_Handler::LanguageSprite() const {
  // Without a LocalizationManager index 0 is used, and a language with no case of its own gets the
  // English sprite.
  const int lang = LocalizationManager::Instance ? LocalizationManager::Instance->GetLang() : 0;
  switch (static_cast<LANGUAGES>(lang)) {
    case LANGUAGES::ES: return sprLangES;
    case LANGUAGES::DE: return sprLangDE;
    case LANGUAGES::FR: return sprLangFR;
    default: return sprLangEN;
  }
}

void GUI_Handler::SetAudioImages() {
  const SpritePtr& sprite = PlayerPrefsManager::IsAudioEnabled() ? sprAudioEnabled : sprAudioDisabled;
  for (UIImage* image : imgAudioButtons)
    if (image) image->SetSprite(sprite);
}

void GUI_Handler::InitSettingsUI() {
  SetAudioImages();
  imgLangButton->SetSprite(LanguageSprite());
}

void GUI_Handler::InitMainMenuUI() {
  SetText(lbl_appVersion, ZUNO_VERSION);
  const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
  // A checkpoint below 1 means there is no level to offer, so the label is hidden rather than
  // showing 0.
  if (checkpoint >= 1) {
    if (LocalizationManager::Instance)
      lbl_mm_checkpoint->SetText(
          FormatText(LocalizationManager::Instance->GetText(LocalizationManager::MENU_PLAY_LEVEL), checkpoint));
    lbl_mm_checkpoint->SetEnabled(true);
  } else {
    lbl_mm_checkpoint->SetEnabled(false);
  }
  if (ChallengeLoader* challenges = ChallengeLoader::Required())
    SetText(lbl_mm_challenges,
            FormatText(ChallengesTemplate, challenges->GetCompletedChallenges(), challenges->GetChallengesCount()));
}

void GUI_Handler::UpdateLevelRecordLabel() {
  lbl_levelRecord->SetText(std::to_string(PlayerPrefsManager::GetLevelRecord()));
  lbl_levelRecord->SetEnabled(true);
}

// Puts the HUD back to the start of a run. The argument only decides which row number is shown:
// Start passes false, and onRunStarted passes true for new runs as well as restored ones.
void GUI_Handler::InitGameplayUI(bool loadedFromSave) {
  RefreshPauseButton();
  UpdateLevelRecordLabel();
  // The record as it stands now is the mark that BeatBestThisRun compares with. Reading it later
  // in the run could take in a record the run itself has set.
  bestAtRunStart_ = PlayerPrefsManager::GetLevelRecord();
  newBestCelebrated_ = false;
  // Killed before the scales are reset, or a punch still running would go on changing the record
  // label's size.
  bestTween_.Kill();
  lbl_levelRecord->transform().SetLocalScale(glm::vec3(1.f));
  lbl_bestCaption->transform().SetLocalScale(glm::vec3(1.f));
  lbl_bestCaption->SetColor(bestCaptionColour_);
  SetText(lbl_starGoals, "");
  const int row = builder_->currentRow;
  // With currentRow at 8, a run start shows 7 and the call from Start shows 8. The next onRowAdded
  // replaces the number with currentRow as it then stands.
  lbl_currentLevel->SetText(std::to_string(loadedFromSave ? row - 1 : row));
  UpdateStarStockLabels();
  // A run quit from the pause in mid-volley would otherwise begin with the volley buttons up.
  HideInteractionButtons();
}

// A challenge has no level record, so that label is emptied, and the level label shows the tries
// instead.
void GUI_Handler::UpdateChallengeUI(int tries) {
  SetText(lbl_levelRecord, "");
  UpdateTriesLabel(tries);
  UpdateStarStockLabels();
}

// Turns the tries that must be left for 2 stars (thresholds[0]) and 3 stars (thresholds[1]) into
// the most shots a win may take. With 10 tries and thresholds 5 and 8, two stars need a win within
// 10 - 5 + 1 = 6 shots and three stars within 10 - 8 + 1 = 3.
void GUI_Handler::ShowStarGoals(int tries, std::array<int, 2> thresholds) {
  if (!lbl_starGoals) return;
  const LocalizationManager* texts = LocalizationManager::Instance;
  // A win in k shots leaves tries - k + 1 tries, the winning shot's included.
  const int twoStars = tries - thresholds[0] + 1, threeStars = tries - thresholds[1] + 1;
  // Goals that make no sense clear the label: a 2-star threshold below 1, a 3-star threshold above
  // the tries, or a 2-star threshold above the 3-star one. Equal thresholds pass and show the same
  // number twice.
  if (!texts || thresholds[0] < 1 || threeStars < 1 || twoStars < threeStars) {
    lbl_starGoals->SetText("");
    return;
  }
  std::string& text = goalsText_;
  std::string& part = goalsPart_;
  // Each call overwrites goalsPart_, so the three-star wording has to be appended to the text
  // before the two-star wording is built.
  auto shots = [&](int n) {
    if (n == 1)
      texts->GetTextInto(part, LocalizationManager::CHALLENGE_GOAL_ONE_SHOT);
    else
      FormatTextInto(part, texts->GetText(LocalizationManager::CHALLENGE_GOAL_SHOTS), n);
  };
  text.assign(StarGoalStars3);
  shots(threeStars);
  text.append(" ").append(part).append(StarGoalGap).append(StarGoalStars2);
  shots(twoStars);
  text.append(" ").append(part);
  lbl_starGoals->SetText(text);
}

void GUI_Handler::UpdateStarStockLabels() {
  // A star collected in mid-volley comes here: the text is built in a kept buffer.
  std::string& text = stockText_;
  // One text serves all four labels, so the stock reads the same on every screen.
  StarStockTextInto(text, PlayerPrefsManager::GetPlayerStarStock());
  SetText(lbl_starsGameplay, text);
  SetText(lbl_starsContinue, text);
  SetText(lbl_starsSkins, text);
  SetText(lbl_starsGachapon, text);
}

void GUI_Handler::UpdateTriesLabel(int tries) { SetText(lbl_currentLevel, FormatText(LivesSpriteText, tries)); }

void GUI_Handler::ShowInteractionButtons() {
  speedUpButton->gameObject().SetActive(true);
  retrieveButton->gameObject().SetActive(true);
}

// Reading one button is enough, because the show and hide methods switch both together.
bool GUI_Handler::InteractionButtonsShown() const { return speedUpButton->gameObject().activeSelf(); }

void GUI_Handler::HideInteractionButtons() {
  speedUpButton->gameObject().SetActive(false);
  retrieveButton->gameObject().SetActive(false);
}

void GUI_Handler::OnStarRetrieved() {
  sfx_->PlayStarPicked();
  UpdateStarStockLabels();
}

void GUI_Handler::OnNewLevel() {
  // Fixed as text now, so the animation writes this level even if currentRow has moved on by the
  // time the label has shrunk.
  const std::string level = std::to_string(builder_->currentRow);
  UILabel* label = lbl_currentLevel;
  // Rows can arrive faster than the animation ends; an older sequence left running would write its
  // own level over the new one.
  levelTween_.Kill();
  // The record turns with the level, so that the two never disagree (a "7" beside "Best 8").
  levelTween_ = Tweens::Sequence()
                    .Append(Tweens::Scale(label->transform(), 0.8f, 0.3f))
                    .AppendCallback([this] { OnLevelShown(); })
                    .Append(Tweens::Scale(label->transform(), 1.f, 0.15f))
                    .Join(Tweens::Text([label] { return label->GetText(); },
                                       [label](const std::string& t) { label->SetText(t); }, level, 0.015f, true))
                    .SetTarget(&label->gameObject());
}

// A record of 0 or 1 at the start is too low to celebrate beating. From a start of 7, a record of
// 8 counts and 7 does not.
bool GUI_Handler::BeatBestThisRun() const {
  return bestAtRunStart_ > 1 && PlayerPrefsManager::GetLevelRecord() > bestAtRunStart_;
}

// Called by the level sequence once the label has shrunk, just before the new number is written.
// The record label is refreshed each time, but the celebration comes at most once a run, until
// InitGameplayUI clears the flag.
void GUI_Handler::OnLevelShown() {
  UpdateLevelRecordLabel();
  if (newBestCelebrated_ || !BeatBestThisRun() || !IsEndlessPlay(GameHandler::CurrentState())) return;
  newBestCelebrated_ = true;
  CelebrateNewBest();
}

void GUI_Handler::CelebrateNewBest() {
  sfx_->PlayNewBestSFX();
  // The caption stays gold for the rest of the run: the news is kept without any motion.
  lbl_bestCaption->SetColor(newBestColour);
  // With reduced motion the player still gets the sound and the caption colour, only not the
  // punches.
  if (PlayerPrefsManager::IsReduceMotion()) return;
  bestTween_.Kill();
  // Back to full size first, so the new punch does not start from wherever the killed one left the
  // label.
  lbl_levelRecord->transform().SetLocalScale(glm::vec3(1.f));
  bestTween_ = Tweens::PunchScale(lbl_levelRecord->transform(), {0.6f, 0.6f, 0.f}, 0.6f, 6, 0.6f);
  Tweens::PunchScale(lbl_bestCaption->transform(), {0.35f, 0.35f, 0.f}, 0.6f, 6, 0.6f);
}

void GUI_Handler::GUI_OnMainMenuPlay() {
  // The state changes first, so OnGameplayStart already runs under GAMEPLAY.
  if (GameHandler* game = GameHandler::Required()) game->SetCurrentState(State::GAMEPLAY);
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnGameplayStart();
}

// Works as a switch: a time scale of 1 goes to 3, and anything above 1 goes back to 1.
void GUI_Handler::GUI_OnFastforwardPressed() { Time::SetTimeScale(Time::timeScale() > 1.f ? 1.f : 3.f); }

// The button is worked out again at each run start and on SetPauseAllowed, so a tutorial seen
// since then takes effect at the next of these.
void GUI_Handler::RefreshPauseButton() {
  // Until the gachapon tutorial has been seen (at the first results screen) runs cannot pause.
  btnPause->SetInteractable(pauseAllowed_ && TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey));
}

void GUI_Handler::SetPauseAllowed(bool allowed) {
  pauseAllowed_ = allowed;
  RefreshPauseButton();
}

// The balls and splits are halted before the state changes, and PauseHandler is told last, when
// the paused state is already set. A state that PausedAs maps to itself is not set again, but the
// other steps still run.
void GUI_Handler::GUI_OnPause() {
  if (!pauseAllowed_) return;
  if (BallPool* pool = BallPool::Required()) pool->OnPaused();
  if (SplitBallsHandler* splits = SplitBallsHandler::Required()) splits->OnPaused();
  if (GameHandler* gh = GameHandler::Required()) {
    const State s = gh->GetCurrentState();
    if (PausedAs(s) != s) gh->SetCurrentState(PausedAs(s));
  }
  if (PauseHandler* pause = PauseHandler::Required()) pause->OnPaused();
}

// The state goes back before the balls and splits are released, so they start moving again under
// the resumed state.
void GUI_Handler::GUI_OnResume() {
  if (GameHandler* gh = GameHandler::Required()) {
    const State s = gh->GetCurrentState();
    if (ResumedAs(s) != s) gh->SetCurrentState(ResumedAs(s));
  }
  if (BallPool* pool = BallPool::Required()) pool->OnResumed();
  if (SplitBallsHandler* splits = SplitBallsHandler::Required()) splits->OnResumed();
}

void GUI_Handler::GUI_ToggleAudio() {
  if (SFX_Handler::Instance)
    SFX_Handler::Instance->ToggleAudio();
  else
    PlayerPrefsManager::ToggleAudio();  // no sound desk in this scene: the switch still holds
  // Comes after the toggle, because the images are chosen from the stored setting.
  SetAudioImages();
}

void GUI_Handler::GUI_ToggleReduceMotion() { PlayerPrefsManager::ToggleReduceMotion(); }
void GUI_Handler::GUI_ToggleBrickPalette() {
  PlayerPrefsManager::SetHighContrastBricks(!PlayerPrefsManager::HighContrastBricks());
}

void GUI_Handler::GUI_ToggleLang() {
  if (LocalizationManager* localization = LocalizationManager::Required()) localization->NextLanguage();
  // Read after NextLanguage, so the button shows the language now in use.
  imgLangButton->SetSprite(LanguageSprite());
}

void GUI_Handler::ANIM_ShowAimHider() {
  img_aimHider->SetEnabled(true);
}

void GUI_Handler::ANIM_HideAimHider() {
  img_aimHider->SetEnabled(false);
}

// The checkpoint and the count of completed challenges may have changed since the menu was last
// open, so its labels are rebuilt each time.
void GUI_Handler::VIEW_OnShowMainMenu() { InitMainMenuUI(); }

// No advertising service yet: the main menu's banner has nothing to show.
void GUI_Handler::VIEW_ShowBannerAd() { AdsHandler::ShowBannerAd(""); }
void GUI_Handler::VIEW_HideBannerAd() { AdsHandler::HideBannerAd(); }

}  // namespace zuno
