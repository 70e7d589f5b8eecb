#pragma once
#include "engine/GameObject.h"

namespace zuno::app {

// Desktop keys: F toggles fast-forward and R recalls the balls while a volley runs; Escape
// pauses a run and goes back in the menus.
class KeyboardShortcuts : public Component {
 public:
  void Update() override;
  // What Escape does: presses pause, resume or the current view's back button, whichever the
  // player could press now. True if one was.
  static bool PressBack();
  // Pauses a run if the pause button could be pressed now (the window lost focus).
  static bool PauseRun();
};

}  // namespace zuno::app
