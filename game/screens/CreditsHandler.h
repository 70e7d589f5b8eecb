#pragma once
#include "engine/GameObject.h"

namespace zuno {

class UIScrollView;

// Scrolls the credits from top to bottom for as long as their view is open, starting again
// from the top at the end.
class CreditsHandler : public Component {
 public:
  static constexpr float SCROLL_END_ERROR = 0.01f;

  UIScrollView* creditsScrollRect = nullptr;
  float scrollVelocity = 100.f;  // canvas pixels a second

  void GUI_OnEnteredCredits();
  void GUI_OnExitedCredits();
  bool IsScrolling() const { return static_cast<bool>(scrollDownRoutine); }

 private:
  void StartScrolling();
  Routine ScrollDown();
  RoutineHandle scrollDownRoutine{};
};

}  // namespace zuno
