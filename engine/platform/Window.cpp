#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"

namespace zuno {

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  std::unique_ptr<Window> w(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: cannot initialise video: ") + SDL_GetError());
    return nullptr;
  }
  w->videoInit_ = true;
  // A click that focuses the window also counts as a press.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

  int width = options.width, height = options.height;
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    const int available = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h : 0;
    height = available > 0 ? std::min(options.logicalHeight, available * 9 / 10) : options.logicalHeight / 2;
    width = std::max(1, height * options.logicalWidth / options.logicalHeight);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 120, 120 * options.logicalHeight / options.logicalWidth);
  w->device_ = RenderDevice::CreateForWindow(w->window_, options.logicalWidth, options.logicalHeight, options.vsync,
                                             options.forceSoftware);
  if (!w->device_) return nullptr;
  Screen::SetSize(options.logicalWidth, options.logicalHeight);
  return w;
}

Window::~Window() {
  device_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::ToggleFullscreen() {
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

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
      if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (!e.key.repeat) Input::KeyDown(e.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && onFocusLost) onFocusLost();
      break;
    case SDL_KEYUP: Input::KeyUp(e.key.keysym.sym); break;
    case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
    default:  // resizing needs nothing: the logical size keeps the picture fitted with bars
      break;
  }
}

}  // namespace zuno
