/*
 * Checks the table of stored keys on its own and then against the progress store that uses it. The
 * first tests look at the declarations and at how a numbered key is built from its pattern,
 * without a Runtime. The fixture then opens an empty store, and its test compares what
 * PlayerPrefsManager returns with the fallback declared beside each key, so the two cannot drift
 * apart unnoticed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConstants.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/StoredKeys.h"

namespace zuno::test {
namespace {

TEST(StoredKeysTest, EachKeyIsDeclaredOnceInItsStoreWithAnOwner) {
  // Name and store together make the identity, so the same name may appear in two different
  // stores. emplace returns false in second when the pair is already there.
  std::set<std::pair<std::string, Store>> seen;
  for (const keys::KeyInfo& k : keys::kAll) {
    SCOPED_TRACE(std::string(k.name));
    EXPECT_FALSE(k.owner.empty());
    EXPECT_TRUE(seen.emplace(std::string(k.name), k.store).second) << "declared twice in one store";
  }
  EXPECT_EQ(keys::ChallengeStars.For(12), "Challenge_12_Stars");
}

// A pattern's key made into a kept buffer is the same key whatever the buffer held before, and
// the buffer's memory is reused.
TEST(StoredKeysTest, APatternKeyIsWrittenIntoAKeptBuffer) {
  // Longer than the keys made below, so the buffer has room for them without a new allocation, and
  // leftover characters would show.
  std::string key = "left over from a longer key than any of these";
  const char* memory = key.data();
  const struct {
    int n;
    const char* expected;
  } cases[] = {
      {1, "Challenge_1_Stars"}, {120, "Challenge_120_Stars"}, {-7, "Challenge_-7_Stars"}, {0, "Challenge_0_Stars"}};
  for (const auto& c : cases) {
    EXPECT_EQ(keys::ChallengeStars.Into(c.n, key), c.expected);
    EXPECT_EQ(keys::ChallengeStars.For(c.n), c.expected);
    // An unchanged address shows that the key was written into the memory the buffer already had.
    EXPECT_EQ(key.data(), memory) << c.n;
  }
  // Without a {0} the pattern is the key itself and the number has no effect.
  constexpr StoredKeyPattern<int32_t> plain{"NoNumber", Store::SaveFile, 0, "nobody"};
  EXPECT_EQ(plain.Into(3, key), "NoNumber");
  // The placeholder at the very start leaves nothing to copy before the number.
  constexpr StoredKeyPattern<int32_t> leading{"{0}_first", Store::SaveFile, 0, "nobody"};
  EXPECT_EQ(leading.Into(42, key), "42_first");
}

// On a store that holds nothing, every read of the progress store gives the declared fallback
// and writes nothing.
class StoredKeysOnEmptyStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-keys-XXXXXX").string();
    // A failed assertion in SetUp makes GoogleTest skip the test body. mkdtemp has by then put the
    // real folder name into pattern.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    RuntimeOptions o;
    o.persistentDataPath = dir_;
    runtime_ = std::make_unique<Runtime>(o);
  }
  void TearDown() override {
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
  std::unique_ptr<Runtime> runtime_;
};

TEST_F(StoredKeysOnEmptyStore, ReadsOfAnEmptyStoreGiveTheDeclaredFallbacks) {
  using PPM = PlayerPrefsManager;
  // The reads happen while this array is built, so they are over before the loop below looks for
  // keys they might have written.
  const std::pair<const char*, bool> reads[] = {
      {"record", PPM::GetLevelRecord() == keys::LevelRecord.fallback},
      {"stars", PPM::GetPlayerStarStock() == keys::StarsStock.fallback},
      {"level", PPM::GetSavedLevel() == keys::CurrentLevel.fallback},
      {"balls", PPM::GetSavedBallCount() == keys::BallCount.fallback},
      {"checkpoint", PPM::GetCheckpointLevel() == keys::CheckpointLevel.fallback},
      {"continue", PPM::IsContinueAvailable() == (keys::ContinueStock.fallback > 0)},
      {"skin", PPM::GetSelectedSkinIndex() == keys::SelectedSkin.fallback},
      {"game overs", PPM::GetGameOverCount() == keys::GameOverCount.fallback},
      {"language", PPM::GetLang() == keys::Language.fallback},
      {"audio", PPM::IsAudioEnabled() == (keys::AudioEnabled.fallback == 1)},
      {"board", PPM::IsSavePresent() == !keys::LevelSave.fallback.empty()},
      {"skins", PPM::GetUnlockedSkins().size() == static_cast<size_t>(GameConstants::SkinCount)},
  };
  for (const auto& [what, same] : reads) EXPECT_TRUE(same) << what;
  for (const keys::KeyInfo& k : keys::kAll) {
    // HasKey of PlayerPrefs looks at the preferences store, so keys declared for another store are
    // passed over.
    if (k.store != Store::Preferences) continue;
    EXPECT_FALSE(PlayerPrefs::HasKey(k.name)) << k.name << ": reading wrote it";
  }
}

}  // namespace
}  // namespace zuno::test
