/*
 * Draws all random numbers from one shared engine that starts from a fixed seed, so the same calls
 * in the same order repeat the same numbers until InitState reseeds it.
 */
#include "engine/Random.h"

namespace zuno {
namespace {
std::mt19937_64 g_engine{1};
}

void Random::InitState(uint64_t seed) { g_engine.seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty or reversed range returns its lower end without advancing the engine.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(g_engine);
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 gives both ends of [0, 1].
  const uint64_t bits = g_engine() >> 40;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

std::mt19937_64& Random::Engine() { return g_engine; }

}  // namespace zuno
