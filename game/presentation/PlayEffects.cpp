/*
 * Turns events of the board, the ball pool and the run into sounds and pop bursts. Start
 * subscribes only once the declared links resolve. The handlers pass the event on and keep no
 * state; the desk decides whether a sound is queued, played at once or dropped.
 */
#include "game/presentation/PlayEffects.h"

#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/presentation/PopParticlePool.h"
#include "game/presentation/SFX_Handler.h"

namespace zuno {

void PlayEffects::DeclareLinks(Links& links) {
  links.Single("PlayEffects.desk", desk_);
  links.Single("PlayEffects.pops", pops_);
  links.Single("PlayEffects.game", game_);
  links.Single("PlayEffects.builder", builder_);
  links.Single("PlayEffects.pool", pool_);
}

void PlayEffects::Start() {
  if (!ResolveLinks()) return;
  // The handlers capture these pointers by value, so the desk and the pops must live as long as
  // the subscriptions.
  SFX_Handler* desk = desk_;
  PopParticlePool* pops = pops_;
  WhileEnabled(builder_->onSquarePopped.Listen(
      [pops](glm::vec3 at, SQUARE_TYPE type) { pops->EnablePopParticle(at, type); }));
  WhileEnabled(builder_->onBrickBroken.Listen([pops](glm::vec3 at, Color face, Color start, int points) {
    pops->EnableBrickBreak(at, face, start, points);
  }));
  WhileEnabled(pool_->onBallLaunched.Listen([desk] { desk->PlayShootBubbleSFX(); }));
  WhileEnabled(builder_->onBrickHit.Listen([desk] { desk->PlayCollisionSFX(); }));
  // Both sounds are queued, so the cheer is released a frame after the checkpoint sound.
  WhileEnabled(builder_->onCheckpoint.Listen([desk](int) {
    desk->PlayCheckpointSFX();
    desk->PlayCheerSFX();
  }));
  // The mine sound is queued; the others are dropped while the queue is busy.
  WhileEnabled(builder_->onAbilityTaken.Listen([desk](AbilityType ability) {
    switch (ability) {
      case AbilityType::SPLIT: desk->PlaySplitSFX(); break;
      case AbilityType::BOUNCE: desk->PlayBounceSFX(); break;
      case AbilityType::SPRING: desk->PlaySpringSFX(); break;
      case AbilityType::VERTICAL:
      case AbilityType::HORIZONTAL: desk->PlayLaserSFX(); break;
      case AbilityType::DEATH: desk->PlayMineSFX(); break;
    }
  }));
  // A game over raised again from the results (a declined continue) does not fail twice.
  WhileEnabled(game_->onRunLost.Listen([desk](State previous) {
    if (previous != State::GAMEOVER) desk->PlayChallengeFailedSFX();
  }));
}

}  // namespace zuno
