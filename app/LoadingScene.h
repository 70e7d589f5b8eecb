#pragma once
#include <optional>

#include "engine/GameObject.h"
#include "game/services/AgeGate.h"

namespace zuno {
class AgeGateDialog;
class Scene;
class UIButton;
class UIImage;
class UILabel;
class UIView;
}  // namespace zuno

namespace zuno::app {

// Ids of the loading scene's buttons (the headless player and tests press them by id).
namespace loading {
inline constexpr const char* kFlag[4] = {"loading_flag_en", "loading_flag_es", "loading_flag_de", "loading_flag_fr"};
inline constexpr const char* kAgeAccept = "consent_accept";
inline constexpr const char* kTermsAccept = "consent_terms_accept";
inline constexpr const char* kRejectQuit = "consent_reject_quit";
// Steppers: field 0 day, 1 month, 2 year; up and down.
inline constexpr const char* kUp[3] = {"consent_day_up", "consent_month_up", "consent_year_up"};
inline constexpr const char* kDown[3] = {"consent_day_down", "consent_month_down", "consent_year_down"};
}  // namespace loading

// The consent dialog's panels, drawn from the dialog's state every frame: the age gate with its
// day, month and year pickers (buttons, a tap on a field to focus it, the keyboard: arrows,
// tab, digits, enter), the terms panel and the rejection panel. With an answer set (headless
// runs) it enters that birth date through the pickers and presses accept, as a player would.
class ConsentView : public Component {
 public:
  AgeGateDialog* dialog = nullptr;
  GameObject* ageGate = nullptr;
  GameObject* terms = nullptr;
  GameObject* rejection = nullptr;
  // Their own views: each panel pops in and out as the dialog moves on.
  UIView* ageGateView = nullptr;
  UIView* termsView = nullptr;
  UIView* rejectionView = nullptr;
  UILabel* fields[3] = {};
  UIImage* fieldFaces[3] = {};
  UIButton* accept = nullptr;
  UILabel* title = nullptr;
  UILabel* refusal = nullptr;  // why a whole date is not taken; empty otherwise
  UILabel* acceptLabel = nullptr;
  UILabel* termsTitle = nullptr;
  UILabel* termsText = nullptr;
  UILabel* termsAccept = nullptr;
  UILabel* rejectTitle = nullptr;
  UILabel* rejectText = nullptr;
  UILabel* rejectAccept = nullptr;
  std::optional<BirthDate> answer;

  void Update() override;

 private:
  void Keyboard();
  void AnswerAsPlayer();
  bool answered_ = false;
};

struct LoadingSetup {
  std::optional<BirthDate> answer;  // headless runs: the birth date the player enters
};

// The loading scene: the language, the consent dialog, then the game scene behind the bar.
void BuildStartUpScene(Scene& scene, const LoadingSetup& setup);

}  // namespace zuno::app
