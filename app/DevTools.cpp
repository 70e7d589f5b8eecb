/*
 * Ties the developer panel, the debug console and the debug options to a running engine. The
 * constructor builds the panel, lets it see window events and puts the console into the active
 * scene; AfterFrame then drives the panel each frame, and Overlay hands the renderer a way to draw
 * it. The destructor undoes the window and renderer links.
 */
#include "app/DevTools.h"

#include <SDL2/SDL.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/devpanel/DevPanel.h"
#include "engine/platform/Window.h"
#include "game/board/GameHandler.h"
#include "game/devtools/DebugConsole.h"
#include "game/devtools/DebugOptions.h"
#include "game/screens/ChallengeLoader.h"

namespace zuno::app {

DevTools::DevTools(Engine& engine, Window* window, std::vector<std::string> startupCommands)
    : engine_(engine), window_(window), commands_(std::move(startupCommands)) {
  DevPanel::Options options;
  // Worked out once, from the screen width at construction.
  options.fontSize = 20.f;
  // The console's large font, at the console's scale.
  options.extraFontSizes = {80.f * static_cast<float>(Screen::width()) / DebugConsole::kReferenceWidth};
  panel_ = std::make_unique<DevPanel>(window ? window->sdl() : nullptr, options);
  panel_->passKeys = {SDLK_BACKQUOTE};
  if (window_) {
    panel_->SetMainRenderer(window_->device().renderer());
    window_->eventFilter = [this](const SDL_Event& e) { return panel_->HandleEvent(e); };
  }
  if (Scene* scene = engine_.scenes().active()) scene->CreateObject("DebugConsole").AddComponent<DebugConsole>();
  DebugOptions::OnStartup();
}

DevTools::~DevTools() {
  // The filter holds this, so it must go before the panel does.
  if (window_) window_->eventFilter = nullptr;
  DebugOptions::Shutdown();
  if (panel_) panel_->SetMainRenderer(nullptr);
}

void DevTools::AfterFrame(float unscaledDelta) {
  // The commands wait for the game scene's first frame, so the screens they refresh exist.
  if (!commands_.empty() && GameHandler::Instance && GameHandler::Instance->started() && DebugConsole::Instance) {
    for (const std::string& line : commands_) DebugConsole::Instance->Execute(line);
    // Emptying the list keeps the lines from running again and makes startupCommandsRun() true.
    commands_.clear();
  }
  // The catalogue's erase-the-save key exists only in developer runs.
  if (ChallengeLoader::Instance) ChallengeLoader::Instance->developerShortcut = true;
  panel_->Frame(unscaledDelta);
}

// The returned function holds this and must not be called after DevTools is gone.
RenderSystem::Overlay DevTools::Overlay() {
  return [this](RenderContext& context) { panel_->Draw(context); };
}

}  // namespace zuno::app
