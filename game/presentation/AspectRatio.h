#pragma once
#include <glm/vec2.hpp>
#include <string>

namespace zuno {

// Reduces a screen resolution to a small width:height pair such as 6:13. The search takes the
// first multiple of width/height that lies within 0.005 of a whole number, so near-standard
// screens (1125 x 2436) land on the same pair as the exact ones.
class AspectRatio {
 public:
  AspectRatio() = delete;

  // "{width}:{height}" of the reduced pair.
  static std::string GetAspectRatioString(int x, int y, bool debug = false);
  static glm::vec2 GetAspectRatio(int x, int y, bool debug = false);
  static glm::vec2 GetAspectRatio(glm::vec2 xy, bool debug = false);
};

}  // namespace zuno
