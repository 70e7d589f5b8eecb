#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/core/Playfield.h"
#include "tools/levels/PlayerModel.h"

namespace zuno::tools {
namespace {

glm::vec2 Cell(int column, int row) {
  return {Playfield::kOrigin.x + Playfield::kCell * static_cast<float>(column),
          Playfield::kOrigin.y - Playfield::kCell - Playfield::kCell * static_cast<float>(row)};
}

SeenSquare Brick(int column, int row) { return {Cell(column, row), SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, 3}; }
SeenSquare Ability(int column, int row, AbilityType type) {
  return {Cell(column, row), SQUARE_TYPE::ABILITY, BRICK_TYPE::SQUARE, static_cast<int>(type), 0};
}

float AimAt(glm::vec2 from, glm::vec2 to) {
  return std::atan2(to.y - from.y, to.x - from.x) * 180.f / 3.14159265f;
}

const AimIdea* Near(const std::vector<AimIdea>& ideas, float degrees, AimIdea::Kind kind) {
  for (const AimIdea& i : ideas)
    if (i.kind == kind && std::fabs(i.degrees - degrees) < 0.01f) return &i;
  return nullptr;
}

TEST(PlayerModelTest, AimsAtWhatTheBallCanReach) {
  Sight sight;
  sight.launch = {0.f, Playfield::kLaunchY};
  // Column 3 holds a brick in row 4 and one hidden behind it in row 1; a split in column 5 and a
  // death square in column 1.
  sight.squares = {Brick(3, 4), Brick(3, 1), Ability(5, 3, AbilityType::SPLIT), Ability(1, 3, AbilityType::DEATH)};
  const auto ideas = AimIdeas(sight);

  EXPECT_TRUE(Near(ideas, 90.f, AimIdea::Kind::Brick)) << "straight at the front brick";
  const AimIdea* split = Near(ideas, AimAt(sight.launch, Cell(5, 3)), AimIdea::Kind::Pickup);
  ASSERT_TRUE(split) << "straight at the split";
  EXPECT_EQ(split->weight, 2.f);
  EXPECT_FALSE(Near(ideas, AimAt(sight.launch, Cell(1, 3)), AimIdea::Kind::Pickup)) << "nobody aims at death";
  // The hidden brick is only reached off a wall.
  EXPECT_EQ(std::count_if(ideas.begin(), ideas.end(),
                          [&](const AimIdea& i) {
                            return i.kind == AimIdea::Kind::Brick && std::fabs(i.degrees - 90.f) < 0.01f;
                          }),
            1);
  const float wall = Playfield::kHalfWidth - Playfield::kBallRadius;
  const glm::vec2 hidden = Cell(3, 1);
  EXPECT_TRUE(Near(ideas, AimAt(sight.launch, {2.f * wall - hidden.x, hidden.y}), AimIdea::Kind::Bank));
  EXPECT_TRUE(Near(ideas, AimAt(sight.launch, {-2.f * wall - hidden.x, hidden.y}), AimIdea::Kind::Bank));
  // Up the free top cells, but not up column 3, which its bricks close.
  EXPECT_TRUE(Near(ideas, AimAt(sight.launch, Cell(0, 0)), AimIdea::Kind::Lane));
  EXPECT_FALSE(Near(ideas, 90.f, AimIdea::Kind::Lane));
  for (const AimIdea& i : ideas) {
    EXPECT_GE(i.degrees, 10.f);
    EXPECT_LE(i.degrees, 170.f);
  }
}

TEST(PlayerModelTest, ShotsSpreadAroundTheChosenAimAndComeLate) {
  Sight sight;
  sight.launch = {0.f, Playfield::kLaunchY};
  sight.squares = {Brick(3, 4)};
  // One brick straight up and the free lanes: aims near 90 are the brick.
  PlayerModel a(7), b(7);
  std::vector<float> errors;
  int late[PlayerModel::kMostLateFrames + 1] = {};
  for (int i = 0; i < 4000; ++i) {
    const Shot s = a.Choose(sight);
    const Shot t = b.Choose(sight);
    ASSERT_EQ(s.degrees, t.degrees) << "the same seed plays the same attempt";
    ASSERT_GE(s.lateFrames, 0);
    ASSERT_LE(s.lateFrames, PlayerModel::kMostLateFrames);
    ++late[s.lateFrames];
    if (std::fabs(s.degrees - 90.f) < 5.f) errors.push_back(s.degrees - 90.f);
  }
  ASSERT_GT(errors.size(), 500u);
  double sum = 0, squares = 0;
  for (float e : errors) {
    sum += e;
    squares += static_cast<double>(e) * e;
  }
  const double mean = sum / static_cast<double>(errors.size());
  const double spread = std::sqrt(squares / static_cast<double>(errors.size()) - mean * mean);
  EXPECT_NEAR(mean, 0.0, 0.1);
  EXPECT_NEAR(spread, PlayerModel::kAimError, 0.1);
  for (int n : late) EXPECT_GT(n, 400) << "every lateness occurs";
}

TEST(PlayerModelTest, StarGoalsFollowTheModelsWins) {
  // 100 attempts: 20 won on the first shot, 30 on the second, 20 on the third, 10 on the fourth,
  // 20 not won.
  std::vector<int> shots;
  for (auto [shot, count] : {std::pair{1, 20}, {2, 30}, {3, 20}, {4, 10}, {0, 20}}) shots.insert(shots.end(), count, shot);

  const struct {
    int tries, fewest;
    bool found;
    int second, third;
  } cases[] = {
      // 5 tries: three stars for a first-shot win (25% of the wins), two for the second (62.5%).
      {5, 1, true, 4, 5},
      // 4 tries: the same shares, the thresholds one lower.
      {4, 1, true, 3, 4},
      // 3 tries: the win on the fourth shot does not count, and the only split is 2 and 3.
      {3, 1, true, 2, 3},
      // The recorded solution needs two shots: the third star cannot ask for fewer.
      {5, 2, true, 3, 4},
      // Fewer than three tries leave no room for three ratings.
      {2, 1, false, 0, 0},
  };
  for (const auto& c : cases) {
    const StarGoals g = ChooseStarGoals(shots, c.tries, c.fewest);
    EXPECT_EQ(g.found, c.found) << c.tries;
    if (!c.found) continue;
    EXPECT_EQ(g.second, c.second) << c.tries << " tries, " << c.fewest;
    EXPECT_EQ(g.third, c.third) << c.tries << " tries, " << c.fewest;
    EXPECT_GE(g.second, 2) << "a last-try win earns one star";
    EXPECT_LT(g.second, g.third);
    EXPECT_LE(g.third, c.tries);
  }
  EXPECT_FALSE(ChooseStarGoals(std::vector<int>(50, 0), 5).found) << "never won";

  EXPECT_EQ(StarsFor(5, 4, 5), 3);
  EXPECT_EQ(StarsFor(4, 4, 5), 2);
  EXPECT_EQ(StarsFor(1, 2, 3), 1);
}

}  // namespace
}  // namespace zuno::tools
