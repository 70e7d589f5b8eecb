#include "game/screens/SaveChecker.h"

#include "engine/ui/UIFlow.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/TutorialFlags.h"

namespace zuno {
namespace {

void Raise(std::string_view eventName) {
  if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(eventName);
}

}  // namespace

// One frame on, every manager of the scene has woken and started, those the program adds after
// the scene's own objects included.
void SaveChecker::Start() { StartCoroutine(DecideNextFrame()); }

Routine SaveChecker::DecideNextFrame() {
  co_await Yielders::NextFrame();
  Decide();
}

void SaveChecker::Decide() {
  const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
  if (!TutorialFlags::HasSeenTutorial(TutorialFlags::FirstLaunchKey)) {
    EnterGameplay(geOnFirstLaunch);
    MarkHowToPlaySeenAfterFirstTurn();
  } else if (checkpoint >= 1 && !PlayerPrefsManager::IsSavePresent()) {
    EnterGameplay(geOnSaveExists);  // the run starts from the checkpoint
  } else if (PlayerPrefsManager::IsSavePresent()) {
    EnterGameplay(geOnSaveExists);  // the saved board is restored
  } else {
    Raise(geOnNoSave);
  }
}

void SaveChecker::OnDisable() {
  firstTurn_.Reset();
}

void SaveChecker::EnterGameplay(std::string_view eventName) {
  Raise(eventName);
  if (GameHandler* game = GameHandler::Required()) game->SetCurrentState(State::GAMEPLAY);
  // Only a Play gives the checkpoint message its text; this run began without one.
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnGameplayStart();
}

// The how-to-play tutorial is not part of the game yet. Its flag would be set when the player
// completes it, which ends with the first shot; the end of the first turn stands in for that,
// so a player who leaves before shooting once starts straight into play again.
void SaveChecker::MarkHowToPlaySeenAfterFirstTurn() {
  LevelBuilder* builder = LevelBuilder::Required();
  if (!builder) return;
  firstTurn_ = builder->onNewRowReady.Listen([this] {
    TutorialFlags::SetSeen(TutorialFlags::FirstLaunchKey);
    firstTurn_.Reset();
  });
}

}  // namespace zuno
