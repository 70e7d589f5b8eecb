#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "game/balls/Ball.h"
#include "game/balls/MainBall.h"
#include "game/core/Playfield.h"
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

// The band's exact edges and the exact launch height are only reachable by a pointer where some
// pixel maps onto them: the camera's own table scale has such pixels, the widened view's margin
// need not. These cases test the aiming rules, not the margin, so they drop it.
void ExactPixelGrid() { Camera::main()->minHalfWidth = 0.f; }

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
      {"top edge 3.85", 3.85f, 0, true},         {"bottom edge -3.5", -3.5f, 0, true},
      {"above the band at 3.9", 3.9f, 0, false}, {"just above 3.85", 3.85f, +1, false},
      {"just below -3.5", -3.5f, -1, false},     {"inside", 0.f, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ExactPixelGrid();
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
    const float degrees = MainBall::ClampElevation(glm::degrees(std::atan2(point.y - ball.y, point.x - ball.x)));
    const glm::vec2 aim{std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees))};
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

TEST_F(Balls, TheReleaseAimsAtWhereItLetsGo) {
  const struct {
    const char* what;
    std::optional<glm::vec3> pressAt;  // held a frame before, or a tap inside one frame
    glm::vec3 releaseAt;
    bool locked;
    bool shoots;
  } cases[] = {
      {"tap to the right", std::nullopt, {1.2f, 0.f, 0.f}, false, true},
      {"tap to the upper left", std::nullopt, {-2.f, 1.f, 0.f}, false, true},
      {"held on the left, let go on the right", glm::vec3{-2.f, 0.f, 0.f}, {2.f, -1.f, 0.f}, false, true},
      {"tap above the band", std::nullopt, {1.f, 3.9f, 0.f}, false, false},
      {"held inside, let go above the band", glm::vec3{1.f, 0.f, 0.f}, {1.f, 3.9f, 0.f}, false, false},
      {"tap while the input is locked", std::nullopt, {1.2f, 0.f, 0.f}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    const glm::vec3 ball = Main().GetPosition();
    Main().SetInputLock(c.locked);
    if (c.pressAt) Press(*c.pressAt);
    if (!c.pressAt) Input::PointerDown(ScreenAt(c.releaseAt));
    Input::PointerUp(ScreenAt(c.releaseAt));
    Frames(4);  // the push acts at the next physics step
    EXPECT_EQ(Main().CanShoot(), !c.shoots);
    const glm::vec2 v = Main().Velocity();
    if (!c.shoots) {
      EXPECT_EQ(v, glm::vec2(0.f));
      continue;
    }
    const glm::vec3 point = Camera::main()->ScreenToWorldPoint(ScreenAt(c.releaseAt));
    EXPECT_NEAR(glm::dot(glm::normalize(v), glm::normalize(glm::vec2(point - ball))), 1.f, 1e-5);
  }
}

// A tutorial stopped by the game over asks for the delayed unlock just as the run ends and the
// launch ball leaves play: the lock must not outlive the run, or no later shot is ever taken.
// The direction a launched ball flies, in degrees.
float Heading(glm::vec2 v) { return glm::degrees(std::atan2(v.y, v.x)); }

TEST_F(Balls, TheArrowKeysTurnTheAimInsideTheBandAndSpaceOrReturnShoots) {
  const struct {
    const char* what;
    KeyCode turn;  // 0: none
    int frames;    // held for, at 60 a second
    KeyCode shoot;
    float degrees;
  } cases[] = {
      {"no aim first: straight up", 0, 0, SDLK_SPACE, 90.f},
      {"a tap of Left: a little to the left, slowly", SDLK_LEFT, 12, SDLK_SPACE, 90.f + 30.f * 0.2f},
      {"Right held a second: slowly, then fast", SDLK_RIGHT, 60, SDLK_RETURN, 90.f - 30.f * 0.4f - 120.f * 0.6f},
      {"Left held long: no lower than the band allows", SDLK_LEFT, 300, SDLK_RETURN, 180.f - MainBall::kMinElevation},
      {"Right held long", SDLK_RIGHT, 300, SDLK_SPACE, MainBall::kMinElevation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartRun());
    if (c.turn) {
      Input::KeyDown(c.turn);
      Frames(c.frames);
      Input::KeyUp(c.turn);
      Frames(1);
      EXPECT_TRUE(Main().aimLine->activeSelf()) << "the guide shows the key's aim";
      EXPECT_TRUE(Main().CanShoot()) << "turning does not shoot";
    }
    Input::KeyDown(c.shoot);
    Frames(1);
    Input::KeyUp(c.shoot);
    Frames(2);
    ASSERT_FALSE(Main().CanShoot());
    EXPECT_NEAR(glm::length(Main().Velocity()), kLaunchSpeed, 1e-4);
    EXPECT_NEAR(Heading(Main().Velocity()), c.degrees, 0.05f);
  }
}

// A controller's stick turns the aim the faster the further it is pushed, and speaks for the
// arrow key it holds as well when pushed far.
TEST_F(Balls, TheStickTurnsTheAimInProportionInsideTheBand) {
  constexpr float full = MainBall::kStickTurnFull;
  const struct {
    const char* what;
    float stick;
    KeyCode heldKey;  // what InputEvents holds besides, past the stick's press point
    int frames;
    float degrees;
  } cases[] = {
      {"half to the right for a second", 0.5f, SDLK_RIGHT, 60, 90.f - full * 0.5f},
      {"a quarter to the left for a second", -0.25f, 0, 60, 90.f + full * 0.25f},
      {"all the way left for half a second", -1.f, SDLK_LEFT, 30, 90.f + full * 0.5f},
      {"all the way right for long: no lower than the band allows", 1.f, SDLK_RIGHT, 300, MainBall::kMinElevation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartRun());
    Input::SetAimStick(c.stick);
    if (c.heldKey) Input::KeyDown(c.heldKey, InputKind::Controller);
    Frames(c.frames);
    Input::SetAimStick(0.f);
    if (c.heldKey) Input::KeyUp(c.heldKey);
    Frames(1);
    EXPECT_TRUE(Main().CanShoot()) << "turning does not shoot";
    EXPECT_NEAR(Main().AimAngle(), c.degrees, 0.05f);
    Input::KeyDown(SDLK_RETURN, InputKind::Controller);
    Frames(1);
    Input::KeyUp(SDLK_RETURN);
    Frames(2);
    ASSERT_FALSE(Main().CanShoot());
    EXPECT_NEAR(Heading(Main().Velocity()), c.degrees, 0.05f);
  }
}

TEST_F(Balls, TheKeysKeepThePointersRules) {
  const struct {
    const char* what;
    std::function<void(MainBall&)> before;
    bool pointerAims;  // the pointer turns the aim itself
  } cases[] = {
      {"input locked by a view", [](MainBall& b) { b.SetInputLock(true); }, false},
      {"just resumed from the pause", [](MainBall& b) { b.SetWaitingForResume(); }, false},
      {"a press of the pointer under way",
       [this](MainBall&) {
         Press({1.f, 0.f, 0.f});
       },
       true},
  };
  for (const auto& c : cases)
    for (const bool stick : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (stick ? ", the stick" : ", the arrow key"));
      ASSERT_NO_FATAL_FAILURE(StartRun());
      c.before(Main());
      const float before = Main().AimAngle();
      if (stick)
        Input::SetAimStick(-1.f);
      else
        Input::KeyDown(SDLK_LEFT);
      Frames(20);
      Input::SetAimStick(0.f);
      Input::KeyUp(SDLK_LEFT);
      Input::KeyDown(SDLK_SPACE);
      Frames(1);
      Input::KeyUp(SDLK_SPACE);
      Frames(1);
      EXPECT_TRUE(Main().CanShoot()) << "no shot";
      EXPECT_EQ(Main().Velocity(), glm::vec2(0.f));
      if (!c.pointerAims) {
        EXPECT_EQ(Main().AimAngle(), before) << "no turn";
      }
    }
}

