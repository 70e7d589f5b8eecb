/*
 * Checks the text form of a level in both directions. ParseLevelSource gives either a source or a
 * list of errors, CellToken turns a cell back into text, and WithRecord writes new stars and a
 * solution into existing text. One valid text, kSource, serves as the base: the fault cases damage
 * it in one place at a time, and the recording test has to get it back unchanged at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/levels/LevelSource.h"

namespace zuno::tools {
namespace {

using T = LevelEditor::SquareType;

constexpr const char* kSource =
    "# a comment line\n"
    "section EASY\n"
    "idea Two corners and a laser.\n"
    "tries 4   # trailing comment\n"
    "balls 3\n"
    "stars 2 3\n"
    "grid\n"
    "\u25E43  .   .   .   .   .   \u25A012\n"
    ".    +   .   .   .   .   .\n"
    ".    .   *   .   .   .   .\n"
    ".    .   .   Y   .   .   .\n"
    ".    .   .   .   U   ^   .\n"
    ".    .   .   .   .   -   X\n"
    "|    \u25E51 \u25E22 \u25E39 .  .   .\n";

TEST(LevelSourceTest, EverySymbolBuildsItsCell) {
  const SourceParse p = ParseLevelSource(kSource);
  // The source is empty when parsing fails, so the test must stop here before it is dereferenced.
  ASSERT_TRUE(p.source) << (p.errors.empty() ? "" : p.errors.front());
  const LevelSource& s = *p.source;
  EXPECT_EQ(s.section, "EASY");
  EXPECT_EQ(s.idea, "Two corners and a laser.");
  EXPECT_EQ(s.level.tries, 4);
  EXPECT_EQ(s.level.initialAmmo, 3);
  EXPECT_EQ(s.level.secondStarThreshold, 2);
  EXPECT_EQ(s.level.thirdStarThreshold, 3);
  // Column and row count from 0 at the top left: the square with 12 points at the end of the first
  // row is {6, 0}. The last entry shows that a dot becomes an Erase cell with value 0.
  const struct {
    int c, r;
    EditorCell cell;
  } cells[] = {
      {0, 0, {T::Brick_NW, 3}}, {6, 0, {T::Brick, 12}}, {1, 1, {T::Bonus, 0}},    {2, 2, {T::Star, 0}},
      {3, 3, {T::Split, 0}},    {4, 4, {T::Bounce, 0}}, {5, 4, {T::Spring, 0}},   {5, 5, {T::LaserH, 0}},
      {6, 5, {T::Death, 0}},    {0, 6, {T::LaserV, 0}}, {1, 6, {T::Brick_NE, 1}}, {2, 6, {T::Brick_SE, 2}},
      {3, 6, {T::Brick_SW, 9}}, {3, 0, {T::Erase, 0}},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(s.level.At(c.c, c.r), c.cell) << c.c << "," << c.r;
    if (c.cell.squareType != T::Erase) {
      const SourceParse again = ParseLevelSource(std::string(kSource));
      // Compares tokens as well as cells, so the parsed cell must also write out like the expected
      // one.
      EXPECT_EQ(CellToken(again.source->level.At(c.c, c.r)), CellToken(c.cell));
    }
  }
}

// Changes the first match only. A text that is not found fails the test, since otherwise a case
// would go on with an undamaged source; EXPECT is used because ASSERT cannot return from a
// function with a result.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(LevelSourceTest, FaultsAreNamedWithTheirLine) {
  const std::string good = kSource;
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"brick without points", Replace(good, "\u25A012", "\u25A00"),
       "line 8: '\u25A00': a brick needs at least 1 point"},
      {"negative points", Replace(good, "\u25E43", "\u25E4-2"), "line 8: '\u25E4-2': a brick needs at least 1 point"},
      {"brick with no number", Replace(good, "\u25E43", "\u25E4"), "line 8: '\u25E4': a brick needs its points"},
      {"points on a pickup", Replace(good, "+ ", "+4"), "line 9: '+4': only bricks carry points"},
      {"unknown symbol", Replace(good, "*", "@"), "line 10: '@' is not a cell symbol"},
      {"short row", Replace(good, "Y   .", "Y"), "line 11: a grid row needs 7 cells, this one has 6"},
      {"missing rows", good.substr(0, good.find("|")), "the grid needs 7 rows, found 6"},
      {"no tries", Replace(good, "tries 4", ""), "no 'tries' line"},
      {"no balls", Replace(good, "balls 3", "balls 0"), "line 5: balls needs one whole number of at least 1"},
      {"thresholds above the tries", Replace(good, "stars 2 3", "stars 2 5"), "stars must satisfy"},
      {"thresholds the wrong way", Replace(good, "stars 2 3", "stars 3 2"), "stars must satisfy"},
      {"no such section", Replace(good, "section EASY", "section SILLY"), "section must be one of"},
      {"unknown key", Replace(good, "balls 3", "balls 3\nspeed 9"), "line 6: 'speed' is not a known line"},
      {"too many aims", Replace(good, "grid", "solution 1 2 3 4 5\ngrid"), "more aims than the level has tries"},
  };
  for (const auto& c : cases) {
    const SourceParse p = ParseLevelSource(c.text);
    EXPECT_FALSE(p.source) << c.name;
    bool found = false;
    // The message may be part of any reported error, because one fault can lead to more than one.
    for (const std::string& e : p.errors) found = found || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": " << (p.errors.empty() ? "no error" : p.errors.front());
  }
  // A well-formed level whose 49 cells are all stars, so the missing brick is what it has to be
  // refused for.
  std::string empty = "section INTRO\ntries 1\nballs 1\nstars 1 1\ngrid\n";
  for (int r = 0; r < 7; ++r) empty += ". . . * . . .\n";
  const SourceParse p = ParseLevelSource(empty);
  ASSERT_FALSE(p.source);
  EXPECT_EQ(p.errors.back(), "a level needs at least one brick to be won");
}

TEST(LevelSourceTest, RecordingRewritesOnlyTheStarsAndTheSolution) {
  // Both angles are exact in binary and in two decimals, so they can be compared for equality
  // after the trip through text.
  const std::string recorded = WithRecord(kSource, 1, 4, {45.5f, 101.25f});
  const SourceParse p = ParseLevelSource(recorded);
  ASSERT_TRUE(p.source);
  EXPECT_EQ(p.source->level.secondStarThreshold, 1);
  EXPECT_EQ(p.source->level.thirdStarThreshold, 4);
  EXPECT_EQ(p.source->solution, (std::vector<float>{45.5f, 101.25f}));
  EXPECT_NE(recorded.find("# a comment line\n"), std::string::npos);
  EXPECT_NE(recorded.find("tries 4   # trailing comment\n"), std::string::npos);
  // kSource has no solution line, so one is inserted right before the grid, with two decimals:
  // 45.5 becomes 45.50.
  EXPECT_NE(recorded.find("solution 45.50 101.25\ngrid\n"), std::string::npos) << recorded;
  // Recording again replaces the lines instead of adding more.
  const std::string twice = WithRecord(recorded, 2, 3, {60.f});
  // First and last match coincide when there is one line, but also when there is none; the next
  // check rules that out.
  EXPECT_EQ(twice.find("solution"), twice.rfind("solution"));
  EXPECT_EQ(ParseLevelSource(twice).source->solution, std::vector<float>{60.f});
  // 2 and 3 are the thresholds kSource started with, so taking out the solution line must restore
  // it byte for byte, comments and spacing included.
  EXPECT_EQ(Replace(twice, "stars 2 3\nsolution 60.00\n", "stars 2 3\n"), kSource);
}

TEST(LevelSourceTest, SourceNamesGiveTheChallengeNumber) {
  EXPECT_EQ(LevelNumberOfSource("Level_1.txt"), 1);
  EXPECT_EQ(LevelNumberOfSource("Level_120.txt"), 120);
  // The whole name has to match, case included: missing or non-numeric digits, another extension
  // or a trailing character give 0, which no valid name here yields.
  for (const char* bad : {"Level_.txt", "Level_1.lvl", "level_3.txt", "Level_x.txt", "Level_3.txt~"})
    EXPECT_EQ(LevelNumberOfSource(bad), 0) << bad;
}

}  // namespace
}  // namespace zuno::tools
