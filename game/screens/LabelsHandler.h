#pragma once
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"

namespace zuno {

class UILabel;

// The fixed captions of every view, set from the language table when it starts and again each
// time the language is cycled. Labels of views the scene does not have stay null.
class LabelsHandler : public Component {
 public:
  // Main menu.
  UILabel* lbl_Menu_Play = nullptr;
  UILabel* lbl_Menu_Challenges = nullptr;
  UILabel* lbl_Menu_Skins = nullptr;
  UILabel* lbl_Menu_Settings = nullptr;
  // Gameplay.
  UILabel* lbl_Game_Best = nullptr;
  // Pause.
  UILabel* lbl_Pause_Title = nullptr;
  UILabel* lbl_Pause_Resume = nullptr;
  UILabel* lbl_Pause_Audio = nullptr;
  UILabel* lbl_Pause_Menu = nullptr;
  // Game over.
  UILabel* lbl_GOver_Title = nullptr;
  UILabel* lbl_GOver_Record = nullptr;
  UILabel* lbl_GOver_Play = nullptr;
  UILabel* lbl_GOver_Home = nullptr;
  UILabel* lbl_GOver_Challenges = nullptr;
  UILabel* lbl_GOver_Skins = nullptr;
  // Continue.
  UILabel* lbl_Continue_Title = nullptr;
  UILabel* lbl_Continue_Ads = nullptr;
  UILabel* lbl_Continue_Stars = nullptr;
  UILabel* lbl_Continue_Close = nullptr;
  // Settings.
  UILabel* lbl_Setting_Title = nullptr;
  UILabel* lbl_Setting_Sound = nullptr;
  UILabel* lbl_Setting_Lang = nullptr;
  UILabel* lbl_Setting_Motion = nullptr;
  UILabel* lbl_Setting_Bricks = nullptr;
  UILabel* lbl_Setting_Save = nullptr;
  UILabel* lbl_Setting_Achievements = nullptr;
  UILabel* lbl_Setting_About = nullptr;
  UILabel* lbl_Setting_Back = nullptr;
  // Skin store.
  UILabel* lbl_Skins_Title = nullptr;
  UILabel* lbl_Skins_NewSkins = nullptr;
  // Gachapon.
  UILabel* lbl_Gachapon_Title = nullptr;
  UILabel* lbl_Gachapon_Desc = nullptr;
  UILabel* lbl_Gachapon_Back = nullptr;
  // Challenges.
  UILabel* lbl_Challenges_Title = nullptr;
  // Challenge game over.
  UILabel* lbl_ChallengesGO_Retry = nullptr;
  UILabel* lbl_ChallengesGO_Menu = nullptr;
  UILabel* lbl_ChallengesGO_Title = nullptr;
  UILabel* lbl_ChallengesGO_Fail = nullptr;
  UILabel* lbl_ChallengesGO_Next = nullptr;
  // Challenge win.
  UILabel* lbl_ChallengesWIN_Next = nullptr;
  UILabel* lbl_ChallengesWIN_Menu = nullptr;
  UILabel* lbl_ChallengesWIN_Title = nullptr;
  UILabel* lbl_ChallengesWIN_Completed = nullptr;
  // The main menu's and the credits view's own captions.
  UILabel* lbl_Menu_About = nullptr;
  UILabel* lbl_Credits_Title = nullptr;
  UILabel* lbl_Credits_Back = nullptr;

  void OnEnable() override;
  void Start() override;

  void OnLanguageChanged();

  // Every caption with its key, in table order.
  std::vector<std::pair<UILabel*, const char*>> Table() const;

 private:
};

}  // namespace zuno
