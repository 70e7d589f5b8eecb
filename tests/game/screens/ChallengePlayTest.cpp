#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/storage/AtomicFile.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIPopup.h"
#include "game/board/ChallengeLevel.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/PauseHandler.h"
#include "game/screens/TutorialHandler.h"
#include "game/screens/UiEvents.h"
#include "game/services/AdsHandler.h"
#include "game/services/Analytics.h"
#include "game/services/Services.h"
#include "tests/support/LevelFolder.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using T = LevelEditor::SquareType;

// Challenge play in the game scene, on level files this test writes into its own packaged
// data folder.
class ChallengePlayTest : public ScreensTest {
 protected:
  static Level OneBrick(int tries, int second, int third, int hp = 1) {
    return LevelFolder::OneBrick(tries, second, third, hp);
  }
  void WriteLevel(int n, const Level& level) { levels_.Write(n, level); }
  void WriteBytes(int n, const std::string& bytes) { levels_.WriteBytes(n, bytes); }
  // A returning player in the main menu, the levels read from this test's folder, challenges
  // up to `unlocked` open.
  void ToMenu(
      int unlocked = 1, const std::function<void()>& seed = [] {}) {
    ASSERT_NO_FATAL_FAILURE(BootWith([&] {
      Returning();
      DataSerializer::Save(std::string(TutorialHandler::ChallengeTutorialKey), true);
      std::vector<ChallengeEntry> list;
      for (int i = 0; i < 120; ++i) list.push_back({i + 1, i < unlocked, i == unlocked, false});
      DataSerializer::Save("ChallengeEntries", list);
      seed();
    }));
    Application::SetStreamingAssetsPath(levels_.path());
    // The advert handler follows the advertising service, as the game state machine has it do.
    AdsHandler::Init();
    ASSERT_TRUE(ReachView(app::ui::kMenu));
  }
  // From the menu into challenge `n` through the catalogue, ready to shoot.
  void Open(int n) {
    ASSERT_TRUE(Tap(app::ui::kMenuChallenges));
    ASSERT_TRUE(ReachView(app::ui::kChallenges));
    ASSERT_TRUE(Tap(std::string(app::ui::kChallengePrefix) + std::to_string(n)));
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::CHALLENGE && Main().CanShoot(); }, 2.f));
    Seconds(1.1f);  // the play view keeps the aim hidden for a moment
  }
  ChallengeHandler& Challenge() { return *ChallengeHandler::Instance; }
  ChallengeLoader& Loader() { return *ChallengeLoader::Instance; }
  FakeAdvertising& Ads() { return dynamic_cast<FakeAdvertising&>(Services::Current()->advertising()); }
  // Ends `n` turns that leave the board as it is, as the volley would.
  void SpendTries(int n) {
    for (int i = 0; i < n; ++i) Challenge().OnShotFinished();
  }
  // Shoots straight up into the brick above the launch point and lets the volley end.
  void WinStraightUp() {
    ShootAtAngle(90.f);
    ASSERT_TRUE(RunUntil([this] { return Builder().GetRemainingBricks() == 0; }, 10.f));
  }
  bool PopupShowing() {
    UIPopup* top = Flow().TopPopup();
    return top && top->id == uiflow::kOutOfTriesPopup;
  }

  LevelFolder levels_;  // beside the test's data folder, which a new install wipes
};

