#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "game/runtime/GameRuntime.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/StoredKeys.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;
using PPM = PlayerPrefsManager;

class PlayerActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zuno-action-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    Start();
  }
  void TearDown() override {
    runtime.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A start of the program on what the disk holds.
  void Start() {
    runtime.reset();
    RuntimeOptions o;
    o.persistentDataPath = dir;
    runtime = std::make_unique<GameRuntime>(o);
  }
  static int Granted() { return DataSerializer::LoadInt(std::string(keys::RewardStarsGranted.name), 0, 0, 1 << 30); }

  fs::path dir;
  std::unique_ptr<GameRuntime> runtime;
};

TEST_F(PlayerActionTest, AnActionWritesEachStoreOnceWhenItCloses) {
  PPM::SetPlayerStarStock(100);
  {
    PlayerAction win;
    DataSerializer::Save("Challenge_4_Stars", int32_t{3});
    PlayerAction::PayStars(5);
    PlayerAction::PayStars(5);
    // Nothing is on disk until the action closes.
    PreferenceStore disk;
    disk.Open(dir / PlayerPrefs::kFileName);
    EXPECT_EQ(disk.GetInt(keys::StarsStock.name).value_or(0), 100);
  }
  Start();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 110);
  EXPECT_EQ(DataSerializer::LoadInt("Challenge_4_Stars", 0, 1, 3), 3);
  EXPECT_EQ(Granted(), 10);
  EXPECT_EQ(PPM::GetRewardStarsPaid(), 10);
}

// A stop after the save file's replace and before the preference commit: the grant is on disk,
// the payment is not. Every start pays what is owed, once.
TEST_F(PlayerActionTest, StarsGrantedAndNotPaidArePaidOnceAtTheNextStart) {
  PPM::SetPlayerStarStock(40);
  PPM::SetRewardStarsPaid(25);
  DataSerializer::Save(std::string(keys::RewardStarsGranted.name), int32_t{35});
  Start();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 50);
  EXPECT_EQ(PPM::GetRewardStarsPaid(), 35);
  Start();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 50) << "paid once";
}

TEST_F(PlayerActionTest, AnErasedSaveFileMakesNoPaidRewardLookUnpaid) {
  PPM::SetPlayerStarStock(0);
  PlayerAction::PayStars(10);
  DataSerializer::DeleteAll();  // the developer's reset of the save file
  DataSerializer::SaveFile();
  PlayerAction::PayStars(10);
  Start();
  EXPECT_EQ(PPM::GetPlayerStarStock(), 20);
  EXPECT_EQ(Granted(), 20);
}

// The save folder removed while the game runs: each store notices at its next write, says so
// once, and is made again whole from what the game holds.
TEST_F(PlayerActionTest, ASaveFolderRemovedInPlayIsMadeAgainFromWhatTheGameHolds) {
  PPM::SetPlayerStarStock(50);
  PPM::CheckNewLevelRecord(7);
  DataSerializer::Save("First Launch", true);
  fs::remove_all(dir);
  LogCapture log;
  PPM::SetSelectedSkin(3);
  DataSerializer::Save("Challenge_2_Stars", int32_t{2});
  PPM::SetSelectedSkin(4);
  DataSerializer::Save("Challenge_2_Stars", int32_t{3});
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u) << "once for each store";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "was removed while the game ran"));
  log.Clear();
  Start();
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(PPM::GetPlayerStarStock(), 50);
  EXPECT_EQ(PPM::GetLevelRecord(), 7);
  EXPECT_EQ(PPM::GetSelectedSkinIndex(), 4);
  EXPECT_TRUE(DataSerializer::Load<bool>("First Launch").value_or(false));
  EXPECT_EQ(DataSerializer::LoadInt("Challenge_2_Stars", 0, 1, 3), 3);
}

}  // namespace
}  // namespace zuno::test
