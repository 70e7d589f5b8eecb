#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PreferenceStore.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zuno-storage-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string Bytes(const fs::path& p) { return ReadWholeFile(p).value_or("<unreadable>"); }

TEST(PreferenceStore, ValuesAreDurableAtOnceAndSurviveReopen) {
  TempDir dir;
  const fs::path file = dir.path / "missing" / "folders" / "prefs.sqlite";
  PreferenceStore store;
  ASSERT_TRUE(store.Open(file));
  EXPECT_TRUE(store.SetInt("a", 7));
  EXPECT_TRUE(store.SetInt("a", 8));
  EXPECT_TRUE(store.SetInt("min", std::numeric_limits<int32_t>::min()));
  EXPECT_TRUE(store.SetString("s", "h\xc3\xa9\nllo"));
  EXPECT_TRUE(store.SetString("empty", ""));

  // Another connection sees every write while the first is still open: nothing waits for a flush.
  PreferenceStore other;
  ASSERT_TRUE(other.Open(file));
  EXPECT_EQ(other.GetInt("a"), 8);
  other.Close();
  store.Close();

  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(store.GetInt("a"), 8);
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.GetString("s"), "h\xc3\xa9\nllo");
  EXPECT_EQ(store.GetString("empty"), "");
  EXPECT_TRUE(store.HasKey("empty"));
  // A key holds one kind of value; asking for the other kind is "absent".
  EXPECT_EQ(store.GetString("a"), std::nullopt);
  EXPECT_EQ(store.GetInt("s"), std::nullopt);
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_TRUE(store.SetString("a", "text now"));
  EXPECT_EQ(store.GetInt("a"), std::nullopt);
  EXPECT_EQ(store.GetString("a"), "text now");

  EXPECT_TRUE(store.DeleteKey("a"));
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("s"));
  EXPECT_TRUE(store.DeleteAll());
  store.Close();
  ASSERT_TRUE(store.Open(file));
  EXPECT_FALSE(store.HasKey("s"));
  EXPECT_FALSE(store.HasKey("min"));
}

TEST(PreferenceStore, KeysAndValuesThatLookLikeSqlAreStoredLiterally) {
  TempDir dir;
  const std::vector<std::string> keys = {
      "'; DROP TABLE prefs; --", "\" OR 1=1 --", "%", "_", "a'b", "?1", "x') ON CONFLICT DO NOTHING; --",
      std::string("nul\0key", 7), "nul", "", "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"};
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path / "prefs.sqlite"));
    for (const std::string& k : keys) ASSERT_TRUE(store.SetString(k, "v:" + k + "'; --")) << k;
  }
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir.path / "prefs.sqlite"));
  for (const std::string& k : keys) EXPECT_EQ(store.GetString(k), "v:" + k + "'; --") << k;
  // Wildcards match nothing but themselves; the embedded NUL is part of its key.
  EXPECT_FALSE(store.HasKey("a_b"));
  EXPECT_FALSE(store.HasKey("anything"));
  EXPECT_EQ(store.GetString("nul"), "v:nul'; --");
  EXPECT_TRUE(store.DeleteKey("%"));
  EXPECT_FALSE(store.HasKey("%"));
  for (const std::string& k : keys) EXPECT_EQ(store.HasKey(k), k != "%") << k;
}

TEST(PreferenceStore, AnUnreadableFileIsReportedAndNeverOverwritten) {
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::vector<std::string> contents = {noise, "just some text, not a database\n", std::string(100, '\xff')};
  for (const std::string& content : contents) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.sqlite";
    ASSERT_TRUE(WriteFileAtomically(file, content));

    LogCapture log;
    PreferenceStore store;
    EXPECT_FALSE(store.Open(file));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(store.GetInt("k"), std::nullopt);
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_FALSE(store.SetString("k", "v"));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_EQ(log.Count(LogLevel::Error), 4u) << "every refused write is reported";

    // The facade answers defaults over the same file.
    EXPECT_FALSE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("k", 42), 42);
    EXPECT_EQ(PlayerPrefs::GetString("k", "dflt"), "dflt");
    EXPECT_FALSE(PlayerPrefs::SetInt("k", 1));
    PlayerPrefs::Close();

    EXPECT_EQ(Bytes(file), content);
    EXPECT_EQ(fs::directory_iterator(dir.path)->path(), file) << "no journal or replacement beside it";
  }
}

TEST(PlayerPrefsFacade, OpensLazilyInThePersistentDataFolder) {
  TempDir dir;
  RuntimeOptions options;
  options.persistentDataPath = dir.path / "data";
  Runtime runtime(options);
  EXPECT_FALSE(fs::exists(dir.path / "data" / PlayerPrefs::kFileName)) << "nothing opened yet";

  EXPECT_EQ(PlayerPrefs::GetInt("x", -1), -1);
  EXPECT_TRUE(PlayerPrefs::SetInt("x", 3));
  EXPECT_TRUE(fs::exists(dir.path / "data" / PlayerPrefs::kFileName));
  PlayerPrefs::Close();
  EXPECT_EQ(PlayerPrefs::GetInt("x", -1), 3);
  PlayerPrefs::DeleteKey("x");
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
}

TEST(AtomicFile, AFailedReplaceLeavesTheTargetWhole) {
  TempDir dir;
  const fs::path file = dir.path / "f.data";
  ASSERT_TRUE(WriteFileAtomically(file, "old"));
  // A folder where the temporary file would go makes the write fail before the rename.
  fs::create_directory(dir.path / "f.data.tmp");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(file, "new content", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Bytes(file), "old");
  fs::remove(dir.path / "f.data.tmp");
  EXPECT_TRUE(WriteFileAtomically(file, "new content"));
  EXPECT_EQ(Bytes(file), "new content");
  EXPECT_FALSE(fs::exists(dir.path / "f.data.tmp"));
}

}  // namespace
}  // namespace zuno::test
