/*
 * Writes the fixed captions in the current language. Table pairs label pointers with text keys,
 * and OnLanguageChanged walks those pairs and sets the labels that exist. That pass runs once from
 * Start and again on each language notification subscribed to in OnEnable.
 */
#include "game/screens/LabelsHandler.h"

#include "engine/ui/UILabel.h"
#include "game/localization/LocalizationManager.h"

namespace zuno {

using L = LocalizationManager;

// Built afresh on each call from the current pointers, so a label assigned after one pass is
// picked up by the next. A new caption needs a row here as well as its field, or this class leaves
// its text alone.
std::vector<std::pair<UILabel*, const char*>> LabelsHandler::Table() const {
  // Keys follow the wording, not the field name: lbl_ChallengesGO_Next takes UNIVERSAL_SKIP, while
  // lbl_ChallengesWIN_Next takes CHALLENGE_NEXT. Several labels share a key, so rewording
  // UNIVERSAL_PLAY changes both the main menu and the game over button.
  return {
      {lbl_Menu_Play, L::UNIVERSAL_PLAY},
      {lbl_Menu_Challenges, L::UNIVERSAL_CHALLENGES},
      {lbl_Menu_Skins, L::UNIVERSAL_SKINS},
      {lbl_Menu_Settings, L::UNIVERSAL_SETTINGS},
      {lbl_Game_Best, L::BEST_SCORE},
      {lbl_Pause_Title, L::PAUSE_TITLE},
      {lbl_Pause_Resume, L::PAUSE_RESUME},
      {lbl_Pause_Audio, L::UNIVERSAL_SOUND},
      {lbl_Pause_Menu, L::UNIVERSAL_MENU},
      {lbl_GOver_Title, L::GAMEOVER_LEVEL},
      {lbl_GOver_Record, L::BEST_SCORE},
      {lbl_GOver_Play, L::UNIVERSAL_PLAY},
      {lbl_GOver_Home, L::UNIVERSAL_HOME},
      {lbl_GOver_Challenges, L::UNIVERSAL_CHALLENGES},
      {lbl_GOver_Skins, L::UNIVERSAL_SKINS},
      {lbl_Continue_Title, L::CONTINUE_TITLE},
      {lbl_Continue_Ads, L::CONTINUE_AD},
      {lbl_Continue_Stars, L::CONTINUE_STARS},
      {lbl_Continue_Close, L::UNIVERSAL_CLOSE},
      {lbl_Setting_Title, L::UNIVERSAL_SETTINGS},
      {lbl_Setting_Sound, L::UNIVERSAL_SOUND},
      {lbl_Setting_Lang, L::SETTINGS_LANG},
      {lbl_Setting_Motion, L::SETTINGS_REDUCE_MOTION},
      {lbl_Setting_Bricks, L::SETTINGS_BRICKS},
      {lbl_Setting_Save, L::SETTINGS_SAVE},
      {lbl_Setting_Achievements, L::SETTINGS_ACHIEVEMENTS},
      {lbl_Setting_About, L::SETTINGS_ABOUT},
      {lbl_Setting_Back, L::UNIVERSAL_BACK},
      {lbl_Skins_Title, L::UNIVERSAL_SKINS},
      {lbl_Skins_NewSkins, L::SKINS_NEW_SKINS},
      {lbl_Gachapon_Title, L::GACHA_TITLE},
      {lbl_Gachapon_Desc, L::GACHA_DESC},
      {lbl_Gachapon_Back, L::UNIVERSAL_BACK},
      {lbl_Challenges_Title, L::UNIVERSAL_CHALLENGES},
      {lbl_ChallengesGO_Retry, L::UNIVERSAL_RETRY},
      {lbl_ChallengesGO_Menu, L::UNIVERSAL_MENU},
      {lbl_ChallengesGO_Title, L::UNIVERSAL_CHALLENGE},
      {lbl_ChallengesGO_Fail, L::UNIVERSAL_FAIL},
      {lbl_ChallengesGO_Next, L::UNIVERSAL_SKIP},
      {lbl_ChallengesWIN_Next, L::CHALLENGE_NEXT},
      {lbl_ChallengesWIN_Menu, L::UNIVERSAL_MENU},
      {lbl_ChallengesWIN_Title, L::UNIVERSAL_CHALLENGE},
      {lbl_ChallengesWIN_Completed, L::UNIVERSAL_COMPLETED},
      {lbl_Menu_About, L::SETTINGS_ABOUT},
      {lbl_Credits_Title, L::SETTINGS_ABOUT},
      {lbl_Credits_Back, L::UNIVERSAL_BACK},
  };
}

void LabelsHandler::OnEnable() {
  if (LocalizationManager* localization = LocalizationManager::Required())
    WhileEnabled(localization->onLanguageChanged.Listen([this] { OnLanguageChanged(); }));
}

// The notification reports changes only, so the first fill has to be made here.
void LabelsHandler::Start() { OnLanguageChanged(); }

void LabelsHandler::OnLanguageChanged() {
  const LocalizationManager* lm = LocalizationManager::Instance;
  // Without a localization manager the captions keep whatever text they already have.
  if (!lm) return;
  // Null labels stay in the table and are skipped here, which lets a scene leave out whole views.
  for (const auto& [label, key] : Table())
    if (label) label->SetText(lm->GetText(key));
}

}  // namespace zuno