TEST_F(ChallengePlayTest, AHandMadeLevelBuildsItsBoardCellByCell) {
  Level l = Level::Empty();
  l.tries = 4;
  l.initialAmmo = 6;
  l.secondStarThreshold = 2;
  l.thirdStarThreshold = 3;
  l.At(3, 0) = {T::Brick_NE, 7};
  l.At(0, 6) = {T::LaserV, 0};
  l.At(6, 2) = {T::Brick, 12};
  l.At(1, 1) = {T::Bonus, 0};
  l.At(2, 3) = {T::Star, 0};
  l.At(5, 4) = {T::Death, 0};
  l.At(4, 4) = {T::Brick, 0};            // no points: skipped with a warning
  l.At(4, 5) = {static_cast<T>(99), 3};  // outside the table: nothing
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, l));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  LogCapture log;
  ASSERT_NO_FATAL_FAILURE(Open(1));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Loading " + (levels_.path() / "Challenges" / "Level_1.lvl").string()));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "hp"));

  const struct {
    int c, r;
    SQUARE_TYPE type;
    int hp;
    BRICK_TYPE brick;
    int ability;
  } expected[] = {
      {3, 0, SQUARE_TYPE::BRICK, 7, BRICK_TYPE::NE, -1},
      {0, 6, SQUARE_TYPE::ABILITY, 0, BRICK_TYPE::SQUARE, static_cast<int>(AbilityType::VERTICAL)},
      {6, 2, SQUARE_TYPE::BRICK, 12, BRICK_TYPE::SQUARE, -1},
      {1, 1, SQUARE_TYPE::BONUS, 0, BRICK_TYPE::SQUARE, -1},
      {2, 3, SQUARE_TYPE::STAR, 0, BRICK_TYPE::SQUARE, -1},
      {5, 4, SQUARE_TYPE::ABILITY, 0, BRICK_TYPE::SQUARE, static_cast<int>(AbilityType::DEATH)},
  };
  const auto live = Live();
  ASSERT_EQ(live.size(), std::size(expected));
  for (const auto& e : expected) {
    SCOPED_TRACE("cell " + std::to_string(e.c) + "," + std::to_string(e.r));
    const LevelSquare* found = nullptr;
    for (const LevelSquare* s : live)
      if (std::abs(s->GetPosition().x - ColumnX(e.c)) < 1e-3f && std::abs(s->GetPosition().y - RowY(e.r)) < 1e-3f)
        found = s;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetSquareType(), e.type);
    if (e.type == SQUARE_TYPE::BRICK) {
      EXPECT_EQ(found->GetHP(), e.hp);
      EXPECT_EQ(found->brickType, e.brick);
    }
    if (e.type == SQUARE_TYPE::ABILITY) {
      EXPECT_EQ(found->GetAbilityType(), e.ability);
    }
  }
  EXPECT_EQ(CurrentState(), State::CHALLENGE);
  EXPECT_EQ(Pool().GetAvailableAmmo(), 6);
  EXPECT_EQ(Challenge().Tries(), 4);
  EXPECT_EQ(Challenge().CurrentChallengeId(), 1);
  EXPECT_EQ(LabelText(Gui().lbl_currentLevel), "4<size=60%><sprite=14>");
  EXPECT_EQ(LabelText(Gui().lbl_levelRecord), "");
  EXPECT_EQ(Builder().GetCurrentLevelThresholds(), (std::array<int, 2>{2, 3}));
  Builder().ClearChallengeLevel();
  EXPECT_TRUE(Live().empty());
  EXPECT_EQ(Builder().GetCurrentLevelThresholds(), (std::array<int, 2>{2, 3})) << "kept after the board is gone";
}

TEST_F(ChallengePlayTest, AFileThatCannotBeReadBuildsNothing) {
  const std::string good = LevelFile::Write(OneBrick(3, 1, 2));
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file
    const char* reason;                // why the bytes were refused, in the "Could not load" line
  } cases[] = {
      {"missing", std::nullopt, "No such file"},
      {"empty", std::string(), "is empty"},
      {"truncated", good.substr(0, good.size() / 2), "truncated"},
      {"another kind of file", std::string("\x89PNG\r\n\x1a\n") + good, "not a level file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(levels_.path() / "Challenges" / "Level_1.lvl");
    if (c.bytes) {
      ASSERT_NO_FATAL_FAILURE(WriteBytes(1, *c.bytes));
    }
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    LogCapture log;
    Builder().LoadChallengeLevel(1);
    Frames(10);
    const std::string path = (levels_.path() / "Challenges" / "Level_1.lvl").string();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loading " + path));
    // One line names the level, the file and the reason.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    std::string line;
    for (const auto& e : log.Entries())
      if (e.level == LogLevel::Error) line = e.message;
    EXPECT_TRUE(line.starts_with("Could not load level 1: ")) << line;
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(CurrentState(), State::INIT);
  }
}

