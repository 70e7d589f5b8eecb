/*
 * Plays whole volleys on a real board and checks how a turn counts its balls out and back in. The
 * tests start a run, empty the board, place just the squares they need and set the ball count
 * before shooting, then step frames until the pool says the turn is over. What the pool reports
 * (turns ended, landing point, balls launched) is held against what the balls themselves are seen
 * doing. Several cases run twice, from the middle and from a launch point moved by an earlier
 * turn, so that falling back to the default position cannot pass for keeping the right one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "game/balls/Ball.h"
#include "game/balls/SplitBall.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

// Where the launch ball stands in a fresh run. Both coordinates are exact in a float, so tests may
// compare against it with plain equality.
constexpr glm::vec3 kDefaultLaunch{0.f, -3.5f, 0.f};

class Volley : public GameTest {
 protected:
  // A fresh run on an empty board, in its first volley or after one turn has moved the launch
  // point away from the middle; `launch` is where the next volley starts.
  void StartOnEmptyBoard(bool firstVolley, glm::vec3& launch) {
    // A fatal assertion only returns from the function it is in, and that function must return
    // void. Hence the launch point comes back through a reference, and callers wrap this helper in
    // ASSERT_NO_FATAL_FAILURE so as not to go on after a failed setup.
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    launch = kDefaultLaunch;
    if (firstVolley) return;
    ShootAtAngle(60.f);
    ASSERT_TRUE(FinishTurn());
    ASSERT_TRUE(Settle());
    launch = Main().GetPosition();
    // Guards the later-volley cases: with a launch point near the middle they would prove no more
    // than the first-volley ones.
    ASSERT_GT(std::abs(launch.x), 0.5f);
  }
};

// Launch ball first, then the ordinary pool, then the split balls, whether in play or not. The
// list is built anew on each call because the pools can grow during a volley; the pointers stay
// owned by the game.
std::vector<Ball*> AllBalls() {
  std::vector<Ball*> balls{BallPool::Instance->mainBall};
  for (Ball* b : BallPool::Instance->CachedBubbles()) balls.push_back(b);
  for (Ball* b : SplitBallsHandler::Instance->CachedBubbles()) balls.push_back(b);
  return balls;
}

// Counts balls leaving play (landing, removal, recall): one per change from in play to not.
struct LandingWatch {
  // A ball not seen before is entered as false, so one that first shows up idle in its pool does
  // not count as having left.
  std::map<const Ball*, bool> inPlay;
  int left = 0;
  // Call it after every frame: a ball that leaves play and returns between two samples goes
  // unnoticed.
  void Sample() {
    for (const Ball* b : AllBalls()) {
      bool& was = inPlay[b];
      if (was && !b->IsActive()) ++left;
      was = b->IsActive();
    }
  }
};

TEST_F(Volley, ATurnWaitsForOneMoreLandingPerSplit) {
  for (int splits : {0, 1}) {
    SCOPED_TRACE(std::to_string(splits) + " splits");
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    Pool().SetBallCount(3);
    ShootAtAngle(60.f);
    LandingWatch watch;
    if (splits) {
      // What a split square does to the ball passing it.
      ASSERT_TRUE(RunUntil([this] { return Main().GetPosition().y > 0.f; }, 3.f));
      // Called directly instead of through a square, so that exactly one split happens however the
      // ball flies on.
      Splits().SplitBall(Main().GetPosition(), Main().Velocity());
    }
    const int expected = 3 + splits;
    // -1 means the turn has not ended. It also makes the final comparison fail if the 1200 frames
    // run out first.
    int landedWhenEnded = -1;
    bool sawOneShort = false;
    for (int frame = 0; frame < 1200 && landedWhenEnded < 0; ++frame) {
      Frames(1);
      watch.Sample();
      if (!Pool().IsTurnInProgress()) landedWhenEnded = watch.left;
      // Stays false if the last two balls leave play within one frame, since the count then jumps
      // past one short. The 60 degree shot has to keep the landings apart.
      if (watch.left == expected - 1) sawOneShort = Pool().IsTurnInProgress();
      if (watch.left < expected) {
        ASSERT_TRUE(Pool().IsTurnInProgress()) << watch.left << " landed";
      }
    }
    EXPECT_TRUE(sawOneShort) << "still waiting with one landing to go";
    EXPECT_EQ(landedWhenEnded, expected);
    EXPECT_EQ(Pool().TurnsEnded(), 1);
  }
}

TEST_F(Volley, ASplitSquareSplitsEachOrdinaryBallOnceAndNeverASplitBall) {
  const struct {
    int squares;
    int ammo;
    int splits;
  } cases[] = {{1, 1, 1}, {2, 1, 2}, {2, 2, 4}, {1, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.squares) + " squares, " + std::to_string(c.ammo) + " balls");
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    // Straight up through the squares, back down through them after the top wall.
    for (int i = 0; i < c.squares; ++i)
      PlaceAt(SQUARE_TYPE::ABILITY, 3, 4 - 2 * i, static_cast<int>(AbilityType::SPLIT));
    Pool().SetBallCount(c.ammo);
    ShootAtAngle(90.f);
    LandingWatch watch;
    ASSERT_TRUE(RunUntil(
        [&] {
          // Sampled before the turn is checked, so the landing that ends the turn is still
          // counted.
          watch.Sample();
          return !Pool().IsTurnInProgress();
        },
        10.f));
    // One split for each ordinary ball at each square: 2 balls through 2 squares give 4. The way
    // down adds none, and neither do the split balls, which would push the number higher.
    EXPECT_EQ(PlayStats::Get().splits, c.splits);
    // With 2 balls and 4 splits, 6 balls must leave play.
    EXPECT_EQ(watch.left, c.ammo + c.splits) << "the turn ended after every ball landed";
    for (const SplitBall* s : Splits().CachedBubbles())
      EXPECT_FALSE(s->gameObject().activeSelf()) << "back in the pool";
    EXPECT_TRUE(Live(SQUARE_TYPE::ABILITY).empty()) << "touched squares are used up by the new row";
  }
}

TEST_F(Volley, ABounceSquareGivesEachBallOneFloorBounce) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  PlaceAt(SQUARE_TYPE::ABILITY, 3, 4, static_cast<int>(AbilityType::BOUNCE));
  ShootAtAngle(90.f);
  MainBall& ball = Main();
  ASSERT_TRUE(RunUntil([&] { return ball.IsBouncing(); }, 2.f));
  EXPECT_EQ(ball.spriteRenderer->sprite, ball.bounceSprite);
  int floorBounces = 0;
  bool falling = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        const float vy = ball.Velocity().y;
        // `falling` still holds the previous sample here, so a bounce is a ball that was coming
        // down near the floor and now rises. The top wall turns a rising ball downwards and never
        // matches, and a landed ball has no upward speed.
        if (falling && vy > 0.f) {
          ++floorBounces;
          EXPECT_FALSE(ball.IsBouncing()) << "the bounce is spent on the floor";
          EXPECT_EQ(ball.spriteRenderer->sprite, ball.bounceSprite) << "the look stays until landing";
        }
        falling = vy < 0.f && ball.GetPosition().y < -2.f;
        return !Pool().IsTurnInProgress();
      },
      10.f));
  // Up, down, bounce, up and down again: four passes through the square, one conversion.
  EXPECT_EQ(floorBounces, 1);
  EXPECT_EQ(PlayStats::Get().bouncesAcquired, 1);
  EXPECT_EQ(ball.spriteRenderer->sprite, ball.originalSprite);
  EXPECT_EQ(Pool().TurnsEnded(), 1);
}

TEST_F(Volley, ARecallEndsTheTurnSixTenthsLaterAndIgnoresLandingsMeanwhile) {
  for (bool firstVolley : {true, false}) {
    SCOPED_TRACE(firstVolley ? "first volley" : "later volley");
    glm::vec3 launch{};
    ASSERT_NO_FATAL_FAILURE(StartOnEmptyBoard(firstVolley, launch));
    PlaceAt(SQUARE_TYPE::BRICK, 0, 1, 30);
    Pool().SetBallCount(3);
    ShootAtAngle(80.f);
    // At 0.05 s apart the three balls are out after 0.1 s, and at speed 9 the first has flown only
    // about 2.7 units, so the recall finds them all in the air.
    Seconds(0.3f);
    const int turns = Pool().TurnsEnded();
    const double recalledAt = Time::time();
    Pool().GUI_RetractRemainingBalls();
    for (const Ball* b : Pool().CachedBubbles()) EXPECT_FALSE(b->gameObject().activeSelf());
    // Reports that arrive during the recall are not counted, even enough to end the turn.
    for (int i = 0; i < 3; ++i) Pool().OnLanding({1.f, -3.5f, 0.f}, false);
    EXPECT_EQ(Pool().LandingCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return Pool().TurnsEnded() != turns; }, 1.f));
    // The end is only seen at a frame boundary, hence a tolerance of one and a half frames.
    EXPECT_NEAR(Time::time() - recalledAt, 0.6, 1.5 / 60.0);
    EXPECT_NEAR(glm::distance(Main().GetPosition(), launch), 0.f, 1e-5) << "back at the launch point";
    Seconds(1.f);
    EXPECT_EQ(Pool().TurnsEnded(), turns + 1) << "ended once";
    // The reports made up above, at x = 1, must not have become the next launch point either.
    EXPECT_EQ(Pool().GetLandingPosition(), launch);
    EXPECT_TRUE(Main().CanShoot());
  }
}

TEST_F(Volley, BallsRemovedByADeathSquareCountAsLandedWithoutALaunchPoint) {
  for (bool firstVolley : {true, false}) {
    SCOPED_TRACE(firstVolley ? "first volley" : "later volley");
    glm::vec3 launch{};
    ASSERT_NO_FATAL_FAILURE(StartOnEmptyBoard(firstVolley, launch));
    Place(SQUARE_TYPE::ABILITY, {launch.x, RowY(4)}, static_cast<int>(AbilityType::DEATH));
    Pool().SetBallCount(3);
    const int turns = Pool().TurnsEnded();
    ShootAtAngle(90.f);
    ASSERT_TRUE(FinishTurn(3.f));
    EXPECT_EQ(Pool().TurnsEnded(), turns + 1);
    EXPECT_EQ(PlayStats::Get().deaths, 3);
    // With no real landing there is nothing to move the launch point to, so the next volley keeps
    // the one this volley started from.
    EXPECT_FALSE(Pool().FirstLandingRecorded());
    EXPECT_EQ(Pool().GetLandingPosition(), launch);
    EXPECT_EQ(Main().GetPosition(), launch) << "the parked launch ball comes back";
    for (const Ball* b : Pool().CachedBubbles()) {
      if (b->gameObject().activeSelf()) {
        EXPECT_LT(b->transform().position().x, -10.f) << "removed balls stay parked outside";
      }
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Main().CanShoot());
    EXPECT_EQ(Pool().GetAvailableAmmo(), 3);
  }
}

TEST_F(Volley, BallsRemovedByADeathSquareGoBackToTheirPools) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  Pool().SetBallCount(3);
  // The run is started once, outside the loop, so the pools carry over from turn to turn and a
  // ball that is not handed back shows up as growth.
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    ClearBoard();
    const glm::vec3 launch = Main().GetPosition();
    Place(SQUARE_TYPE::ABILITY, {launch.x, RowY(4)}, static_cast<int>(AbilityType::DEATH));
    // A split square under it: split balls meet the death square too.
    Place(SQUARE_TYPE::ABILITY, {launch.x, RowY(6)}, static_cast<int>(AbilityType::SPLIT));
    ShootAtAngle(90.f);
    ASSERT_TRUE(FinishTurn(3.f));
    // Removed balls may still be active, parked outside the field, when the turn ends; they are
    // expected back in the pool only once the board has settled.
    ASSERT_TRUE(Settle());
    for (const Ball* b : Pool().CachedBubbles()) EXPECT_FALSE(b->gameObject().activeSelf()) << "parked in the pool";
    for (const SplitBall* b : Splits().CachedBubbles()) EXPECT_FALSE(b->gameObject().activeSelf());
    // Three balls are the launch ball and two from the pool.
    EXPECT_EQ(Pool().CachedBubbles().size(), 2u) << "the pool does not grow by one per removed ball";
  }
  // Without a single split the checks on split balls above would pass without testing anything.
  EXPECT_GT(PlayStats::Get().splits, 0) << "split balls were removed as well";
}

TEST_F(Volley, AnAbilitySlidingOverTheRestingLaunchBallLeavesItAlone) {
  // The lowest row slides through the launch line on its way to the floor: a ball at rest there
  // is not in play, so no ability may take it away, split it or throw it before the next shot.
  for (AbilityType type : {AbilityType::DEATH, AbilityType::SPLIT, AbilityType::SPRING}) {
    SCOPED_TRACE("ability " + std::to_string(static_cast<int>(type)));
    glm::vec3 launch{};
    ASSERT_NO_FATAL_FAILURE(StartOnEmptyBoard(false, launch));
    Place(SQUARE_TYPE::ABILITY, {launch.x, RowY(8)}, static_cast<int>(type));
    Pool().SetBallCount(3);
    const int turnsBefore = Pool().TurnsEnded();
    // Building a row moves the board down one step, which takes the ability from row 8 across the
    // launch line.
    Builder().BuildRow(0);
    bool moved = false, landed = false;
    for (int frame = 0; frame < 120; ++frame) {
      Frames(1);
      // Gathered over every frame, because a ball thrown or removed and then put back would look
      // untouched at the end.
      moved = moved || Main().GetPosition() != launch || Main().Velocity() != glm::vec2(0.f);
      landed = landed || Pool().LandingCount() != 0;
    }
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(moved) << "the launch ball stays where it rests";
    EXPECT_FALSE(landed) << "nothing lands between turns";
    EXPECT_EQ(Pool().TurnsEnded(), turnsBefore);
    for (const SplitBall* b : Splits().CachedBubbles()) EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_TRUE(Live(SQUARE_TYPE::ABILITY).empty()) << "the floor took the ability";
    // The next volley leaves from the launch point and ends by itself.
    ClearBoard();
    const int turns = Pool().TurnsEnded();
    ShootAtAngle(60.f);
    ASSERT_TRUE(FinishTurn(30.f)) << "a turn after the slide ends";
    EXPECT_EQ(Pool().TurnsEnded(), turns + 1);
  }
}

TEST_F(Volley, APausedVolleyLaunchesNothingAndStillLaunchesEveryBall) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  Pool().SetBallCount(10);
  ShootAtAngle(70.f);
  // Long enough for about three launches at 0.05 s apart, so the pause falls in the middle of the
  // volley. The bounds below leave room for frame rounding.
  Seconds(0.12f);
  Handler().SetCurrentState(State::PAUSE);
  Pool().OnPaused();
  Splits().OnPaused();
  const int launched = Pool().BallsLaunchedThisVolley();
  ASSERT_GE(launched, 2);
  ASSERT_LT(launched, 10);
  std::vector<std::pair<Ball*, glm::vec3>> held;
  // The launch ball is held to the same check whether or not it is in play.
  for (Ball* b : AllBalls())
    if (b->IsActive() || b == &Main()) held.emplace_back(b, b->transform().position());
  Seconds(1.f);
  EXPECT_EQ(Pool().BallsLaunchedThisVolley(), launched);
  for (const auto& [b, p] : held) {
    EXPECT_EQ(b->Velocity(), glm::vec2(0.f));
    EXPECT_EQ(b->transform().position(), p);
  }
  Handler().SetCurrentState(State::GAMEPLAY);
  Pool().OnResumed();
  Splits().OnResumed();
  Frames(1);
  EXPECT_EQ(Pool().BallsLaunchedThisVolley(), launched + 1) << "the next ball leaves at once";
  ASSERT_TRUE(FinishTurn());
  EXPECT_EQ(Pool().BallsLaunchedThisVolley(), 10);
  EXPECT_EQ(Pool().CachedBubbles().size(), 9u);
  EXPECT_EQ(Pool().TurnsEnded(), 1);
}

TEST_F(Volley, TheFirstLandingIsTheNextLaunchPointWhereTheOthersGather) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  // The first ball breaks this brick and turns back; the others fly past where it stood.
  PlaceAt(SQUARE_TYPE::BRICK, 4, 5, 1);
  Pool().SetBallCount(5);
  ShootAtAngle(75.f);
  ASSERT_TRUE(RunUntil([this] { return Pool().FirstLandingRecorded(); }, 5.f));
  // Read while later balls are still flying, so the checks below also show that their landings do
  // not move it.
  const glm::vec3 launch = Pool().GetLandingPosition();
  EXPECT_EQ(launch.y, -3.5f) << "on the floor line";
  bool sawOneElsewhere = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const Ball* b : Pool().CachedBubbles()) {
          const glm::vec3 p = b->transform().position();
          if (b->gameObject().activeSelf() && !b->IsActive() && p.y == -3.5f && std::abs(p.x - launch.x) > 0.1f)
            sawOneElsewhere = true;
        }
        return !Pool().IsTurnInProgress();
      },
      10.f));
  EXPECT_TRUE(sawOneElsewhere) << "a later ball landed away from the first and moved over";
  Seconds(0.2f);
  for (const Ball* b : Pool().CachedBubbles()) EXPECT_FALSE(b->gameObject().activeSelf()) << "gathered into the pool";
  EXPECT_NEAR(glm::distance(Main().GetPosition(), launch), 0.f, 1e-5);

  // The next volley leaves from there, every ball on the same line.
  ASSERT_TRUE(Settle());
  ShootAtAngle(100.f);
  Frames(1);
  const glm::vec2 dir = glm::normalize(Main().Velocity());
  // Makes sure the direction was read before the ball hit anything: a shot at 100 degrees has a y
  // of about 0.985.
  ASSERT_GT(dir.y, 0.95f);
  int seen = 0;
  for (int frame = 0; frame < 40; ++frame) {
    Frames(1);
    for (const Ball* b : Pool().CachedBubbles()) {
      const glm::vec2 v = b->Velocity();
      if (!b->gameObject().activeSelf() || v == glm::vec2(0.f) || v.y < 0.f) continue;  // not yet at the top
      const glm::vec3 p = b->transform().position();
      const glm::vec2 d{p.x - launch.x, p.y - launch.y};
      // The cross product with a unit direction is the ball's sideways distance from the line, so
      // 0.001 is a distance in world units.
      EXPECT_NEAR(d.x * dir.y - d.y * dir.x, 0.f, 1e-3) << "on the line from the launch point";
      EXPECT_NEAR(glm::dot(glm::normalize(v), dir), 1.f, 1e-5) << "in the same direction";
      ++seen;
    }
  }
  // Counts samples, not balls, and keeps the loop from passing when it skipped everything.
  EXPECT_GT(seen, 10);
}

TEST_F(Volley, FiftyBallsLeaveOneEveryTwentiethOfASecond) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  Pool().SetBallCount(50);
  ShootAtAngle(80.f);
  const double shotAt = Time::time();
  // The launch ball leaves with the shot itself and is the first entry; the pool's count includes
  // it.
  std::vector<double> launches{shotAt};
  ASSERT_TRUE(RunUntil(
      [&] {
        while (static_cast<int>(launches.size()) < Pool().BallsLaunchedThisVolley()) launches.push_back(Time::time());
        return launches.size() == 50u;
      },
      4.f));
  // Fifty balls have 49 gaps: 49 x 0.05 = 2.45 s. The tolerance is the same as for a single gap,
  // so small delays must not add up over the volley.
  EXPECT_NEAR(launches.back() - shotAt, 2.45, 1.5 / 60.0);
  for (size_t i = 1; i < launches.size(); ++i) EXPECT_NEAR(launches[i] - launches[i - 1], 0.05, 1.5 / 60.0);
}

}  // namespace
}  // namespace zuno::test
