#pragma once
#include "engine/GameObject.h"

namespace zuno::app {

// Desktop keys: F toggles fast-forward and R recalls the balls while a volley runs; Escape
// pauses a run and goes back in the menus; Pause (a controller's Start) pauses and resumes.
class KeyboardShortcuts : public Component {
 public:
  void Update() override;
  // What Escape does: presses pause, resume or the current view's back button, whichever the
  // player could press now. True if one was.
  static bool PressBack();
  // Pauses a run if the pause button could be pressed now (the window lost focus).
  static bool PauseRun();
  // The arrow keys, Space and Return aim and shoot now (a run waits on the play view with
  // nothing over it); otherwise they move and press the focus ring.
  static bool KeysAim();
};

}  // namespace zuno::app
