/*
 * Counts destroyed bricks and checkpoints as the builder announces them, and at each run start
 * notes the available ammo and clears the run's bonus count.
 */
#include "game/board/PlayStatsRecorder.h"

#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/PlayStats.h"

namespace zuno {

void PlayStatsRecorder::DeclareLinks(Links& links) {
  links.Single("PlayStatsRecorder.builder", builder_);
  links.Single("PlayStatsRecorder.game", game_);
  links.Single("PlayStatsRecorder.pool", pool_);
}

void PlayStatsRecorder::Start() {
  // All three links are needed below; if they do not resolve, nothing is recorded.
  if (!ResolveLinks()) return;
  WhileEnabled(builder_->onBrickDestroyed.Listen([] { ++PlayStats::Get().bricksDestroyed; }));
  WhileEnabled(builder_->onCheckpoint.Listen([](int) { ++PlayStats::Get().checkpoints; }));
  BallPool* pool = pool_;
  WhileEnabled(game_->onRunStarted.Listen([pool] {
    PlayStats::Get().runStartAmmo = pool->GetAvailableAmmo();
    PlayStats::Get().runBonusCollected = 0;
  }));
}

}  // namespace zuno
