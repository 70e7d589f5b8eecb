#pragma once
#include <cstdint>
#include <random>

namespace zuno {

// A generator with its own seed and the game's ways of drawing. Play that must not depend on
// what was drawn before it (a challenge attempt) keeps one of these instead of using the
// shared one.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 1) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  float Value();
  std::mt19937_64& Engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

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
  // The shared generator as a stream, for code that draws from either kind.
  static RandomStream& Shared();
  // A generator of its own for what only shows (particles, effects): drawing from it never
  // moves the game's sequence, so a seed plays the same game whatever the pictures do. Seeded
  // with the game's seed.
  static RandomStream& Cosmetic();
};

}  // namespace zuno
