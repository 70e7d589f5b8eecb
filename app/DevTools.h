#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"

namespace zuno {
class DevPanel;
class Engine;
class Window;
}  // namespace zuno

namespace zuno::app {

// The developer tools of a `--dev` run: the panel over the game, the console (which survives
// scene loads) and the cheats page, and the console lines given on the command line, run once
// the game scene has started. Nothing of it exists without `--dev`.
class DevTools {
 public:
  // `window` may be null (headless): the panel then draws only into screenshots.
  DevTools(Engine& engine, Window* window, std::vector<std::string> startupCommands);
  ~DevTools();
  DevTools(const DevTools&) = delete;
  DevTools& operator=(const DevTools&) = delete;

  // After the engine's frame: start-up commands once the game is up, then the interface pass.
  void AfterFrame(float unscaledDelta);
  // Draws the panel over a finished picture (window or screenshot).
  RenderSystem::Overlay Overlay();
  bool startupCommandsRun() const { return commands_.empty(); }

 private:
  Engine& engine_;
  Window* window_;
  std::unique_ptr<DevPanel> panel_;
  std::vector<std::string> commands_;
};

}  // namespace zuno::app
