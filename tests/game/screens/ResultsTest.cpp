#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class Results : public ScreensTest {
 protected:
  // One turn on an empty board: the next row comes, one level more.
  void NextLevel() {
    ClearBoard();
    ShootAtAngle(90.f);
    ASSERT_TRUE(FinishTurn());
    Seconds(0.6f);  // the level label turns
  }
};

// A run that passes the best of the runs before celebrates it once, on the HUD, and its results
// say so; a run that does not, and the very first run, which beats no earlier run, do not.
TEST_F(Results, ANewBestIsCelebratedOnceAndTheResultsSayIt) {
  struct Case {
    const char* what;
    int storedBest;
    int levels;  // turns played
    bool beaten;
  };
  const Case cases[] = {{"beaten", 2, 3, true}, {"not beaten", 9, 3, false}, {"the first run", 1, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(
        PlayFromMenu([&] { PlayerPrefs::SetInt(PlayerPrefsManager::LEVEL_RECORD_KEY, c.storedBest); }));
    const Color caption = Gui().lbl_bestCaption->color();
    for (int i = 0; i < c.levels; ++i) ASSERT_NO_FATAL_FAILURE(NextLevel());
    EXPECT_EQ(Gui().NewBestCelebrated(), c.beaten);
    EXPECT_EQ(Gui().lbl_bestCaption->color() != caption, c.beaten) << "the caption turns gold at a new best";
    EXPECT_EQ(Gui().BeatBestThisRun(), c.beaten);

    LoseTheMove();
    ASSERT_TRUE(ReachView(app::ui::kContinue));
    ASSERT_TRUE(Tap(app::ui::kContinueClose));
    ASSERT_TRUE(ReachView(app::ui::kResults));
    GameOverHandler& results = *GameOverHandler::Instance;
    EXPECT_EQ(LabelText(results.lbl_newBest), c.beaten ? "New best!" : "");
    EXPECT_EQ(results.gobRecordCrown->activeSelf(), !c.beaten);
  }
}

// The double-stars reward, as a paid-out "GameOverStars" advert delivers it.
TEST_F(Results, DoubledStarsFlyToTheSessionCounterOnlyWhileTheResultsShow) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu([] { PlayerPrefsManager::SetPlayerStarStock(30); }));
  Handler().AddSessionStars(7);
  GameOverHandler& results = *GameOverHandler::Instance;
  results.OnDoubleStarsRewarded();  // during play: nothing
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), 30);

  LoseTheMove();
  ASSERT_TRUE(ReachView(app::ui::kContinue));
  ASSERT_TRUE(Tap(app::ui::kContinueStars));  // 30 stars: continue
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  ASSERT_TRUE(Settle());
  // The continue is spent now, so this loss leads to the results without another offer.
  LoseTheMove();
  ASSERT_TRUE(ReachView(app::ui::kResults));
  ASSERT_EQ(LabelText(results.lbl_sessionStars), StarStockText(7));
  const int stock = PlayerPrefsManager::GetPlayerStarStock();
  // The continue took 20 of the 30 stars. The 7 session stars are counted apart and did not change
  // the stock.
  ASSERT_EQ(stock, 10);

  results.OnDoubleStarsRewarded();
  // Read before a frame runs: the stock becomes 17 at once, and the labels follow as the stars
  // land.
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), stock + 7) << "the run's stars count twice";
  std::vector<std::string> counted;
  for (int i = 0; i < 90; ++i) {
    const std::string now = LabelText(results.lbl_sessionStars);
    if (now != (counted.empty() ? StarStockText(7) : counted.back())) counted.push_back(now);
    Frames(1);
  }
  std::vector<std::string> expected;
  for (int n = 8; n <= 14; ++n) expected.push_back(StarStockText(n));
  EXPECT_EQ(counted, expected);
  EXPECT_EQ(LabelText(Gui().lbl_starsGameplay), StarStockText(stock + 7)) << "rewritten when the last one lands";
  EXPECT_EQ(results.bonusStarsPool->CreatedCount(), 7u);
  EXPECT_EQ(results.bonusStarsPool->ParkedCount(), 7u) << "every star back in the pool";
}

}  // namespace
}  // namespace zuno::test
