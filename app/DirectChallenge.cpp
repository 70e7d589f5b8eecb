/*
 * Starts a run in a chosen challenge by switching off the save checker and adding a component that
 * waits one frame, then checks the lock and loads the level.
 */
#include "app/DirectChallenge.h"

#include "engine/Scene.h"
#include "engine/ui/UIFlow.h"
#include "game/board/LevelBuilder.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/SaveChecker.h"
#include "game/screens/UiEvents.h"

namespace zuno::app {

void OpenChallengeFirst(Scene& scene, int challenge, bool unlockAll) {
  // Left active, the checker would still pick a first view of its own.
  if (SaveChecker* checker = scene.FindObjectOfType<SaveChecker>()) checker->gameObject().SetActive(false);
  auto& direct = scene.CreateObject("DirectChallenge").AddComponent<DirectChallenge>();
  direct.challenge = challenge;
  direct.unlockAll = unlockAll;
}

// One frame on, every manager of the scene has started: the catalogue has its list.
void DirectChallenge::Start() { StartCoroutine(OpenNextFrame()); }

Routine DirectChallenge::OpenNextFrame() {
  co_await Yielders::NextFrame();
  ChallengeLoader* loader = ChallengeLoader::Required();
  if (!loader) co_return;
  if (unlockAll) loader->UnlockAll();
  // The unlocking must come before this test, or a locked challenge would end the routine here
  // with nothing loaded.
  if (!loader->IsChallengeUnlocked(challenge)) co_return;
  if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(uiflow::geOnLoadLevel);
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->LoadChallengeLevel(challenge);
  if (ChallengeHandler* handler = ChallengeHandler::Required()) handler->SetSelectedSkin();
}

}  // namespace zuno::app
