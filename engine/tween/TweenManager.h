#pragma once

namespace zuno {

// Placeholder: the tween timeline replaces this file.
class TweenManager {
 public:
  void Update(float dt, float unscaledDt) {
    (void)dt;
    (void)unscaledDt;
  }
};

}  // namespace zuno
