/*
 * Implements the seeded random streams and two global ones, one for play and one for effects.
 */
#include "engine/Random.h"

namespace zuno {
namespace {
RandomStream g_shared{1};
RandomStream g_cosmetic{1};
constexpr uint64_t kCosmeticSalt = 0x9E3779B97F4A7C15ull;
}  // namespace

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The guard above keeps maxExclusive - 1 from overflowing; Range(0, 6) asks for 0 to 5, both
  // included.
  return draw::Int(engine_, minInclusive, maxExclusive - 1);
}

float RandomStream::Value() {
  // 24 random bits over 2^24 - 1 gives both ends of [0, 1].
  const uint64_t bits = engine_() >> 40;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

void Random::InitState(uint64_t seed) {
  g_shared.Seed(seed);
  // The salt gives the two streams different seeds from one number, so effects do not repeat the
  // game's draws. Until InitState runs, both start from seed 1.
  g_cosmetic.Seed(seed ^ kCosmeticSalt);
}
int Random::Range(int minInclusive, int maxExclusive) { return g_shared.Range(minInclusive, maxExclusive); }
float Random::Value() { return g_shared.Value(); }
float Random::Range(float minInclusive, float maxInclusive) { return g_shared.Range(minInclusive, maxInclusive); }
std::mt19937_64& Random::Engine() { return g_shared.Engine(); }
RandomStream& Random::Shared() { return g_shared; }
RandomStream& Random::Cosmetic() { return g_cosmetic; }

}  // namespace zuno