// The star thresholds are those of the level read last, kept when it was read: a level that
// cannot be read leaves none behind, not those of the level before it.
TEST_F(ChallengePlayTest, TheThresholdsAreThoseOfTheLevelReadLast) {
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(3, 2, 3)));
  ASSERT_NO_FATAL_FAILURE(WriteLevel(2, OneBrick(5, 1, 4)));
  const std::string good = LevelFile::Write(OneBrick(3, 2, 3));
  ASSERT_NO_FATAL_FAILURE(WriteBytes(3, good.substr(0, good.size() / 2)));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  const struct {
    int level;  // 4: no file
    std::array<int, 2> thresholds;
  } steps[] = {{1, {2, 3}}, {2, {1, 4}}, {3, {0, 0}}, {1, {2, 3}}, {4, {0, 0}}, {2, {1, 4}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.level);
    Builder().ClearChallengeLevel();
    Builder().LoadChallengeLevel(step.level);
    Frames(10);
    EXPECT_EQ(Builder().GetCurrentLevelThresholds(), step.thresholds);
  }
}

TEST_F(ChallengePlayTest, AChallengeThatCannotBeLoadedLeadsBackToTheCatalogue) {
  // Pressed in the catalogue, the play view is on its way before the file is read: without a
  // level it would stay, empty, with nothing to shoot and no way on.
  // The catalogue says so, in the player's language.
  const struct {
    int lang;
    const char* text;
  } cases[] = {
      {0, "Challenge 1 could not be loaded. Try another one."},
      {1, "No se pudo cargar el desafío 1. Prueba otro."},
      {2, "Herausforderung 1 konnte nicht geladen werden. Versuche eine andere."},
      {3, "Le défi 1 n'a pas pu être chargé. Essaie un autre défi."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    std::error_code ec;
    std::filesystem::remove(levels_.path() / "Challenges" / "Level_1.lvl", ec);
    ASSERT_NO_FATAL_FAILURE(ToMenu(1, [&] { PlayerPrefsManager::SetLang(c.lang); }));
    ASSERT_TRUE(Tap(app::ui::kMenuChallenges));
    ASSERT_TRUE(ReachView(app::ui::kChallenges));
    EXPECT_FALSE(Loader().lbl_loadFailed->gameObject().activeInHierarchy());
    LogCapture log;
    ASSERT_TRUE(Tap(std::string(app::ui::kChallengePrefix) + "1"));
    EXPECT_TRUE(ReachView(app::ui::kChallenges));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not load level 1"));
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(CurrentState(), State::INIT);
    EXPECT_TRUE(Loader().lbl_loadFailed->gameObject().activeInHierarchy());
    EXPECT_EQ(LabelText(Loader().lbl_loadFailed), c.text);
    // Once the file is there, the same button opens it, and the message is gone when the
    // catalogue shows again.
    ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(5, 2, 4)));
    ASSERT_TRUE(Tap(std::string(app::ui::kChallengePrefix) + "1"));
    EXPECT_TRUE(ReachView(app::ui::kGameplay));
    EXPECT_TRUE(RunUntil([this] { return CurrentState() == State::CHALLENGE; }, 2.f));
    EXPECT_FALSE(Loader().lbl_loadFailed->gameObject().activeInHierarchy());
  }
}

TEST_F(ChallengePlayTest, TheHudShowsHowFewShotsTheStarsNeed) {
  // Thresholds of tries left, shown as the shots of the win: 5 tries with 2 and 4 give three
  // stars for a win in two shots and two for one in four (as scored above).
  const std::string three = "<sprite=15><sprite=15><sprite=15> ", two = "     <sprite=15><sprite=15> ";
  const struct {
    int lang;
    Level level;
    std::string text;
  } cases[] = {
      {0, OneBrick(5, 2, 4), three + "in 2 shots" + two + "in 4 shots"},
      {0, OneBrick(3, 2, 3), three + "in 1 shot" + two + "in 2 shots"},
      {1, OneBrick(6, 3, 5), three + "en 2 tiros" + two + "en 4 tiros"},
      {2, OneBrick(3, 2, 3), three + "mit 1 Schuss" + two + "mit 2 Schüssen"},
      {3, OneBrick(4, 2, 3), three + "en 2 tirs" + two + "en 3 tirs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NO_FATAL_FAILURE(WriteLevel(1, c.level));
    ASSERT_NO_FATAL_FAILURE(ToMenu(1, [&] { PlayerPrefsManager::SetLang(c.lang); }));
    ASSERT_NO_FATAL_FAILURE(Open(1));
    EXPECT_EQ(LabelText(Gui().lbl_starGoals), c.text);
  }
  // An endless run has no star goals.
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(app::ui::kPause));
  ASSERT_TRUE(Tap(app::ui::kPauseQuit));
  ASSERT_TRUE(ReachView(app::ui::kChallengeGameOver));
  ASSERT_TRUE(Tap(app::ui::kChallengeOverMenu));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  EXPECT_EQ(LabelText(Gui().lbl_starGoals), "");
}

