#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_rect.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/render/RenderDevice.h"

struct SDL_Window;

namespace zuno {

// Where a window sits on the desktop and how large it is, in screen coordinates.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// A remembered placement made to fit the displays there are now: it stays on the display it
// overlaps most (the first one when it overlaps none, as after a screen was unplugged), no
// larger than that display's usable area nor smaller than the minimum, and wholly inside it.
WindowPlacement FitToDisplays(WindowPlacement wanted, std::span<const SDL_Rect> usable, int minWidth, int minHeight);

struct WindowOptions {
  std::string title = "Zuno Bricks";
  int logicalWidth = 540;  // the game's reference resolution
  int logicalHeight = 1170;
  int width = 0, height = 0;  // 0: as tall as fits the display, keeping the logical aspect
  // Where the window was the last time (fitted to the displays); it wins over width and height.
  std::optional<WindowPlacement> placement;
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
  // The window's place and size, to restore next time; in full screen, the window's before it.
  WindowPlacement placement() const;

 private:
  Window() = default;
  glm::vec2 FingerToLogical(float x, float y) const;
  void NotePlacement();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  std::optional<SDL_FingerID> finger_;  // the touch that drives the pointer
  WindowPlacement windowed_;            // the last place and size outside full screen
  bool closeRequested_ = false;
  bool videoInit_ = false;
};

}  // namespace zuno
