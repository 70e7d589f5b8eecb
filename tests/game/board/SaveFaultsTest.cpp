#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "game/board/BonusBall.h"
#include "tests/support/GameFixture.h"

// Saves taken at awkward moments and recalls that meet the end of a run.
namespace zuno::test {
namespace {

using SaveFaults = GameTest;

TEST_F(SaveFaults, APauseDuringTheSlideSavesTheBoardOnItsRows) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  Pool().EndTurn();  // a new row: the whole board slides for 0.5 s
  Seconds(0.2f);
  ASSERT_TRUE(AnySliding());
  Handler().SetCurrentState(State::PAUSE);  // saves now
  const auto saved = PlayerPrefsManager::GetSavedSquares();
  ASSERT_FALSE(saved.empty());
  for (const SaveSquare& s : saved) {
    const float rows = (Layout::kOrigin.y - s.position.y) / Layout::kCell;
    EXPECT_NEAR(rows, std::round(rows), 1e-3) << "y " << s.position.y << " lies between two rows";
  }
}

TEST_F(SaveFaults, ACollectedBonusBallIsNotSavedAsALiveOne) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  ClearBoard();
  LevelSquare& bonus = PlaceAt(SQUARE_TYPE::BONUS, 3, 6);
  PlaceAt(SQUARE_TYPE::BRICK, 1, 2, 5);
  // A ball takes the bonus in the last moments of the turn: its +1 still floats at the save.
  Collider2D* ball = Main().gameObject().GetComponent<Collider2D>();
  ASSERT_NE(ball, nullptr);
  bonus.bonusChild->OnTriggerEnter2D(*ball);
  Pool().EndTurn();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Pool().GetAvailableAmmo(), 2);
  EXPECT_EQ(PlayerPrefsManager::GetSavedBallCount(), 2);
  ASSERT_TRUE(bonus.IsActive()) << "its +1 still floats";
  // The only bonus ball saved is the new row's, resting in the top row.
  for (const SaveSquare& s : PlayerPrefsManager::GetSavedSquares())
    if (s.type == SQUARE_TYPE::BONUS) {
      EXPECT_FLOAT_EQ(s.position.y, RowY(0)) << "a restart would pay the ball again";
    }
}

TEST_F(SaveFaults, ARecallDoesNotOutliveTheRun) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  PlayerPrefsManager::OnContinueUsed();  // the next game over ends the run
  Pool().SetBallCount(3);
  ShootAtAngle(70.f);
  Seconds(0.3f);
  Pool().GUI_RetractRemainingBalls();
  Frames(2);
  Handler().SetCurrentState(State::PAUSE);
  Handler().SetCurrentState(State::GAMEOVER);  // quit from pause within the recall's 0.6 s
  Seconds(1.5f);
  EXPECT_EQ(Builder().currentRow, 1) << "no row is built on the cleared board";
  EXPECT_TRUE(Live().empty());
  EXPECT_FALSE(Pool().IsRetracting()) << "the next run must count its landings";
}

TEST_F(SaveFaults, ASecondRecallInOneVolleyEndsTheTurnOnce) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  const int row = Builder().currentRow;
  const int turns = Pool().TurnsEnded();
  ShootAtAngle(70.f);
  Seconds(0.3f);
  Pool().GUI_RetractRemainingBalls();
  Seconds(0.2f);
  Pool().GUI_RetractRemainingBalls();
  Seconds(2.f);
  EXPECT_EQ(Builder().currentRow - row, 1);
  EXPECT_EQ(Pool().TurnsEnded() - turns, 1);
}

}  // namespace
}  // namespace zuno::test
