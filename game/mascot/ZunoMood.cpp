/*
 * Loops a cheer on its own track when a challenge is won and clears that track once play resumes.
 * The cheering_ flag joins the two listeners: state changes are ignored unless a win has set it.
 */
#include "game/mascot/ZunoMood.h"

#include "game/board/GameHandler.h"
#include "game/core/GameState.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/ChallengeHandler.h"

namespace zuno {

void ZunoMood::Start() {
  if (ChallengeHandler* challenges = ChallengeHandler::Instance)
    WhileEnabled(challenges->onWon.Listen([this] {
      if (!spineHandler) return;
      spineHandler->SetAnimation(kMoodTrack, kZunoHappy, true, 1.f);
      cheering_ = true;
    }));
  if (GameHandler* game = GameHandler::Instance)
    WhileEnabled(game->onStateChanged.Listen([this](State, State current) {
      if (!cheering_ || !IsPlaying(current)) return;
      if (spineHandler) spineHandler->ClearTrack(kMoodTrack);
      cheering_ = false;
    }));
}

}  // namespace zuno
