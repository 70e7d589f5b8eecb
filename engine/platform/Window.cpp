/*
 * Opens the program's window and turns SDL events into calls on Input. Create works out a size and
 * place, makes the window and then the render device for it; the destructor undoes this in
 * reverse. PumpEvents empties SDL's queue through HandleEvent, which looks for closing first, then
 * offers the event to eventFilter, then passes it on. NotePlacement runs as the window moves or
 * changes size, so that placement can answer with the last windowed state.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"

namespace zuno {
namespace {

constexpr int kMinWidth = 120;

// Shared area, or 0 when the two only touch or lie apart: a window from x = 1800 to 2340 on a
// display ending at 1920 shares 120 columns.
int Overlap(const WindowPlacement& w, const SDL_Rect& d) {
  const int x = std::min(w.x + w.width, d.x + d.w) - std::max(w.x, d.x);
  const int y = std::min(w.y + w.height, d.y + d.h) - std::max(w.y, d.y);
  return x > 0 && y > 0 ? x * y : 0;
}

}  // namespace

WindowPlacement FitToDisplays(WindowPlacement wanted, std::span<const SDL_Rect> usable, int minWidth, int minHeight) {
  if (usable.empty()) return wanted;
  const SDL_Rect* display = &usable.front();
  int best = 0;
  for (const SDL_Rect& d : usable) {
    const int overlap = Overlap(wanted, d);
    // Strictly greater, so the earlier display wins a tie and the first one stands when nothing
    // overlaps.
    if (overlap > best) {
      best = overlap;
      display = &d;
    }
  }
  const SDL_Rect& d = *display;
  WindowPlacement p = wanted;
  // The minimum gives way on a smaller display: std::clamp needs its lower bound no higher than
  // its upper.
  p.width = std::clamp(p.width, std::min(minWidth, d.w), d.w);
  p.height = std::clamp(p.height, std::min(minHeight, d.h), d.h);
  // Uses the width just fitted, so the range is not reversed: at 540 wide on a display from 0 to
  // 1920, x = 1800 becomes 1380.
  p.x = std::clamp(p.x, d.x, d.x + d.w - p.width);
  p.y = std::clamp(p.y, d.y, d.y + d.h - p.height);
  return p;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  std::unique_ptr<Window> w(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: cannot initialise video: ") + SDL_GetError());
    return nullptr;
  }
  // Noted only after success: on an early return below, the destructor gives back just what was
  // obtained.
  w->videoInit_ = true;
  // A click that focuses the window also counts as a press.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

  int width = options.width, height = options.height;
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    const int available = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h : 0;
    // By default, 1000 usable pixels give a height of min(1170, 900) = 900 and a width of 900 *
    // 540 / 1170 = 415; with the usable height unknown the window is 270 by 585.
    height = available > 0 ? std::min(options.logicalHeight, available * 9 / 10) : options.logicalHeight / 2;
    width = std::max(1, height * options.logicalWidth / options.logicalHeight);
  }
  // Keeps the logical aspect: 120 * 1170 / 540 = 260 by default.
  const int minHeight = kMinWidth * options.logicalHeight / options.logicalWidth;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (options.placement) {
    std::vector<SDL_Rect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r{0, 0, 0, 0};
      // Displays that cannot be read are left out; if none remain, the placement is used as it
      // was.
      if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back(r);
    }
    const WindowPlacement p = FitToDisplays(*options.placement, displays, kMinWidth, minHeight);
    x = p.x;
    y = p.y;
    width = p.width;
    height = p.height;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (!w->window_) {
    Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kMinWidth, minHeight);
  w->NotePlacement();
  w->device_ = RenderDevice::CreateForWindow(w->window_, options.logicalWidth, options.logicalHeight, options.vsync,
                                             options.forceSoftware);
  if (!w->device_) return nullptr;
  Screen::SetSize(options.logicalWidth, options.logicalHeight);
  return w;
}

Window::~Window() {
  // Released by hand because members are destroyed only after this body, when the window would
  // already be gone.
  device_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::ToggleFullscreen() {
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::NotePlacement() {
  // Leaves windowed_ alone in these states, so that it still holds the place to go back to.
  if (fullscreen() || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowPlacement Window::placement() const { return windowed_; }

bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  return !closeRequested_;
}

glm::vec2 Window::FingerToLogical(float x, float y) const {
  // The renderer's event watch has already mapped touch positions onto the logical area
  // (0..1 across it, beyond that over the bars).
  const glm::ivec2 size = device_->logicalSize();
  return {x * static_cast<float>(size.x), y * static_cast<float>(size.y)};
}

void Window::HandleEvent(const SDL_Event& e) {
  // Closing is dealt with before the filter, which therefore cannot hold it back.
  if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                             e.window.windowID == SDL_GetWindowID(window_))) {
    closeRequested_ = true;
    return;
  }
  if (eventFilter && eventFilter(e)) return;
  auto pos = [](int x, int y) { return glm::vec2(static_cast<float>(x), static_cast<float>(y)); };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) Input::SetPointer(pos(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as finger events; their mouse echoes are skipped so nothing counts twice.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Input::PointerDown(pos(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Input::PointerUp(pos(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN:
      // The first finger drives the pointer until it lifts; another already down does not take
      // over, as only a new touch is adopted.
      if (!finger_) {
        finger_ = e.tfinger.fingerId;
        Input::PointerDown(FingerToLogical(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (finger_ && *finger_ == e.tfinger.fingerId) Input::SetPointer(FingerToLogical(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (finger_ && *finger_ == e.tfinger.fingerId) {
        finger_.reset();
        Input::PointerUp(FingerToLogical(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_KEYDOWN:
      // Repeats are skipped, or holding F11 would keep switching. The key still reaches Input as
      // well.
      if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (!e.key.repeat) Input::KeyDown(e.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && onFocusLost) onFocusLost();
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NotePlacement();
      break;
    case SDL_KEYUP: Input::KeyUp(e.key.keysym.sym); break;
    case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
    default:  // resizing needs nothing: the logical size keeps the picture fitted with bars
      break;
  }
}

}  // namespace zuno
