#pragma once
#include <cmath>
#include <cstdint>
#include <random>

namespace zuno {

// Draws that give the same numbers with every standard library. The standard leaves the
// distributions' algorithms to each library, and the browser build's library is not the
// desktop's; these are the desktop library's own algorithms, so its games stay as they were.
namespace draw {
// The 128-bit product of two 64-bit numbers, as its high and low halves.
inline void Multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  low = (middle << 32) | (p00 & 0xffffffffu);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// Uniform integer in [lo, hi], as std::uniform_int_distribution<T>(lo, hi).
template <typename T>
T Int(std::mt19937_64& g, T lo, T hi) {
  const uint64_t range = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
  if (range == UINT64_MAX) return static_cast<T>(g());
  // Lemire's nearly divisionless reduction of a 64-bit draw.
  const uint64_t n = range + 1;
  uint64_t high = 0, low = 0;
  Multiply(g(), n, high, low);
  if (low < n) {
    const uint64_t threshold = (0 - n) % n;
    while (low < threshold) Multiply(g(), n, high, low);
  }
  return static_cast<T>(high + static_cast<uint64_t>(lo));
}

// Uniform real in [a, b), as std::uniform_real_distribution<R>(a, b).
template <typename R>
R Real(std::mt19937_64& g, R a, R b) {
  // One 64-bit draw over 2^64, kept below 1.
  R unit = static_cast<R>(g()) / static_cast<R>(18446744073709551616.0L);
  if (unit >= R(1)) unit = std::nextafter(R(1), R(0));
  return unit * (b - a) + a;
}
}  // namespace draw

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
