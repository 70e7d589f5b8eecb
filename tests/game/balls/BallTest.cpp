#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "game/balls/Ball.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

using Balls = GameTest;

constexpr float kLaunchSpeed = 450.f * 0.02f / 1.f;  // force x step / mass

glm::quat Facing(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)); }

// A ball of the pool launched from a point, as the volley does it.
Ball& Launch(BallPool& pool, glm::vec3 from, float degrees) {
  Ball* ball = pool.GetNewBubble();
  ball->SetPosition(from);
  ball->SetLocalRotationAndShoot(Facing(degrees));
  return *ball;
}

TEST_F(Balls, ABallKeepsItsSpeedOverHundredsOfBounces) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  // A cell walled in by tough bricks: the ball bounces off their faces and corners.
  constexpr int kPoints = 1000000;
  std::vector<LevelSquare*> walls;
  for (int col = 2; col <= 4; ++col)
    for (int row = 3; row <= 5; ++row)
      if (col != 3 || row != 4) walls.push_back(&PlaceAt(SQUARE_TYPE::BRICK, col, row, kPoints));
  Pool().SetBallCount(10);
  Ball& ball = Launch(Pool(), {ColumnX(3) + 0.05f, RowY(4), 0.f}, 37.f);
  for (int step = 0; step < 1000; ++step) {
    Frames(1, Time::kFixedDeltaTime);
    ASSERT_NEAR(glm::length(ball.Velocity()), kLaunchSpeed, 1e-3) << "step " << step;
  }
  int bounces = 0;
  for (const LevelSquare* s : walls) bounces += kPoints - s->GetHP();
  EXPECT_GE(bounces, 300);
  EXPECT_NEAR(ball.transform().position().x, ColumnX(3), 0.5f) << "still in its cell";
  EXPECT_NEAR(ball.transform().position().y, RowY(4), 0.5f);
}

// A screen point whose world point lies exactly at height `y` (beyond = 0), or the nearest one
// whose world point lies beyond it, above (+1) or below (-1).
std::optional<glm::vec2> ScreenPointAtHeight(float x, float y, int beyond) {
  const Camera& camera = *Camera::main();
  glm::vec2 s = camera.WorldToScreenPoint({x, y, 0.f});
  for (int i = 0; i < 256; ++i) {  // screen y grows downwards
    const float back = camera.ScreenToWorldPoint(s).y;
    if (back == y) break;
    s.y = std::nextafter(s.y, back < y ? -1e9f : 1e9f);
  }
  if (camera.ScreenToWorldPoint(s).y != y) return std::nullopt;
  for (int i = 0; beyond != 0 && i < 256; ++i) {
    s.y = std::nextafter(s.y, beyond > 0 ? -1e9f : 1e9f);
    const float back = camera.ScreenToWorldPoint(s).y;
    if (beyond > 0 ? back > y : back < y) return s;
  }
  return beyond == 0 ? std::optional<glm::vec2>(s) : std::nullopt;
}

TEST_F(Balls, OnlyAPointerInsideTheAimingBandShoots) {
  const struct {
    const char* what;
    float y;
    int beyond;
    bool shoots;
  } cases[] = {
      {"top edge 3.85", 3.85f, 0, true},
      {"bottom edge -3.5", -3.5f, 0, true},
      {"above the band at 3.9", 3.9f, 0, false},
      {"just above 3.85", 3.85f, +1, false},
      {"just below -3.5", -3.5f, -1, false},
      {"inside", 0.f, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    const glm::vec3 ball = Main().GetPosition();
    ASSERT_EQ(ball, glm::vec3(0.f, -3.5f, 0.f));
    const std::optional<glm::vec2> screen = ScreenPointAtHeight(1.2f, c.y, c.beyond);
    ASSERT_TRUE(screen.has_value());
    Input::PointerDown(*screen);
    Frames(1);
    EXPECT_EQ(Main().aimLine->activeSelf(), c.shoots) << "the guide shows only inside the band";
    Input::PointerUp(*screen);
    Frames(2);
    EXPECT_EQ(Main().CanShoot(), !c.shoots);
    const glm::vec2 v = Main().Velocity();
    if (!c.shoots) {
      EXPECT_EQ(v, glm::vec2(0.f));
      continue;
    }
    const glm::vec3 point = Camera::main()->ScreenToWorldPoint(*screen);
    const glm::vec2 aim = glm::normalize(glm::vec2(point.x - ball.x, point.y - ball.y));
    EXPECT_NEAR(glm::length(v), kLaunchSpeed, 1e-4);
    EXPECT_NEAR(glm::dot(glm::normalize(v), aim), 1.f, 1e-5) << "towards the pointer";
  }
}

TEST_F(Balls, LeavingTheBandWhileHeldCancelsAndComingBackShoots) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  Press({1.f, 0.f, 0.f});
  EXPECT_TRUE(Main().aimLine->activeSelf());
  Input::SetPointer(ScreenAt({1.f, 3.9f, 0.f}));
  Frames(1);
  EXPECT_FALSE(Main().aimLine->activeSelf());
  Release({1.f, 3.9f, 0.f});
  Frames(1);
  EXPECT_TRUE(Main().CanShoot());
  EXPECT_EQ(Main().Velocity(), glm::vec2(0.f));
  AimAndShoot({0.f, 1.f, 0.f});  // straight up
  Frames(1);
  EXPECT_FALSE(Main().CanShoot());
  EXPECT_NEAR(Main().Velocity().x, 0.f, 1e-5);
  EXPECT_NEAR(Main().Velocity().y, kLaunchSpeed, 1e-4);
}

TEST_F(Balls, AStuckHorizontalBallIsPushedDownAfterTwoAndAHalfGameSeconds) {
  for (float scale : {1.f, 3.f}) {
    SCOPED_TRACE("time scale " + std::to_string(scale));
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    Pool().SetBallCount(10);
    Time::SetTimeScale(scale);
    const double start = Time::time(), realStart = Time::unscaledTime();
    Ball& ball = Launch(Pool(), {0.f, 1.f, 0.f}, 0.f);  // wall to wall at one height
    ASSERT_TRUE(RunUntil([&] { return ball.Velocity().y != 0.f; }, 4.f));
    // The frame times add up to 2.5 s; the push acts at the next physics step.
    const double frame = scale / 60.0;
    const double pushedAfter = Time::time() - start;
    EXPECT_GE(pushedAfter, 2.5);
    EXPECT_LE(pushedAfter, 2.5 + 3.0 * frame + 1e-4);
    EXPECT_GE(Time::unscaledTime() - realStart, 2.5 / scale);
    EXPECT_LE(Time::unscaledTime() - realStart, 2.5 / scale + 3.0 / 60.0 + 1e-4);
    EXPECT_NEAR(ball.Velocity().y, -kLaunchSpeed, 1e-3) << "one push of 450 straight down";
    EXPECT_NEAR(std::abs(ball.Velocity().x), kLaunchSpeed, 1e-3);
    EXPECT_EQ(PlayStats::Get().stuckPushes, 1) << "counted for the report";
  }
}

}  // namespace
}  // namespace zuno::test
