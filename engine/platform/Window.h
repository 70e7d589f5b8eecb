#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_rect.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/platform/InputEvents.h"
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

// The program's window: portrait, resizable, with its render device. Its input events go into
// Input through InputEvents (mouse, first touch, keys, text, wheel, game controllers). Escape
// is an ordinary key: the program decides what it means.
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
  // F11 does the same: full screen on the desktop's resolution, or back to the window. With no
  // window manager to ask (a bare X server), the window itself covers its display without a
  // border instead, and goes back to its place and size the second time.
  void ToggleFullscreen();
  bool fullscreen() const;
  // Whether full screen is asked of the window manager; found when the window opens.
  bool fullscreenByWindowManager = true;
  // The window's place and size, to restore next time; in full screen, the window's before it.
  // The place is that of the window's inside (its drawing area), as SDL reports and takes it.
  WindowPlacement placement() const;
  // Shown on the desktop, not minimised nor hidden: there is someone to draw for.
  bool visible() const;
  // The picture on screen was lost or changed size since the last call (uncovered, restored,
  // resized): it has to be drawn again even if the game's frame is the same.
  bool TakeRedrawRequest() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
  }

  // A window manager that puts the window's frame where its inside was asked for leaves the
  // inside lower by the title bar at every start (and the remembered place creeps down); when
  // the inside lands off by just the frame's size, the place is asked for again, once (a framed
  // window is moved by its inside).
  static constexpr Uint32 kFramePlacementMs = 2000;  // how long after opening that move is waited for

 private:
  Window() = default;
  void NotePlacement();
  void CorrectFramePlacement();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  InputEvents input_;
  WindowPlacement windowed_;                // the last place and size outside full screen
  std::optional<glm::ivec2> placedAt_;      // where the inside was asked to open, until it is seen
  Uint32 openedAt_ = 0;
  bool ownFullscreen_ = false;              // covering the display without the window manager
  bool redraw_ = true;
  bool closeRequested_ = false;
  bool videoInit_ = false;
};

// Whether a window manager runs on the display of the window (an X server without one takes
// no full-screen request). True where it cannot be told.
bool HasWindowManager(SDL_Window* window);

}  // namespace zuno
