/*
 * Rescans the board's bricks after a new row or a loaded save and blinks a sprite while one is low
 * enough; DeactivateAlert, also called by GameHandler at game over, fades it out.
 */
#include "game/board/GameOverAlert.h"

#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"

namespace zuno {

void GameOverAlert::Start() {
  if (!ResolveLinks()) return;
  fadeSequence = Tweens::Sequence()
                     .Append(Tweens::Fade(*spriteRenderer, 0.9f, 1.f))
                     .Append(Tweens::Fade(*spriteRenderer, 0.f, 1.f))
                     .SetLoops(-1)
                     .SetAutoKill(false);
  fadeSequence.Pause();
  WhileEnabled(builder_->onNewRowReady.Listen([this] { OnNewRowReady(); }));
  // LoadSave raises this and not onNewRowReady.
  WhileEnabled(builder_->onLoadCompleted.Listen([this] { OnNewRowReady(); }));
}

void GameOverAlert::OnNewRowReady() {
  if (!BoardAdvances(GameHandler::CurrentState())) return;
  bool danger = false;
  // With the default -1.61, a brick counts below about y = -1.60: -1.605 does, -1.59 does not.
  for (const LevelSquare* sq : builder_->CachedSquares())
    if (sq->GetSquareType() == SQUARE_TYPE::BRICK && sq->GetPosition().y - dangerYPosition < 0.01f) {
        danger = true;
        break;
      }
  if (!danger) {
    DeactivateAlert();
    return;
  }
  // Already blinking: a restart on each row would break the rhythm.
  if (isActive) return;
  // A fade-out still running would fight the blink over the same sprite's alpha.
  fadeOut_.Kill();
  fadeSequence.Restart();
  fadeSequence.Play();
  isActive = true;
}

void GameOverAlert::DeactivateAlert() {
  fadeSequence.Pause();
  if (spriteRenderer) {
    fadeOut_.Kill();
    fadeOut_ = Tweens::Fade(*spriteRenderer, 0.f, 0.2f);
  }
  isActive = false;
}

}  // namespace zuno
