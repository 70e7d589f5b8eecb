/*
 * Checks that the reward doubling a run's stars pays only while the results show, and that the
 * session counter then climbs star by star. The reward handler is called directly, once during
 * play and once on the results, with a continue bought in between.
 */
#include <string>
#include <vector>

#include "game/screens/GameOverHandler.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class Results : public ScreensTest {};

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
