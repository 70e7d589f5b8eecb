/*
 * Checks the saved player state by calling the static functions of PlayerPrefsManager against a
 * real store file. Those calls find the store through the runtime the fixture builds, so a runtime
 * has to be alive while a test body runs. A typical test writes through the manager, calls Reopen
 * so that the next read comes from disk, then compares the getters or the raw PlayerPrefs keys.
 * Bad data is planted under the manager, either as raw values in PlayerPrefs or as text handed to
 * ParseBoardSaveString, and a LogCapture opened just before the read counts what is reported. The
 * later tests also watch the file through a second SQLite connection, to see related values change
 * together.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/Playfield.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;
using PPM = PlayerPrefsManager;

// Each test gets its own folder and runtime, so no key written by one test can be read by another.
class PlayerPrefsManagerTest : public ::testing::Test {
 protected:
  // The order matters: the folder has to exist before the runtime opens its store in it.
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // not a literal.
    std::string pattern = (fs::temp_directory_path() / "zuno-prefs-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    RuntimeOptions o;
    o.persistentDataPath = dir;
    runtime = std::make_unique<Runtime>(o);  // opens the store in the fresh folder
    // Only the address is handed over; the fixture goes on owning the object.
    runtime->Provide(&announced);            // what a game runtime keeps for the stars' notifications
  }
  // The runtime goes first, so that the store is closed before its folder is deleted.
  void TearDown() override {
    runtime.reset();
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Later reads come from the file, not from anything kept in memory.
  void Reopen() { PlayerPrefs::Close(); }

  fs::path dir;
  // Members are destroyed in reverse order of declaration, so this must stay declared above
  // runtime even though TearDown normally resets the runtime earlier.
  PlayerPrefsManager::Notifications announced;  // outlives the runtime that serves it
  std::unique_ptr<Runtime> runtime;
};

// Builds the stored spelling of the skin flags: {1, 0, 1} gives "1%0%1". The separator stands only
// between entries, so there is none at either end.
std::string Joined(const std::vector<int>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s += '%';
    s += std::to_string(v[i]);
  }
  return s;
}

// The upper end is left out: Range(1, 20) holds the nineteen values 1 to 19, which are the skins
// locked on a fresh install.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

// The getters run while the table is being built, so by the time the loop compares them every read
// has been made. The last check can therefore prove that reading a default does not store it.
TEST_F(PlayerPrefsManagerTest, AFreshInstallReadsTheDefaults) {
  // Twenty flags, one for each skin, with only skin 0 unlocked from the start.
  std::vector<int> skins(20, 0);
  skins[0] = 1;
  const struct {
    const char* what;
    int actual;
    int expected;
  } rows[] = {
      {"level record", PPM::GetLevelRecord(), 1},
      {"stars", PPM::GetPlayerStarStock(), 0},
      {"board save present", PPM::IsSavePresent(), 0},
      {"saved squares", static_cast<int>(PPM::GetSavedSquares().size()), 0},
      {"saved level", PPM::GetSavedLevel(), 1},
      {"saved balls", PPM::GetSavedBallCount(), 1},
      {"checkpoint", PPM::GetCheckpointLevel(), 0},
      {"continue available", PPM::IsContinueAvailable(), 1},
      {"unlocked skins", PPM::GetUnlockedSkins() == skins, 1},
      {"locked skins", PPM::GetLockedSkins() == Range(1, 20), 1},
      {"selected skin", PPM::GetSelectedSkinIndex(), 0},
      {"game overs", PPM::GetGameOverCount(), 0},
      {"language", PPM::GetLang(), 0},
      {"language chosen", PPM::HasSelectedLanguage(), 0},
      {"age and terms signed", PPM::HasSignedCoppa(), 0},
      {"data protection signed", PPM::HasSignedGDPR(), 0},
      {"sound on", PPM::IsAudioEnabled(), 1},
  };
  for (const auto& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
  EXPECT_FALSE(PlayerPrefs::HasKey(PPM::LEVEL_RECORD_KEY)) << "reading writes nothing";
}

// Calls each setter, reopens the store, and then looks under the literal key names. Spelling the
// keys out here means that renaming one in the game, which would orphan the values players already
// have, fails this test.
TEST_F(PlayerPrefsManagerTest, EveryWriteLandsUnderItsKeyAndSurvivesAReopen) {
  // SaveLevel is the odd row: it stores one less than it is given, so 9 lands as 8. The continue
  // goes from available to 0, and the first audio toggle turns the default 1 into 0.
  const struct {
    const char* key;
    // Held as a callable so that building the table writes nothing; the writes happen in the loop
    // below.
    std::function<void()> write;
    int expected;
  } rows[] = {
      {"LEVEL_RECORD_KEY", [] { PPM::CheckNewLevelRecord(17); }, 17},
      {"STARS_STOCK_KEY", [] { PPM::SetPlayerStarStock(35); }, 35},
      {"CURRENT_LEVEL_KEY", [] { PPM::SaveLevel(9); }, 8},
      {"BALL_COUNT_KEY", [] { PPM::SetBallCount(12); }, 12},
      {"CHECKPOINT_LEVEL_KEY", [] { PPM::StoreCheckpoint(30); }, 30},
      {"CONTINUE_STOCK_KEY", [] { PPM::OnContinueUsed(); }, 0},
      {"SELECTED_SKIN_KEY", [] { PPM::SetSelectedSkin(4); }, 4},
      {"GAMEOVER_COUNT_KEY", [] { PPM::IncrementGameOverCount(); }, 1},
      {"LANGUAGE_KEY", [] { PPM::SetLang(3); }, 3},
      {"SELECTED_LANGUAGE_KEY", [] { PPM::SetSelectedLanguage(); }, 1},
      {"SHOWED_COPPA_KEY", [] { PPM::SetSignedCoppa(); }, 1},
      {"SHOWED_GDPR_KEY", [] { PPM::SetSignedGDPR(); }, 1},
      {"AUDIO_ENABLED_KEY", [] { PPM::ToggleAudio(); }, 0},
  };
  for (const auto& r : rows) r.write();
  Reopen();
  // The fallback -99 is no row's expected value, so a missing key cannot pass for a stored one.
  for (const auto& r : rows) EXPECT_EQ(PlayerPrefs::GetInt(r.key, -99), r.expected) << r.key;
  EXPECT_EQ(PPM::GetLevelRecord(), 17);
  EXPECT_FALSE(PPM::IsContinueAvailable());
  EXPECT_TRUE(PPM::HasSelectedLanguage() && PPM::HasSignedCoppa() && PPM::HasSignedGDPR());
}

// Fixes the exact text of a saved board, takes a board through the file and back, and then checks
// which values a game over resets and which it keeps.
TEST_F(PlayerPrefsManagerTest, TheBoardSaveStringHasOneCompactRecordPerSquare) {
  // The fields are points, square type, brick shape, ability (-1 for none) and position.
  const SaveSquare brick{12, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {-2.5f, 0.825f, 0.f}};
  // The text has no spaces, the members come in a fixed order, and a whole number keeps its
  // fraction, as in 0.0.
  EXPECT_EQ(PPM::BuildBoardSaveString({brick}),
            R"({"hp":12,"type":1,"brickType":0,"abilityType":-1,"position":{"x":-2.5,"y":0.825,"z":0.0}}@)");
  EXPECT_EQ(PPM::BuildBoardSaveString({}), "");

  // The three squares stand on different cells, because GetSavedSquares refuses a second square on
  // a cell already taken.
  const std::vector<SaveSquare> board = {
      brick,
      {0, SQUARE_TYPE::ABILITY, BRICK_TYPE::NE, 3, {0.835f, 2.495f, 0.f}},
      {0, SQUARE_TYPE::STAR, BRICK_TYPE::SW, -1, {2.505f, -1.68f, 0.f}},
  };
  PPM::SaveBoard(board, 23, 19);
  Reopen();
  const std::string stored = PlayerPrefs::GetString(PPM::LEVEL_SAVE_KEY);
  // The separator ends a record rather than joining two, so three squares give three of them and
  // the text finishes with one.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '@'), 3);
  EXPECT_EQ(stored.back(), '@');
  EXPECT_EQ(stored.find(' '), std::string::npos);
  EXPECT_TRUE(PPM::IsSavePresent());
  EXPECT_EQ(PPM::GetSavedSquares(), board);
  // SaveBoard keeps the level as given, 23 for 23, unlike SaveLevel, which stores one less.
  EXPECT_EQ(PPM::GetSavedLevel(), 23);
  EXPECT_EQ(PPM::GetSavedBallCount(), 19);

  // A game over clears the run and keeps what belongs to the player.
  PPM::StoreCheckpoint(20);
  PPM::CheckNewLevelRecord(23);
  PPM::SetPlayerStarStock(50);
  // Uses the continue up first. It is available by default, so otherwise the later check could not
  // tell that the game over gave it back.
  PPM::OnContinueUsed();
  PPM::OnGameOver();
  Reopen();
  EXPECT_FALSE(PPM::IsSavePresent());
  EXPECT_TRUE(PPM::GetSavedSquares().empty());
  EXPECT_EQ(PPM::GetSavedLevel(), 1);
  EXPECT_EQ(PPM::GetSavedBallCount(), 1);
  EXPECT_TRUE(PPM::IsContinueAvailable());
  EXPECT_EQ(PPM::GetCheckpointLevel(), 20);
  EXPECT_EQ(PPM::GetLevelRecord(), 23);
  EXPECT_EQ(PPM::GetPlayerStarStock(), 50);
}

// Takes floats that are hard to print through text and back. It uses the parser directly because
// GetSavedSquares also checks placement, and values such as the largest float lie far off the
// board.
TEST_F(PlayerPrefsManagerTest, PositionsReadBackToTheSameFloatBitForBit) {
  const float awkward[] = {0.1f,
                           1.f / 3.f,
                           -0.f,
                           0.825f,
                           std::nextafter(0.825f, 1.f),
                           -3.53f,
                           16777217.f,
                           1e-7f,
                           123456.789f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::epsilon()};
  std::vector<SaveSquare> board;
  // Each value is tried as itself, negated and halved. Negating 0.1 and halving the largest float
  // give further bit patterns, and halving the smallest denormal rounds to zero.
  for (float f : awkward) board.push_back({1, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {f, -f, f * 0.5f}});
  const std::vector<SaveSquare> back = PPM::ParseBoardSaveString(PPM::BuildBoardSaveString(board));
  ASSERT_EQ(back.size(), board.size());
  // The bits are compared rather than the floats, since -0.f == 0.f would hide a lost sign.
  for (size_t i = 0; i < board.size(); ++i)
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(std::bit_cast<uint32_t>(back[i].position[axis]), std::bit_cast<uint32_t>(board[i].position[axis]))
          << "value " << awkward[i] << " axis " << axis;
}

// Mixes two good records with broken ones and expects the parser to carry on at the next separator
// each time. The good ones are the first and the fifth, so a reader that stopped at the first
// error would return one square instead of two.
TEST_F(PlayerPrefsManagerTest, ABadBoardRecordIsSkippedAndTheRestRestored) {
  const std::string text = R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":2.0,"z":0.0}}@)"
                           R"({"hp":4,"type":1,)"
                           "@"
                           R"({"hp":"five","type":1}@)"
                           R"([1,2]@)"
                           R"({"position":{"z":0,"y":-1.25,"x":0.835},"type":2,"extra":[true],"brickType":4}@)"
                           // Values outside the enumerations would index past a square's children.
                           R"({"hp":2,"type":1,"brickType":9,"abilityType":-1}@)"
                           R"({"hp":0,"type":7,"brickType":0,"abilityType":-1}@)"
                           R"({"hp":0,"type":0,"brickType":0,"abilityType":-1}@)"
                           R"({"hp":0,"type":4,"brickType":0,"abilityType":6}@)"
                           R"({"hp":9})";  // after the last separator: not a record
  // Opened just before the parse, so only the parser's own warnings are counted.
  LogCapture log;
  const std::vector<SaveSquare> squares = PPM::ParseBoardSaveString(text);
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0], (SaveSquare{3, SQUARE_TYPE::BRICK, BRICK_TYPE::NE, -1, {1.5f, 2.f, 0.f}}));
  // Members are matched by name; absent ones keep their defaults.
  EXPECT_EQ(squares[1], (SaveSquare{0, SQUARE_TYPE::BONUS, BRICK_TYPE::SW, -1, {0.835f, -1.25f, 0.f}}));
  // One warning for each refused record: the cut-off one, the text in place of a number, the
  // array, the brick shape 9, the types 7 and 0, and the ability 6. The piece after the last
  // separator is dropped without a warning.
  EXPECT_EQ(log.Count(LogLevel::Warning), 7u);
}

// The game's own spelling of a record is read without the JSON parser; any other spelling
// goes to it, so a number or a layout the JSON rules refuse is refused in every spelling alike.
TEST_F(PlayerPrefsManagerTest, ARecordReadsTheSameInEverySpellingTheJsonRulesAllow) {
  // The square that the accepted spellings below have to produce.
  const SaveSquare brick{3, SQUARE_TYPE::BRICK, BRICK_TYPE::NE, -1, {1.5f, -2.25f, 0.f}};
  const std::string own = PPM::BuildBoardSaveString({brick});
  // Pins the game's own spelling, because the first case and the malformed ones are variations on
  // exactly this text. If the writer changes, those cases have to change with it.
  ASSERT_EQ(own, R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}}@)");
  // The text stands without its closing separator, which the loop adds; read tells whether a
  // square is expected back.
  struct Case {
    const char* text;
    bool read;
  };
  // The accepted rows vary spaces, member order and number form: 15E-1 is 1.5 and -225e-2 is
  // -2.25. Among the refused ones, 2147483648 is one more than a 32-bit signed integer holds. The
  // pair with hp 0 differs by a single space, which makes the second another spelling of the same
  // record, and both have to be refused.
  const Case cases[] = {
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", true},
      {R"({ "hp": 3, "type": 1, "brickType": 2, "abilityType": -1, "position": {"x": 1.5, "y": -2.25, "z": 0}})", true},
      {R"({"position":{"z":0.0,"y":-225e-2,"x":15E-1},"abilityType":-1,"brickType":2,"type":1,"hp":3})", true},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":-0.0}})", true},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.50,"y":-2.250,"z":0e5}})", true},
      // Numbers that JSON does not have, in the places of the game's own spelling.
      {R"({"hp":03,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":+3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":.5,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":01.5,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1e,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":inf,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":nan,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":0x1p1,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}}})", false},
      {R"({"hp":2147483648,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", false},
      // Read, then refused by the checks on its kinds, in either spelling.
      {R"({"hp":0,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":0 ,"type":1,"brickType":2,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", false},
      {R"({"hp":3,"type":1,"brickType":5,"abilityType":-1,"position":{"x":1.5,"y":-2.25,"z":0.0}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    const std::vector<SaveSquare> back = PPM::ParseBoardSaveString(std::string(c.text) + "@");
    if (c.read) {
      ASSERT_EQ(back.size(), 1u);
      EXPECT_EQ(back[0].hp, brick.hp);
      EXPECT_EQ(back[0].type, brick.type);
      EXPECT_EQ(back[0].brickType, brick.brickType);
      EXPECT_EQ(back[0].position.x, brick.position.x);
      EXPECT_EQ(back[0].position.y, brick.position.y);
      // A float comparison takes -0.0 as equal to 0, which the row with a negative zero relies on.
      EXPECT_EQ(back[0].position.z, 0.f);
    } else {
      EXPECT_TRUE(back.empty());
      // Exactly one warning however the record was read, so a record refused on one route and
      // tried again on the other must not be reported twice.
      EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
  }
  // The buffer form fills what it is given, after clearing it.
  std::vector<SaveSquare> into{brick, brick};
  // The vector already holds two squares, so a parser that appended would leave four. Both records
  // name the same spot and both are kept, since the one-square-per-cell rule is not applied by the
  // parser.
  PPM::ParseBoardSaveString(own + own, into);
  EXPECT_EQ(into, (std::vector<SaveSquare>{brick, brick}));
  // Text without records still empties the vector, so squares from an earlier read cannot linger.
  PPM::ParseBoardSaveString("", into);
  EXPECT_TRUE(into.empty());
}

// Covers the flags string of the skins: how it is first written, how a short one is padded, and
// which strings or indices make a change fail without touching what is stored.
TEST_F(PlayerPrefsManagerTest, SkinArrayString) {
  std::vector<int> expected(20, 0);
  expected[0] = expected[5] = 1;
  // With nothing stored the change starts from the default flags, and all twenty entries are
  // written, not only the one that changed.
  PPM::UnlockSkinByIndex(5);
  EXPECT_EQ(PlayerPrefs::GetString(PPM::SKIN_ARRAY_SAVE_KEY), Joined(expected));
  // Twenty skins less the two unlocked, 0 and 5.
  EXPECT_EQ(PPM::GetLockedSkins().size(), 18u);

  // Dropping the key brings back the defaults, so skin 5 is locked again in the next result.
  // Locking skin 19, locked already, still writes the whole string.
  PlayerPrefs::DeleteKey(PPM::SKIN_ARRAY_SAVE_KEY);
  PPM::LockSkinByIndex(19);
  expected[5] = 0;
  EXPECT_EQ(PlayerPrefs::GetString(PPM::SKIN_ARRAY_SAVE_KEY), Joined(expected));

  // Short strings are padded; the stored form is rewritten only by a change.
  PlayerPrefs::SetString(PPM::SKIN_ARRAY_SAVE_KEY, "1%1");
  // "1%1" counts as skins 0 and 1 unlocked, with the eighteen missing entries taken as 0.
  EXPECT_EQ(PPM::GetLockedSkins(), Range(2, 20));

  // Failures leave the stored string exactly as it was.
  const struct {
    const char* stored;
    int index;
  } failures[] = {
      {"1%0%0", 20},
      {"1%0%0", -1},
      {"1%x%0", 2},
      {"1%%0", 2},
      {"", 2},
      {"1%0%0 ", 1},
      {"1%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0", 1},  // 21 entries
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(std::string("\"") + f.stored + "\" index " + std::to_string(f.index));
    PlayerPrefs::SetString(PPM::SKIN_ARRAY_SAVE_KEY, f.stored);
    LogCapture log;
    // Locking is tried as well as unlocking; each has to log its own error, which is why at least
    // two are expected below.
    PPM::UnlockSkinByIndex(f.index);
    PPM::LockSkinByIndex(f.index);
    EXPECT_EQ(PlayerPrefs::GetString(PPM::SKIN_ARRAY_SAVE_KEY), f.stored);
    EXPECT_GE(log.Count(LogLevel::Error), 2u);
  }
  // An unreadable string does not fall back to the defaults: both lists come back empty, so skin 0
  // is not reported as unlocked either.
  PlayerPrefs::SetString(PPM::SKIN_ARRAY_SAVE_KEY, "1%x");
  EXPECT_TRUE(PPM::GetUnlockedSkins().empty());
  EXPECT_TRUE(PPM::GetLockedSkins().empty()) << "an unreadable string offers no skin to draw";
}

// Walks through the small stored values, checking where each one wraps, is refused or is clamped.
TEST_F(PlayerPrefsManagerTest, CountersAndSwitches) {
  std::vector<int> sequence;
  for (int i = 0; i < 7; ++i) {
    PPM::IncrementGameOverCount();
    sequence.push_back(PPM::GetGameOverCount());
  }
  // The count runs from 1 to 5 and then starts again at 1, so after the first game over it does
  // not return to 0.
  EXPECT_EQ(sequence, (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));

  // A language other than the default 0 is set first, so that a refused one can be seen to leave
  // the choice alone instead of resetting it.
  PPM::SetLang(2);
  for (int bad : {4, -1, 7}) {
    LogCapture log;
    PPM::SetLang(bad);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Language " + std::to_string(bad) + " is not configured"));
    EXPECT_EQ(PPM::GetLang(), 2);
  }

  // The record reads as 1 when nothing is stored, so level 1 only equals it.
  PPM::CheckNewLevelRecord(1);
  EXPECT_FALSE(PlayerPrefs::HasKey(PPM::LEVEL_RECORD_KEY)) << "a level equal to the record stores nothing";
  PPM::CheckNewLevelRecord(8);
  // A lower level must not replace the record of 8.
  PPM::CheckNewLevelRecord(5);
  EXPECT_EQ(PPM::GetLevelRecord(), 8);

  // The toggle returns the new state, not the one it replaced.
  EXPECT_EQ(PPM::ToggleAudio(), 0);
  EXPECT_FALSE(PPM::IsAudioEnabled());
  EXPECT_EQ(PPM::ToggleAudio(), 1);
  EXPECT_TRUE(PPM::IsAudioEnabled());

  PPM::SetPlayerStarStock(20);
  PPM::IncreasePlayerStarStock(10);
  // 20 + 10 - 45 leaves -15 in the store. The raw key and the getter are checked separately
  // because only the getter clamps to 0.
  PPM::SpendPlayerStarStock(45);
  EXPECT_EQ(PlayerPrefs::GetInt(PPM::STARS_STOCK_KEY), -15) << "spending has no lower bound";
  EXPECT_EQ(PPM::GetPlayerStarStock(), 0) << "but no stock is below zero";
  PPM::OnCheckpointUsed();
  EXPECT_EQ(PPM::GetCheckpointLevel(), 0);
  PPM::OnContinueUsed();
  PPM::RestoreContinue();
  EXPECT_TRUE(PPM::IsContinueAvailable());
}

}  // namespace
}  // namespace zuno::test

namespace zuno::test {
namespace {

// A saved board holds one square per cell of the board: records piled on one spot or placed off
// the board are refused (a pile of them once brought the physics down at every start).
TEST_F(PlayerPrefsManagerTest, ASavedBoardHoldsAtMostOneSquarePerCell) {
  // The third column from the origin at the rows' resting height, so a valid place for a square.
  const glm::vec3 cell{Playfield::kOrigin.x + 2 * Playfield::kCell, Playfield::kRowRestY, 0.f};
  // The first of the 30000 is kept and the other 29999 are refused as repeats of its cell.
  std::vector<SaveSquare> pile(30000, SaveSquare{5, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, cell});
  // One cell to the right of the pile, on the board. It has to survive, which shows that reading
  // goes on after thousands of refusals.
  pile.push_back({1, SQUARE_TYPE::STAR, BRICK_TYPE::SQUARE, -1, cell + glm::vec3(Playfield::kCell, 0.f, 0.f)});
  // This square lies off to the side of the board and the next one far below it. With the 29999
  // repeats they make the 30001 skipped squares named in the summary.
  pile.push_back({1, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {40.f, 0.f, 0.f}});
  pile.push_back({1, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {0.f, -100.f, 0.f}});
  // The whole pile is written as given; the refusing happens when the board is read back.
  PPM::SaveBoard(pile, 7, 7);
  LogCapture log;
  const std::vector<SaveSquare> back = PPM::GetSavedSquares();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], pile[0]);
  EXPECT_EQ(back[1].type, SQUARE_TYPE::STAR);
  EXPECT_LE(log.Count(LogLevel::Warning), 12u) << "a pile is summed up, not listed";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "30001 squares skipped in all"));
}

// Stored values the game never writes read as the key's fallback with a warning; a brick of no
// points is refused.
TEST_F(PlayerPrefsManagerTest, OutOfRangeStoredValuesReadAsTheirFallback) {
  // One stored number, the getter that reads it and the result expected.
  struct Case {
    const char* key;
    int32_t stored;
    std::function<int()> read;
    int expected;
  };
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  // Skin 20 is one past the last index, 19. The final row is the control: 12 is in range, so it
  // comes back as stored and without a warning.
  const std::vector<Case> cases = {
      {"CURRENT_LEVEL_KEY", -50, PPM::GetSavedLevel, 1},
      {"CURRENT_LEVEL_KEY", kMax, PPM::GetSavedLevel, 1},
      {"BALL_COUNT_KEY", -5, PPM::GetSavedBallCount, 1},
      {"BALL_COUNT_KEY", kMax, PPM::GetSavedBallCount, 1},
      {"CHECKPOINT_LEVEL_KEY", kMax, PPM::GetCheckpointLevel, 0},
      {"LEVEL_RECORD_KEY", -3, PPM::GetLevelRecord, 1},
      {"SELECTED_SKIN_KEY", 20, PPM::GetSelectedSkinIndex, 0},
      {"LANGUAGE_KEY", 9, PPM::GetLang, 0},
      {"AUDIO_ENABLED_KEY", 7, [] { return int(PPM::IsAudioEnabled()); }, 1},
      {"CURRENT_LEVEL_KEY", 12, PPM::GetSavedLevel, 12},
  };
  for (const Case& c : cases) {
    // Written straight to the store, since the manager's own setters may refuse or alter such a
    // value.
    PlayerPrefs::SetInt(c.key, c.stored);
    LogCapture log;
    EXPECT_EQ(c.read(), c.expected) << c.key << " = " << c.stored;
    // A result equal to the stored number means it was accepted, so no warning is due; a fallback
    // has to give exactly one.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.expected == c.stored ? 0u : 1u) << c.key << " = " << c.stored;
  }
  // Text under a key that should hold a number, even text that looks like one, reads as the
  // fallback 1 and not as 12.
  PlayerPrefs::SetString("BALL_COUNT_KEY", "12");
  LogCapture log;
  EXPECT_EQ(PPM::GetSavedBallCount(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "BALL_COUNT_KEY")) << "a value of the wrong kind is said";

  const std::string bricks = R"({"hp":0,"type":1,"brickType":0,"abilityType":-1}@)"
                             R"({"hp":-4,"type":1,"brickType":0,"abilityType":-1}@)"
                             R"({"hp":0,"type":4,"brickType":0,"abilityType":-1}@)"
                             R"({"hp":0,"type":3,"brickType":0,"abilityType":-1}@)";
  // Two bricks fail for having 0 and -4 points and the ability fails for having no ability type,
  // which leaves the star.
  const std::vector<SaveSquare> read = PPM::ParseBoardSaveString(bricks);
  ASSERT_EQ(read.size(), 1u) << "pickups carry no points; bricks and abilities need theirs";
  EXPECT_EQ(read[0].type, SQUARE_TYPE::STAR);
}

// The board, its level and its ball count are one transaction, and so is the game over's clear:
// another reader of the file never sees one without the others.
TEST_F(PlayerPrefsManagerTest, ABoardSaveAndItsClearAreOneCommitEach) {
  // A first save, so that the file already holds a board before the second connection takes its
  // starting version.
  PPM::SaveBoard({{3, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {0.f, Playfield::kRowRestY, 0.f}}}, 3, 4);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / PlayerPrefs::kFileName).c_str(), &other), SQLITE_OK);
  // data_version tells a connection whether another one has committed to the file since it last
  // asked. Its values can be compared only within one connection, so each reading goes through
  // other. The statement is finalized every time, so that no open read is left in the way of the
  // game's writes.
  auto version = [other] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(other, "PRAGMA data_version", -1, &s, nullptr);
    sqlite3_step(s);
    const int64_t v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
  };
  const int64_t before = version();
  PPM::SaveBoard({{4, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {0.f, Playfield::kRowRestY, 0.f}}}, 4, 5);
  EXPECT_EQ(version(), before + 1);
  PPM::OnGameOver();
  EXPECT_EQ(version(), before + 2) << "board, level, balls and the continue together";
  sqlite3_close(other);
  Reopen();
  EXPECT_FALSE(PPM::IsSavePresent());
  EXPECT_EQ(PPM::GetSavedLevel(), 1);
  EXPECT_EQ(PPM::GetSavedBallCount(), 1);
}

// A star is paid once: collecting it takes it off the saved board in the same commit, so a run
// resumed from before the volley (the player quit mid-volley) does not offer it again.
TEST_F(PlayerPrefsManagerTest, ACollectedStarLeavesTheSavedBoardInTheSameCommit) {
  // One column right of the origin and one row below the brick, so the two squares do not share a
  // cell.
  const glm::vec3 star{Playfield::kOrigin.x + Playfield::kCell, Playfield::kRowRestY - Playfield::kCell, 0.f};
  const SaveSquare brick{6, SQUARE_TYPE::BRICK, BRICK_TYPE::SQUARE, -1, {0.f, Playfield::kRowRestY, 0.f}};
  PPM::SaveBoard({brick, {0, SQUARE_TYPE::STAR, BRICK_TYPE::SQUARE, -1, star}}, 6, 6);
  PPM::SetPlayerStarStock(4);
  // One call does both halves: it adds 1 to the stock of 4 and takes the square at this position
  // off the saved board.
  PPM::CollectStar(star, /*fromSavedBoard=*/true);
  Reopen();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 5);
  // Only the star is gone; the rest of the board is written back unchanged.
  EXPECT_EQ(PPM::GetSavedSquares(), std::vector<SaveSquare>{brick});
  // The stock still grows, from 5 to 6: the flag decides only whether the saved board is touched.
  PPM::CollectStar(star, /*fromSavedBoard=*/false);  // a challenge's star leaves the endless save alone
  EXPECT_EQ(PPM::GetPlayerStarStock(), 6);
  EXPECT_EQ(PPM::GetSavedSquares(), std::vector<SaveSquare>{brick});
}

}  // namespace
}  // namespace zuno::test
