#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/balls/Ball.h"
#include "game/balls/SplitBall.h"
#include "game/board/Ability.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

// Balls in flight on a real board, where abilities change the board and the balls between steps,
// on the engine's swept path whatever the environment asks for.
class Flight : public GameTest {
 protected:
  void SetUp() override {
    previousPath_ = PhysicsWorld::DefaultProjectilePath();
    PhysicsWorld::SetDefaultProjectilePath(ProjectilePath::Swept);
    GameTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
  }
  void TearDown() override {
    GameTest::TearDown();
    PhysicsWorld::SetDefaultProjectilePath(previousPath_);
  }

 private:
  ProjectilePath previousPath_ = ProjectilePath::Swept;
};

TEST_F(Flight, AVerticalLaserClearsTheColumnAndTheBallFliesOnThroughIt) {
  // Straight up from the launch point: through the laser square first, then where the column's
  // bricks were, to the top wall and back down.
  const float x = Main().GetPosition().x;
  ASSERT_NEAR(x, 0.f, 1e-4f);
  Place(SQUARE_TYPE::ABILITY, {x, RowY(8)}, static_cast<int>(AbilityType::VERTICAL));
  std::vector<LevelSquare*> column;
  for (int row = 2; row <= 6; ++row) column.push_back(&Place(SQUARE_TYPE::BRICK, {x, RowY(row)}, 1));
  LevelSquare& beside = Place(SQUARE_TYPE::BRICK, {x + Layout::kCell, RowY(4)}, 3);
  const int destroyedBefore = PlayStats::Get().bricksDestroyed;

  ShootAtAngle(90.f);
  // Up to the top wall, and back down past the laser square before the board moves.
  float highest = -10.f;
  ASSERT_TRUE(RunUntil(
      [&] {
        const float y = Main().transform().position().y;
        highest = std::max(highest, y);
        return highest > RowY(1) && y < RowY(8) - 0.5f;
      },
      5.f));
  EXPECT_GE(PlayStats::Get().lasers, 1);
  EXPECT_EQ(PlayStats::Get().bricksDestroyed - destroyedBefore, 5);
  for (LevelSquare* s : column) EXPECT_FALSE(s->IsActive());
  EXPECT_TRUE(beside.IsActive());
  EXPECT_EQ(beside.GetHP(), 3) << "outside the beam and off the ball's path";
  EXPECT_NEAR(Main().transform().position().x, x, 1e-3f) << "came straight back down";
  EXPECT_TRUE(FinishTurn());
}

TEST_F(Flight, ASpringSendsADescendingBallUpwardsAtItsSpeed) {
  const glm::vec2 spring{ColumnX(3), RowY(5)};
  Place(SQUARE_TYPE::ABILITY, spring, static_cast<int>(AbilityType::SPRING));
  ShootAtAngle(30.f);  // away from the spring
  ASSERT_TRUE(RunUntil([&] { return Main().IsActive(); }, 2.f));
  ASSERT_EQ(PlayStats::Get().springs, 0);
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE("drop " + std::to_string(trial));
    // Dropped onto the spring from above, as if it came down off the bricks.
    const int before = PlayStats::Get().springs;
    Main().transform().SetPosition({spring.x + 0.05f * static_cast<float>(trial), spring.y + 1.f, 0.f});
    Main().rigidBody->SetVelocity({0.f, -9.f});
    ASSERT_TRUE(RunUntil([&] { return PlayStats::Get().springs > before; }, 1.f));
    Seconds(0.05f);
    const glm::vec2 v = Main().Velocity();
    EXPECT_GT(v.y, 0.f);
    EXPECT_NEAR(glm::length(v), 9.f, 1e-3f);
    EXPECT_EQ(PlayStats::Get().springs, before + 1) << "one entry per pass";
  }
}

// Whole turns of real play, shot at random angles into the boards the game builds: every ball in
// play stays in the field, out of every brick, and at the speed of its push (until a stuck push
// gives it another).
TEST_F(Flight, RandomShotsInPlayStayInTheFieldOutOfTheBricksAndAtTheirSpeed) {
  std::mt19937 rng(5);
  Pool().SetBallCount(25);
  Builder().BuildRow(0);
  ASSERT_TRUE(Settle());
  const float hw = Layout::kHalfWidth, r = Layout::kBallRadius, half = 0.5f * Layout::kBrickSize;
  for (int turn = 0; turn < 12 && CurrentState() == State::GAMEPLAY; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    ShootAtAngle(std::uniform_real_distribution<float>(15.f, 165.f)(rng));
    const bool ended = RunUntil(
        [&] {
          std::vector<Ball*> balls{&Main()};
          for (Ball* b : Pool().CachedBubbles()) balls.push_back(b);
          for (Ball* b : Splits().CachedBubbles()) balls.push_back(b);
          for (const Ball* b : balls) {
            if (!b->IsActive() || !b->gameObject().activeInHierarchy()) continue;
            const glm::vec3 p = b->transform().position();
            EXPECT_GE(p.x, -hw + r - 1e-3f);
            EXPECT_LE(p.x, hw - r + 1e-3f);
            EXPECT_GE(p.y, Layout::kFloorTop - 0.01f + r - 1e-3f);  // the floor sits Box2D's skin lower
            EXPECT_LE(p.y, Layout::kTopWall - r + 1e-3f);
            for (const LevelSquare* s : Live(SQUARE_TYPE::BRICK)) {
              const glm::vec3 q = s->GetPosition();
              const glm::vec2 d = glm::max(glm::abs(glm::vec2(p - q)) - glm::vec2(half), glm::vec2(0.f));
              EXPECT_GE(glm::length(d), r - 1e-3f) << "inside the brick at " << q.x << ", " << q.y;
            }
            const float speed = glm::length(b->Velocity());
            if (PlayStats::Get().stuckPushes == 0 && PlayStats::Get().springs == 0 && speed > 0.f) {
              EXPECT_NEAR(speed, 9.f, 1e-3f);
            }
          }
          return !Pool().IsTurnInProgress();
        },
        60.f);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(Settle());
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(PlayStats::Get().bricksDestroyed, 10);
}

}  // namespace
}  // namespace zuno::test
