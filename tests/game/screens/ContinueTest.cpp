/*
 * Plays the offer to continue a lost run through the game's screens: declining it, paying stars
 * for it, and an advert's reward that comes in time or too late. A test starts a run with
 * PlayFromMenu, arranges the board by hand and then loses, either with LoseTheMove or with a brick
 * that slides over the bottom line. It waits for the offer's view before it taps, then reads the
 * outcome from the game state, the labels, the stored preferences and the play statistics. A run
 * has one continue, so several tests lose twice to see whether the second loss brings the offer or
 * the results.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/PlayStats.h"
#include "game/screens/ContinueHandler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/ScreenText.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using app::ui::kContinue;
using app::ui::kGameplay;
using app::ui::kResults;

class Continue : public ScreensTest {
 protected:
  // Every UI event raised from now on.
  std::vector<std::string>& WatchEvents() {
    events_.clear();
    // Listens on the flow that exists at the time of the call, so a test calls this after
    // PlayFromMenu. The handler writes into the fixture's own vector, which the tests empty
    // between steps to count from a chosen moment.
    Flow().onEvent.Subscribe([this](const std::string& e) { events_.push_back(e); });
    return events_;
  }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events_.begin(), events_.end(), e)); }
  std::vector<std::string> events_;
};

// Declining raises the same event twice, and the second one must neither replace the results view
// nor count the game over again.
TEST_F(Continue, DecliningRaisesGameOverTwiceAndTheResultsStay) {
  const struct {
    const char* what;
    int checkpoint;
    std::string checkpointLine;
  } cases[] = {
      {"no checkpoint", 0, ""},
      {"checkpoint 20", 20, "Checkpoint: level 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu([] { PlayerPrefsManager::CheckNewLevelRecord(30); }));
    // Stored once the run is under way, because starting a run from the menu uses up the
    // checkpoint stored before it.
    PlayerPrefsManager::StoreCheckpoint(c.checkpoint);
    Builder().currentRow = 18;  // the newest row is level 17
    WatchEvents();
    LoseTheMove();
    ASSERT_TRUE(ReachView(kContinue));
    EXPECT_EQ(Count("OnContinue"), 1);

    // Emptied so that the comparison after the tap covers the whole list: exactly two events and
    // no other.
    events_.clear();
    ASSERT_TRUE(Tap(app::ui::kContinueClose));
    EXPECT_EQ(events_, (std::vector<std::string>{"OnGameOver", "OnGameOver"})) << "both in the press's frame";
    ASSERT_TRUE(ReachView(kResults));
    // Time for a late effect of the second event to show; the results must still be the view
    // afterwards.
    Seconds(1.f);
    EXPECT_EQ(ViewId(), kResults);
    EXPECT_TRUE(Flow().IsShowing(kResults));
    EXPECT_FALSE(Flow().IsShowing(kContinue));
    EXPECT_EQ(CurrentState(), State::GAMEOVER);

    const GameOverHandler& results = *GameOverHandler::Instance;
    // The results show the newest row's level, one less than currentRow: 18 gives "17". That is
    // below the record of 30, which therefore stays.
    EXPECT_EQ(LabelText(results.lbl_lastLevel), "17");
    EXPECT_EQ(LabelText(results.lbl_levelRecord), "30");
    EXPECT_EQ(LabelText(results.lbl_checkpoint), c.checkpointLine);
    EXPECT_EQ(LabelText(results.lbl_sessionStars), "0 <sprite=15>");
    EXPECT_FALSE(results.btn_gameOverAds->IsInteractable()) << "no session stars, no advert";
    EXPECT_TRUE(Live().empty()) << "the board is cleared";
    EXPECT_FALSE(PlayerPrefsManager::IsSavePresent());
    EXPECT_TRUE(PlayerPrefsManager::IsContinueAvailable()) << "restored for the next run";
    // Two OnGameOver events, but each counter goes up by one only.
    EXPECT_EQ(PlayerPrefsManager::GetGameOverCount(), 1);
    EXPECT_EQ(PlayStats::Get().gameOvers, 1);
    EXPECT_EQ(PlayStats::Get().declines, 1);

    // Play again: a fresh run, which has its continue once more.
    ASSERT_TRUE(Tap(app::ui::kResultsPlay));
    ASSERT_TRUE(ReachView(kGameplay));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CurrentState(), State::GAMEPLAY);
    // GetCurrentLevel is one ahead of the newest row: 21 after checkpoint 20, and 2 in a run from
    // the start.
    EXPECT_EQ(Builder().GetCurrentLevel() - 1, c.checkpoint > 0 ? c.checkpoint : 1);
    events_.clear();
    LoseTheMove();
    ASSERT_TRUE(ReachView(kContinue));
    // Losing only opens the offer; OnGameOver waits for the decline.
    EXPECT_EQ(Count("OnGameOver"), 0);
  }
}

// The price is 20 stars: a stock of 19 is refused, 20 goes to 0 and 57 goes to 37.
TEST_F(Continue, PayingWithStarsNeedsTwentyAndClearsTheLowerBoard) {
  const struct {
    int stock;
    bool granted;
  } cases[] = {{19, false}, {20, true}, {57, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stock " + std::to_string(c.stock));
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu([&] { PlayerPrefsManager::SetPlayerStarStock(c.stock); }));
    ClearBoard();
    // The numbers are column, row and hit points. Rows count downwards, 0.835 apart, so row 6 lies
    // at 2.99 - 5 * 0.835 = -1.185.
    LevelSquare& high = PlaceAt(SQUARE_TYPE::BRICK, 1, 1, 7);  // y 2.99: above the continue line
    LevelSquare& low = PlaceAt(SQUARE_TYPE::BRICK, 5, 6, 7);   // y -1.185: below it
    LevelSquare& pickup = PlaceAt(SQUARE_TYPE::BONUS, 2, 7);
    // Read before the loss, as the continue itself brings in one more row.
    const int level = Builder().GetCurrentLevel();
    WatchEvents();
    LoseTheMove();
    ASSERT_TRUE(ReachView(kContinue));
    EXPECT_EQ(LabelText(Gui().lbl_starsContinue), StarStockText(c.stock));
    UILabel& price = *ContinueHandler::Instance->stars;
    EXPECT_EQ(price.color(), Color::White());

    ASSERT_TRUE(Tap(app::ui::kContinueStars));
    // A refusal changes nothing but the price's colour: the stock, the continue and the board are
    // as before, even a second later.
    if (!c.granted) {
      EXPECT_EQ(price.color(), (Color{1.f, 0.f, 0.f, 1.f}));
      Seconds(1.f);
      EXPECT_EQ(ViewId(), kContinue) << "the offer stays open";
      EXPECT_EQ(CurrentState(), State::GAMEOVER);
      EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), c.stock);
      EXPECT_TRUE(PlayerPrefsManager::IsContinueAvailable());
      EXPECT_TRUE(low.IsActive());
      EXPECT_EQ(low.GetPosition().y, RowY(6));
      ASSERT_TRUE(Tap(app::ui::kContinueClose));
      EXPECT_EQ(price.color(), Color::White()) << "declining sets it back";
      EXPECT_TRUE(ReachView(kResults));
      // The checks below are for a granted continue only.
      continue;
    }
    EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), c.stock - 20);
    // Both star labels are rewritten, the one in the play view and the one in the offer that is
    // closing.
    EXPECT_EQ(LabelText(Gui().lbl_starsGameplay), StarStockText(c.stock - 20));
    EXPECT_EQ(LabelText(Gui().lbl_starsContinue), StarStockText(c.stock - 20));
    EXPECT_EQ(Count("OnRetry"), 1);
    EXPECT_EQ(CurrentState(), State::GAMEPLAY);
    EXPECT_FALSE(PlayerPrefsManager::IsContinueAvailable());
    EXPECT_EQ(PlayStats::Get().continues, 1);
    // This loop would also pass with no bricks left, so the checks on the upper brick after it
    // show that the clearing spared what lies above the line.
    for (const LevelSquare* s : Live(SQUARE_TYPE::BRICK))
      EXPECT_GE(s->GetPosition().y, LevelBuilder::kContinueLine - 0.1f) << "bricks below the line go";
    EXPECT_TRUE(high.IsActive());
    EXPECT_EQ(high.GetHP(), 7);
    EXPECT_TRUE(pickup.IsActive()) << "pickups stay";
    EXPECT_EQ(pickup.GetSquareType(), SQUARE_TYPE::BONUS);
    EXPECT_EQ(Builder().GetCurrentLevel(), level + 1) << "and a new row comes in";
    ASSERT_TRUE(ReachView(kGameplay));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Main().gameObject().activeSelf());
    EXPECT_TRUE(Main().CanShoot()) << "play goes on";

    // The continue is spent: the next loss of this run goes straight to the results.
    events_.clear();
    LoseTheMove();
    ASSERT_TRUE(ReachView(kResults));
    EXPECT_EQ(Count("OnContinue"), 0);
  }
}

// The row that loses the run, sliding in under the pause, brings a bonus onto the resting launch
// ball; the run ends with the resume. That bonus is owed after a continue bought with stars, and
// joins at the end of the next turn like any other.
TEST_F(Continue, ABonusTakenAsTheLosingRowSlidesInIsKeptThroughAPaidContinue) {
  // Exactly the price of one continue.
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu([] { PlayerPrefsManager::SetPlayerStarStock(20); }));
  ClearBoard();
  // The bonus is placed in column 3, so it can only come to rest on the ball if the ball starts
  // there.
  ASSERT_EQ(Main().GetPosition().x, ColumnX(3));
  PlaceAt(SQUARE_TYPE::BONUS, 3, 8);     // right above the launch ball
  PlaceAt(SQUARE_TYPE::BRICK, 0, 8, 9);  // one row more and it is below the bottom line
  const PlayStats& st = PlayStats::Get();
  ASSERT_EQ(st.runStartAmmo, 1);
  // Ends a turn without a shot, so that no ball in flight can touch the bonus or the brick.
  Pool().EndTurn();  // a turn's end: the next row comes and the board slides down one
  // A few frames let the slide begin; the pause then falls while the row is still moving.
  Frames(3);
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  // Waits for both the end of the slide and the pickup, so that the resume meets a board at rest
  // with the run already lost.
  ASSERT_TRUE(RunUntil([&] { return !AnySliding() && st.runBonusCollected == 1; }, 2.f))
      << "the launch ball takes the bonus that comes to rest on it";
  ASSERT_TRUE(Tap(app::ui::kPauseResume));
  ASSERT_TRUE(ReachView(kContinue));
  ASSERT_TRUE(Tap(app::ui::kContinueStars));
  ASSERT_EQ(CurrentState(), State::GAMEPLAY);
  ASSERT_TRUE(ReachView(kGameplay));
  ASSERT_TRUE(Settle());
  // The owed bonus is already in this count, although it joins the available balls only at the
  // next turn's end.
  EXPECT_EQ(Pool().GetAmmoWithCollectedBonus(), 2) << "the one ball and the bonus";
  Pool().EndTurn();  // the next turn's end
  ASSERT_TRUE(Settle());
  // Now the bonus has joined: both counts give 1 + 1 = 2.
  EXPECT_EQ(Pool().GetAvailableAmmo(), st.runStartAmmo + st.runBonusCollected);
  EXPECT_EQ(Pool().GetAmmoWithCollectedBonus(), st.runStartAmmo + st.runBonusCollected);
}

// The reward is delivered by calling the handler directly. It must notice that the offer has been
// answered, or it would put the ended run back into play over the results.
TEST_F(Continue, AContinueAdvertPaidOutAfterTheDeclineGrantsNothing) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  ContinueHandler& offer = *ContinueHandler::Instance;
  LoseTheMove();
  ASSERT_TRUE(ReachView(kContinue));
  ASSERT_TRUE(Tap(app::ui::kContinueClose));
  ASSERT_TRUE(ReachView(kResults));
  offer.OnContinueAdRewarded();  // a reward that arrives once the run has ended
  Frames(2);
  EXPECT_EQ(CurrentState(), State::GAMEOVER);
  EXPECT_EQ(ViewId(), kResults);
  EXPECT_EQ(PlayStats::Get().continues, 0);
  EXPECT_TRUE(Live().empty()) << "the ended run's board stays cleared";
}

// Follows the price's colour through two runs. A refused payment turns it red, and neither an
// advert continue nor a new run sets it back; the decline at the end does.
TEST_F(Continue, TheRedPriceStaysUntilDeclinedAndALateAdvertRewardGrantsNothing) {
  // One star short, so pressing the star button spends nothing and leaves the offer open.
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu([] { PlayerPrefsManager::SetPlayerStarStock(19); }));
  ContinueHandler& offer = *ContinueHandler::Instance;
  const Color red{1.f, 0.f, 0.f, 1.f};
  LoseTheMove();
  ASSERT_TRUE(ReachView(kContinue));
  ASSERT_TRUE(Tap(app::ui::kContinueStars));
  EXPECT_EQ(offer.stars->color(), red);
  EXPECT_FALSE(Tap(app::ui::kContinueAds)) << "no advert is ready: the button cannot be pressed";
  EXPECT_EQ(CurrentState(), State::GAMEOVER);

  offer.OnContinueAdRewarded();  // as a paid-out "Continue" advert would
  EXPECT_EQ(CurrentState(), State::GAMEPLAY);
  ASSERT_TRUE(ReachView(kGameplay));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(offer.stars->color(), red) << "an advert continue does not reset it";
  // Read after the board has settled, so the row brought by the first reward is already counted
  // and a second grant would show as a higher level.
  const int level = Builder().GetCurrentLevel();
  offer.OnContinueAdRewarded();  // paid out again, now that the offer is gone
  Frames(2);
  EXPECT_EQ(Builder().GetCurrentLevel(), level);
  EXPECT_EQ(PlayStats::Get().continues, 1);

  // This loss skips the offer, so there is no decline here that could reset the colour.
  LoseTheMove();  // continue spent: results
  ASSERT_TRUE(ReachView(kResults));
  ASSERT_TRUE(Tap(app::ui::kResultsPlay));
  ASSERT_TRUE(ReachView(kGameplay));
  ASSERT_TRUE(Settle());
  LoseTheMove();
  ASSERT_TRUE(ReachView(kContinue));
  EXPECT_EQ(offer.stars->color(), red) << "still red in the next offer";
  ASSERT_TRUE(Tap(app::ui::kContinueClose));
  EXPECT_EQ(offer.stars->color(), Color::White());
}

}  // namespace
}  // namespace zuno::test
