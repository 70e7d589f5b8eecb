#pragma once
#include <optional>

#include "engine/platform/Window.h"

namespace zuno::app {

// Keeps the window's place and size in the preference store between runs.
class WindowPlacementStore {
 public:
  // Nothing while none was stored, or what is stored is not a usable placement.
  static std::optional<WindowPlacement> Load();
  static void Save(const WindowPlacement& placement);
};

}  // namespace zuno::app
