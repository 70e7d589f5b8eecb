#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zuno {

// Named 32-bit integers and strings in one SQLite file (write-ahead journal), one row per key.
// The whole store is read into memory when it opens; every change is committed at once, and a
// `Batch` makes several changes one transaction. A write of the value already stored is not
// sent to the disk. Keys and values only ever travel as bound parameters.
//
// Faults never stop the game:
// - A damaged file (not a database, a damaged page, a folder, another schema, an empty file) is
//   moved aside to "<name>.bad" with one warning, and a fresh store starts.
// - A store that cannot be written (read-only file, another user's file, a full disk) keeps
//   every change in memory, so the session sees its own writes, says once that progress cannot
//   be saved, and writes all pending changes at the next write that gets through.
class PreferenceStore {
 public:
  PreferenceStore() = default;
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Opens (or creates) the database, creating missing parent folders. False when changes
  // cannot reach the disk for now; the reason is in the log and the store works in memory.
  bool Open(const std::filesystem::path& file);
  void Close();
  bool isOpen() const { return db_ != nullptr && writable_; }
  const std::filesystem::path& path() const { return path_; }
  // True while some change has not reached the disk.
  bool hasUnsavedChanges() const { return clearAll_ || dirtyCount_ > 0; }
  // When the file was removed (or replaced) while open, it is made again at once from what memory
  // holds, with one warning; true when that happened. Every commit checks this first.
  bool RestoreIfRemoved();

  // Absent when the key is missing or holds the other kind of value.
  std::optional<int32_t> GetInt(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  // The stored string copied into `out` (its capacity reused); false, `out` untouched, when the
  // key is missing or holds an integer.
  bool CopyString(std::string_view key, std::string& out) const;
  // Whether the key holds a string that is not empty, without copying it.
  bool HasNonEmptyString(std::string_view key) const;
  bool HasKey(std::string_view key) const;

  // False (logged once per episode of failures) when the change did not reach the disk; it
  // is kept in memory and written with the next one that does. Inside a batch: true.
  bool SetInt(std::string_view key, int32_t value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Changes made while a batch is open are committed together when the outermost one ends.
  class Batch {
   public:
    explicit Batch(PreferenceStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() {
      if (--store_.batchDepth_ == 0) store_.Flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PreferenceStore& store_;
  };

 private:
  struct OtherKind {  // present, but neither an int nor a string
    bool operator==(const OtherKind&) const = default;
  };
  using Value = std::variant<int32_t, std::string, OtherKind>;
  // A key as memory holds it. A deleted key stays as a tombstone until its row is gone from the
  // file, so that a steady write allocates nothing: no set of dirty keys, no new map node.
  struct Entry {
    Value value;
    bool present = true;
    bool dirty = false;
  };
  const Value* Find(std::string_view key) const;
  Entry& Slot(std::string_view key);
  void MarkDirty(Entry& entry);

  bool Connect(bool create);
  bool LoadAll(std::string& why, bool& damaged);
  bool IsDamage(int rc) const;
  bool CheckTables(std::string& why, bool& damaged, bool& fresh);
  bool ReadRows(std::string& why, bool& damaged);
  void RepairRows(const std::vector<std::pair<std::string, bool>>& rows);
  void Disconnect();
  void SetAside(const std::string& why);
  bool Flush();
  bool Commit(std::string& why);
  bool Prepare();
  void CannotSave(const std::string& why);

  std::map<std::string, Entry, std::less<>> values_;
  size_t dirtyCount_ = 0;                     // entries whose value in memory is not on disk yet
  bool clearAll_ = false;                     // every row goes before the dirty keys are written
  bool loaded_ = false;                       // memory holds what the file held
  bool failing_ = false;                      // the player has been told that nothing is saved
  int batchDepth_ = 0;

  sqlite3* db_ = nullptr;
  // Prepared once per connection: a commit in play parses no SQL.
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  bool writable_ = false;
  std::filesystem::path path_;
  // The file the connection opened, to notice that it was removed from under it.
  uint64_t device_ = 0, inode_ = 0;
};

// The program's preference store, reached through class operations that serve the current
// runtime's store (`Runtime::prefs()`). It opens lazily at Application::persistentDataPath() /
// kFileName on first use; tests re-point it with Open or drop it with Close (the next use opens
// the default file again).
class PlayerPrefs {
 public:
  static constexpr const char* kFileName = "PlayerPrefs.sqlite";

  // What a runtime holds for the class operations: its store, once opened, and the stored values
  // already reported as out of range.
  class Home {
   public:
    PreferenceStore& Store();  // opens the default file if nothing is open
    bool Open(const std::filesystem::path& file);
    void Close() { store_.reset(); }
    // Warns once per key and value.
    bool FirstWarning(std::string_view keyAndValue);

   private:
    std::unique_ptr<PreferenceStore> store_;
    std::set<std::string, std::less<>> warned_;
  };

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  // The stored integer when it lies in [min, max]; otherwise (another kind of value, or out of
  // range) a warning, once per key and value, and the default.
  static int32_t GetInt(std::string_view key, int32_t defaultValue, int32_t min, int32_t max);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static bool SetInt(std::string_view key, int32_t value);
  static bool SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool RestoreIfRemoved() { return Store().RestoreIfRemoved(); }
  // Writes are already durable when Set returns; kept so callers can state the intent.
  static void Save();

  // Writes made while one lives are one transaction (a board and its level, a game over).
  class Batch {
   public:
    Batch() : batch_(Store()) {}

   private:
    PreferenceStore::Batch batch_;
  };

  static bool Open(const std::filesystem::path& file);
  static void Close();
  static PreferenceStore& Store();  // opens the default file if nothing is open
  static std::filesystem::path DefaultPath();
};

}  // namespace zuno
