#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zuno {

// Named 32-bit integers and strings in one SQLite file, one row per key. Every write is its
// own committed transaction, so nothing waits for a later flush. Keys and values only ever
// travel as bound parameters.
//
// A file that cannot be opened or is not a readable database is left exactly as it is: the
// store reports the fault in the log, answers every read with "absent" and refuses writes.
class PreferenceStore {
 public:
  PreferenceStore() = default;
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Opens (or creates) the database, creating missing parent folders. False when the store
  // is unusable; the reason is in the log.
  bool Open(const std::filesystem::path& file);
  void Close();
  bool isOpen() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // Absent when the key is missing, holds the other kind of value, or cannot be read.
  std::optional<int32_t> GetInt(std::string_view key);
  std::optional<std::string> GetString(std::string_view key);
  bool HasKey(std::string_view key);

  // False (with an error in the log) when the write did not reach the disk.
  bool SetInt(std::string_view key, int32_t value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

 private:
  bool Prepare();
  sqlite3_stmt* Lookup(std::string_view key);  // stepped to its row, or null
  bool Write(sqlite3_stmt* stmt, const char* what);
  void Fail(const char* what);

  // Reads are answered from memory after the first one: the game asks for some values (the sound
  // switch) on every ball contact. Writes go to the database first, then to the cache.
  struct OtherKind {};  // present, but neither an int nor a string
  using Cached = std::variant<std::monostate, int32_t, std::string, OtherKind>;  // monostate: absent
  const Cached& Read(std::string_view key);
  void Remember(std::string_view key, Cached value);
  std::map<std::string, Cached, std::less<>> cache_;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  std::filesystem::path path_;
};

// The class-wide preference store of the program. It opens lazily at
// Application::persistentDataPath() / kFileName on first use; tests re-point it with Open or
// drop it with Close (the next use opens the default file again).
class PlayerPrefs {
 public:
  static constexpr const char* kFileName = "PlayerPrefs.sqlite";

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static bool SetInt(std::string_view key, int32_t value);
  static bool SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes are already durable when Set returns; kept so callers can state the intent.
  static void Save();

  static bool Open(const std::filesystem::path& file);
  static void Close();
  static PreferenceStore& Store();  // opens the default file if nothing is open
  static std::filesystem::path DefaultPath();
};

}  // namespace zuno