TEST_F(ChallengePlayTest, TheScoreComesFromTheTriesLeftAtTheWin) {
  // 5 tries, thresholds 2 and 4: won with the first shot 3 stars, with the fourth 2, the fifth 1.
  const struct {
    int spent;
    int score;
  } cases[] = {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spent);
    ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(5, 2, 4)));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_NO_FATAL_FAILURE(Open(1));
    SpendTries(c.spent);
    ASSERT_NO_FATAL_FAILURE(WinStraightUp());
    EXPECT_EQ(Challenge().Tries(), 5 - c.spent);
    EXPECT_EQ(Challenge().LastScore(), c.score);
    EXPECT_EQ(ChallengeHandler::StoredStars(1), c.score);
    EXPECT_TRUE(Loader().Entries()[0].wasCompleted);
    EXPECT_TRUE(Loader().IsChallengeUnlocked(2));
    EXPECT_EQ(CurrentState(), State::CHALLENGE) << "the state waits for a button of the win view";
  }
}

TEST_F(ChallengePlayTest, NewScoreStarsPopInAndPayFiveStarsEach) {
  const struct {
    const char* name;
    int stored;    // best score before, 0: none
    int spent;     // tries spent before the winning shot (5 tries, thresholds 2 and 4)
    int newStars;  // stars that pop in
    int stored_after;
  } cases[] = {
      {"first win with 3", 0, 0, 3, 3},
      {"2 stored, 3 scored", 2, 0, 1, 3},
      {"2 stored, 1 scored", 2, 4, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(5, 2, 4)));
    ASSERT_NO_FATAL_FAILURE(ToMenu(1, [&] {
      if (c.stored) DataSerializer::Save("Challenge_1_Stars", int32_t{c.stored});
      PlayerPrefsManager::SetPlayerStarStock(40);
    }));
    ASSERT_NO_FATAL_FAILURE(Open(1));
    SpendTries(c.spent);
    ASSERT_NO_FATAL_FAILURE(WinStraightUp());
    ASSERT_TRUE(ReachView(app::ui::kChallengeWin, 6.f)) << "the completion message leads to the win view";
    // The owned stars show at once, the new ones are still to come.
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(Challenge().winUIStars[static_cast<size_t>(i)]->localScale().x, i < c.stored ? 1.f : 0.f) << i;
    Seconds(0.5f + 0.6f * 3 + 1.f);
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(Challenge().winUIStars[static_cast<size_t>(i)]->localScale().x,
                      i < c.stored + c.newStars ? 1.f : 0.f)
          << i;
    EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), 40 + 5 * c.newStars);
    EXPECT_EQ(ChallengeHandler::StoredStars(1), c.stored_after);
    if (c.newStars > 0) {
      EXPECT_EQ(LabelText(Challenge().starsLabelText), std::to_string(40 + 5 * c.newStars) + " <sprite=15>");
    }
  }
}

