/*
 * Stores the window's placement as one preference string, "x y width height", and reads it back.
 * Both directions pass through the same range check, so a size below 1 or a coordinate beyond
 * 32768 either way is neither written nor returned.
 */
#include "app/WindowPlacementStore.h"

#include <sstream>
#include <string>

#include "engine/storage/PreferenceStore.h"
#include "game/save/StoredKeys.h"

namespace zuno::app {
namespace {

constexpr int kLargest = 1 << 15;  // beyond any display; a larger value is a damaged entry

bool Usable(const WindowPlacement& p) {
  auto inRange = [](int v, int lo) { return v >= lo && v <= kLargest; };
  return inRange(p.width, 1) && inRange(p.height, 1) && inRange(p.x, -kLargest) && inRange(p.y, -kLargest);
}

}  // namespace

std::optional<WindowPlacement> WindowPlacementStore::Load() {
  constexpr auto& key = keys::WindowPlacement;
  if (!PlayerPrefs::HasKey(key.name)) return std::nullopt;
  std::istringstream in(PlayerPrefs::GetString(key.name, key.fallback));
  WindowPlacement p;
  std::string rest;
  // Exactly four integers are accepted: "10 20 800 600" loads, while a missing number or any
  // further token makes the whole entry count as absent.
  if (!(in >> p.x >> p.y >> p.width >> p.height) || (in >> rest) || !Usable(p)) return std::nullopt;
  return p;
}

void WindowPlacementStore::Save(const WindowPlacement& p) {
  if (!Usable(p)) return;
  PlayerPrefs::SetString(keys::WindowPlacement.name, std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                                         std::to_string(p.width) + " " + std::to_string(p.height));
}

}  // namespace zuno::app
