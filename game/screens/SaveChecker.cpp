#include "game/screens/SaveChecker.h"

#include "engine/ui/UIFlow.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/TutorialHandler.h"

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
  if (!TutorialHandler::HasSeenTutorial(TutorialHandler::FirstLaunchKey)) {
    EnterGameplay(geOnFirstLaunch);  // entering play starts the how-to-play tutorial
  } else if (checkpoint >= 1 && !PlayerPrefsManager::IsSavePresent()) {
    EnterGameplay(geOnSaveExists);  // the run starts from the checkpoint
  } else if (PlayerPrefsManager::IsSavePresent()) {
    EnterGameplay(geOnSaveExists);  // the saved board is restored
  } else {
    Raise(geOnNoSave);
  }
}

void SaveChecker::EnterGameplay(std::string_view eventName) {
  Raise(eventName);
  if (GameHandler* game = GameHandler::Required()) game->SetCurrentState(State::GAMEPLAY);
  // Only a Play gives the checkpoint message its text; this run began without one.
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnGameplayStart();
}

}  // namespace zuno
