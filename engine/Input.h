#pragma once
#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <unordered_set>

namespace zuno {

using KeyCode = int32_t;  // SDL keycodes: SDLK_f, SDLK_ESCAPE, ...

// What the player used last: the pointer (mouse or touch), the keyboard, or a game controller.
// Texts that say what to press follow it.
enum class InputKind : uint8_t { Pointer, Keyboard, Controller };

// Pointer (mouse or first touch) and keyboard state of the current frame. Fed by SDL events in
// a window, or by a script in tests and in the headless player; both go through the same calls.
// Screen coordinates are pixels with the origin at the top left.
class Input {
 public:
  static glm::vec2 mousePosition() { return pointer_; }
  static bool GetMouseButton(int button = 0) { return button == 0 && held_; }
  static bool GetMouseButtonDown(int button = 0) { return button == 0 && down_; }
  static bool GetMouseButtonUp(int button = 0) { return button == 0 && up_; }
  static bool GetKey(KeyCode key) { return keysHeld_.count(key) != 0; }
  static bool GetKeyDown(KeyCode key) { return keysDown_.count(key) != 0; }
  static bool GetKeyUp(KeyCode key) { return keysUp_.count(key) != 0; }
  static const std::string& inputString() { return text_; }  // text typed this frame
  // Lines the mouse wheel turned this frame: positive away from the player (scroll up).
  static float wheel() { return wheel_; }
  static bool PointerHeld() { return held_; }
  // What the last press came from. Moving the mouse does not count (it is nudged by accident),
  // nor a modifier key alone (Alt+Tab out of the window is no choice of controls).
  static InputKind lastKind() { return lastKind_; }
  // A game controller's stick across, for aiming: -1 (full left) .. 1 (full right), 0 inside its
  // dead zone. It holds its value from frame to frame, as the stick does.
  static float aimStick() { return aimStick_; }
  // The keys pressed and released this frame (recordings of a run read them).
  static const std::unordered_set<KeyCode>& keysDownThisFrame() { return keysDown_; }
  static const std::unordered_set<KeyCode>& keysUpThisFrame() { return keysUp_; }

  // Feeding.
  static void SetPointer(glm::vec2 screen) { pointer_ = screen; }
  static void PointerDown(glm::vec2 screen) {
    pointer_ = screen;
    held_ = true;
    down_ = true;
    lastKind_ = InputKind::Pointer;
  }
  static void PointerUp(glm::vec2 screen) {
    pointer_ = screen;
    held_ = false;
    up_ = true;
  }
  // `from`: the keyboard, or a controller whose buttons stand for keys.
  static void KeyDown(KeyCode key, InputKind from = InputKind::Keyboard) {
    if (keysHeld_.insert(key).second) keysDown_.insert(key);
    if (!IsModifier(key)) lastKind_ = from;
  }
  static void KeyUp(KeyCode key) {
    keysHeld_.erase(key);
    keysUp_.insert(key);
  }
  static void AddText(const std::string& text) { text_ += text; }
  static void AddWheel(float lines) {
    wheel_ += lines;
    if (lines != 0.f) lastKind_ = InputKind::Pointer;
  }
  static void SetAimStick(float across) {
    aimStick_ = across;
    if (across != 0.f) lastKind_ = InputKind::Controller;
  }
  // A recording puts back what the player used, whatever its keys were fed through.
  static void SetLastKind(InputKind kind) { lastKind_ = kind; }
  // Called at the end of every frame: clears what happened "this frame".
  static void EndFrame() {
    down_ = up_ = false;
    if (!keysDown_.empty()) keysDown_.clear();
    if (!keysUp_.empty()) keysUp_.clear();
    if (!text_.empty()) text_.clear();
    wheel_ = 0.f;
  }
  static void Reset() {
    EndFrame();
    held_ = false;
    keysHeld_.clear();
    pointer_ = {0.f, 0.f};
    aimStick_ = 0.f;
    lastKind_ = InputKind::Pointer;
  }

 private:
  static bool IsModifier(KeyCode key) {
    switch (key) {
      case SDLK_LSHIFT:
      case SDLK_RSHIFT:
      case SDLK_LCTRL:
      case SDLK_RCTRL:
      case SDLK_LALT:
      case SDLK_RALT:
      case SDLK_LGUI:
      case SDLK_RGUI:
      case SDLK_MODE: return true;
      default: return false;
    }
  }

  static inline glm::vec2 pointer_{0.f, 0.f};
  static inline bool held_ = false, down_ = false, up_ = false;
  static inline std::unordered_set<KeyCode> keysHeld_, keysDown_, keysUp_;
  static inline std::string text_;
  static inline float wheel_ = 0.f;
  static inline float aimStick_ = 0.f;
  static inline InputKind lastKind_ = InputKind::Pointer;
};

// Size of the drawing surface in pixels (the window, or the offscreen target).
class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int w, int h) {
    width_ = w;
    height_ = h;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 1170;
};

}  // namespace zuno
