/*
 * Writes the notifications of the ball pool, the board builder, the game handler and the star
 * stock as lines of text into one journal, then compares the whole journal with the expected
 * sequence. A missing, extra or misplaced notification therefore fails the same comparison. Each
 * test prepares its run first and calls Follow only afterwards, so that the preparation leaves no
 * lines. Some callbacks also check, while they run, that the state they announce is already in
 * place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/GameHandler.h"
#include "game/screens/GUI_Handler.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

class HubNotifications : public GameTest {
 protected:
  std::vector<std::string> journal;
  // Keeps the subscriptions alive; clearing the vector ends them. It is declared after journal and
  // so destroyed before it, which leaves no callback that could write to a journal already gone.
  std::vector<Subscription> subs;

  void Follow() {
    subs.push_back(Pool().onShot.Listen([this] { journal.push_back("shot"); }));
    subs.push_back(Pool().onFirstLanding.Listen([this](const glm::vec3& at) {
      journal.push_back("first landing");
      EXPECT_EQ(Pool().GetLandingPosition(), at) << "the launch point is already recorded";
    }));
    subs.push_back(Pool().onTurnEnded.Listen([this] {
      journal.push_back("turn ended");
      EXPECT_FALSE(Pool().IsTurnInProgress());
    }));
    subs.push_back(Pool().onBallLaunched.Listen([this] { journal.push_back("ball launched"); }));
    subs.push_back(Pool().onLaunchesOver.Listen([this] { journal.push_back("launches over"); }));
    subs.push_back(Pool().onBallsBack.Listen([this] { journal.push_back("balls back"); }));
    subs.push_back(Builder().onBrickHit.Listen([this] { journal.push_back("hit"); }));
    subs.push_back(Builder().onBrickBroken.Listen([this](glm::vec3, Color, Color, int points) {
      journal.push_back("broken " + std::to_string(points));
    }));
    subs.push_back(Builder().onRowAdded.Listen([this](int level) { journal.push_back("row " + std::to_string(level)); }));
    subs.push_back(Builder().onBrickDestroyed.Listen([this] { journal.push_back("brick"); }));
    subs.push_back(
        Builder().onCheckpoint.Listen([this](int level) { journal.push_back("checkpoint " + std::to_string(level)); }));
    subs.push_back(Handler().onStateChanged.Listen([this](State previous, State current) {
      journal.push_back(std::string(StateName(previous)) + "->" + std::string(StateName(current)));
      EXPECT_EQ(CurrentState(), current) << "raised once the state is recorded";
    }));
    subs.push_back(
        PlayerPrefsManager::onStarsEarned().Listen([this](int n) { journal.push_back("earned " + std::to_string(n)); }));
    subs.push_back(
        PlayerPrefsManager::onStarsSpent().Listen([this](int n) { journal.push_back("spent " + std::to_string(n)); }));
  }
};

// A volley straight up through the last brick: each step of the turn is announced as it happens,
// and the play statistics count from the announcements.
TEST_F(HubNotifications, ATurnThatClearsTheBoardIsAnnouncedInOrder) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  ClearBoard();
  Place(SQUARE_TYPE::BRICK, {ColumnX(3), RowY(4)}, 1);
  Follow();
  ShootAtAngle(90.f);
  ASSERT_TRUE(FinishTurn());
  // The single ball is the whole volley, so the launches are over before it reaches the brick. The
  // brick has one hit left, so that hit also breaks it and clears the board, hence the checkpoint
  // while the ball is still in flight. A fresh run stands at row 1, so the row added before the
  // turn ends is row 2.
  EXPECT_EQ(journal, (std::vector<std::string>{"shot", "ball launched", "launches over", "hit", "broken 1", "brick",
                                               "checkpoint 1", "first landing", "balls back", "row 2", "turn ended"}));
  EXPECT_EQ(PlayStats::Get().bricksDestroyed, 1);
  EXPECT_EQ(PlayStats::Get().checkpoints, 1);
}

TEST_F(HubNotifications, StateChangesAndStarsAreAnnounced) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  Follow();
  GUI_Handler::Instance->GUI_OnPause();
  GUI_Handler::Instance->GUI_OnResume();
  PlayerPrefsManager::IncreasePlayerStarStock(5);
  PlayerPrefsManager::SpendPlayerStarStock(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"GAMEPLAY->PAUSE", "PAUSE->GAMEPLAY", "earned 5", "spent 3"}));
  // The stock still changes after this, but the journal must stay at its four lines.
  subs.clear();
  PlayerPrefsManager::IncreasePlayerStarStock(1);
  EXPECT_EQ(journal.size(), 4u) << "a dropped subscription hears nothing";
}

}  // namespace
}  // namespace zuno::test
