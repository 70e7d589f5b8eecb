/*
 * Subscribes to board and game events at start and turns them into PlayStats counts.
 */
#include "game/board/PlayStatsRecorder.h"

#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/PlayStats.h"

namespace zuno {

void PlayStatsRecorder::Start() {
  if (LevelBuilder* builder = LevelBuilder::Required()) {
    WhileEnabled(builder->onBrickDestroyed.Listen([] { ++PlayStats::Get().bricksDestroyed; }));
    WhileEnabled(builder->onCheckpoint.Listen([](int) { ++PlayStats::Get().checkpoints; }));
  }
  if (GameHandler* game = GameHandler::Required()) {
    WhileEnabled(game->onRunStarted.Listen([] {
      BallPool* pool = BallPool::Required();
      // Without a pool both run values stay as they were; otherwise they are set together, so ammo
      // and bonus count describe the same run.
      if (!pool) return;
      PlayStats::Get().runStartAmmo = pool->GetAvailableAmmo();
      PlayStats::Get().runBonusCollected = 0;
    }));
  }
}

}  // namespace zuno
