#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "game/board/Brick.h"
#include "game/presentation/BrickLook.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

float Luminance(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float Distance(const Color& a, const Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

Color FaceOf(int hp) { return BrickLook::Face(Brick::ColorForHitPoints(hp), hp); }

TEST(BrickLook, LowPointsShowInThreeStepsOfBrightness) {
  // The colour of points alone changes by little from 1 to 10; the faces of the three steps
  // must be apart from each other, brighter for fewer points, and nothing changes from 7 on.
  const int step[11] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
  for (int a = 1; a <= 10; ++a)
    for (int b = a + 1; b <= 10; ++b) {
      SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
      const Color fa = FaceOf(a), fb = FaceOf(b);
      if (step[a] == step[b]) {
        EXPECT_LT(Distance(fa, fb), 0.15f);
      } else {
        EXPECT_GE(Distance(fa, fb), 0.25f);
        EXPECT_GE(Luminance(fa) - Luminance(fb), 0.05f);
      }
    }
  for (int hp : {7, 10, 11, 29, 30, 45, 60, 75, 90, 250})
    EXPECT_EQ(FaceOf(hp), Brick::ColorForHitPoints(hp)) << hp;
}

using BrickFlash = GameTest;

TEST_F(BrickFlash, AHitFlashesTheBrickBrieflyAndShowsItsNewPoints) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  ClearBoard();
  LevelSquare& target = PlaceAt(SQUARE_TYPE::BRICK, 3, 4, 5);  // straight above the launch point
  PlaceAt(SQUARE_TYPE::BRICK, 0, 0, 50);                      // keeps the board from being cleared
  Brick& brick = *target.brickChildren[static_cast<size_t>(target.brickType)];
  EXPECT_EQ(brick.spriteRenderer->color(), FaceOf(5));
  EXPECT_EQ(brick.spriteRenderer->flashAmount(), 0.f);
  Pool().SetBallCount(1);
  ShootAtAngle(90.f);
  ASSERT_TRUE(RunUntil([&] { return target.GetHP() < 5; }, 5.f));
  const float first = brick.spriteRenderer->flashAmount();
  EXPECT_GT(first, 0.3f);
  Frames(3);
  const float later = brick.spriteRenderer->flashAmount();
  EXPECT_GT(later, 0.f);
  EXPECT_LT(later, first);
  Seconds(BrickLook::kHitFlashSeconds);
  EXPECT_EQ(brick.spriteRenderer->flashAmount(), 0.f);
  // Four points are in the lighter step: the face moved with them.
  EXPECT_EQ(brick.spriteRenderer->color(), FaceOf(4));
}

}  // namespace
}  // namespace zuno::test
