#include <gtest/gtest.h>

#include <random>

#include "engine/Random.h"

namespace zuno {

#ifdef __GLIBCXX__
// The draws follow the desktop library's own distributions number for number, so that the games
// played before the draws were written out play the same (and a build with another library too).
TEST(RandomDraw, IntegersAndRealsMatchTheDesktopLibrarysDistributions) {
  std::mt19937_64 ours(7), theirs(7);
  struct IntRange { long long lo, hi; };
  for (const IntRange r : {IntRange{0, 0}, IntRange{0, 1}, IntRange{0, 9}, IntRange{20, 150}, IntRange{-5, 5},
                           IntRange{0, 2}, IntRange{-2147483648LL, 2147483647LL}, IntRange{0, (1LL << 62) + 12345}})
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(draw::Int(ours, r.lo, r.hi), std::uniform_int_distribution<long long>(r.lo, r.hi)(theirs))
          << r.lo << ".." << r.hi << " draw " << i;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(draw::Int<size_t>(ours, 0, 2), std::uniform_int_distribution<size_t>(0, 2)(theirs));
    ASSERT_EQ(draw::Int(ours, 0, 9), std::uniform_int_distribution<int>(0, 9)(theirs));
    ASSERT_EQ(draw::Real(ours, -4.f, 4.f), std::uniform_real_distribution<float>(-4.f, 4.f)(theirs));
    ASSERT_EQ(draw::Real(ours, 0.0, 1.0), std::uniform_real_distribution<double>(0.0, 1.0)(theirs));
    ASSERT_EQ(draw::Real(ours, 10.f, 170.f), std::uniform_real_distribution<float>(10.f, 170.f)(theirs));
  }
}
#endif

TEST(RandomDraw, StayInTheirRanges) {
  std::mt19937_64 g(3);
  for (int i = 0; i < 10000; ++i) {
    const int n = draw::Int(g, -3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LE(n, 3);
    const float f = draw::Real(g, 1.f, 2.f);
    ASSERT_GE(f, 1.f);
    ASSERT_LT(f, 2.f);
  }
}

}  // namespace zuno
