#pragma once
#include <cstdint>
#include <random>

namespace zuno {

// One seeded generator for the whole game, so a seed replays the same game.
class Random {
 public:
  static void InitState(uint64_t seed);
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  static float Value();
  static std::mt19937_64& Engine();
};

}  // namespace zuno
