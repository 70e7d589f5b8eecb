/*
 * Takes a snapshot of where the game stands and measures how long it has stayed the same.
 * ReadProgress fills the snapshot from the live singletons, with "none", empty or zero for those
 * that don't exist; Observe compares it with the last different one and restarts the clock on a
 * change.
 */
#include "app/Watchdog.h"

#include <cmath>

#include "engine/ui/UIFlow.h"
#include "engine/ui/UIPopup.h"
#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"

namespace zuno::app {

Progress CurrentProgress() {
  Progress p;
  ReadProgress(p);
  return p;
}

void ReadProgress(Progress& p) {
  p.state.assign(GameHandler::Instance ? StateName(GameHandler::Instance->GetCurrentState()) : "none");
  p.view.clear();
  p.popup.clear();
  if (UIFlow* flow = UIFlow::Current()) {
    p.view.assign(flow->CurrentViewId());
    if (UIPopup* top = flow->TopPopup()) p.popup.assign(top->id);
  }
  p.turnsEnded = 0;
  p.turnInProgress = false;
  if (BallPool* pool = BallPool::Instance) {
    p.turnsEnded = pool->TurnsEnded();
    p.turnInProgress = pool->IsTurnInProgress();
  }
}

bool Watchdog::Observe(const Progress& now, double simulatedSeconds) {
  now_ = simulatedSeconds;
  // The first snapshot only starts the clock. With a limit of 300, one unchanged since second 100
  // trips at second 400.
  if (!seen_ || !(now == last_)) {
    seen_ = true;
    last_ = now;
    since_ = simulatedSeconds;
    return true;
  }
  return simulatedSeconds - since_ < limit_;
}

std::string Watchdog::Describe() const {
  const auto seconds = static_cast<long>(std::lround(now_ - since_));
  std::string text = "[Watchdog] nothing changed for " + std::to_string(seconds) + " s of play: state " + last_.state +
                     ", view " + (last_.view.empty() ? "none" : last_.view) + ", popup " +
                     (last_.popup.empty() ? "none" : last_.popup) + ", ";
  // turnsEnded counts finished turns, so after 4 of them the running one is turn 5.
  text += last_.turnInProgress ? "turn " + std::to_string(last_.turnsEnded + 1) + " in progress"
                               : "no turn in progress after " + std::to_string(last_.turnsEnded) + " turns";
  return text;
}

}  // namespace zuno::app
