/*
 * Drives bricks by real shots, hand-launched balls, direct hits and laser calls, then checks their
 * points, label, face colour, place in the pool and effect on the stored checkpoint. The tests
 * start a run, use ClearBoard to remove the squares the game built, and place their own, so
 * expected counts come from the placed squares alone. Balls act only as frames advance, so those
 * tests run the turn or step the clock before reading results, while ActivateLaser and GetHit are
 * checked right after the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/balls/Ball.h"
#include "game/board/Brick.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

using Bricks = GameTest;

// A square holds one child per shape, indexed by the enum's value. The lookup follows the current
// brickType, so call it after the square has been placed with its shape.
Brick& BrickOf(LevelSquare& s) { return *s.brickChildren[static_cast<size_t>(s.brickType)]; }

// Rotation about z, the axis out of the board; 90 degrees sends a ball straight up. angleAxis
// takes radians, hence the conversion.
glm::quat Facing(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)); }

TEST_F(Bricks, EveryBallContactTakesOnePoint) {
  for (BRICK_TYPE shape : {BRICK_TYPE::SQUARE, BRICK_TYPE::SE, BRICK_TYPE::SW}) {
    SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)));
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    LevelSquare& target = PlaceAt(SQUARE_TYPE::BRICK, 3, 4, 10, shape);  // straight above the launch point
    Pool().SetBallCount(3);
    ShootAtAngle(90.f);
    ASSERT_TRUE(FinishTurn());
    // Three balls take one point each, 10 - 3 = 7. Starting well above 3 keeps the brick alive, so
    // its label and colour can still be read.
    EXPECT_EQ(target.GetHP(), 7);
    const Brick& b = BrickOf(target);
    EXPECT_EQ(b.lbl_hp->text, "7");
    EXPECT_EQ(b.spriteRenderer->color(), Brick::FaceColor(7));
  }
}

TEST_F(Bricks, ContactsOfOneStepCountOnlyWhilePointsRemain) {
  // Two balls always strike together. With 1 point the first contact uses it up, and the second
  // must neither push the points below 0 nor count another destruction; with 3 points both
  // contacts count and 1 is left.
  const struct {
    int hp;
    int left;
    int destroyed;
  } cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("hp " + std::to_string(c.hp));
    // A new run for each case, because the destroyed count below is compared as a total and not as
    // a difference.
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    LevelSquare& target = PlaceAt(SQUARE_TYPE::BRICK, 3, 4, c.hp);
    PlaceAt(SQUARE_TYPE::BRICK, 0, 0, 50);  // keeps the board from being cleared
    Pool().SetBallCount(10);                // the two landings do not end the turn
    std::vector<Ball*> balls;
    // Equal offsets either side of the brick's centre, from the same height and with the same
    // direction, make both balls arrive in the same step.
    for (float x : {-0.25f, 0.25f}) {
      Ball* ball = Pool().GetNewBubble();
      ball->SetPosition({x, -1.f, 0.f});
      ball->SetLocalRotationAndShoot(Facing(90.f));
      balls.push_back(ball);
    }
    // One physics step per frame: both balls bounce off the brick in the same step.
    int bounced = -1;
    for (int step = 0; step < 30 && bounced < 0; ++step) {
      Frames(1, Time::kFixedDeltaTime);
      // The balls start upwards, so a negative vertical speed marks the bounce.
      const bool a = balls[0]->Velocity().y < 0.f, b = balls[1]->Velocity().y < 0.f;
      // If the balls turned in different steps, the case would no longer test simultaneous
      // contacts, so it stops here.
      ASSERT_EQ(a, b) << "step " << step;
      if (a) bounced = step;
    }
    ASSERT_GE(bounced, 0);
    EXPECT_EQ(target.GetHP(), c.left);
    EXPECT_EQ(target.IsActive(), c.left > 0);
    EXPECT_EQ(PlayStats::Get().bricksDestroyed, c.destroyed);
    EXPECT_EQ(Builder().GetRemainingBricks(), c.destroyed ? 1 : 0);
  }
}

TEST_F(Bricks, ColourRunsYellowRedMagentaBlue) {
  // Three ramps of 30 points: green falls from 1 to 0, then blue rises, then red falls. Halfway
  // along a ramp the moving channel is 0.5, as at 15, 45 and 75. From 90 on the drawn colour stays
  // blue.
  const struct {
    int hp;
    float r, g, b;
  } cases[] = {
      {0, 1.f, 1.f, 0.f},  {15, 1.f, 0.5f, 0.f}, {30, 1.f, 0.f, 0.f}, {45, 1.f, 0.f, 0.5f},
      {60, 1.f, 0.f, 1.f}, {75, 0.5f, 0.f, 1.f}, {90, 0.f, 0.f, 1.f}, {120, 0.f, 0.f, 1.f},
  };
  ASSERT_NO_FATAL_FAILURE(StartRun());
  for (const auto& c : cases) {
    SCOPED_TRACE("hp " + std::to_string(c.hp));
    const Color col = Brick::ColorForHitPoints(c.hp);
    EXPECT_NEAR(std::max(0.f, col.r), c.r, 1e-6);  // below 0 draws as 0
    EXPECT_NEAR(col.g, c.g, 1e-6);
    EXPECT_NEAR(col.b, c.b, 1e-6);
    EXPECT_EQ(col.a, 1.f);
    // The brick shows its palette's face; from 30 points on that is the colour itself.
    const Color shown = BrickOf(PlaceAt(SQUARE_TYPE::BRICK, 3, 2, c.hp)).spriteRenderer->color();
    EXPECT_EQ(shown, Brick::FaceColor(c.hp));
    if (c.hp >= 30) {
      EXPECT_EQ(shown, col);
    }
    ClearBoard();
  }
  // A hit refreshes the colour with the points left.
  LevelSquare& s = PlaceAt(SQUARE_TYPE::BRICK, 3, 2, 31);
  // One hit takes 31 to 30, the point where the face is exactly pure red, so the colour can be
  // compared without a tolerance.
  BrickOf(s).GetHit();
  EXPECT_EQ(BrickOf(s).spriteRenderer->color(), (Color{1.f, 0.f, 0.f, 1.f}));
  EXPECT_EQ(BrickOf(s).lbl_hp->text, "30");
}

TEST_F(Bricks, LasersHitEveryBrickStrictlyWithinPointFourOfTheirLine) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  const float x = ColumnX(1), y = RowY(3);
  // The limit itself must miss. nextafter gives the closest float towards the centre, so these
  // cases tell a strict comparison from one that includes 0.4.
  const struct {
    const char* what;
    bool vertical;
    float position;
    bool hits;
  } cases[] = {
      {"vertical on the centre", true, x, true},
      {"vertical 0.4 left", true, x - 0.4f, false},
      {"vertical 0.4 right", true, x + 0.4f, false},
      {"vertical just inside left", true, std::nextafter(x - 0.4f, x), true},
      {"vertical just inside right", true, std::nextafter(x + 0.4f, x), true},
      {"horizontal on the centre", false, y, true},
      {"horizontal 0.4 below", false, y - 0.4f, false},
      {"horizontal 0.4 above", false, y + 0.4f, false},
      {"horizontal just inside", false, std::nextafter(y + 0.4f, y), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBoard();
    // A column and a row crossing at (x, y): bricks on the laser's line are hit whatever lies
    // between them; the rest of the cross is a cell or more away.
    std::vector<LevelSquare*> bricks;
    for (int row = 0; row <= 7; ++row) bricks.push_back(&PlaceAt(SQUARE_TYPE::BRICK, 1, row, 5));
    // With the crossing brick from the column this row has five bricks, and the gaps at columns 4
    // and 5 must not stop the beam.
    for (int col : {0, 2, 3, 6}) bricks.push_back(&PlaceAt(SQUARE_TYPE::BRICK, col, 3, 5));
    Builder().ActivateLaser(c.vertical, c.position);
    int hit = 0;
    for (const LevelSquare* s : bricks) {
      const bool onLine = c.vertical ? s->GetPosition().x == x : s->GetPosition().y == y;
      EXPECT_EQ(s->GetHP(), onLine && c.hits ? 4 : 5);
      hit += s->GetHP() == 4 ? 1 : 0;
    }
    // Eight bricks in the column or five in the row. The total also guards the exact position
    // comparison above: if no brick matched the line, the count would be 0 and fail.
    EXPECT_EQ(hit, c.hits ? (c.vertical ? 8 : 5) : 0);
  }
}

TEST_F(Bricks, ABrickAtZeroLeavesTheBoardAndIsNotCountedAsRemaining) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  std::vector<LevelSquare*> row;
  for (int col : {0, 2, 4}) row.push_back(&PlaceAt(SQUARE_TYPE::BRICK, col, 3, 1));
  LevelSquare& bonus = PlaceAt(SQUARE_TYPE::BONUS, 5, 3);
  LevelSquare& tough = PlaceAt(SQUARE_TYPE::BRICK, 6, 5, 2);
  // One call destroys three bricks of the row; the bonus on the same line stays, and the brick two
  // rows away keeps its points.
  Builder().ActivateLaser(false, RowY(3));
  EXPECT_EQ(Builder().GetRemainingBricks(), 1);
  EXPECT_EQ(PlayStats::Get().bricksDestroyed, 3);
  for (const LevelSquare* s : row) {
    EXPECT_FALSE(s->IsActive());
    EXPECT_EQ(s->GetSquareType(), SQUARE_TYPE::NONE);
    EXPECT_FALSE(s->gameObject().activeSelf()) << "back in the pool";
    EXPECT_EQ(s->GetPosition(), glm::vec3(Layout::kOutsideX, 10.f, 0.f)) << "at its parking place";
  }
  EXPECT_TRUE(bonus.IsActive());
  EXPECT_EQ(tough.GetHP(), 2);
  // The two-point brick still stands, so the board is not cleared and no checkpoint is stored.
  EXPECT_EQ(PlayerPrefsManager::GetCheckpointLevel(), 0);
  // The parked squares come back first for the next row.
  Builder().BuildRow(0);
  // A parked square that the new row did not take stays inactive and is skipped.
  for (const LevelSquare* s : row)
    if (s->IsActive()) {
      EXPECT_NEAR(s->GetPosition().y, Layout::kOrigin.y, 1e-6);
    }
}

TEST_F(Bricks, ClearingTheBoardStoresTheLevelOfTheNewestRowAsCheckpoint) {
  // The current level is one ahead of the newest row: it reads 2 while level 1 is on the board, so
  // clearing stores 1.
  const struct {
    const char* how;
    bool byLaser;
    bool brickLeft;
    int checkpoint;
  } cases[] = {
      {"a ball destroys the last brick", false, false, 1},
      {"a laser destroys the last brick", true, false, 1},
      {"a brick is left elsewhere", false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ASSERT_EQ(Builder().GetCurrentLevel(), 2) << "level 1 on the board";
    ClearBoard();
    if (c.byLaser) {
      // The ball flies straight up through the ability; the laser kills a brick out of its path.
      PlaceAt(SQUARE_TYPE::ABILITY, 3, 4, static_cast<int>(AbilityType::HORIZONTAL));
      PlaceAt(SQUARE_TYPE::BRICK, 0, 4, 1);
    } else {
      PlaceAt(SQUARE_TYPE::BRICK, 3, 4, 1);
    }
    // Off the ball's column, so it survives the shot and keeps the board from being cleared.
    if (c.brickLeft) PlaceAt(SQUARE_TYPE::BRICK, 0, 1, 1);
    ShootAtAngle(90.f);
    ASSERT_TRUE(FinishTurn());
    EXPECT_EQ(PlayStats::Get().lasers > 0, c.byLaser);
    EXPECT_EQ(PlayStats::Get().bricksDestroyed, 1);
    EXPECT_EQ(PlayerPrefsManager::GetCheckpointLevel(), c.checkpoint);
    EXPECT_EQ(PlayStats::Get().checkpoints, c.checkpoint ? 1 : 0);
  }
}

}  // namespace
}  // namespace zuno::test