TEST_F(ChallengePlayTest, TheExtraTryIsOfferedOncePerAttempt) {
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(2, 1, 2, 500)));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Open(1));
  SpendTries(2);
  EXPECT_EQ(CurrentState(), State::CHALLENGE_NOMOVES);
  Frames(30);
  EXPECT_TRUE(PopupShowing());
  EXPECT_FALSE(ButtonById(app::ui::kOutOfTriesAds).IsInteractable()) << "no advert: the offer does not look pressable";

  Ads().SetRewardedLoaded(true);
  Frames(1);
  ASSERT_TRUE(Tap(app::ui::kOutOfTriesAds));
  EXPECT_EQ(Ads().lastPlacement(), "OutOfMoves");
  Seconds(0.4f);
  EXPECT_EQ(CurrentState(), State::CHALLENGE);
  EXPECT_EQ(Challenge().Tries(), 1);
  EXPECT_EQ(LabelText(Gui().lbl_currentLevel), "1<size=60%><sprite=14>");
  EXPECT_FALSE(PopupShowing());

  SpendTries(1);
  EXPECT_EQ(CurrentState(), State::CHALLENGE_GAMEOVER) << "the second time the tries run out the challenge is lost";
  ASSERT_TRUE(ReachView(app::ui::kChallengeGameOver));
  EXPECT_FALSE(PopupShowing());

  // Retry starts a new attempt: the offer is there again, and declining it loses.
  ASSERT_TRUE(Tap(app::ui::kChallengeOverRetry));
  ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::CHALLENGE && Main().CanShoot(); }, 2.f));
  EXPECT_EQ(Challenge().Tries(), 2);
  EXPECT_FALSE(Challenge().HasSeenContinuePopup());
  SpendTries(2);
  Frames(30);
  EXPECT_TRUE(PopupShowing());
  ASSERT_TRUE(Tap(app::ui::kOutOfTriesDecline));
  EXPECT_EQ(CurrentState(), State::CHALLENGE_GAMEOVER);
  ASSERT_TRUE(ReachView(app::ui::kChallengeGameOver));
  EXPECT_EQ(Challenge().Losses(), 2);
}

TEST_F(ChallengePlayTest, NextAndSkipAreOfferedOnlyWhereTheyLead) {
  // Winning 120: no Next.
  ASSERT_NO_FATAL_FAILURE(WriteLevel(120, OneBrick(3, 1, 2)));
  ASSERT_NO_FATAL_FAILURE(ToMenu(120));
  Builder().LoadChallengeLevel(120);
  ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::CHALLENGE && Main().CanShoot(); }, 2.f));
  Flow().RaiseEvent(uiflow::geOnLoadLevel);
  Seconds(1.1f);
  ASSERT_NO_FATAL_FAILURE(WinStraightUp());
  EXPECT_FALSE(Challenge().nextChallengeButton->IsInteractable());

  // Losing 7 while 8 is open: no Skip; while 8 is locked: Skip only with an advert to show.
  const struct {
    int unlocked;
    bool advert;
    bool skip;
  } cases[] = {{8, true, false}, {7, false, false}, {7, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unlocked) + (c.advert ? " with an advert" : " without"));
    ASSERT_NO_FATAL_FAILURE(WriteLevel(7, OneBrick(1, 1, 1, 500)));
    ASSERT_NO_FATAL_FAILURE(WriteLevel(8, OneBrick(1, 1, 1)));
    ASSERT_NO_FATAL_FAILURE(ToMenu(c.unlocked));
    Ads().SetRewardedLoaded(c.advert);
    ASSERT_NO_FATAL_FAILURE(Open(7));
    Challenge().OnChallengeGameOver(true);
    ASSERT_TRUE(ReachView(app::ui::kChallengeGameOver));
    EXPECT_EQ(Challenge().nextChallengeAdsButton->IsInteractable(), c.skip);
    if (c.unlocked == 7 && !c.advert) {
      // An advert that loads while the view is up opens the skip.
      Ads().SetRewardedLoaded(true);
      Frames(1);
      EXPECT_TRUE(Challenge().nextChallengeAdsButton->IsInteractable());
    }
    if (!c.skip) continue;
    ASSERT_TRUE(Tap(app::ui::kChallengeOverSkip));
    EXPECT_EQ(Ads().lastPlacement(), "SkipChallenge");
    EXPECT_TRUE(Loader().IsChallengeUnlocked(8));
    EXPECT_FALSE(Loader().Entries()[6].wasCompleted) << "a skipped challenge is not completed";
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::CHALLENGE; }, 2.f));
    EXPECT_EQ(Challenge().CurrentChallengeId(), 8);
  }
}

TEST_F(ChallengePlayTest, QuittingAPausedChallengeLosesItWithoutAnInterstitial) {
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(3, 1, 2, 500)));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  Ads().SetInterstitialLoaded(true);
  ASSERT_NO_FATAL_FAILURE(Open(1));
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(app::ui::kPause));
  EXPECT_EQ(CurrentState(), State::CHALLENGE_PAUSE);
  ASSERT_TRUE(Tap(app::ui::kPauseQuit));
  EXPECT_EQ(CurrentState(), State::CHALLENGE_GAMEOVER);
  ASSERT_TRUE(ReachView(app::ui::kChallengeGameOver));
  EXPECT_EQ(Ads().interstitialsShown(), 0);

  // Home leaves the board empty and the game in the menu state.
  ASSERT_TRUE(Tap(app::ui::kChallengeOverMenu));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_EQ(CurrentState(), State::INIT);
  EXPECT_TRUE(Live().empty());
}

