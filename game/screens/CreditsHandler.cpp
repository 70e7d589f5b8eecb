#include "game/screens/CreditsHandler.h"

#include "engine/ui/UIScrollView.h"

namespace zuno {

void CreditsHandler::GUI_OnEnteredCredits() { StartScrolling(); }

void CreditsHandler::GUI_OnExitedCredits() {
  if (scrollDownRoutine) StopCoroutine(scrollDownRoutine);
  scrollDownRoutine = {};
}

void CreditsHandler::StartScrolling() {
  if (scrollDownRoutine) StopCoroutine(scrollDownRoutine);
  scrollDownRoutine = StartCoroutine(ScrollDown());
}

Routine CreditsHandler::ScrollDown() {
  bool first = true;
  for (;;) {
    if (creditsScrollRect) {
      // At the end the text jumps back to the top and goes on, as a fresh start would.
      if (first || creditsScrollRect->verticalNormalizedPosition() <= SCROLL_END_ERROR)
        creditsScrollRect->SetVerticalNormalizedPosition(1.f);
      // Set every frame: it overrides the area's own deceleration.
      creditsScrollRect->velocity = {0.f, scrollVelocity};
    }
    first = false;
    co_await Yielders::NextFrame();
  }
}

}  // namespace zuno
