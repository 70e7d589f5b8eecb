/*
 * Drives the running game through moves, continues, pauses, quitting and relaunching, and compares
 * the board text in the stored preferences with the squares on the board. The tests start a run
 * through the fixture, set up the board or the store by hand, trigger one event and read the
 * result, often against a copy of the text taken earlier. The preferences and
 * LevelBuilder::Instance are shared by the whole process, so such a copy must be taken before the
 * event that may overwrite the store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

using BoardSave = GameTest;

// Serialises the live squares at the moment of the call, so it equals StoredBoard() as long as
// nothing has changed since the last save. It goes through LevelBuilder::Instance and therefore
// needs a started run.
std::string CurrentBoardText() {
  return PlayerPrefsManager::BuildBoardSaveString(LevelBuilder::Instance->GetActiveSquaresData());
}

TEST_F(BoardSave, AMoveIsSavedOnceAQuarterSecondAfterTheLastSquareArrives) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  const std::string before = StoredBoard();
  ASSERT_FALSE(before.empty());
  Builder().BuildRow(0);
  // A square that starts its slide 0.2 s after the others and so arrives last.
  LevelSquare& late = PlaceAt(SQUARE_TYPE::BRICK, 2, 5, 3);
  Seconds(0.2f);
  late.OnNewRowReady();

  double lastArrival = -1.0, savedAt = -1.0;
  // Gives up after 90 frames, 1.5 s at 60 frames a second; savedAt then stays at -1 and the
  // assertions after the loop fail.
  for (int frame = 0; frame < 90 && savedAt < 0.0; ++frame) {
    const bool wasSliding = AnySliding();
    Frames(1);
    // Set in the frame where the last slide ends, and put back to -1 while a square still moves.
    // When the other squares arrive, the late one keeps AnySliding() true, so their arrival is not
    // taken for the end.
    if (wasSliding) lastArrival = AnySliding() ? -1.0 : Time::time();
    if (StoredBoard() != before) savedAt = Time::time();
  }
  ASSERT_GT(lastArrival, 0.0);
  ASSERT_GT(savedAt, 0.0);
  // Both times are read after whole frames, so the gap can be off by a frame; the tolerance admits
  // 0.225 to 0.275 s.
  EXPECT_NEAR(savedAt - lastArrival, 0.25, 1.5 / 60.0);
  EXPECT_EQ(StoredBoard(), CurrentBoardText()) << "the board where it came to rest";
  // Nothing saves again until the next move.
  PlayerPrefs::SetString(PlayerPrefsManager::LEVEL_SAVE_KEY, "untouched");
  // A second save of the same board would write the same text and go unseen, hence the marker:
  // whatever is written during this second replaces it.
  Seconds(1.f);
  EXPECT_EQ(StoredBoard(), "untouched");
  EXPECT_FALSE(Builder().IsSavePending());
}

// Loses the run twice. With the continue left, the save made before the losing move has to
// survive; with it used up, the store falls back to the values of a new run. The checkpoint is
// kept in both cases.
TEST_F(BoardSave, AMoveThatEndsTheRunIsNotSaved) {
  const struct {
    const char* what;
    bool continueLeft;
  } cases[] = {{"continue offered", true}, {"run over", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    PlayerPrefsManager::StoreCheckpoint(4);
    if (!c.continueLeft) PlayerPrefsManager::OnContinueUsed();
    Builder().currentRow = 9;
    PlaceAt(SQUARE_TYPE::BRICK, 4, 8, 6);  // its next slide ends below the bottom line
    // Saved by hand so that the store holds the brick just placed; otherwise the text compared
    // after the loss would describe the board before this setup.
    Builder().SaveCurrentLevel();
    const std::string before = StoredBoard();
    ASSERT_EQ(before, CurrentBoardText());
    Builder().BuildRow(0);
    // Longer than the slide plus the quarter second a save waits after it, so a save left pending
    // by the losing move would have been written by now.
    Seconds(1.5f);
    ASSERT_EQ(CurrentState(), State::GAMEOVER);
    EXPECT_FALSE(Builder().IsSavePending());
    if (c.continueLeft) {
      EXPECT_EQ(StoredBoard(), before) << "the board as it stood before the losing move";
      // currentRow was 9 at the save and stands for the next row to build, so the newest row on
      // the board is 8.
      EXPECT_EQ(PlayerPrefsManager::GetSavedLevel(), 8);
    } else {
      EXPECT_EQ(StoredBoard(), "");
      EXPECT_EQ(PlayerPrefsManager::GetSavedLevel(), 1);
      EXPECT_EQ(PlayerPrefsManager::GetSavedBallCount(), 1);
      EXPECT_TRUE(PlayerPrefsManager::IsContinueAvailable());
      EXPECT_TRUE(Live().empty());
    }
    EXPECT_EQ(PlayerPrefsManager::GetCheckpointLevel(), 4);
  }
}

TEST_F(BoardSave, AContinueRemovesTheBricksBelowItsLineOnlyAndAddsARow) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  Place(SQUARE_TYPE::BRICK, {ColumnX(1), 0.9f}, 5);
  // These two bricks are 0.004 apart and bracket the line: the one at 0.9 goes, the one at 0.904
  // stays.
  LevelSquare& onLine = Place(SQUARE_TYPE::BRICK, {ColumnX(2), 0.904f}, 5);
  LevelSquare& high = PlaceAt(SQUARE_TYPE::BRICK, 6, 1, 5);
  PlaceAt(SQUARE_TYPE::BRICK, 0, 8, 5);
  // The ability shares row 8 with a brick that is removed, so height alone does not decide:
  // pickups stay.
  std::vector<LevelSquare*> pickups = {&PlaceAt(SQUARE_TYPE::BONUS, 3, 6), &PlaceAt(SQUARE_TYPE::STAR, 4, 7),
                                       &PlaceAt(SQUARE_TYPE::ABILITY, 5, 8, static_cast<int>(AbilityType::DEATH))};
  Handler().SetCurrentState(State::GAMEOVER);
  ASSERT_FALSE(Main().gameObject().activeSelf()) << "the offer hides the launch ball";
  const int level = Builder().GetCurrentLevel();
  Builder().OnContinue();
  Handler().OnContinue();
  // The new row sits on top, not yet moving; below it only what the continue keeps.
  std::vector<LevelSquare*> kept;
  for (LevelSquare* s : Live())
    if (s->GetPosition().y < Layout::kOrigin.y) kept.push_back(s);
  std::vector<LevelSquare*> expected = {&onLine, &high};
  expected.insert(expected.end(), pickups.begin(), pickups.end());
  // The order of Live() is not relied on: both lists are sorted by address first. The lambda takes
  // its list by value, so the originals keep their order.
  auto byAddress = [](std::vector<LevelSquare*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(byAddress(kept), byAddress(expected));
  EXPECT_EQ(Builder().GetCurrentLevel(), level + 1);
  EXPECT_EQ(CurrentState(), State::GAMEPLAY);
  EXPECT_TRUE(Main().gameObject().activeSelf());
  ASSERT_TRUE(Settle());
  EXPECT_NEAR(onLine.GetPosition().y, 0.904f - Layout::kCell, 1e-6) << "the rest slides one row";
  EXPECT_EQ(StoredBoard(), CurrentBoardText()) << "and is saved once in place";
}

TEST_F(BoardSave, ARestoredBoardBlinksAtOnceOnlyWithABrickLessThanAHundredthAboveTheDangerLine) {
  // The sum line + 0.01f is rounded, so the loops below walk float by float, down while the next
  // lower one still qualifies, then up if the sum fell short. Afterwards bound - line reaches
  // 0.01f and the float right below it does not, which gives the first two cases.
  const float line = -1.61f;
  // The lowest height the game's single-precision difference puts 0.01 or more above the line.
  float bound = line + 0.01f;
  while (std::nextafter(bound, -10.f) - line >= 0.01f) bound = std::nextafter(bound, -10.f);
  while (bound - line < 0.01f) bound = std::nextafter(bound, 10.f);
  const struct {
    const char* what;
    SQUARE_TYPE type;
    float y;
    bool blinks;
  } cases[] = {
      {"brick 0.01 above", SQUARE_TYPE::BRICK, bound, false},
      {"brick just under 0.01 above", SQUARE_TYPE::BRICK, std::nextafter(bound, -10.f), true},
      {"brick on the line", SQUARE_TYPE::BRICK, line, true},
      {"brick below the line", SQUARE_TYPE::BRICK, -2.855f, true},
      {"brick well above", SQUARE_TYPE::BRICK, -1.185f, false},
      {"bonus below the line", SQUARE_TYPE::BONUS, -2.855f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WipeStore();
    SaveSquare s;
    s.type = c.type;
    s.hp = c.type == SQUARE_TYPE::BRICK ? 9 : 0;
    s.position = {ColumnX(3), c.y, 0.f};
    // Has to come before StartRun(), which picks up this one square instead of building a first
    // row.
    PlayerPrefsManager::SaveBoard({s}, 9, 4);
    ASSERT_NO_FATAL_FAILURE(StartRun());
    auto* alert = engine().scenes().FindObjectOfType<GameOverAlert>();
    ASSERT_NE(alert, nullptr);
    // The heights above were derived from the test's own value, so they mean nothing unless the
    // alert uses exactly the same float.
    ASSERT_EQ(alert->dangerYPosition, line);
    ASSERT_EQ(Live().size(), 1u);
    // One float step separates the first two cases, so the height must pass through the save
    // without losing a bit.
    ASSERT_EQ(Live()[0]->GetPosition().y, c.y);
    EXPECT_EQ(alert->IsActive(), c.blinks);
    Seconds(0.5f);
    const float alpha = alert->spriteRenderer->color().a;
    if (c.blinks) {
      EXPECT_GT(alpha, 0.3f) << "fading in";
    } else {
      EXPECT_EQ(alpha, 0.f);
    }
  }
}

TEST_F(BoardSave, ASavedBoardComesBackExactlyWithItsLevelAndBalls) {
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ClearBoard();
  const BRICK_TYPE shapes[] = {BRICK_TYPE::SQUARE, BRICK_TYPE::NW, BRICK_TYPE::NE, BRICK_TYPE::SE, BRICK_TYPE::SW};
  const int points[] = {1, 12, 37, 250, 99999};
  for (int i = 0; i < 5; ++i) PlaceAt(SQUARE_TYPE::BRICK, i, 2 + i % 3, points[i], shapes[i]);
  // Off the grid and with more digits than a float holds, so a save that rounds positions would
  // show.
  Place(SQUARE_TYPE::BRICK, {0.123456789f, -1.23456789f}, 7);
  PlaceAt(SQUARE_TYPE::BONUS, 5, 1);
  PlaceAt(SQUARE_TYPE::STAR, 6, 4);
  for (int a = 0; a < 6; ++a) PlaceAt(SQUARE_TYPE::ABILITY, a, 6 + a % 2, a);
  Builder().currentRow = 38;
  Pool().SetBallCount(17);
  Handler().SetCurrentState(State::PAUSE);  // pausing saves the board
  const std::vector<SaveSquare> saved = Builder().GetActiveSquaresData();
  // Five shaped bricks, one off the grid, a bonus, a star and six abilities: 5 + 1 + 1 + 1 + 6 =
  // 14.
  ASSERT_EQ(saved.size(), 14u);
  Handler().SetCurrentState(State::GAMEPLAY);  // resuming keeps the board as it is
  EXPECT_EQ(Builder().GetActiveSquaresData(), saved);
  EXPECT_EQ(Builder().GetCurrentLevel(), 38);

  ASSERT_NO_FATAL_FAILURE(Boot());  // the next launch
  ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::GAMEPLAY; }, 0.5f));
  Seconds(1.f);
  const std::vector<SaveSquare> restored = Builder().GetActiveSquaresData();
  ASSERT_EQ(restored.size(), saved.size());
  // Compared index by index, so the order of the squares has to survive the relaunch too.
  for (size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE("square " + std::to_string(i));
    EXPECT_EQ(restored[i].type, saved[i].type);
    EXPECT_EQ(restored[i].hp, saved[i].hp);
    EXPECT_EQ(restored[i].abilityType, saved[i].abilityType);
    EXPECT_EQ(restored[i].position, saved[i].position) << "exactly, and not slid";
    if (saved[i].type == SQUARE_TYPE::BRICK) {
      EXPECT_EQ(restored[i].brickType, saved[i].brickType);
    }
  }
  EXPECT_EQ(Builder().GetCurrentLevel(), 38);
  EXPECT_EQ(Pool().GetAvailableAmmo(), 17);
  EXPECT_FALSE(AnySliding());
}

TEST_F(BoardSave, APickupThatCameToRestOnTheFloorIsNotSaved) {
  // The lowest row sits below the bottom line, on the floor, which takes the pickups there in the
  // next physics step; a pause in the same frame saves before that step.
  const float floorRow = Playfield::kRowRestY - 9.f * Playfield::kCell;
  for (SQUARE_TYPE type : {SQUARE_TYPE::BONUS, SQUARE_TYPE::STAR, SQUARE_TYPE::ABILITY}) {
    SCOPED_TRACE(static_cast<int>(type));
    ASSERT_NO_FATAL_FAILURE(StartRun());
    ClearBoard();
    PlaceAt(SQUARE_TYPE::BRICK, 0, 2, 5);
    Place(type, {ColumnX(3), floorRow}, 0);
    Place(type, {ColumnX(4), floorRow + Playfield::kCell}, 0);  // the row above stays
    Handler().SetCurrentState(State::PAUSE);
    const std::vector<SaveSquare>& saved = Builder().GetActiveSquaresData();
    ASSERT_EQ(saved.size(), 2u);
    // Either entry may come first, so the one that is not the brick is looked up.
    EXPECT_EQ(saved[0].type == SQUARE_TYPE::BRICK ? saved[1].type : saved[0].type, type);
    // Half a cell separates the two candidates: the pickup on the floor would be at floorRow, the
    // one that stays is a whole cell higher.
    EXPECT_GT(std::min(saved[0].position.y, saved[1].position.y), floorRow + 0.5f * Playfield::kCell);
    Handler().SetCurrentState(State::GAMEPLAY);
  }
}

TEST_F(BoardSave, QuittingSavesTheBoardOnlyBetweenTurns) {
  for (bool inVolley : {true, false}) {
    SCOPED_TRACE(inVolley ? "during a volley" : "between turns");
    ASSERT_NO_FATAL_FAILURE(FreshRun());
    const std::string before = StoredBoard();
    PlaceAt(SQUARE_TYPE::BRICK, 6, 3, 8);  // a change the last save does not hold
    if (inVolley) {
      Pool().SetBallCount(3);
      ShootAtAngle(70.f);
      Seconds(0.3f);
      // Without this the volley might already be over and the case would test quitting between
      // turns instead.
      ASSERT_TRUE(Pool().IsMainBallMoving());
    }
    engine().ApplicationQuit();
    if (inVolley) {
      EXPECT_EQ(StoredBoard(), before);
    } else {
      EXPECT_EQ(StoredBoard(), CurrentBoardText());
      // Makes sure the added brick really changes the text; if it did not, the check in the volley
      // case would prove nothing.
      EXPECT_NE(StoredBoard(), before);
    }
  }
}

}  // namespace
}  // namespace zuno::test
