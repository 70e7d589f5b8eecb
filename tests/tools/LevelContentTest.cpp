/*
 * Parses the sources of challenges 1 to 120 once for the suite, then checks their sections, grids,
 * star thresholds and pickups. The tests share one static map, filled before the first of them
 * runs, and only read it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/screens/ChallengeSections.h"
#include "tools/levels/LevelSource.h"

namespace zuno::tools {
namespace {

using T = LevelEditor::SquareType;

// The shipped levels: what every challenge must offer a player, checked on the sources.
class LevelContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int n = 1; n <= 120; ++n) {
      std::ifstream in(std::filesystem::path(ZUNO_LEVEL_SOURCES) / ("Level_" + std::to_string(n) + ".txt"));
      std::stringstream text;
      text << in.rdbuf();
      SourceParse p = ParseLevelSource(text.str());
      // A source that does not parse leaves no entry, which the size check in the first test
      // reports.
      if (p.source) levels_[n] = std::move(*p.source);
    }
  }
  static std::map<int, LevelSource> levels_;
};
std::map<int, LevelSource> LevelContentTest::levels_;

TEST_F(LevelContentTest, EveryChallengeHasItsSectionItsIdeaAndItsOwnGrid) {
  ASSERT_EQ(levels_.size(), 120u) << "a source is missing or does not parse";
  std::map<std::string, int> grids;
  for (const auto& [n, l] : levels_) {
    EXPECT_EQ(l.section, SectionOfChallenge(n)->name) << n;
    EXPECT_GE(l.idea.size(), 10u) << n << " says what it teaches";
    std::string grid;
    // The space keeps neighbouring tokens from running together: 1 beside 12 must not read like 11
    // beside 2.
    for (int r = 0; r < Level::kGrid; ++r)
      for (int c = 0; c < Level::kGrid; ++c) grid += CellToken(l.level.At(c, r)) + " ";
    const auto [at, fresh] = grids.emplace(grid, n);
    EXPECT_TRUE(fresh) << n << " has the grid of " << at->second;
  }
}

TEST_F(LevelContentTest, EveryRatingCanBeReachedAndTheSolutionEarnsThree) {
  for (const auto& [n, l] : levels_) {
    const Level& level = l.level;
    // A win on the last try earns one star, a win on the first three.
    EXPECT_GE(level.secondStarThreshold, 2) << n;
    EXPECT_LT(level.secondStarThreshold, level.thirdStarThreshold) << n;
    EXPECT_LE(level.thirdStarThreshold, level.tries) << n;
    EXPECT_FALSE(l.solution.empty()) << n;
    // A win on shot s counts as tries - s + 1, so three stars allow tries - third + 1 shots at
    // most: with 5 tries and a threshold of 4 that is two shots, as 5 - 2 + 1 = 4.
    EXPECT_LE(static_cast<int>(l.solution.size()), level.tries - level.thirdStarThreshold + 1)
        << n << ": the recorded solution cannot earn three stars";
  }
}

TEST_F(LevelContentTest, FromEasyOnTwoLevelsInThreeUseAPickupOrAnAbility) {
  std::map<DIFFICULTY, std::pair<int, int>> counts;  // with a pickup, all
  for (const auto& [n, l] : levels_) {
    bool pickup = false;
    // The range relies on the order of SquareType's values: whatever lies from Bonus to Death
    // counts, Death included.
    for (const auto& column : l.level.cellMatrix)
      for (const EditorCell& cell : column) pickup = pickup || (cell.squareType >= T::Bonus && cell.squareType <= T::Death);
    auto& c = counts[SectionOfChallenge(n)->difficulty];
    c.first += pickup;
    c.second += 1;
  }
  for (const auto& [difficulty, c] : counts) {
    if (difficulty == DIFFICULTY::INTRO) continue;
    // Two thirds without a rounding division: 24 levels need 16 with a pickup (48 >= 48), while 15
    // give 45 and fail.
    EXPECT_GE(3 * c.first, 2 * c.second) << "section " << static_cast<int>(difficulty) << ": " << c.first << " of "
                                         << c.second;
  }
}

}  // namespace
}  // namespace zuno::tools
