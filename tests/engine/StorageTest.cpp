/*
 * Exercises saving of small player values at three levels: a store backed by a SQLite file, the
 * static facade that finds its store through the current runtime, and the atomic file replacement
 * and memory pool beneath them. Tests work in temporary folders and usually close and reopen a
 * store, so that what they check comes from disk and not from the session's memory. Damage and
 * foreign rows are made by writing bytes or SQL behind the store's back, a raw second connection
 * observes commits, and a process limit makes writes fail. The pool and that limit are
 * process-wide state, so the pool has to be installed before SQLite starts and the limit is lifted
 * by scope.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqliteMemory.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test. Declare it before the stores that use it: locals are destroyed in
// reverse order, so their files are closed before the folder is removed.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zuno-storage-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why the pattern is a mutable string and not
    // a temporary's c_str().
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
  }
};

// Reads with a bound of 64 MiB. A failed read gives a marker text instead of an exception, so the
// comparison in the calling test fails and shows it.
std::string Bytes(const fs::path& p) { return ReadWholeFile(p, size_t{1} << 26).value_or("<unreadable>"); }

TEST(PreferenceStore, ValuesAreDurableAtOnceAndSurviveReopen) {
  TempDir dir;
  // Neither parent folder exists yet, so Open has to create both.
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

  // Both connections are closed by now, so the values below must come from the file.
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
  // Writing the other kind replaces the integer under the key; the two kinds do not live side by
  // side.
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
  // The key with the NUL needs its explicit length of 7 (3 + 1 + 3), since the constructor taking
  // a plain pointer would stop at "nul". That prefix is a key of its own in the list, so a binding
  // that cut at the NUL would make the two collide.
  const std::vector<std::string> keys = {"'; DROP TABLE prefs; --",
                                         "\" OR 1=1 --",
                                         "%",
                                         "_",
                                         "a'b",
                                         "?1",
                                         "x') ON CONFLICT DO NOTHING; --",
                                         std::string("nul\0key", 7),
                                         "nul",
                                         "",
                                         "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"};
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path / "prefs.sqlite"));
    // Each value contains its key, so a lookup that lands on another row is noticed by the
    // comparison after the reopen.
    for (const std::string& k : keys) ASSERT_TRUE(store.SetString(k, "v:" + k + "'; --")) << k;
  }
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir.path / "prefs.sqlite"));
  for (const std::string& k : keys) EXPECT_EQ(store.GetString(k), "v:" + k + "'; --") << k;
  // Wildcards match nothing but themselves; the embedded NUL is part of its key.
  EXPECT_FALSE(store.HasKey("a_b"));
  // Here the stored "%" would be the pattern if keys were compared with LIKE. "a_b" above tries
  // the other direction: as a pattern it would match the stored "a'b".
  EXPECT_FALSE(store.HasKey("anything"));
  EXPECT_EQ(store.GetString("nul"), "v:nul'; --");
  // Taken as a pattern this would delete the whole table; the loop below checks that the other ten
  // keys are still there.
  EXPECT_TRUE(store.DeleteKey("%"));
  EXPECT_FALSE(store.HasKey("%"));
  for (const std::string& k : keys) EXPECT_EQ(store.HasKey(k), k != "%") << k;
}

// A store of a few pages, closed, so that its bytes on disk are the whole database.
std::string WholeStoreBytes(const fs::path& folder) {
  const fs::path file = folder / "whole.sqlite";
  {
    PreferenceStore store;
    EXPECT_TRUE(store.Open(file));
    // Declared after the store, so it is destroyed first: the 200 rows are committed together, and
    // then the store closes, which brings the write-ahead log into the main file.
    PreferenceStore::Batch batch(store);
    // 200 values of 100 characters are at least 20000 bytes, comfortably over the 12288 the damage
    // test asks for.
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  }
  std::string bytes = Bytes(file);
  fs::remove(file);
  return bytes;
}

TEST(PreferenceStore, ADamagedFileIsKeptAsideAndAFreshStoreStarts) {
  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  TempDir source;
  const std::string whole = WholeStoreBytes(source.path);
  // Guarantees that the range zeroed below exists and that half the file, over 6144 bytes, still
  // holds the complete header. The truncated case is then a valid beginning with a missing end.
  ASSERT_GT(whole.size(), 3 * 4096u);
  std::string flipped = whole;
  // Flipping this bit turns the 'i' (0x69) into 'I' (0x49); the rest of the file stays intact.
  flipped[3] ^= 0x20;  // "SQLite format 3": the magic
  std::string zeroedPage = whole;
  // The first 4096 bytes, header included, are untouched, so a look at the header alone would not
  // reveal this damage.
  std::fill(zeroedPage.begin() + 4096, zeroedPage.begin() + 8192, '\0');
  std::string schema;
  {
    const fs::path other = source.path / "other.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // A sound database with a table of the right name but without the key and value columns:
    // SQLite opens it happily, and the mismatch shows only in the schema.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, number INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    schema = Bytes(other);
  }
  // With folder set, a directory stands where the file should be and bytes is not used.
  struct Case {
    const char* name;
    std::string bytes;
    bool folder = false;
  };
  // SQLite itself takes a zero-length file for a new, empty database; the store is still expected
  // to set it aside and warn like for the other cases.
  const std::vector<Case> cases = {
      {"random bytes", noise},
      {"text", "just some text, not a database\n"},
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"flipped header byte", flipped},
      {"zeroed page", zeroedPage},
      {"another schema", schema},
      {"empty file", ""},
      {"a folder", "", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.sqlite";
    if (c.folder)
      fs::create_directories(file / "inside");
    else
      ASSERT_TRUE(WriteFileAtomically(file, c.bytes));

    // Lives across both opens below, so the final count of one warning also proves that the second
    // open added none.
    LogCapture log;
    {
      PreferenceStore store;
      EXPECT_TRUE(store.Open(file)) << c.name;
      EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << c.name;
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "prefs.sqlite.bad")) << c.name;
      // "key1" was in the store that the truncated, flipped and zeroed cases were made from;
      // nothing of it may leak into the fresh one.
      EXPECT_FALSE(store.HasKey("key1")) << c.name;
      EXPECT_TRUE(store.SetInt("k", 5)) << c.name;
    }
    if (c.folder)
      EXPECT_TRUE(fs::is_directory(dir.path / "prefs.sqlite.bad" / "inside")) << c.name;
    else
      EXPECT_EQ(Bytes(dir.path / "prefs.sqlite.bad"), c.bytes) << c.name << ": the damaged bytes are kept";
    PreferenceStore again;
    EXPECT_TRUE(again.Open(file)) << c.name;
    EXPECT_EQ(again.GetInt("k"), 5) << c.name << ": the fresh store saves";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << c.name << ": said once";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.name;
  }
}

// Counts commits made by others, as another connection sees them.
struct Watcher {
  sqlite3* db = nullptr;
  explicit Watcher(const fs::path& file) { sqlite3_open(file.c_str(), &db); }
  ~Watcher() { sqlite3_close(db); }
  int64_t Version() const {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &s, nullptr);
    sqlite3_step(s);
    const int64_t v = sqlite3_column_int64(s, 0);
    // Finalizing ends the read. A statement left open would pin this connection to its old
    // snapshot, and later calls would miss newer commits.
    sqlite3_finalize(s);
    return v;
  }
  // The stored integer, or nullopt when there is no row for the key.
  std::optional<int64_t> Int(const char* key) const {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
    // SQLITE_STATIC means SQLite does not copy the key, so the pointer has to stay valid until the
    // statement is finalized, which happens before returning.
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    std::optional<int64_t> v;
    if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
  }
};

TEST(PreferenceStore, ABatchIsOneCommitAndAnUnchangedValueIsNotWritten) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.sqlite";
  PreferenceStore store;
  ASSERT_TRUE(store.Open(file));
  ASSERT_TRUE(store.SetInt("level", 1));
  // Opened after the first write, so the table is already there and the baseline version includes
  // that commit.
  Watcher other(file);
  int64_t version = other.Version();
  {
    PreferenceStore::Batch batch(store);
    store.SetString("board", "b2");
    store.SetInt("level", 2);
    store.SetInt("balls", 3);
    EXPECT_EQ(store.GetInt("level"), 2) << "the session reads its own writes";
    EXPECT_EQ(other.Int("level"), 1) << "nothing is visible before the batch ends";
    EXPECT_EQ(other.Version(), version);
  }
  EXPECT_EQ(other.Int("level"), 2);
  EXPECT_EQ(other.Int("balls"), 3);
  EXPECT_EQ(other.Version(), version + 1) << "one commit for the three keys";
  version = other.Version();
  // These three calls change nothing: two repeat the stored value and one deletes an absent key.
  // They still report success, because the store already is in the requested state.
  EXPECT_TRUE(store.SetInt("level", 2));
  EXPECT_TRUE(store.SetString("board", "b2"));
  EXPECT_TRUE(store.DeleteKey("never there"));
  EXPECT_EQ(other.Version(), version) << "unchanged values are not written";
  EXPECT_TRUE(store.SetInt("level", 3));
  EXPECT_EQ(other.Version(), version + 1) << "a change is written at once";
  char mode[16] = {};
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(other.db, "PRAGMA journal_mode", -1, &s, nullptr);
  sqlite3_step(s);
  // The column's text belongs to the statement and dies with sqlite3_finalize, hence the copy.
  std::snprintf(mode, sizeof mode, "%s", reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  EXPECT_STREQ(mode, "wal");
}

// While it lives no file may grow (a file size limit of 0, which binds root too); writing past
// the limit fails with EFBIG instead of the signal.
class FilesCannotGrow {
 public:
  // The default action of SIGXFSZ ends the process, so it is ignored before the limit is lowered.
  // The former handler is kept for the destructor.
  FilesCannotGrow() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
    // Leaves set_ false, so the destructor does not install the zeroed old_ as a limit.
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    struct rlimit tiny = old_;
    // Only the soft limit drops. The hard limit stays as it was, which lets an unprivileged
    // process raise the soft one again.
    tiny.rlim_cur = 0;
    set_ = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
  }
  ~FilesCannotGrow() {
    // The limit goes back before the signal handler; in the other order a write in between could
    // kill the process.
    if (set_) setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }
  // A copy's destructor would lift the limit while the original still counts on it.
  FilesCannotGrow(const FilesCannotGrow&) = delete;
  FilesCannotGrow& operator=(const FilesCannotGrow&) = delete;
  // False when the limit could not be applied. Tests assert it first, since their writes would
  // otherwise succeed and prove nothing.
  bool set() const { return set_; }

 private:
  struct rlimit old_ {};
  void (*previous_)(int);
  bool set_ = false;
};

// A disk that refuses to grow the files (a file size limit; it binds root too): writes stay in
// memory, the failure is said once, the stored values stay whole, and saving resumes.
TEST(PreferenceStore, AStoreThatCannotBeWrittenKeepsPlayingAndResumes) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.sqlite";
  PreferenceStore store;
  ASSERT_TRUE(store.Open(file));
  ASSERT_TRUE(store.SetInt("level", 4));
  LogCapture log;
  {
    FilesCannotGrow full;
    ASSERT_TRUE(full.set());
    // 20000 bytes cannot fit without growing a file. The call returns false, yet the value stays
    // pending in memory and reaches the disk with a later write.
    EXPECT_FALSE(store.SetString("board", std::string(20000, 'x')));
    EXPECT_FALSE(store.SetInt("level", 5));
    EXPECT_EQ(store.GetInt("level"), 5) << "the session sees its own writes";
    EXPECT_TRUE(store.hasUnsavedChanges());
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "told once";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Progress cannot be saved"));
  {
    // A separate connection reads the file, not the session: on disk "level" is still 4 while the
    // store answers 5.
    Watcher other(file);
    EXPECT_EQ(other.Int("level"), 4) << "the last good value is whole";
  }
  // A write to a third key succeeds and carries the pending "board" and "level" with it, so
  // nothing remains unsaved.
  EXPECT_TRUE(store.SetInt("balls", 9));
  EXPECT_FALSE(store.hasUnsavedChanges());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "saved again"));
  store.Close();
  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(store.GetInt("level"), 5) << "the pending changes went with the next write";
  EXPECT_EQ(store.GetString("board"), std::string(20000, 'x'));
  EXPECT_EQ(store.GetInt("balls"), 9);
}

// Deletes wait in memory like any change: a key deleted while nothing can be written stays gone
// for the session, comes back to nobody after the store resumes, and may be set again.
TEST(PreferenceStore, ADeletedKeyStaysGoneThroughAFailedWriteAndAReopen) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.sqlite";
  PreferenceStore store;
  ASSERT_TRUE(store.Open(file));
  ASSERT_TRUE(store.SetString("board", "b1"));
  ASSERT_TRUE(store.SetInt("gone", 1));
  ASSERT_TRUE(store.SetInt("back", 2));
  {
    LogCapture log;
    FilesCannotGrow full;
    ASSERT_TRUE(full.set());
    store.SetString("filler", std::string(20000, 'x'));  // fails: the file cannot grow
    store.DeleteKey("gone");
    // On disk "back" is still 2. The later set must override this pending delete, so the session,
    // and the file after the next success, hold 3.
    store.DeleteKey("back");
    store.SetInt("back", 3);
  }
  // The row is still in the file here, so the answer has to come from the pending delete and not
  // from a query alone.
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetInt("gone"), std::nullopt);
  EXPECT_EQ(store.GetInt("back"), 3);
  std::string copy = "kept";
  EXPECT_FALSE(store.CopyString("gone", copy));
  EXPECT_EQ(copy, "kept") << "a failed copy leaves the buffer as it was";
  EXPECT_TRUE(store.SetString("board", "b2"));  // gets through, and takes the pending changes along
  EXPECT_FALSE(store.hasUnsavedChanges());
  store.Close();
  ASSERT_TRUE(store.Open(file));
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetInt("back"), 3);
  ASSERT_TRUE(store.CopyString("board", copy));
  EXPECT_EQ(copy, "b2");
  EXPECT_TRUE(store.HasNonEmptyString("board"));
  EXPECT_FALSE(store.HasNonEmptyString("back")) << "an integer is not a string";
  EXPECT_TRUE(store.SetString("board", ""));
  EXPECT_FALSE(store.HasNonEmptyString("board"));
  // The earlier delete must leave no mark that hides or removes the new value; the reopen below
  // confirms it.
  EXPECT_TRUE(store.SetInt("gone", 4));
  store.Close();
  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(store.GetInt("gone"), 4);
}

// SQLite's memory from the free lists: blocks keep what they hold through a reallocation, and a
// freed block serves the next request of its size class instead of the heap. Each test runs in a
// process of its own, so SQLite has not started yet when the pool is installed.
TEST(SqliteMemoryPool, BlocksAreReusedByClassAndKeepTheirContent) {
  ASSERT_TRUE(UseSqliteMemoryPool());
  ASSERT_TRUE(UseSqliteMemoryPool()) << "a second call keeps the pool";
  struct Case {
    int size, grownTo;
  };
  // The pairs cover a single byte, an unchanged size, growth by a large factor and blocks above 64
  // KiB.
  for (const Case c : {Case{1, 17}, Case{16, 16}, Case{100, 5000}, Case{65536, 70000}, Case{70000, 200000}}) {
    SCOPED_TRACE(c.size);
    auto* p = static_cast<unsigned char*>(sqlite3_malloc(c.size));
    ASSERT_NE(p, nullptr);
    EXPECT_GE(sqlite3_msize(p), static_cast<sqlite3_uint64>(c.size));
    // Because 7 is odd, the pattern repeats only after 256 bytes (i = 37 gives 259, stored as 3),
    // so content moved by a few bytes would not match.
    for (int i = 0; i < c.size; ++i) p[i] = static_cast<unsigned char>(i * 7);
    p = static_cast<unsigned char*>(sqlite3_realloc(p, c.grownTo));
    ASSERT_NE(p, nullptr);
    EXPECT_GE(sqlite3_msize(p), static_cast<sqlite3_uint64>(c.grownTo));
    // Counting matches gives one failure per case instead of one per byte. Only the first c.size
    // bytes are compared, as the grown tail has no defined content.
    int same = 0;
    for (int i = 0; i < c.size; ++i) same += p[i] == static_cast<unsigned char>(i * 7);
    EXPECT_EQ(same, c.size);
    sqlite3_free(p);
  }
  void* first = sqlite3_malloc(300);
  sqlite3_free(first);
  // Taken after the free, so any difference later comes from the second request alone. 300 and 400
  // both round up to 512, so the freed block fits.
  const long fromHeap = SqlitePoolHeapRequests();
  void* again = sqlite3_malloc(400);  // the same class (512)
  EXPECT_EQ(again, first);
  EXPECT_EQ(SqlitePoolHeapRequests(), fromHeap);
  sqlite3_free(again);

  // A store's steady commits: once the lists hold one commit's blocks, the next ones take none.
  TempDir dir;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir.path / "prefs.sqlite"));
  // Warm-up: three different values, since an unchanged one would be skipped and commit nothing.
  for (int i = 0; i < 3; ++i) store.SetString("board", std::string(3000, static_cast<char>('a' + i)));
  const long warm = SqlitePoolHeapRequests();
  for (int i = 0; i < 20; ++i) {
    PreferenceStore::Batch batch(store);
    // Alternates 'd' and 'e', starting from the 'c' left by the warm-up, so each of the 20 batches
    // has a real change to commit.
    store.SetString("board", std::string(3000, static_cast<char>('d' + i % 2)));
    store.SetInt("level", i);
  }
  EXPECT_EQ(SqlitePoolHeapRequests(), warm);
  EXPECT_GT(SqlitePoolFreeBlocks(), 0);
}

// Rows of a kind the game never writes, made by another program or a damaged write: each is
// repaired or removed with one warning at the first open, and writes to its key are kept.
TEST(PreferenceStore, RowsOfAnotherStorageTypeAreRepairedOrRemovedWithAWarning) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.sqlite";
  {
    // Opening and closing once creates the table with the store's own schema, which the raw
    // inserts below rely on.
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Seven of the eight rows are odd; the integer 'twin' is a normal one. A blob key or value
  // becomes text and 12.0 becomes 12, while 1.5, NULL and 9000000000 (over the int32 limit of
  // 2147483647) have no faithful form and go. To SQLite the text 'twin' and the blob 'twin' are
  // different keys, so both can be inserted, but after repair they would clash.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES(CAST('stars' AS BLOB), 10);"
                         "INSERT INTO prefs VALUES('name', CAST('Zuno' AS BLOB));"
                         "INSERT INTO prefs VALUES('whole', 12.0);"
                         "INSERT INTO prefs VALUES('half', 1.5);"
                         "INSERT INTO prefs VALUES('nothing', NULL);"
                         "INSERT INTO prefs VALUES('huge', 9000000000);"
                         "INSERT INTO prefs VALUES('twin', 1);"
                         "INSERT INTO prefs VALUES(CAST('twin' AS BLOB), 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(log.Count(LogLevel::Warning), 7u) << "one per odd row";
    EXPECT_EQ(store.GetInt("stars"), 10);
    EXPECT_EQ(store.GetString("name"), "Zuno");
    EXPECT_EQ(store.GetInt("whole"), 12);
    EXPECT_FALSE(store.HasKey("half"));
    EXPECT_FALSE(store.HasKey("nothing"));
    EXPECT_FALSE(store.HasKey("huge"));
    EXPECT_EQ(store.GetInt("twin"), 1) << "the row the game wrote wins";
    // If the key were still a blob on disk, this would add a second row beside it, and the next
    // open would have two to reconcile. The reopen below expects 777 and a silent log.
    EXPECT_TRUE(store.SetInt("stars", 777));
  }
  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(file));
  EXPECT_TRUE(log.Entries().empty()) << "repaired on disk";
  EXPECT_EQ(store.GetInt("stars"), 777) << "the write to a repaired key is kept";
  EXPECT_EQ(store.GetString("name"), "Zuno");
  EXPECT_EQ(store.GetInt("twin"), 1);
}

TEST(PlayerPrefsFacade, AnOutOfRangeOrWrongKindValueIsTheDefaultWithOneWarning) {
  TempDir dir;
  Runtime runtime({});
  ASSERT_TRUE(PlayerPrefs::Open(dir.path / "prefs.sqlite"));
  // Writing does not check a range; the limits are the last two arguments of GetInt and apply on
  // reading.
  PlayerPrefs::SetInt("level", -50);
  PlayerPrefs::SetString("balls", "five");
  PlayerPrefs::SetInt("fine", 7);
  LogCapture log;
  // Three rounds over two bad keys would give six warnings if each read complained; two are
  // expected. An absent key takes the default silently.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PlayerPrefs::GetInt("level", 1, 1, 100000), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("balls", 1, 1, 100000), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("fine", 1, 1, 100000), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 1, 1, 100000), 1);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u) << "once per key and value";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "level holds -50"));
  PlayerPrefs::Close();
}

TEST(PlayerPrefsFacade, OpensLazilyInThePersistentDataFolder) {
  TempDir dir;
  RuntimeOptions options;
  options.persistentDataPath = dir.path / "data";
  Runtime runtime(options);
  EXPECT_FALSE(fs::exists(dir.path / "data" / PlayerPrefs::kFileName)) << "nothing opened yet";

  // The first use opens the store and creates its file, even though it is a read.
  EXPECT_EQ(PlayerPrefs::GetInt("x", -1), -1);
  EXPECT_TRUE(PlayerPrefs::SetInt("x", 3));
  EXPECT_TRUE(fs::exists(dir.path / "data" / PlayerPrefs::kFileName));
  PlayerPrefs::Close();
  // Close does not end the facade's use: this call opens the same file again and finds the 3.
  EXPECT_EQ(PlayerPrefs::GetInt("x", -1), 3);
  PlayerPrefs::DeleteKey("x");
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
}

// Each runtime serves its own store: one built inside another (a tool's or a test's) reads and
// writes its own folder, and the outer one finds its own values again when the inner one ends.
TEST(PlayerPrefsFacade, EachRuntimeServesTheStoreOfItsOwnFolder) {
  TempDir dir;
  RuntimeOptions outerOptions, innerOptions;
  outerOptions.persistentDataPath = dir.path / "outer";
  innerOptions.persistentDataPath = dir.path / "inner";
  Runtime outer(outerOptions);
  EXPECT_TRUE(PlayerPrefs::SetInt("x", 1));
  {
    // The newest runtime becomes the one the facade serves, so "x" set in the outer folder is
    // absent here. Its end at the closing brace hands the facade back to the outer runtime.
    Runtime inner(innerOptions);
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    EXPECT_TRUE(PlayerPrefs::SetInt("x", 2));
    EXPECT_EQ(PlayerPrefs::Store().path(), dir.path / "inner" / PlayerPrefs::kFileName);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("x", -1), 1);
  EXPECT_EQ(PlayerPrefs::Store().path(), dir.path / "outer" / PlayerPrefs::kFileName);
}

TEST(PlayerPrefsFacadeDeathTest, AUseOutsideARuntimeIsSaidBeforeItStops) {
  // The death check makes sense only with no runtime alive in this process.
  ASSERT_EQ(Runtime::Current(), nullptr);
  // The statement runs in a child process, and the text is matched against what the child writes
  // to stderr before it dies.
  EXPECT_DEATH(PlayerPrefs::GetInt("x"), "PlayerPrefs used outside a runtime");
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
  // fs::remove also deletes an empty directory, which clears the way for the retry.
  fs::remove(dir.path / "f.data.tmp");
  EXPECT_TRUE(WriteFileAtomically(file, "new content"));
  EXPECT_EQ(Bytes(file), "new content");
  // A successful replace renames the temporary file onto the target, so nothing is left under its
  // name.
  EXPECT_FALSE(fs::exists(dir.path / "f.data.tmp"));
}

}  // namespace
}  // namespace zuno::test
