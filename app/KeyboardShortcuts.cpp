#include "app/KeyboardShortcuts.h"

#include <SDL2/SDL_keycode.h>

#include "app/Screens.h"
#include "engine/Input.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/TutorialHandler.h"

namespace zuno::app {

namespace {

// What Escape presses, the first one the player could press now: pause during play, and the
// way back (or on) everywhere else. The main menu has none, so Escape does nothing there.
constexpr const char* kEscapeButtons[] = {
    ui::kHudPause,  ui::kPauseResume,  ui::kSettingsBack,   ui::kCreditsBack,
    ui::kSkinsBack, ui::kGachaponBack, ui::kChallengesBack, ui::kNewSkinClose,
};

}  // namespace

void KeyboardShortcuts::Update() {
  if (Input::GetKeyDown(SDLK_ESCAPE)) PressBack();
  if (Input::GetKeyDown(SDLK_PAUSE)) {
    UIFlow* flow = UIFlow::Current();
    if (!(flow && flow->PressButton(ui::kPauseResume, UIFlow::Reach::Finger))) PauseRun();
  }
  BallPool* pool = BallPool::Instance;
  GameHandler* gh = GameHandler::Instance;
  if (!pool || !gh || !pool->mainBall) return;
  const State s = gh->GetCurrentState();
  const bool volley = IsPlaying(s) && pool->IsTurnInProgress() && !pool->IsRetracting();
  // The keys do what the buttons do, and only while the buttons are offered.
  if (!volley || !GUI_Handler::Instance || !GUI_Handler::Instance->InteractionButtonsShown()) return;
  if (Input::GetKeyDown(SDLK_f)) GUI_Handler::Instance->GUI_OnFastforwardPressed();
  if (Input::GetKeyDown(SDLK_r)) pool->GUI_RetractRemainingBalls();
}

bool KeyboardShortcuts::PressBack() {
  UIFlow* flow = UIFlow::Current();
  if (!flow) return false;
  // As a finger would: under a tutorial's shade only the button in its hole answers, so the key
  // cannot leave a tutorial waiting on a view that has gone.
  for (const char* id : kEscapeButtons)
    if (flow->PressButton(id, UIFlow::Reach::Finger)) return true;
  return false;
}

bool KeyboardShortcuts::KeysAim() {
  UIFlow* flow = UIFlow::Current();
  GameHandler* gh = GameHandler::Instance;
  if (!flow || !gh || !IsPlaying(gh->GetCurrentState())) return false;
  if (flow->CurrentViewId() != ui::kGameplay || !flow->popups().empty()) return false;
  // A tutorial stage with a button of its own waits for that button.
  TutorialManager* tm = TutorialHandler::Instance ? TutorialHandler::Instance->tmManager : nullptr;
  return !(tm && tm->stageButton());
}

bool KeyboardShortcuts::PauseRun() {
  UIFlow* flow = UIFlow::Current();
  return flow && flow->PressButton(ui::kHudPause);
}

}  // namespace zuno::app