TEST_F(ChallengePlayTest, ASpringThrowsTheSameWayInEveryAttemptWhateverWasDrawnBefore) {
  // A spring straight above the launch point under a row of bricks too hard to clear.
  Level l = Level::Empty();
  l.tries = 3;
  l.initialAmmo = 1;
  l.secondStarThreshold = 1;
  l.thirdStarThreshold = 2;
  for (int c = 0; c < 7; ++c) l.At(c, 0) = {T::Brick, 500};
  l.At(3, 6) = {T::Spring, 0};
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, l));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  // Where the ball is shortly after the spring has thrown it.
  float launchX = 0.f;
  const auto thrownTo = [&] {
    launchX = Main().GetPosition().x;
    ShootAtAngle(90.f);
    Seconds(0.8f);
    return Main().GetPosition();
  };
  ASSERT_NO_FATAL_FAILURE(Open(1));
  const glm::vec3 first = thrownTo();
  ASSERT_GT(std::abs(first.x - launchX), 0.05f) << "the spring turned the ball aside";
  ASSERT_TRUE(FinishTurn());

  // The game's generator moves on (rows, a skin draw, sounds) before the next attempt.
  for (int i = 0; i < 17; ++i) Random::Range(0, 1000);
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(app::ui::kPause));
  ASSERT_TRUE(Tap(app::ui::kPauseQuit));
  ASSERT_TRUE(ReachView(app::ui::kChallengeGameOver));
  ASSERT_TRUE(Tap(app::ui::kChallengeOverRetry));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  ASSERT_TRUE(RunUntil([this] { return CurrentState() == State::CHALLENGE && Main().CanShoot(); }, 2.f));
  Seconds(1.1f);
  const glm::vec3 second = thrownTo();
  EXPECT_NEAR(second.x, first.x, 1e-4f);
  EXPECT_NEAR(second.y, first.y, 1e-4f);
}

TEST_F(ChallengePlayTest, AWinViewDueUnderThePauseShowsOnceThePauseIsOver) {
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, OneBrick(3, 1, 2, 500)));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Open(1));
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(app::ui::kPause));
  // The completion message ends while the pause view is up.
  Challenge().ShowChallengeWinUI();
  Seconds(1.f);
  EXPECT_EQ(ViewId(), app::ui::kPause);
  ASSERT_TRUE(Tap(app::ui::kPauseResume));
  EXPECT_TRUE(ReachView(app::ui::kChallengeWin, 3.f)) << "in view " << ViewId();
  EXPECT_TRUE(Flow().pendingEvents().empty());
}

TEST_F(ChallengePlayTest, ARecallPausedBeforeItsTurnEndsMovesNothingAndSpendsItsTry) {
  Level l = OneBrick(3, 1, 2, 500);
  l.initialAmmo = 3;
  ASSERT_NO_FATAL_FAILURE(WriteLevel(1, l));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Open(1));
  const auto where = [this] {
    std::vector<glm::vec3> at;
    for (LevelSquare* s : Live()) at.push_back(s->transform().position());
    return at;
  };
  const std::vector<glm::vec3> before = where();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ShootAtAngle(60.f);
    Seconds(0.5f);
    Pool().GUI_RetractRemainingBalls();
    ASSERT_TRUE(Tap(app::ui::kHudPause));
    Seconds(2.f);  // well past the recall's end of turn
    EXPECT_EQ(CurrentState(), State::CHALLENGE_PAUSE);
    EXPECT_EQ(where(), before);
    ASSERT_TRUE(Tap(app::ui::kPauseResume));
    ASSERT_TRUE(FinishTurn());
    Seconds(0.5f);
    EXPECT_EQ(where(), before);
    EXPECT_EQ(Challenge().Tries(), 2 - round);
  }
}

}  // namespace
}  // namespace zuno::test
