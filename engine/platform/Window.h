#pragma once
#include <SDL2/SDL_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/RenderDevice.h"

struct SDL_Window;

namespace zuno {

struct WindowOptions {
  std::string title = "Zuno Bricks";
  int logicalWidth = 540;  // the game's reference resolution
  int logicalHeight = 1170;
  int width = 0, height = 0;  // 0: as tall as fits the display, keeping the logical aspect
  bool vsync = true;
  bool forceSoftware = false;
  bool hidden = false;
};

// The program's window: portrait, resizable, with its render device. Events go into Input in
// logical coordinates (mouse, and the first touch as the pointer; keys with SDL keycodes;
// typed text). Escape is an ordinary key: the program decides what it means.
class Window {
 public:
  // Initialises SDL video; nullptr (and a logged error) when no window can be made.
  static std::unique_ptr<Window> Create(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  RenderDevice& device() { return *device_; }

  // Reads every pending event. Returns false once closing was asked for (window close button,
  // or the system's quit request); it stays false.
  bool PumpEvents();
  void HandleEvent(const SDL_Event& event);
  bool closeRequested() const { return closeRequested_; }

  // Sees each event before Input (the developer panel's backend); true keeps it from Input.
  std::function<bool(const SDL_Event&)> eventFilter;
  // Called when the window loses the keyboard focus (the game pauses a run).
  std::function<void()> onFocusLost;
  // F11 does the same: full screen on the desktop's resolution, or back to the window.
  void ToggleFullscreen();
  bool fullscreen() const;

 private:
  Window() = default;
  glm::vec2 FingerToLogical(float x, float y) const;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  std::optional<SDL_FingerID> finger_;  // the touch that drives the pointer
  bool closeRequested_ = false;
  bool videoInit_ = false;
};

}  // namespace zuno
