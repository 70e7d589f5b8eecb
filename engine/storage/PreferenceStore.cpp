#include "engine/storage/PreferenceStore.h"

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <system_error>

#include "engine/Application.h"
#include "engine/Log.h"

namespace zuno {
namespace {

// Resets a statement when the caller is done with its row.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    if (stmt) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  }
};

bool BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

std::string Quote(std::string_view key) {
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted += '"';
  quoted += key;
  quoted += '"';
  return quoted;
}

}  // namespace

PreferenceStore::~PreferenceStore() { Close(); }

void PreferenceStore::Close() {
  for (sqlite3_stmt** s : {&select_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  cache_.clear();
}

void PreferenceStore::Fail(const char* what) {
  const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
  Log::Error("Preference store " + path_.string() + ": " + what + ": " + reason);
  Close();
}

bool PreferenceStore::Open(const std::filesystem::path& file) {
  Close();
  path_ = file;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    Log::Error("Preference store " + path_.string() + ": cannot create its folder: " + ec.message());
    return false;
  }
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail("cannot open");
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // Reading the schema first makes a damaged file fail here, before anything is written to it.
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot read the database (left untouched)");
    return false;
  }
  if (sqlite3_exec(db_,
                   "PRAGMA synchronous=FULL;"
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot prepare its table");
    return false;
  }
  return Prepare();
}

bool PreferenceStore::Prepare() {
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } const statements[] = {
      {&select_, "SELECT value FROM prefs WHERE key = ?1"},
      {&upsert_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
      Fail("cannot prepare a statement");
      return false;
    }
  }
  return true;
}

sqlite3_stmt* PreferenceStore::Lookup(std::string_view key) {
  if (!db_) return nullptr;
  if (!BindText(select_, 1, key)) {
    Log::Error("Preference store " + path_.string() + ": cannot look up " + Quote(key));
    sqlite3_reset(select_);
    return nullptr;
  }
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) return select_;
  if (rc != SQLITE_DONE)
    Log::Error("Preference store " + path_.string() + ": cannot read " + Quote(key) + ": " + sqlite3_errmsg(db_));
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  return nullptr;
}

const PreferenceStore::Cached& PreferenceStore::Read(std::string_view key) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  Cached value;
  {
    sqlite3_stmt* row = Lookup(key);
    ResetOnExit reset{row};
    if (row) {
      if (sqlite3_column_type(row, 0) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(row, 0);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
          value = static_cast<int32_t>(v);
        else
          value = OtherKind{};
      } else if (sqlite3_column_type(row, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        value = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
      } else {
        value = OtherKind{};
      }
    }
  }
  // A store that could not be read keeps nothing, so a later read tries the disk again.
  if (!db_) {
    static const Cached absent;
    return absent;
  }
  return cache_.emplace(std::string(key), std::move(value)).first->second;
}

void PreferenceStore::Remember(std::string_view key, Cached value) {
  if (auto it = cache_.find(key); it != cache_.end())
    it->second = std::move(value);
  else
    cache_.emplace(std::string(key), std::move(value));
}

std::optional<int32_t> PreferenceStore::GetInt(std::string_view key) {
  const Cached& v = Read(key);
  if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
  return std::nullopt;
}

std::optional<std::string> PreferenceStore::GetString(std::string_view key) {
  const Cached& v = Read(key);
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

bool PreferenceStore::HasKey(std::string_view key) { return !std::holds_alternative<std::monostate>(Read(key)); }

bool PreferenceStore::Write(sqlite3_stmt* stmt, const char* what) {
  ResetOnExit reset{stmt};
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return true;
  Log::Error("Preference store " + path_.string() + ": " + what + ": " + sqlite3_errmsg(db_));
  return false;
}

bool PreferenceStore::SetInt(std::string_view key, int32_t value) {
  if (!db_) {
    Log::Error("Preference store " + path_.string() + " is not available; " + Quote(key) + " was not written");
    return false;
  }
  if (!BindText(upsert_, 1, key) || sqlite3_bind_int64(upsert_, 2, value) != SQLITE_OK) {
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    Log::Error("Preference store " + path_.string() + ": cannot bind " + Quote(key));
    return false;
  }
  if (!Write(upsert_, ("cannot write " + Quote(key)).c_str())) return false;
  Remember(key, value);
  return true;
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!db_) {
    Log::Error("Preference store " + path_.string() + " is not available; " + Quote(key) + " was not written");
    return false;
  }
  if (!BindText(upsert_, 1, key) || !BindText(upsert_, 2, value)) {
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    Log::Error("Preference store " + path_.string() + ": cannot bind " + Quote(key));
    return false;
  }
  if (!Write(upsert_, ("cannot write " + Quote(key)).c_str())) return false;
  Remember(key, std::string(value));
  return true;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  if (!db_) {
    Log::Error("Preference store " + path_.string() + " is not available; " + Quote(key) + " was not deleted");
    return false;
  }
  if (!BindText(delete_, 1, key)) {
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
    Log::Error("Preference store " + path_.string() + ": cannot bind " + Quote(key));
    return false;
  }
  if (!Write(delete_, ("cannot delete " + Quote(key)).c_str())) return false;
  Remember(key, std::monostate{});
  return true;
}

bool PreferenceStore::DeleteAll() {
  if (!db_) {
    Log::Error("Preference store " + path_.string() + " is not available; nothing was deleted");
    return false;
  }
  if (!Write(deleteAll_, "cannot delete all keys")) return false;
  cache_.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
std::unique_ptr<PreferenceStore> g_store;
}

std::filesystem::path PlayerPrefs::DefaultPath() { return Application::persistentDataPath() / kFileName; }

PreferenceStore& PlayerPrefs::Store() {
  if (!g_store) {
    g_store = std::make_unique<PreferenceStore>();
    g_store->Open(DefaultPath());
  }
  return *g_store;
}

bool PlayerPrefs::Open(const std::filesystem::path& file) {
  g_store = std::make_unique<PreferenceStore>();
  return g_store->Open(file);
}

void PlayerPrefs::Close() { g_store.reset(); }

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
  return Store().GetInt(key).value_or(defaultValue);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  if (auto v = Store().GetString(key)) return std::move(*v);
  return std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
bool PlayerPrefs::SetInt(std::string_view key, int32_t value) { return Store().SetInt(key, value); }
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) { return Store().SetString(key, value); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
void PlayerPrefs::Save() {}

}  // namespace zuno
