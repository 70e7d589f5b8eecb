#pragma once
#include <array>
#include <string_view>

namespace zuno {

// The difficulty sections of the challenge catalogue and the challenges each one holds. The
// catalogue scene and the level tools both read this table, so a level's section in its source
// and its place in the catalogue cannot drift apart.
enum class DIFFICULTY : int { INTRO = 0, EASY = 1, MEDIUM = 2, HARD = 3, BONUS = 4 };

struct ChallengeSectionRange {
  DIFFICULTY difficulty;
  std::string_view name;
  int first;
  int last;
};

inline constexpr std::array<ChallengeSectionRange, 5> kChallengeSectionRanges{{
    {DIFFICULTY::INTRO, "INTRO", 1, 12},
    {DIFFICULTY::EASY, "EASY", 13, 42},
    {DIFFICULTY::MEDIUM, "MEDIUM", 43, 72},
    {DIFFICULTY::HARD, "HARD", 73, 102},
    {DIFFICULTY::BONUS, "BONUS", 103, 120},
}};

// The section a challenge number belongs to; nullptr outside 1 ... 120.
inline const ChallengeSectionRange* SectionOfChallenge(int number) {
  for (const auto& s : kChallengeSectionRanges)
    if (number >= s.first && number <= s.last) return &s;
  return nullptr;
}

}  // namespace zuno
