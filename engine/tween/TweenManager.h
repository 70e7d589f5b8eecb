#pragma once

namespace zuno {

class GameObject;

// Placeholder: the tween timeline replaces this file.
class TweenManager {
 public:
  void Update(float dt, float unscaledDt) {
    (void)dt;
    (void)unscaledDt;
  }
  // Kills (without completing) every tween linked to the object; called when it is destroyed.
  void KillTarget(const GameObject* target) { (void)target; }
};

}  // namespace zuno