TEST_F(Balls, TheInputLockNeverOutlivesTheRunThatSetIt) {
  const struct {
    const char* what;
    bool unlockBeforeTheEnd;  // the unlock is asked while the ball is still in play
  } cases[] = {{"unlock asked, then the run ends", true}, {"unlock asked after the run ended", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    Main().SetInputLock(true);
    if (c.unlockBeforeTheEnd) Main().GUI_DelayedInputUnlock();
    Main().OnGameOver();
    if (!c.unlockBeforeTheEnd) Main().GUI_DelayedInputUnlock();
    Frames(30);
    Main().gameObject().SetActive(true);
    Frames(2);
    ASSERT_TRUE(Main().CanShoot());
    AimAndShoot({0.f, 1.f, 0.f});
    Frames(2);
    EXPECT_FALSE(Main().CanShoot()) << "the next run shoots";
  }
}

TEST_F(Balls, EveryShotLeavesAtLeastFiveDegreesAboveTheFloorAndTheGuideShowsIt) {
  const struct {
    const char* what;
    float x, degreesAbove;  // the pointer's bearing from the ball, above its height
    float launched;         // degrees from the right
  } cases[] = {
      {"flat to the right", 2.f, 0.f, 5.f},        {"flat to the left", -2.f, 0.f, 175.f},
      {"two degrees to the right", 2.f, 2.f, 5.f}, {"two degrees to the left", -2.f, 2.f, 175.f},
      {"thirty degrees", 2.f, 30.f, 30.f},         {"straight up", 0.f, 90.f, 90.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ExactPixelGrid();
    const glm::vec3 ball = Main().GetPosition();
    const float y = ball.y + (c.x == 0.f ? 1.f : std::abs(c.x) * std::tan(glm::radians(c.degreesAbove)));
    // Flat needs the launch height exactly; the others any pixel near the bearing.
    const std::optional<glm::vec2> screen =
        c.degreesAbove == 0.f ? ScreenPointAtHeight(c.x, y, 0) : std::optional<glm::vec2>(ScreenAt({c.x, y, 0.f}));
    ASSERT_TRUE(screen.has_value());
    Input::PointerDown(*screen);
    Frames(1);
    ASSERT_TRUE(Main().aimLine->activeSelf());
    const glm::vec3 guide = Main().aimLine->transform().right();  // the guide turns with the ball
    EXPECT_NEAR(glm::degrees(std::atan2(guide.y, guide.x)), c.launched, 0.05f);
    Input::PointerUp(*screen);
    Frames(4);
    const glm::vec2 v = Main().Velocity();
    ASSERT_NE(v, glm::vec2(0.f));
    EXPECT_NEAR(glm::degrees(std::atan2(v.y, v.x)), c.launched, 0.05f);
  }
}

TEST_F(Balls, ABallUnderAFullLowestRowLandsWhenItTouchesTheFloor) {
  for (float degrees : {25.f, 90.f, 150.f}) {
    SCOPED_TRACE(std::to_string(degrees) + " degrees");
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    // The lowest row that does not end the run: the gap under it is too low for a ball's centre
    // to reach the in-play line.
    constexpr int kPoints = 1000;
    std::vector<LevelSquare*> row;
    for (int col = 0; col < Playfield::kColumns; ++col) row.push_back(&PlaceAt(SQUARE_TYPE::BRICK, col, 8, kPoints));
    ShootAtAngle(degrees);
    float highest = -10.f;
    ASSERT_TRUE(RunUntil(
        [&] {
          highest = std::max(highest, Main().GetPosition().y);
          return !Pool().IsTurnInProgress();
        },
        2.f))
        << "the turn ends without a recall";
    EXPECT_LT(highest, Playfield::kInPlayY) << "the ball never reached the in-play line";
    EXPECT_EQ(Pool().TurnsEnded(), 1);
    int hits = 0;
    for (const LevelSquare* s : row) hits += kPoints - s->GetHP();
    EXPECT_LE(hits, 2) << "it landed at its first floor contact after the launch";
  }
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

TEST(AmmoLabel, StaysInsideTheWallsAndOverTheBallElsewhere) {
  struct Case {
    float x;
    int ammo;
  };
  const Case cases[] = {{-Playfield::kHalfWidth + 0.1f, 1},
                        {-Playfield::kHalfWidth + 0.1f, 150},
                        {Playfield::kHalfWidth - 0.1f, 1000},
                        {0.f, 150},
                        {-1.5f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " x" + std::to_string(c.ammo));
    const glm::vec3 at = MainBall::AmmoLabelPosition({c.x, Playfield::kLaunchY, 0.f}, c.ammo);
    const float digits = static_cast<float>(std::to_string(c.ammo).size());
    const float half = 0.5f * (0.18f * digits + 0.14f);  // the label's half width at its size
    EXPECT_GE(at.x - half, -Playfield::kHalfWidth);
    EXPECT_LE(at.x + half, Playfield::kHalfWidth);
    EXPECT_GT(at.y, Playfield::kLaunchY);
    if (std::abs(c.x) < 2.f) {
      EXPECT_EQ(at.x, c.x) << "away from the walls it sits over the ball";
    }
  }
}

}  // namespace
}  // namespace zuno::test
