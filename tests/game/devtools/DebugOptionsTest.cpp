/*
 * Runs the developer panel's actions by name and checks what they leave behind in the preferences,
 * the save file, the time scale, the running game and the challenge list. The fixture builds a
 * panel on top of the game fixture and then starts the debug options, and every test goes through
 * the panel as a user of it would. The actions work on shared stores and singletons, so each check
 * after a run reads the state that the earlier runs in the same test have built up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "game/devtools/DebugOptions.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeLoader.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

using PPM = PlayerPrefsManager;

class DebugOptionsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    panel = std::make_unique<DevPanel>();
    DebugOptions::OnStartup();
    // A fatal check here stops the test before any action is asked of options that did not start.
    ASSERT_NE(DebugOptions::Current(), nullptr);
  }
  void TearDown() override {
    // Taken down in the reverse of SetUp: the options first, then the panel, and the game fixture
    // last.
    DebugOptions::Shutdown();
    panel.reset();
    GameTest::TearDown();
  }
  // An unknown action name fails here, but a fatal check inside a helper returns from the helper
  // alone, so the calling test goes on to its next line.
  void Run(const char* name) { ASSERT_TRUE(panel->RunAction(name)) << name; }
  std::unique_ptr<DevPanel> panel;
};

TEST_F(DebugOptionsTest, EveryActionIsACheatInDeclarationOrder) {
  std::vector<std::string> names;
  for (const DebugAction& a : panel->actions()) {
    EXPECT_EQ(a.category, "Cheats");
    names.push_back(a.name);
  }
  // Comparing whole vectors pins the order and the number of actions too, so adding, renaming or
  // moving an action means changing this list.
  EXPECT_EQ(names, (std::vector<std::string>{"ClearPlayerPrefs", "Get100Stars", "RemoveStars", "UnlockAllSkins",
                                             "LockAllSkins", "UnlockChallenge2", "UnlockChallenge3",
                                             "Unlock12Challenges", "Unlock120Challenges", "Set200Ammo", "SetNormalAmmo",
                                             "ToggleLang", "TestThousandsFlowAmmo", "ToggleTimeScale",
                                             "ClearChallengeProgress", "ToggleInterstitials", "Add10MatchStars"}));
}

TEST_F(DebugOptionsTest, InterstitialsAndTimeScaleToggle) {
  EXPECT_FALSE(DataSerializer::HasKey("noAdsCheat"));
  Run("ToggleInterstitials");
  EXPECT_EQ(DataSerializer::Load<bool>("noAdsCheat"), true) << "absent: stored as true";
  Run("ToggleInterstitials");
  EXPECT_EQ(DataSerializer::Load<bool>("noAdsCheat"), false);

  struct Case {
    float from, to;
  };
  // Only 1 goes to 10. Any other scale tried goes back to 1, including a stopped clock at 0 and an
  // odd value such as 3.
  for (const Case c : std::vector<Case>{{1.f, 10.f}, {10.f, 1.f}, {0.f, 1.f}, {3.f, 1.f}}) {
    SCOPED_TRACE(c.from);
    Time::SetTimeScale(c.from);
    Run("ToggleTimeScale");
    EXPECT_EQ(Time::timeScale(), c.to);
  }
}

TEST_F(DebugOptionsTest, ClearPlayerPrefsAlsoEmptiesTheSaveFile) {
  PPM::SetPlayerStarStock(70);
  DataSerializer::Save("First Launch", true);
  LogCapture log;
  Run("ClearPlayerPrefs");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Clearing PlayerPrefs"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Clearing Challenge Progress"));
  EXPECT_FALSE(PlayerPrefs::HasKey(PPM::STARS_STOCK_KEY));
  EXPECT_EQ(DataSerializer::Count(), 0u);
  DataSerializer::Setup();  // read back from disk
  EXPECT_EQ(DataSerializer::Count(), 0u) << "the emptied file was written";
}

TEST_F(DebugOptionsTest, StarsBallsLanguageAndRunStars) {
  // The ammo and star actions below work on the running game, so the test first waits for the
  // gameplay state.
  ASSERT_TRUE(RunUntil([] { return GameHandler::Instance->GetCurrentState() == State::GAMEPLAY; }, 0.5f));
  ASSERT_TRUE(Settle());
  PPM::SetPlayerStarStock(30);
  Run("Get100Stars");
  EXPECT_EQ(PPM::GetPlayerStarStock(), 130);
  Run("RemoveStars");
  EXPECT_EQ(PPM::GetPlayerStarStock(), 0);

  Run("Set200Ammo");
  EXPECT_EQ(Pool().GetAvailableAmmo(), 200);
  Run("SetNormalAmmo");
  EXPECT_EQ(Pool().GetAvailableAmmo(), Builder().GetCurrentLevel());
  Run("TestThousandsFlowAmmo");
  EXPECT_EQ(Pool().GetAvailableAmmo(), 1001);
  EXPECT_EQ(PlayerPrefs::GetInt(PPM::CURRENT_LEVEL_KEY), 1000);

  const int lang = LocalizationManager::Instance->GetLang();
  Run("ToggleLang");
  EXPECT_EQ(LocalizationManager::Instance->GetLang(), (lang + 1) % 4);

  const int stars = Handler().SessionStars();
  Run("Add10MatchStars");
  EXPECT_EQ(Handler().SessionStars(), stars + 10);
}

TEST_F(DebugOptionsTest, ChallengeUnlocksMarkChallengesWonInOrder) {
  Frames(2);  // the catalogue has read its list
  ASSERT_NE(ChallengeLoader::Instance, nullptr);
  ChallengeLoader& loader = *ChallengeLoader::Instance;
  // The first two actions win one challenge fewer than their name says, since winning challenge 1
  // is what opens challenge 2. The cases share one loader and run in rising order, so the counts
  // grow from 1 to 119.
  const struct {
    const char* action;
    int completed;  // challenges 1 ... completed are won
  } cases[] = {
      {"UnlockChallenge2", 1}, {"UnlockChallenge3", 2}, {"Unlock12Challenges", 12}, {"Unlock120Challenges", 119}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Run(c.action);
    EXPECT_EQ(loader.GetCompletedChallenges(), c.completed);
    EXPECT_TRUE(loader.IsChallengeUnlocked(c.completed + 1)) << "the next one opens";
  }
  // Entries are counted from 0, so index 119 is challenge 120.
  EXPECT_FALSE(loader.Entries()[119].wasCompleted) << "the last one is left to play";
}

}  // namespace
}  // namespace zuno::test
