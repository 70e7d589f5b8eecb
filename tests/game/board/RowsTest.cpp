/*
 * Checks how the board's rows are drawn and built, and what a run starts from. The row tests seed
 * Random themselves, so the same seed and level give the same row whether it is only drawn or
 * really built, and the two can be compared cell by cell. Rates are measured over thousands of
 * fixed seeds, which makes the results repeatable. The tests of a run's start write a checkpoint,
 * a saved board or stars first and launch afterwards, because the launch reads that stored state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

using Cell = LevelBuilder::SquareType;
using Rows = GameTest;

int CountOf(const std::array<Cell, kBoardColumns>& row, Cell type) {
  int n = 0;
  for (Cell c : row) n += c == type ? 1 : 0;
  return n;
}

std::string Describe(const std::array<Cell, kBoardColumns>& row) {
  std::string s;
  // The enum's number picks the letter, so the string must keep the order of SquareType's values:
  // the first value prints as '-', the second as 'B'. The result serves the trace messages of
  // failing rows.
  for (Cell c : row) s += "-BbSA"[static_cast<int>(c)];
  return s;
}

// Draws the distribution of level `level` from a given seed, on the scene's builder.
const std::array<Cell, kBoardColumns>& Draw(LevelBuilder& builder, uint64_t seed, int level) {
  // Seeding comes directly before the draw, so the row depends on the seed and the level alone.
  // Another call to Random in between would shift the numbers and break the comparison with
  // BuildRow.
  Random::InitState(seed);
  builder.currentRow = level;
  builder.SetRowDistribution();
  return builder.RowDistribution();
}

TEST_F(Rows, TenthRowsAreSevenBricksOfTheLevelWithoutPickups) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  for (int level : {10, 20, 30}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
      // Squares of the previous pass are removed first; otherwise Live() would return them
      // together with the new row and the count of seven would fail.
      ClearBoard();
      Random::InitState(seed);
      Builder().currentRow = level;
      Builder().BuildRow(0);
      auto row = Live();
      // The checks below take index i for column i, so the squares are first put in order of their
      // x.
      std::sort(row.begin(), row.end(),
                [](const LevelSquare* a, const LevelSquare* b) { return a->GetPosition().x < b->GetPosition().x; });
      ASSERT_EQ(row.size(), 7u);
      for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(row[static_cast<size_t>(i)]->GetSquareType(), SQUARE_TYPE::BRICK);
        EXPECT_EQ(row[static_cast<size_t>(i)]->GetHP(), level);
        EXPECT_FLOAT_EQ(row[static_cast<size_t>(i)]->GetPosition().x, ColumnX(i));
        EXPECT_FLOAT_EQ(row[static_cast<size_t>(i)]->GetPosition().y, Layout::kOrigin.y);
      }
      // Building a row moves the counter on, while the record stays at the level just built: after
      // level 10 the counter reads 11 and the record 10.
      EXPECT_EQ(Builder().GetCurrentLevel(), level + 1);
      EXPECT_EQ(PlayerPrefsManager::GetLevelRecord(), level);
    }
  }
}

TEST_F(Rows, BuiltRowsHoldTheirDistributionWithBricksOfTheLevel) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  for (int level : {1, 7, 11, 15, 37, 99}) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      ClearBoard();
      // Kept as a copy, because Draw returns a reference and BuildRow then works on the same
      // builder. Seeding again below makes the build repeat these draws.
      const auto expected = Draw(Builder(), seed, level);  // the same draws the build makes
      Random::InitState(seed);
      Builder().currentRow = level;
      Builder().BuildRow(0);
      std::map<int, LevelSquare*> byColumn;
      // Turns each x back into a column number: the distance from column 0 divided by the cell
      // width. Rounding absorbs float error, so 2.9999 still counts as column 3.
      for (LevelSquare* s : Live())
        byColumn[static_cast<int>(std::lround((s->GetPosition().x - ColumnX(0)) / Layout::kCell))] = s;
      for (int i = 0; i < kBoardColumns; ++i) {
        SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed) + " row " + Describe(expected) +
                     " column " + std::to_string(i));
        const Cell want = expected[static_cast<size_t>(i)];
        if (want == Cell::EMPTY) {
          EXPECT_EQ(byColumn.count(i), 0u);
          continue;
        }
        // Must stop the test on failure: byColumn[i] would insert a null pointer for an absent
        // column, and the next line would dereference it.
        ASSERT_EQ(byColumn.count(i), 1u);
        EXPECT_EQ(static_cast<int>(byColumn[i]->GetSquareType()), static_cast<int>(want));
        if (want == Cell::BRICK) {
          EXPECT_EQ(byColumn[i]->GetHP(), level);
        }
      }
    }
  }
}

TEST_F(Rows, NoStarOrAbilityBelowLevelElevenAndOneBonusInEveryOtherRow) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    for (int level = 1; level <= 99; ++level) {
      // Every tenth level is a full row of bricks and has no bonus, so the counts below do not
      // hold for it. That leaves 90 levels for each of the 150 seeds, 13500 rows in all.
      if (level % 10 == 0) continue;
      const auto& row = Draw(Builder(), seed, level);
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed) + " row " + Describe(row));
      ASSERT_EQ(CountOf(row, Cell::BONUS), 1);
      ASSERT_LE(CountOf(row, Cell::STAR), 1);
      ASSERT_LE(CountOf(row, Cell::ABILITY), 1);
      if (level < 11) {
        ASSERT_EQ(CountOf(row, Cell::STAR), 0);
        ASSERT_EQ(CountOf(row, Cell::ABILITY), 0);
      }
    }
  }
}

TEST_F(Rows, FromLevelElevenStarsAndAbilitiesComeAtTheirRates) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  constexpr int kRows = 6000;
  int stars = 0, abilities = 0, bricks = 0, others = 0;
  for (int i = 0; i < kRows; ++i) {
    // The level runs from 11 to 19 and starts over, so it stays clear of the full row at 20 while
    // stars and abilities are possible throughout. Each row gets its own seed, from 1000 to 6999.
    const auto& row = Draw(Builder(), 1000 + static_cast<uint64_t>(i), 11 + i % 9);
    stars += CountOf(row, Cell::STAR);
    abilities += CountOf(row, Cell::ABILITY);
    bricks += CountOf(row, Cell::BRICK);
    // Counts the cells left over by bonus, star and ability, bricks included, so that bricks /
    // others is the share of bricks among them. A row of seven with a bonus, a star and two bricks
    // adds 2 to bricks and 5 to others.
    others += CountOf(row, Cell::EMPTY) + CountOf(row, Cell::BRICK);
  }
  // In rows, the tolerance of 0.02 means 120 of 6000: between 1380 and 1620 stars are accepted
  // around the expected 1500.
  EXPECT_NEAR(stars / double(kRows), 1.0 / 4.0, 0.02);
  EXPECT_NEAR(abilities / double(kRows), 1.0 / 3.0, 0.02);
  EXPECT_NEAR(bricks / double(others), 0.5, 0.02);
}

TEST_F(Rows, WhenBothFirstDrawsAgreeTheStarStillAvoidsTheBonusCell) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  int forced = 0, stars = 0;
  // Two draws over seven columns agree about once in seven seeds, so 400 cases take roughly 2800
  // seeds. The upper limit ends the loop if the draws stop agreeing, and the assertion after the
  // loop then reports it.
  for (uint64_t seed = 1; forced < 400 && seed < 100000; ++seed) {
    // The first two draws of a row pick A and B; keep the seeds where they agree.
    Random::InitState(seed);
    // These calls must match the first two draws of SetRowDistribution in order and range. Draw
    // seeds again with the same number, so the row starts from these very values.
    const int a = Random::Range(0, kBoardColumns);
    const int b = Random::Range(0, kBoardColumns);
    if (a != b) continue;
    ++forced;
    const auto& row = Draw(Builder(), seed, 11 + static_cast<int>(seed % 9));
    SCOPED_TRACE("seed " + std::to_string(seed) + " A=B=" + std::to_string(a) + " row " + Describe(row));
    // The second draw is the bonus's cell. The bonus must hold it even though the first draw named
    // the same cell.
    ASSERT_EQ(row[static_cast<size_t>(b)], Cell::BONUS);
    ASSERT_EQ(CountOf(row, Cell::BONUS), 1);
    stars += CountOf(row, Cell::STAR);
  }
  ASSERT_EQ(forced, 400);
  // A star rolled in one row of four must survive the bonus; were it put on A it would vanish.
  EXPECT_NEAR(stars / double(forced), 0.25, 0.07);
}

// --- The start of a run -------------------------------------------------------------------------

TEST_F(Rows, ACheckpointStartBuildsARandomRowOfCheckpointBricksAndUsesTheCheckpointUp) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Stored anew for each seed, since the start uses the checkpoint up and leaves it at 0, as
    // checked below.
    PlayerPrefsManager::StoreCheckpoint(20);
    PlayerPrefsManager::OnGameOver();  // no board save
    ASSERT_NO_FATAL_FAILURE(StartRun(seed));
    const auto bricks = Live(SQUARE_TYPE::BRICK);
    // Level 20 would normally give a full row of seven bricks. Fewer than seven, together with one
    // bonus, shows that the checkpoint start draws a random row instead.
    EXPECT_LT(bricks.size(), 7u) << "not a full row";
    for (const LevelSquare* s : bricks) EXPECT_EQ(s->GetHP(), 20);
    EXPECT_EQ(Live(SQUARE_TYPE::BONUS).size(), 1u);
    EXPECT_EQ(Live(SQUARE_TYPE::STAR).size() + Live(SQUARE_TYPE::ABILITY).size(), 0u);
    EXPECT_EQ(Builder().GetCurrentLevel(), 21);
    EXPECT_EQ(Pool().GetAvailableAmmo(), 20);
    EXPECT_EQ(PlayerPrefsManager::GetCheckpointLevel(), 0);
    EXPECT_EQ(PlayerPrefsManager::GetSavedLevel(), 20) << "the board of level 20 is saved once in place";
    EXPECT_EQ(PlayerPrefsManager::GetSavedBallCount(), 20);
  }
}

TEST_F(Rows, ASavedBoardWinsOverTheCheckpointWhichStaysForLater) {
  PlayerPrefsManager::StoreCheckpoint(20);
  SaveSquare brick;
  brick.hp = 4;
  brick.type = SQUARE_TYPE::BRICK;
  brick.position = {ColumnX(2), RowY(3), 0.f};
  // Level 6 with nine balls. The restored run shows this one brick and no new row, and its counter
  // stands at the next level, 7.
  PlayerPrefsManager::SaveBoard({brick}, 6, 9);
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ASSERT_EQ(Live().size(), 1u);
  EXPECT_EQ(Live()[0]->GetHP(), 4);
  EXPECT_EQ(Builder().GetCurrentLevel(), 7);
  EXPECT_EQ(Pool().GetAvailableAmmo(), 9);
  EXPECT_EQ(PlayerPrefsManager::GetCheckpointLevel(), 20);
}

TEST_F(Rows, OnlyAFreshStartResetsTheSessionStarsInMemoryAndInTheSaveFile) {
  // A checkpoint of 0 means there is none, so the first case has neither checkpoint nor board. The
  // other two each have one of them and must keep the 7 stars.
  const struct {
    const char* start;
    int checkpoint;
    bool boardSaved;
    int expected;
  } cases[] = {
      {"fresh", 0, false, 0},
      {"checkpoint", 12, false, 7},
      {"restored board", 0, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    // The cases share one store, so the board saved by an earlier case has to go before the next
    // one is set up.
    PlayerPrefsManager::OnGameOver();
    PlayerPrefsManager::StoreCheckpoint(c.checkpoint);
    if (c.boardSaved) {
      SaveSquare bonus;
      bonus.type = SQUARE_TYPE::BONUS;
      bonus.position = {ColumnX(1), RowY(1), 0.f};
      PlayerPrefsManager::SaveBoard({bonus}, 3, 2);
    }
    // Written before Boot, because the scene reads the stars when it wakes. The explicit int32_t
    // matches the type the Load below asks for.
    DataSerializer::Save(std::string(GameHandler::sessionStarsKey), int32_t{7});
    // A record above the start level: no level bonus is paid on top of the stars.
    DataSerializer::Save("LEVEL_RECORD_KEY", int32_t{13});
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(Handler().SessionStars(), 7) << "read from the save file when the scene wakes";
    ASSERT_NO_FATAL_FAILURE(StartRun());  // a second launch on the same store
    EXPECT_EQ(Handler().SessionStars(), c.expected);
    DataSerializer::Setup();  // what the file holds
    EXPECT_EQ(DataSerializer::Load<int32_t>(std::string(GameHandler::sessionStarsKey)), c.expected);
  }
}

}  // namespace
}  // namespace zuno::test
