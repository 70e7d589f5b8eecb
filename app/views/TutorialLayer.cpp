/*
 * Builds one object that carries the tutorials' canvas, sequencer and handler, filled in while it
 * is inactive and switched on last.
 */
#include "app/UiArt.h"
#include "app/views/Views.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/UICanvas.h"
#include "game/screens/TutorialHandler.h"

namespace zuno::app::views {

void BuildTutorials(Scene& scene) {
  GameObject& o = scene.CreateInactiveObject("TutorialHandler");
  o.AddComponent<UICanvas>();
  auto& manager = o.AddComponent<TutorialManager>();
  manager.buttonColor = uipalette::Green;  // a "go on" button like the others
  // If loading yields nothing, the manager keeps its own default list and the layer is still
  // built.
  if (auto tutorials = LoadTutorials(Application::streamingAssetsPath() / "Tutorials.json"))
    manager.tutorials = std::move(*tutorials);
  o.AddComponent<TutorialHandler>().tmManager = &manager;
  o.SetActive(true);
}

}  // namespace zuno::app::views
