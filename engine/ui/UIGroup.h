#pragma once
#include "engine/GameObject.h"

namespace zuno {

// Fades and disables a whole subtree at once: every widget below draws with `alpha` times its
// own colour, and buttons below take no input while `interactable` is off.
class UIGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
};

}  // namespace zuno
