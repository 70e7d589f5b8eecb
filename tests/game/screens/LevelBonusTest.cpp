/*
 * Builds rows on an emptied board and checks when the bonus of ten stars is paid, what it leaves
 * in the save file and how it is shown. Both tests read the star stock once the run has begun and
 * compare later readings with it. One follows a fresh install past level 10, caption and counter
 * included; the other seeds the saved record and last bonus for each run.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/UILabel.h"
#include "game/core/PlayStats.h"
#include "game/screens/LevelBonusChecker.h"
#include "game/screens/ScreenText.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class LevelBonus : public ScreensTest {
 protected:
  static void StoreInSaveFile(const char* key, int value) { DataSerializer::Save(key, int32_t{value}); }
  // A missing key reads as 0, so expecting 0 covers a value never written; -1 stands for a key
  // that is there but does not load.
  static int StoredInSaveFile(const char* key) {
    return DataSerializer::HasKey(key) ? DataSerializer::Load<int32_t>(key).value_or(-1) : 0;
  }
  // Builds the rows up to and including `level`, on a board kept empty so that nothing ends the run.
  void BuildRowsUpTo(int level) {
    // Goes on from the run's current level, so a call with 10 after one with 9 builds only what is
    // missing.
    while (Builder().GetCurrentLevel() <= level) {
      ClearBoard();
      Builder().BuildRow(0);
    }
    ClearBoard();
  }
};

TEST_F(LevelBonus, AFreshInstallPaysTenStarsAtLevelTenAndFliesThemToTheCounter) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  const int stock = PlayerPrefsManager::GetPlayerStarStock();
  BuildRowsUpTo(9);
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), stock) << "no bonus up to level 9";
  EXPECT_EQ(Handler().SessionStars(), 0);
  EXPECT_EQ(StoredInSaveFile(LevelBonusChecker::PREVIOUS_LEVEL_BONUS_KEY), 0);
  EXPECT_EQ(StoredInSaveFile(LevelBonusChecker::LEVEL_RECORD_KEY), 10) << "one more than the best level built";

  Seconds(1.f);
  const std::string before = LabelText(Gui().lbl_starsGameplay);
  ASSERT_EQ(before, StarStockText(stock));
  BuildRowsUpTo(10);
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), stock + 10);
  EXPECT_EQ(Handler().SessionStars(), 10);
  EXPECT_EQ(StoredInSaveFile(LevelBonusChecker::PREVIOUS_LEVEL_BONUS_KEY), 10);
  EXPECT_EQ(PlayStats::Get().bonusLevelsPaid, 1);

  // The counter counts up as the stars land, one per arrival, and ends on the stored stock;
  // meanwhile a caption says what the stars are, and goes once they have landed.
  const UILabel* caption = LevelBonusChecker::Instance()->lbl_bonus;
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(LabelText(caption), "Level bonus!  +" + StarStockText(10));
  float shownMost = 0.f;
  std::vector<std::string> shown;
  // Keeps only changes: from a stock of 0 the list must run from 1 to 10, without the starting 0.
  // Two stars landing within one frame would skip a number and fail the comparison.
  for (int i = 0; i < 120; ++i) {
    const std::string now = LabelText(Gui().lbl_starsGameplay);
    if (now != (shown.empty() ? before : shown.back())) shown.push_back(now);
    shownMost = std::max(shownMost, caption->color().a);
    Frames(1);
  }
  EXPECT_EQ(shownMost, 1.f) << "the caption is seen while the stars fly";
  Seconds(LevelBonusChecker::kBonusCaptionSeconds);
  EXPECT_EQ(caption->color().a, 0.f) << "and is gone after";
  EXPECT_EQ(LabelText(caption), "") << "leaving no text behind over the views to come";
  std::vector<std::string> expected;
  for (int i = 1; i <= 10; ++i) expected.push_back(StarStockText(stock + i));
  EXPECT_EQ(shown, expected);
}

TEST_F(LevelBonus, LaterRunsPayOnlyPastTheRecordAndTenLevelsPastTheLastBonus) {
  // A bonus needs a level past the old best and at least ten past the last bonus. With the last at
  // 10, level 20 pays and 19 does not; 50 is far enough on but short of the record of 51.
  const struct {
    const char* what;
    int record;     // the save file's record: one more than the best level
    int lastBonus;  // level of the last bonus
    int reached;    // level this run reaches
    int paidAt;     // 0: no bonus
  } cases[] = {
      {"best 15, bonus at 10, run reaches 20", 16, 10, 20, 20},
      {"best 15, bonus at 10, run reaches 19", 16, 10, 19, 0},
      {"best 50, bonus at 10, run stays below the record", 51, 10, 50, 0},
      {"best 25, bonus at 20, run reaches 34", 26, 20, 34, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu([&] {
      StoreInSaveFile(LevelBonusChecker::LEVEL_RECORD_KEY, c.record);
      StoreInSaveFile(LevelBonusChecker::PREVIOUS_LEVEL_BONUS_KEY, c.lastBonus);
    }));
    const int stock = PlayerPrefsManager::GetPlayerStarStock();
    BuildRowsUpTo(c.reached);
    EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), stock + (c.paidAt ? 10 : 0));
    EXPECT_EQ(Handler().SessionStars(), c.paidAt ? 10 : 0);
    EXPECT_EQ(PlayStats::Get().bonusLevelsPaid, c.paidAt ? 1 : 0);
    EXPECT_EQ(StoredInSaveFile(LevelBonusChecker::PREVIOUS_LEVEL_BONUS_KEY), c.paidAt ? c.paidAt : c.lastBonus);
    // The record moves on without a bonus too: reaching 19 against 16 stores 20, while reaching 50
    // against 51 leaves 51.
    EXPECT_EQ(StoredInSaveFile(LevelBonusChecker::LEVEL_RECORD_KEY), std::max(c.record, c.reached + 1));
  }
}

}  // namespace
}  // namespace zuno::test
