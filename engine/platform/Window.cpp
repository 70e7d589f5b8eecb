/*
 * Creates the program's window with its render device and feeds its events to input. Create
 * chooses size and position, opens the window, then sets up controllers and the device. PumpEvents
 * drains SDL's queue through HandleEvent, which deals with closing, full screen and window changes
 * and passes the rest to input_. The last ordinary window rectangle is kept in windowed_, which
 * NotePlacement updates and ToggleFullscreen returns to where no window manager runs.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"

namespace zuno {
namespace {

// The least width of the window; the least height follows from it and the logical shape.
constexpr int kMinWidth = 120;

// The shared area in square units; 0 when the two are apart or only touch at an edge.
int Overlap(const WindowPlacement& w, const SDL_Rect& d) {
  const int x = std::min(w.x + w.width, d.x + d.w) - std::max(w.x, d.x);
  const int y = std::min(w.y + w.height, d.y + d.h) - std::max(w.y, d.y);
  return x > 0 && y > 0 ? x * y : 0;
}

}  // namespace

// Picks the display that shares the most area with the wanted window, the first one on a tie or
// when none overlaps, then shrinks and shifts the window to lie inside it. On a 1920x1040 display
// at 0,0 a 500x900 window wanted at 1800,100 moves to 1420,100.
WindowPlacement FitToDisplays(WindowPlacement wanted, std::span<const SDL_Rect> usable, int minWidth, int minHeight) {
  if (usable.empty()) return wanted;
  const SDL_Rect* display = &usable.front();
  int best = 0;
  for (const SDL_Rect& d : usable) {
    const int overlap = Overlap(wanted, d);
    if (overlap > best) {
      best = overlap;
      display = &d;
    }
  }
  const SDL_Rect& d = *display;
  WindowPlacement p = wanted;
  // The lower bound is cut to the display's own size, since std::clamp needs its low bound not to
  // exceed the high one.
  p.width = std::clamp(p.width, std::min(minWidth, d.w), d.w);
  p.height = std::clamp(p.height, std::min(minHeight, d.h), d.h);
  // The position comes after the size because its upper bound depends on the final width and
  // height.
  p.x = std::clamp(p.x, d.x, d.x + d.w - p.width);
  p.y = std::clamp(p.y, d.y, d.y + d.h - p.height);
  return p;
}

// Returns null on failure after the video, window or device step. The half-built Window is then
// destroyed, and its destructor undoes just the steps that were reached.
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
  // Without a given size the window takes the logical height, or nine tenths of the usable height
  // if that is less. With a 1080x1920 logical area and 1040 usable, the height is 936 and the
  // width 526. When the usable height is unknown, half the logical height is taken.
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    const int available = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h : 0;
    height = available > 0 ? std::min(options.logicalHeight, available * 9 / 10) : options.logicalHeight / 2;
    width = std::max(1, height * options.logicalWidth / options.logicalHeight);
  }
  const int minHeight = kMinWidth * options.logicalHeight / options.logicalWidth;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // A remembered placement replaces both the centred position and the size worked out above.
  if (options.placement) {
    std::vector<SDL_Rect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r{0, 0, 0, 0};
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
  // Kept only for an asked position, and as fitted to the displays; CorrectFramePlacement compares
  // the window's later position with it.
  if (options.placement) w->placedAt_ = glm::ivec2(x, y);
  w->openedAt_ = SDL_GetTicks();
  w->NotePlacement();
  w->fullscreenByWindowManager = HasWindowManager(w->window_);
  // The address of device_ is captured because the device is made only further down; the function
  // must not be called before that.
  w->input_.fingerToLogical = [device = &w->device_](float fx, float fy) {
    // The renderer's event watch has already mapped touch positions onto the logical area
    // (0..1 across it, beyond that over the bars).
    const glm::ivec2 size = (*device)->logicalSize();
    return glm::vec2(fx * static_cast<float>(size.x), fy * static_cast<float>(size.y));
  };
  w->input_.StartControllers();
  w->device_ = RenderDevice::CreateForWindow(w->window_, options.logicalWidth, options.logicalHeight, options.vsync,
                                             options.forceSoftware);
  if (!w->device_) return nullptr;
  Screen::SetSize(options.logicalWidth, options.logicalHeight);
  return w;
}

Window::~Window() {
  // The device was made for this window, so it goes first, and the video subsystem is left last.
  device_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Tells whether someone will act on full-screen requests. Only X11 is examined; other systems, and
// cases where the question cannot be put, count as having a window manager.
bool HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the call, to know the layout of the struct it
  // is given.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL has loaded the X library already; its functions are taken from there, so the program
  // needs no link to it (and runs where there is none).
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  // RTLD_NOLOAD yields null unless the library is in the process already.
  if (!x11) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  bool present = true;
  if (intern && get && release) {
    Display* display = info.info.x11.display;
    // A running window manager names its own window on the root window's property.
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    present = false;
    // The lookup does not create the name, so 0 means that no program on this display has ever
    // used it.
    if (check != 0) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const ::Window root = DefaultRootWindow(display);
      if (get(display, root, check, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success)
        present = count > 0;
      if (data) release(data);
    }
  }
  // Gives back only the reference taken above; SDL's own keeps the library loaded.
  dlclose(x11);
  return present;
#else
  return true;
#endif
}

void Window::ToggleFullscreen() {
  if (!fullscreenByWindowManager) {
    // Nobody would act on the request (and SDL would draw the display's size into the unchanged
    // window): cover the display without a border, or go back.
    if (!ownFullscreen_) {
      // Must run before ownFullscreen_ is set, since NotePlacement records nothing in full screen.
      NotePlacement();
      SDL_Rect d{0, 0, 0, 0};
      const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
      if (SDL_GetDisplayBounds(display, &d) != 0) {
        Log::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
        return;
      }
      // Set before the window is changed, so that the move and resize events that follow do not
      // overwrite the rectangle to return to.
      ownFullscreen_ = true;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, d.x, d.y);
      SDL_SetWindowSize(window_, d.w, d.h);
    } else {
      ownFullscreen_ = false;
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    return;
  }
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
}

// SDL's desktop flag contains the plain full-screen bit, so the test is true for either kind.
bool Window::fullscreen() const {
  return ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::visible() const {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

// Skips full screen, minimised and maximised states, so windowed_ keeps the rectangle the window
// had before them.
void Window::NotePlacement() {
  if (fullscreen() || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

// Undoes the shift when a window manager puts the frame's corner where the inside was asked. Asked
// at 100,100 with a border of 4 on the left and 30 on top, the inside reports 104,130; the
// difference equals the border, so 100,100 is requested again. It does so at most once.
void Window::CorrectFramePlacement() {
  if (!placedAt_) return;
  // The window manager's move comes at once; moves after that are the player's.
  if (SDL_GetTicks() - openedAt_ > kFramePlacementMs) {
    placedAt_.reset();
    return;
  }
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) return;
  const glm::ivec2 off = glm::ivec2(x, y) - *placedAt_;
  // Only a move by exactly the frame's own size is the frame put where the inside was asked. Asked
  // again now that the window is framed, the place is taken as the inside's.
  if (off == glm::ivec2(0, 0) || off != glm::ivec2(left, top)) return;
  const glm::ivec2 wanted = *placedAt_;
  placedAt_.reset();
  SDL_SetWindowPosition(window_, wanted.x, wanted.y);
}

WindowPlacement Window::placement() const { return windowed_; }

// Handles everything pending, then returns false once closing was requested; that answer stays
// false on later calls.
bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  return !closeRequested_;
}

// Close requests are handled ahead of eventFilter, so the filter cannot hold them back. Whatever
// it accepts goes no further.
void Window::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                             e.window.windowID == SDL_GetWindowID(window_))) {
    closeRequested_ = true;
    return;
  }
  if (eventFilter && eventFilter(e)) return;
  // There is no return here, so F11 also reaches input_ as an ordinary key.
  if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
  if (e.type == SDL_WINDOWEVENT) {
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && onFocusLost) onFocusLost();
    if (e.window.event == SDL_WINDOWEVENT_MOVED) CorrectFramePlacement();
    switch (e.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
      default: break;
    }
    if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NotePlacement();
    // Resizing needs nothing more: the logical size keeps the picture fitted with bars.
    return;
  }
  input_.Handle(e);
}

}  // namespace zuno
