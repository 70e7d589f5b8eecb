#include "app/KeyboardShortcuts.h"

#include <SDL2/SDL_keycode.h>

#include "engine/Input.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/screens/GUI_Handler.h"

namespace zuno::app {

void KeyboardShortcuts::Update() {
  BallPool* pool = BallPool::Instance;
  GameHandler* gh = GameHandler::Instance;
  if (!pool || !gh || !pool->mainBall) return;
  const State s = gh->GetCurrentState();
  const bool volley = IsPlaying(s) && pool->IsTurnInProgress() &&
                      !pool->IsRetracting();
  // The keys do what the buttons do, and only while the buttons are offered.
  if (!volley || !GUI_Handler::Instance || !GUI_Handler::Instance->InteractionButtonsShown()) return;
  if (Input::GetKeyDown(SDLK_f)) GUI_Handler::Instance->GUI_OnFastforwardPressed();
  if (Input::GetKeyDown(SDLK_r)) pool->GUI_RetractRemainingBalls();
}

}  // namespace zuno::app
