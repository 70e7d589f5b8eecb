#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/board/Brick.h"
#include "game/board/BrickLook.h"
#include "game/save/PlayerPrefsManager.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

float Distance(const Color& a, const Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Hue in degrees of an opaque colour.
float Hue(const Color& c) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  if (d <= 1e-6f) return 0.f;
  float h = mx == c.r ? std::fmod((c.g - c.b) / d, 6.f) : mx == c.g ? (c.b - c.r) / d + 2.f : (c.r - c.g) / d + 4.f;
  h *= 60.f;
  return h < 0.f ? h + 360.f : h;
}

Color Standard(int hp) { return BrickLook::Face(Brick::ColorForPoints(BrickLook::HueInput(hp)), hp); }

TEST(BrickLook, LowPointsDifferFromTheirNeighboursAlongThePointsHues) {
  for (int hp = 1; hp <= 9; ++hp) {
    SCOPED_TRACE(hp);
    // The colour of points alone moves by 0.03 a point here: the faces are far further apart.
    EXPECT_GE(Distance(Standard(hp), Standard(hp + 1)), 0.08f);
    EXPECT_GT(Standard(hp).RelativeLuminance(), Standard(hp + 1).RelativeLuminance()) << "fewer points, lighter";
  }
  float last = 0.f;
  for (int hp = 1; hp <= 120; ++hp) {
    SCOPED_TRACE(hp);
    const float at = BrickLook::HueInput(hp);
    EXPECT_GT(at, last) << "the progression keeps its order";
    last = at;
    // Lifting and darkening keep the hue of the points' colour.
    const Color points = Brick::ColorForPoints(at);
    if (hp < 10 || hp > 90) continue;  // lifted yellows and clamped blues: hue of a near-grey or fixed
    EXPECT_NEAR(Hue(Standard(hp)), Hue(points), 1.5f);
  }
  for (int hp : {30, 31, 45, 60, 75, 90, 250}) EXPECT_EQ(BrickLook::HueInput(hp), static_cast<float>(hp));
}

TEST(BrickLook, EveryNumberStandsOutOnItsFaceInBothPalettes) {
  for (int hp = 1; hp <= 300; ++hp) {
    SCOPED_TRACE(hp);
    for (const Color face : {Standard(hp), BrickLook::HighContrastFace(hp)})
      EXPECT_GE(ContrastRatio(BrickLook::Number(face), face), BrickLook::kNumberContrast);
  }
  // The high-contrast palette's low values differ at a glance in colour and lightness.
  for (int hp = 1; hp < 8; ++hp) {
    SCOPED_TRACE(hp);
    const Color a = BrickLook::HighContrastFace(hp), b = BrickLook::HighContrastFace(hp + 1);
    EXPECT_GE(Distance(a, b), 0.25f);
    EXPECT_GE(ContrastRatio(a, b), 1.4f);
  }
}

using BrickFlash = GameTest;

TEST_F(BrickFlash, AHitFlashesTheBrickBrieflyAndShowsItsNewPoints) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  ClearBoard();
  LevelSquare& target = PlaceAt(SQUARE_TYPE::BRICK, 3, 4, 5);  // straight above the launch point
  PlaceAt(SQUARE_TYPE::BRICK, 0, 0, 50);                      // keeps the board from being cleared
  Brick& brick = *target.brickChildren[static_cast<size_t>(target.brickType)];
  EXPECT_EQ(brick.spriteRenderer->color(), Standard(5));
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
  // The face moved with the points.
  EXPECT_EQ(brick.spriteRenderer->color(), Standard(4));
}

using BrickPalette = GameTest;

// The setting is stored, recolours the bricks already on the board at once, and is there at the
// next launch.
TEST_F(BrickPalette, TheHighContrastSettingRecoloursTheBoardAndIsKept) {
  ASSERT_NO_FATAL_FAILURE(FreshRun());
  ClearBoard();
  LevelSquare& square = PlaceAt(SQUARE_TYPE::BRICK, 3, 4, 2);
  Brick& brick = *square.brickChildren[static_cast<size_t>(square.brickType)];
  EXPECT_EQ(brick.spriteRenderer->color(), Standard(2));
  PlayerPrefsManager::SetHighContrastBricks(true);
  EXPECT_EQ(brick.spriteRenderer->color(), BrickLook::HighContrastFace(2));
  EXPECT_EQ(brick.lbl_hp->color(), BrickLook::Number(BrickLook::HighContrastFace(2)));
  Boot();
  EXPECT_TRUE(PlayerPrefsManager::HighContrastBricks());
  EXPECT_EQ(Brick::FaceColor(2), BrickLook::HighContrastFace(2));
}

}  // namespace
}  // namespace zuno::test
