#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "engine/Input.h"

namespace zuno {

// Turns SDL's input events into Input, the one path every player's input takes (the window's
// events, and in tests events pushed into SDL's queue). Mouse and the first touch drive the
// pointer; keys keep their SDL keycodes; the wheel scrolls.
//
// Game controllers, through SDL's game-controller API, reach the game as the keys a keyboard
// player presses, so that the menus, the aim and the recordings know one set of keys:
//   d-pad or left stick -> the arrow keys, A -> Return, B -> Escape, Start -> Pause,
//   X -> R (recall the balls), Y -> F (fast-forward).
// The left stick across also aims in proportion: past its dead zone its deflection reaches
// Input::aimStick, and the aim turns the faster the further it is pushed.
// Controllers plugged in or out while the game runs are opened and closed as they come and go.
class InputEvents {
 public:
  InputEvents() = default;
  ~InputEvents();
  InputEvents(const InputEvents&) = delete;
  InputEvents& operator=(const InputEvents&) = delete;

  // Brings up SDL's game-controller subsystem for the life of this translator; the controllers
  // attached now arrive as "added" events. False (and a logged warning) when it cannot start.
  bool StartControllers();
  // One event into Input. Events that are not input are left alone.
  void Handle(const SDL_Event& event);
  // Reads every pending event into Input (headless: no window reads them).
  void Pump();
  size_t controllerCount() const { return pads_.size(); }

  // A touch position (0..1 across the logical area) in logical pixels; the window sets it.
  std::function<glm::vec2(float x, float y)> fingerToLogical;

  // Where a stick held away from the middle counts as a pressed direction, and where it lets go
  // again (apart, so a stick resting near the edge does not chatter).
  static constexpr int kStickPress = 16000;
  static constexpr int kStickRelease = 8000;
  // Inside this the stick does not aim (a stick at rest seldom reads 0). Past it the deflection
  // grows from 0 to 1 at the end of the stick's travel.
  static constexpr int kStickDeadZone = 8000;
  static float StickDeflection(int value);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::array<bool, 4> stick{};                            // left, right, up, down held by the stick
    float across = 0.f;                                     // the stick's aim deflection
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};  // held now
  };
  Pad* Find(SDL_JoystickID id);
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  void Axis(Pad& pad, int axis, int value);

  std::vector<Pad> pads_;
  std::optional<SDL_FingerID> finger_;  // the touch that drives the pointer
  bool controllersStarted_ = false;
};

}  // namespace zuno
