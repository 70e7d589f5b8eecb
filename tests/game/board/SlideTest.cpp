/*
 * Checks the slide that moves the board down one row: how long it takes, what the colliders do
 * meanwhile, when it ends the run and which states hold it back. The tests place squares at known
 * spots, start the slide through BuildRow or by raising onNewRowReady, and then step the game by
 * frames or seconds. Positions are noted before time passes and compared afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "game/board/Ability.h"
#include "game/board/BonusBall.h"
#include "game/board/Brick.h"
#include "game/board/Star.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

using Slide = GameTest;

// A square reaches its collider through the child for its type, and a brick has one child per
// shape, chosen by brickType. NONE gives null, and the test below dereferences the result
// unchecked, so pass squares that have a type.
const Collider2D* ColliderOf(const LevelSquare& s) {
  switch (s.GetSquareType()) {
    case SQUARE_TYPE::BRICK: return s.brickChildren[static_cast<size_t>(s.brickType)]->boxCollider;
    case SQUARE_TYPE::BONUS: return s.bonusChild->circleCollider;
    case SQUARE_TYPE::STAR: return s.starChild->circleCollider;
    case SQUARE_TYPE::ABILITY: return s.abilityChild->circleCollider;
    case SQUARE_TYPE::NONE: break;
  }
  return nullptr;
}

// A start height from which one slide ends exactly on `end` in the game's float arithmetic.
float StartFor(float end) {
  // Adding a cell and taking it away again can round, so the first guess may miss `end` by a tiny
  // step. The loop moves the start to the neighbouring float, up or down, until the subtraction
  // gives `end` exactly, for at most 64 steps.
  float start = end + app::Layout::kCell;
  for (int i = 0; i < 64 && start + -app::Layout::kCell != end; ++i)
    start = std::nextafter(start, start + -app::Layout::kCell < end ? 100.f : -100.f);
  return start;
}

TEST_F(Slide, EverySquareSlidesOneRowInHalfASecondWithItsColliderOffMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PlaceAt(SQUARE_TYPE::BRICK, 1, 2, 5);
  PlaceAt(SQUARE_TYPE::BRICK, 5, 4, 3, BRICK_TYPE::SE);
  PlaceAt(SQUARE_TYPE::BONUS, 2, 2);
  PlaceAt(SQUARE_TYPE::STAR, 3, 2);
  PlaceAt(SQUARE_TYPE::ABILITY, 4, 2, static_cast<int>(AbilityType::SPRING));
  Builder().BuildRow(0);  // the end of a turn: a new row on top, everything slides
  struct Watched {
    LevelSquare* square;
    float from;
  };
  std::vector<Watched> squares;
  // Heights are noted after BuildRow but before any frame runs, so each is the point where that
  // square's slide begins, the new row's squares included.
  for (LevelSquare* s : Live()) squares.push_back({s, s->GetPosition().y});
  ASSERT_GE(squares.size(), 6u);

  // Halfway through, each square must lie strictly between its old row and the next one. The later
  // checks close in on the end of the slide: still moving after 15 + 13 = 28 frames, in place
  // after 32.
  Frames(15);
  for (const auto& w : squares) {
    SCOPED_TRACE("square from " + std::to_string(w.from));
    EXPECT_TRUE(w.square->IsSliding());
    EXPECT_LT(w.square->GetPosition().y, w.from);
    EXPECT_GT(w.square->GetPosition().y, w.from - Layout::kCell);
    EXPECT_FALSE(ColliderOf(*w.square)->enabled());
  }
  Frames(13);  // 28 frames: not yet
  for (const auto& w : squares) EXPECT_TRUE(w.square->IsSliding());
  Frames(4);  // 32 frames: every square is in place
  for (const auto& w : squares) {
    SCOPED_TRACE("square from " + std::to_string(w.from));
    EXPECT_FALSE(w.square->IsSliding());
    EXPECT_NEAR(w.square->GetPosition().y, w.from - Layout::kCell, 1e-6);
    EXPECT_TRUE(ColliderOf(*w.square)->enabled());
  }
  EXPECT_EQ(CurrentState(), State::GAMEPLAY);
}

TEST_F(Slide, OnlyALiveBrickEndingBelowTheBottomLineEndsTheRun) {
  // The line itself is at -3.0: a brick ending exactly there plays on, while one ending 0.0001
  // lower ends the run. Bonus and star go past it without effect.
  const struct {
    SQUARE_TYPE type;
    float end;
    State expected;
  } cases[] = {
      {SQUARE_TYPE::BRICK, -3.0f, State::GAMEPLAY},
      {SQUARE_TYPE::BRICK, -3.0001f, State::GAMEOVER},
      {SQUARE_TYPE::BONUS, -3.0001f, State::GAMEPLAY},
      {SQUARE_TYPE::STAR, -3.0001f, State::GAMEPLAY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(static_cast<int>(c.type)) + " ending at " + std::to_string(c.end));
    // Each case needs its own run, because the case before may have ended in GAMEOVER.
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    ClearBoard();
    LevelSquare& s = Place(c.type, {ColumnX(3), StartFor(c.end)}, 4);
    Builder().BuildRow(0);
    Seconds(0.6f);
    // Exact equality is intended. If rounding put the brick a hair below -3.0, the first case
    // would end the run and test the wrong side of the line.
    ASSERT_EQ(s.GetPosition().y, c.end);
    EXPECT_EQ(CurrentState(), c.expected);
    // With the continue still available the board is left as it is and the launch ball hides.
    EXPECT_TRUE(s.IsActive());
    EXPECT_EQ(Main().gameObject().activeSelf(), c.expected == State::GAMEPLAY);
  }
}

TEST_F(Slide, InChallengeStatesANewRowMovesNothingAndTheDangerLineIsNotRead) {
  // GAMEPLAY comes last as the counter-check: with the same board and the same event the squares
  // do move and the alert does show, so the stillness in the challenge states is not an accident
  // of the setup.
  const State states[] = {State::CHALLENGE, State::CHALLENGE_GAMEOVER, State::CHALLENGE_NOMOVES, State::GAMEPLAY};
  for (State state : states) {
    SCOPED_TRACE(std::string(StateName(state)));
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    LevelSquare& low = PlaceAt(SQUARE_TYPE::BRICK, 2, 7, 3);  // below the danger line
    PlaceAt(SQUARE_TYPE::ABILITY, 4, 5, static_cast<int>(AbilityType::HORIZONTAL));
    std::vector<std::pair<LevelSquare*, glm::vec3>> before;
    for (LevelSquare* s : Live()) before.emplace_back(s, s->GetPosition());
    Handler().SetCurrentState(state);
    // Raised directly rather than through BuildRow, which keeps the test to what the listeners do
    // in each state.
    Builder().onNewRowReady.Raise();
    const bool moves = state == State::GAMEPLAY;
    GameOverAlert* alert = engine().scenes().FindObjectOfType<GameOverAlert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->IsActive(), moves);
    Seconds(1.f);
    for (const auto& [s, p] : before) EXPECT_EQ(s->GetPosition() == p, !moves);
    EXPECT_TRUE(low.IsActive());
  }
}

TEST_F(Slide, AChallengeTurnEndBuildsNothingButRearmsTheLaunchBallFirst) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  Handler().SetCurrentState(State::CHALLENGE);
  const int level = Builder().GetCurrentLevel();
  const size_t squares = Live().size();
  // Both listeners write to one list, so it records the order of the events as well as their
  // number. No frame runs before the check, so both must be raised inside BuildRow itself.
  std::vector<std::string> heard;
  Builder().onSquareInPlace.Subscribe([&] { heard.push_back("in place"); });
  Builder().onNewRowReady.Subscribe([&] { heard.push_back("new row"); });
  Builder().BuildRow(0);
  EXPECT_EQ(heard, (std::vector<std::string>{"in place", "new row"}));
  EXPECT_EQ(Builder().GetCurrentLevel(), level);
  EXPECT_EQ(Live().size(), squares);
}

}  // namespace
}  // namespace zuno::test
