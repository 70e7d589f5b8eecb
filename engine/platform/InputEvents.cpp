/*
 * Translates SDL events into calls on Input. Handle sorts an event by type: mouse, wheel, keyboard
 * and text go on directly, while finger and controller events first pass through state kept here.
 * That state is the one finger that owns the pointer and, for each open controller, what it holds
 * down, so that Close can release it. Controllers enter through Open and leave through Close, both
 * driven by SDL's device events, which start to arrive once StartControllers has succeeded.
 */
#include "engine/platform/InputEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace zuno {
namespace {

// The key a controller button stands for; 0 for a button the game does not use.
KeyCode KeyOfButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_A: return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return SDLK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_START: return SDLK_PAUSE;
    case SDL_CONTROLLER_BUTTON_X: return SDLK_r;
    case SDL_CONTROLLER_BUTTON_Y: return SDLK_f;
    default: return 0;
  }
}

// Same order as Pad::stick, so one index serves both: 0 and 1 for the horizontal axis, 2 and 3 for
// the vertical.
constexpr KeyCode kStickKeys[4] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};

// The positive end of an SDL axis. The negative end reaches -32768, one further, which the cap in
// StickDeflection absorbs.
constexpr int kStickEnd = 32767;

glm::vec2 Pos(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

// Rescales what lies beyond the dead zone to 0..1 and puts the sign back. For example 20000 is
// 12000 beyond, and 12000 / 24767 gives about 0.48; -20000 gives about -0.48, and 8000 or less
// either way gives 0.
float InputEvents::StickDeflection(int value) {
  const int beyond = std::abs(value) - kStickDeadZone;
  if (beyond <= 0) return 0.f;
  const float d = std::min(1.f, static_cast<float>(beyond) / static_cast<float>(kStickEnd - kStickDeadZone));
  return value < 0 ? -d : d;
}

// The controllers are closed before their subsystem is shut down, and the subsystem is released
// only if StartControllers took it.
InputEvents::~InputEvents() {
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A repeated call returns early, so the subsystem is taken once and the destructor's single
// release balances it.
bool InputEvents::StartControllers() {
  if (controllersStarted_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Input: no game controllers (") + SDL_GetError() + ")");
    return false;
  }
  controllersStarted_ = true;
  return true;
}

// The pointer leads into pads_, so it holds only until a controller is added or removed; null when
// the id is not open.
InputEvents::Pad* InputEvents::Find(SDL_JoystickID id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

// Takes SDL's device index, which is only good for opening. The instance id read from the opened
// controller is what later events carry, and so what Find compares.
void InputEvents::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::Warning(std::string("Input: cannot open the game controller (") + SDL_GetError() + ")");
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // SDL counts repeated opens of one controller, so closing here gives back only the second open
  // and the first stays usable.
  if (Find(id)) {  // the same one announced twice (at start and as plugged in)
    SDL_GameControllerClose(c);
    return;
  }
  pads_.push_back(Pad{c, id, {}});
  const char* name = SDL_GameControllerName(c);
  Log::Info(std::string("Input: game controller connected: ") + (name ? name : "unnamed"));
}

void InputEvents::Close(SDL_JoystickID id) {
  Pad* p = Find(id);
  if (!p) return;
  // What it held is let go, so that no key stays down after the cable is pulled.
  for (int i = 0; i < 4; ++i)
    if (p->stick[static_cast<size_t>(i)]) Input::KeyUp(kStickKeys[i]);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    if (p->buttons[static_cast<size_t>(b)] && KeyOfButton(b)) Input::KeyUp(KeyOfButton(b));
  // The aim is reset only while it still equals this stick's deflection; another controller may
  // have set it since.
  if (p->across != 0.f && Input::aimStick() == p->across) Input::SetAimStick(0.f);
  SDL_GameControllerClose(p->controller);
  // The erase comes last because p points into pads_ and is of no use afterwards.
  pads_.erase(pads_.begin() + (p - pads_.data()));
  Log::Info("Input: game controller disconnected");
}

// Feeds the horizontal axis to the aim and turns both axes into arrow keys. Other axes, such as
// the triggers and the right stick, are ignored.
void InputEvents::Axis(Pad& pad, int axis, int value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    const float across = StickDeflection(value);
    // Only a change reaches Input: a stick at rest leaves what another controller aims alone.
    if (across != pad.across) Input::SetAimStick(across);
    pad.across = across;
  }
  // The negative and the positive direction of the axis: left/right, or up/down.
  const size_t low = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 2;
  // Each direction is measured as a positive push: a value of -20000 gives 20000 for left or up
  // and -20000 for right or down.
  const int along[2] = {-value, value};
  for (size_t i = 0; i < 2; ++i) {
    bool& held = pad.stick[low + i];
    // A free direction needs 16000 to press and a held one stays down above 8000. A push to 17000
    // presses, easing to 9000 keeps it held, and 8000 releases it.
    const bool now = held ? along[i] > kStickRelease : along[i] >= kStickPress;
    if (now == held) continue;
    held = now;
    if (now)
      Input::KeyDown(kStickKeys[low + i], InputKind::Controller);
    else
      Input::KeyUp(kStickKeys[low + i]);
  }
}

void InputEvents::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) Input::SetPointer(Pos(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as finger events; their mouse echoes are skipped so nothing counts twice.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Input::PointerDown(Pos(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Input::PointerUp(Pos(e.button.x, e.button.y));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        // The precise amount is preferred, as it carries fractions of a line; when it is 0 the
        // whole-line count is used.
        const float lines = e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        Input::AddWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -lines : lines);
      }
      break;
    case SDL_FINGERDOWN:
      // Further fingers are ignored while one owns the pointer. Without fingerToLogical no finger
      // is ever taken, so the motion and release cases never call an empty function.
      if (!finger_ && fingerToLogical) {
        finger_ = e.tfinger.fingerId;
        Input::PointerDown(fingerToLogical(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (finger_ && *finger_ == e.tfinger.fingerId) Input::SetPointer(fingerToLogical(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (finger_ && *finger_ == e.tfinger.fingerId) {
        finger_.reset();
        Input::PointerUp(fingerToLogical(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key counts as one press.
      if (!e.key.repeat) Input::KeyDown(e.key.keysym.sym);
      break;
    case SDL_KEYUP: Input::KeyUp(e.key.keysym.sym); break;
    case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
    // Here `which` is a device index; in the removal event below it is an instance id, as Open and
    // Close expect.
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Events from a controller that is not open, or for a button without a key, change nothing.
      if (Pad* p = Find(e.cbutton.which); p && KeyOfButton(e.cbutton.button)) {
        const KeyCode key = KeyOfButton(e.cbutton.button);
        if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
          p->buttons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
          Input::KeyDown(key, InputKind::Controller);
        else
          Input::KeyUp(key);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* p = Find(e.caxis.which)) Axis(*p, e.caxis.axis, e.caxis.value);
      break;
    default: break;
  }
}

void InputEvents::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

}  // namespace zuno
