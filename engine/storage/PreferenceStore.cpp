#include "engine/storage/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/SqliteMemory.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;

// Owns one prepared statement for a scope. A failed prepare leaves stmt null, which the bool
// conversion reports and sqlite3_finalize accepts, so an early return needs no cleanup.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

// The text stays where it is until the statement is reset: SQLite need not copy it.
bool BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLite binds NULL for a null data pointer, even at length 0. Commit passes std::string
  // contents, whose pointer is not null, so an empty string is stored as empty text.
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

// The reset comes before the result is judged, so a cached statement can be run again after a
// failure too. Bindings survive a reset; Commit clears them itself.
bool StepDone(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

// A load that failed: why, and whether the file is damaged (and so set aside).
bool Failed(std::string& why, bool& damaged, bool isDamage, std::string reason) {
  damaged = isDamage;
  why = std::move(reason);
  return false;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  // The text is fetched before its byte count, so the count belongs to the UTF-8 form. Using the
  // count keeps embedded zero bytes, and a NULL column gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// A URI that opens the file for reading only, as it is, without the journal's side files: the
// way to read a store whose folder we may not write.
std::string ImmutableUri(const fs::path& file) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  // Bytes are taken as unsigned: a negative char would be out of range for isalnum and would index
  // hex below zero. A space (0x20) becomes "%20" and a question mark (0x3F) "%3F", so a path
  // cannot start the query part early.
  for (unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

void SyncFolder(const fs::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder. Failure is
  // ignored here: the file is already in place by then.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
  // += appends to the name itself, where / would add a path component: "a/p.sqlite" with "-wal"
  // gives "a/p.sqlite-wal".
  fs::path p = file;
  p += suffix;
  return p;
}

// value has no declared type, so SQLite converts nothing: the text "12" comes back as text and the
// integer 12 as an integer. LoadAll relies on this to tell the kinds apart.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";

// A new store appears under its name only once it is a whole database, so a crash while it is
// made never leaves an empty file that would read as damaged. It is made without SQLite's own
// waits on the disk (it has no name yet, nothing depends on it) and flushed once, whole, before
// it takes its name.
bool CreateFresh(const fs::path& file, std::string& why) {
  const fs::path fresh = WithSuffix(file, ".new");
  std::error_code ec;
  // Leftovers of an interrupted attempt go first, since SQLITE_OPEN_CREATE would otherwise open
  // the half-made file and its journal again.
  for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(WithSuffix(fresh, side), ec);
  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK;
  // The message belongs to the connection, so it is copied before the close. A failed open usually
  // still yields a handle, which must be closed as well.
  if (!ok) why = db ? sqlite3_errmsg(db) : "out of memory";
  // Closing checkpoints the journal into the file and removes it.
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    ok = false;
    why = "cannot close the new store";
  }
  // The flush comes before the rename: the other way round, a power cut could leave the final name
  // on a file whose content had not reached the disk.
  if (ok) {
    const int fd = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) why = "cannot flush the new store";
  }
  if (ok) {
    fs::rename(fresh, file, ec);
    if (ec) {
      ok = false;
      why = "cannot put the new store in place: " + ec.message();
    }
  }
  if (!ok) {
    for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(WithSuffix(fresh, side), ec);
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

}  // namespace

PreferenceStore::~PreferenceStore() { Close(); }

// Statements are finalized before the close, because sqlite3_close refuses a connection that still
// has some. values_ and the dirty marks are left alone, so Flush can drop a connection and keep
// the pending changes.
void PreferenceStore::Disconnect() {
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &upsert_, &remove_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  writable_ = false;
}

void PreferenceStore::Close() {
  // A last try for changes that an earlier commit failed to write. It must come before Disconnect
  // and the clearing below, which take away the connection and the values it needs.
  if (db_ && hasUnsavedChanges() && loaded_) Flush();
  Disconnect();
  values_.clear();
  dirtyCount_ = 0;
  clearAll_ = false;
  loaded_ = false;
  failing_ = false;
  batchDepth_ = 0;
}

bool PreferenceStore::Connect(bool create) {
  Disconnect();
  std::error_code ec;
  if (!fs::exists(path_, ec)) {
    std::string why;
    if (!create || !CreateFresh(path_, why)) return false;
  }
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    Disconnect();
    return false;
  }
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
  }
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 0);
  writable_ = sqlite3_db_readonly(db_, "main") == 0;
  return true;
}

bool PreferenceStore::LoadAll(std::string& why, bool& damaged) {
  damaged = false;
  bool fresh = false;
  if (!CheckTables(why, damaged, fresh)) return false;
  return fresh || ReadRows(why, damaged);
}

// Whether an SQLite result (or the connection's last error) says the file is damaged, not just
// unreadable now.
bool PreferenceStore::IsDamage(int rc) const {
  const int code = rc & 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT ||
         (sqlite3_errcode(db_) & 0xff) == SQLITE_NOTADB || (sqlite3_errcode(db_) & 0xff) == SQLITE_CORRUPT;
}

// The file whole and holding the preferences' table alone, in its schema; a file without tables
// gets the table (`fresh`: nothing to read).
bool PreferenceStore::CheckTables(std::string& why, bool& damaged, bool& fresh) {
  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check) return Failed(why, damaged, IsDamage(sqlite3_errcode(db_)), sqlite3_errmsg(db_));
    const int rc = sqlite3_step(check.stmt);
    if (rc == SQLITE_ROW) {
      const std::string verdict = ColumnText(check.stmt, 0);
      if (verdict != "ok") return Failed(why, damaged, true, verdict);
    } else {
      return Failed(why, damaged, IsDamage(rc), sqlite3_errmsg(db_));
    }
  }
  int tables = 0, prefs = 0;
  {
    Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!list) return Failed(why, damaged, IsDamage(sqlite3_errcode(db_)), sqlite3_errmsg(db_));
    int rc;
    while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) {
      ++tables;
      if (ColumnText(list.stmt, 0) == "prefs") ++prefs;
    }
    if (rc != SQLITE_DONE) return Failed(why, damaged, IsDamage(rc), sqlite3_errmsg(db_));
  }
  if (prefs == 0) {
    if (tables > 0) return Failed(why, damaged, true, "it holds other tables than the preferences");
    if (writable_ && sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK)
      return Failed(why, damaged, IsDamage(sqlite3_errcode(db_)), sqlite3_errmsg(db_));
    fresh = true;
    return true;
  }
  {
    Statement key(db_, "SELECT pk FROM pragma_table_info('prefs') WHERE name = 'key'");
    if (!key || sqlite3_step(key.stmt) != SQLITE_ROW || sqlite3_column_int(key.stmt, 0) != 1)
      return Failed(why, damaged, true, "its table has another schema");
  }
  return true;
}

// Every row into memory.
bool PreferenceStore::ReadRows(std::string& why, bool& damaged) {
  Statement rows(db_, "SELECT key, value FROM prefs");
  if (!rows) return Failed(why, damaged, true, "its table has another schema");
  // Rows the game never writes (a key that is not text; a value that is neither a whole number
  // nor text) are repaired where their meaning is plain and removed otherwise, each with a
  // warning: left alone, such a row reads as missing and every write beside it is lost.
  struct OddRow {
    std::string key;
    bool keyIsText = true;
    std::string problem, outcome;
  };
  std::vector<OddRow> odd;
  int rc;
  while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
    // The types first: reading a column as text converts it.
    const int keyType = sqlite3_column_type(rows.stmt, 0), valueType = sqlite3_column_type(rows.stmt, 1);
    OddRow row{ColumnText(rows.stmt, 0), keyType == SQLITE_TEXT, {}, {}};
    std::optional<Value> value;
    switch (valueType) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(rows.stmt, 1);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
          value = static_cast<int32_t>(v);
        else
          row.problem = "the number " + std::to_string(v) + ", too large";
        break;
      }
      case SQLITE_TEXT: value = ColumnText(rows.stmt, 1); break;
      case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(rows.stmt, 1);
        row.problem = "a decimal number";
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max())
          value = static_cast<int32_t>(d);
        break;
      }
      case SQLITE_BLOB:
        row.problem = "a BLOB";
        value = ColumnText(rows.stmt, 1);
        break;
      default: row.problem = "no value"; break;
    }
    if (!row.keyIsText)
      row.problem = row.problem.empty() ? "a key stored as a BLOB" : row.problem + " under a key stored as a BLOB";
    // Text keys come first in the table's order: a text row of the same key is the newer write.
    const bool twin = !row.keyIsText && values_.contains(row.key);
    if (value && !twin) {
      values_.insert_or_assign(row.key, Entry{std::move(*value)});
      row.outcome = "repaired";
    } else {
      row.outcome = "removed";
    }
    if (!row.problem.empty()) odd.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return Failed(why, damaged, IsDamage(rc), sqlite3_errmsg(db_));
  for (const OddRow& row : odd)
    Log::Warning("Preference store " + path_.string() + ": \"" + row.key + "\" holds " + row.problem + "; it is " +
                 row.outcome);
  if (!odd.empty() && writable_) {
    std::vector<std::pair<std::string, bool>> rows;
    for (OddRow& row : odd) rows.emplace_back(std::move(row.key), row.keyIsText);
    RepairRows(rows);
  }
  return true;
}

// Rewrites the odd rows found when loading in one transaction: each goes (matched by its key as
// stored: text or BLOB), and what memory keeps of it is written back as the game writes it.
void PreferenceStore::RepairRows(const std::vector<std::pair<std::string, bool>>& rows) {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  bool ok = true;
  {
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    Statement upsert(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
    ok = remove && upsert;
    for (const auto& [key, keyIsText] : rows) {
      if (!ok) break;
      ok = (keyIsText ? BindText(remove.stmt, 1, key)
                      : sqlite3_bind_blob64(remove.stmt, 1, key.data(), key.size(), SQLITE_STATIC) == SQLITE_OK) &&
           StepDone(remove.stmt);
      sqlite3_clear_bindings(remove.stmt);
      const Value* kept = Find(key);
      if (!ok || !kept) continue;
      if (const int32_t* n = std::get_if<int32_t>(kept))
        ok = BindText(upsert.stmt, 1, key) && sqlite3_bind_int64(upsert.stmt, 2, *n) == SQLITE_OK &&
             StepDone(upsert.stmt);
      else if (const std::string* text = std::get_if<std::string>(kept))
        ok = BindText(upsert.stmt, 1, key) && BindText(upsert.stmt, 2, *text) && StepDone(upsert.stmt);
      sqlite3_clear_bindings(upsert.stmt);
    }
  }
  sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void PreferenceStore::SetAside(const std::string& why) {
  Disconnect();
  std::string error;
  const fs::path kept = MoveAside(path_, &error);
  if (kept.empty()) {
    Log::Error("Preference store " + path_.string() + " is unreadable (" + why + ") and " + error);
    return;
  }
  Log::Warning("Preference store " + path_.string() + " is unreadable (" + why +
               "); a fresh store is started and the damaged file is kept at " + kept.string());
}

bool PreferenceStore::Open(const fs::path& file) {
  UseSqliteMemoryPool();
  Close();
  path_ = file;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  // symlink_status does not follow a link, so a dangling one still counts as something in the way.
  // The later fs::status follows it: a link to a regular file is accepted, one to nothing or to a
  // folder is set aside.
  const fs::file_status status = fs::symlink_status(file, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status))
      SetAside("it is a folder");
    else if (!fs::is_regular_file(fs::status(file, ec)))
      SetAside("it is not a regular file");
    else if (fs::file_size(file, ec) == 0 && !ec)
      SetAside("it is empty");
  }

  std::string why;
  bool damaged = false;
  if (Connect(true)) {
    // One retry after damage. `why` is cleared before it, because an empty `why` with a live
    // connection is what counts as success below.
    if (!LoadAll(why, damaged) && damaged) {
      Disconnect();
      values_.clear();
      SetAside(why);
      why.clear();
      if (Connect(true)) LoadAll(why, damaged);
    }
  } else {
    why = db_ ? sqlite3_errmsg(db_) : "cannot open or create it";
  }
  if (db_ && why.empty()) {
    loaded_ = true;
    // The synchronous setting belongs to the connection, not the file, so Flush repeats this line
    // when it reconnects.
    if (writable_) sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  } else if (fs::exists(path_, ec)) {
    // A file we cannot open for writing, or whose journal we cannot keep: read it as it is.
    Disconnect();
    values_.clear();
    std::string readWhy;
    bool readDamaged = false;
    if (sqlite3_open_v2(ImmutableUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK &&
        LoadAll(readWhy, readDamaged)) {
      loaded_ = true;
    } else {
      // loaded_ stays false here, and Flush then refuses to write over content that memory does
      // not hold.
      values_.clear();
      if (why.empty()) why = readWhy;
    }
    // This connection served only to fill memory. Without it isOpen() is false, so the next change
    // makes Flush try a writable connection.
    Disconnect();
  } else {
    loaded_ = true;  // nothing was stored: memory starts empty and is the whole truth
  }
  if (isOpen()) return true;
  CannotSave(why.empty() ? "it cannot be written" : why);
  return false;
}

void PreferenceStore::CannotSave(const std::string& why) {
  // failing_ silences repeats until Flush succeeds and resets it.
  if (failing_) return;
  failing_ = true;
  Log::Error("Progress cannot be saved: preference store " + path_.string() + ": " + why +
             "; play goes on and saving resumes when it can");
}

// Prepares whichever statements are still null, so a call after a partial failure resumes where
// that one stopped. BEGIN IMMEDIATE takes the write lock at the start, so a competing writer shows
// up before any row is changed.
bool PreferenceStore::Prepare() {
  auto prepare = [this](sqlite3_stmt*& stmt, const char* sql) {
    return stmt || sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
  };
  return prepare(begin_, "BEGIN IMMEDIATE") && prepare(commit_, "COMMIT") &&
         prepare(upsert_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)") &&
         prepare(remove_, "DELETE FROM prefs WHERE key = ?1");
}

// Writes the pending state in one transaction but leaves the marks to Flush, so after a rollback
// everything is still pending. With a present and dirty, b deleted and dirty, and c clean, it
// upserts a, deletes b and skips c.
bool PreferenceStore::Commit(std::string& why) {
  auto fail = [&] {
    // Read before the ROLLBACK, which would replace the message. If BEGIN itself failed, the
    // ROLLBACK has nothing to undo and its error is ignored.
    why = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (!Prepare()) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  if (!StepDone(begin_)) return fail();
  // The clear precedes the upserts in the same transaction, so values set after a DeleteAll
  // survive it.
  if (clearAll_ && sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  for (const auto& [key, entry] : values_) {
    if (!entry.dirty) continue;
    sqlite3_stmt* stmt = entry.present ? upsert_ : remove_;
    bool bound = BindText(stmt, 1, key);
    if (entry.present) {
      if (const int32_t* i = std::get_if<int32_t>(&entry.value))
        bound = bound && sqlite3_bind_int64(stmt, 2, *i) == SQLITE_OK;
      else if (const std::string* s = std::get_if<std::string>(&entry.value))
        bound = bound && BindText(stmt, 2, *s);
      else
        continue;  // a value of another kind read from the file stays as it is
    }
    const bool done = bound && StepDone(stmt);
    // The bindings point into strings owned by values_, which may change or be freed after this
    // commit.
    sqlite3_clear_bindings(stmt);
    if (!done) return fail();
  }
  if (!StepDone(commit_)) return fail();
  return true;
}

bool PreferenceStore::RestoreIfRemoved() {
  if (!isOpen() || !loaded_) return false;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) return false;
  // Writes would go on into a file no longer there: everything memory holds goes into a new one.
  Log::Warning("Preference store " + path_.string() +
               " was removed while the game ran; it is made again from what the game holds");
  Disconnect();
  clearAll_ = true;
  for (auto& [key, entry] : values_)
    if (entry.present) MarkDirty(entry);
  if (batchDepth_ == 0) Flush();
  return true;
}

bool PreferenceStore::Flush() {
  if (batchDepth_ > 0 || !hasUnsavedChanges()) return true;
  if (RestoreIfRemoved()) return !hasUnsavedChanges();  // it wrote everything already
  if (!loaded_) {
    CannotSave("it could not be read, so it is not overwritten");
    return false;
  }
  if (!isOpen()) {
    // Memory holds the whole store: once the file can be written again, all of it is written.
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    if (!Connect(true) || !writable_ || sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
      const std::string why = db_ ? (writable_ ? sqlite3_errmsg(db_) : "it is read-only") : "cannot open or create it";
      Disconnect();
      CannotSave(why);
      return false;
    }
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    clearAll_ = true;
    for (auto& [key, entry] : values_) MarkDirty(entry);
  }
  std::string why;
  if (!Commit(why)) {
    CannotSave(why);
    return false;
  }
  // The rows are on disk: tombstones go, the rest is clean.
  for (auto it = values_.begin(); it != values_.end();) {
    it->second.dirty = false;
    it = it->second.present ? std::next(it) : values_.erase(it);
  }
  dirtyCount_ = 0;
  clearAll_ = false;
  if (failing_) {
    failing_ = false;
    Log::Info("Preference store " + path_.string() + ": progress is saved again");
  }
  return true;
}

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
  const auto it = values_.find(key);
  // A tombstone is in the map but reads as missing. The pointer leads into the map and must not be
  // kept across a change to the store.
  return it != values_.end() && it->second.present ? &it->second.value : nullptr;
}

PreferenceStore::Entry& PreferenceStore::Slot(std::string_view key) {
  auto it = values_.find(key);
  // A new entry is neither present nor dirty: the caller must set its value and presence and mark
  // it before Flush.
  if (it == values_.end()) it = values_.emplace(std::string(key), Entry{Value{}, false, false}).first;
  return it->second;
}

void PreferenceStore::MarkDirty(Entry& entry) {
  // Counts entries, not writes: three changes to one key inside a batch add 1.
  if (!entry.dirty) ++dirtyCount_;
  entry.dirty = true;
}

std::optional<int32_t> PreferenceStore::GetInt(std::string_view key) const {
  if (const Value* v = Find(key))
    if (const int32_t* i = std::get_if<int32_t>(v)) return *i;
  return std::nullopt;
}

std::optional<std::string> PreferenceStore::GetString(std::string_view key) const {
  if (const Value* v = Find(key))
    if (const std::string* s = std::get_if<std::string>(v)) return *s;
  return std::nullopt;
}

bool PreferenceStore::CopyString(std::string_view key, std::string& out) const {
  if (const Value* v = Find(key))
    if (const std::string* s = std::get_if<std::string>(v)) {
      out.assign(*s);
      return true;
    }
  return false;
}

bool PreferenceStore::HasNonEmptyString(std::string_view key) const {
  if (const Value* v = Find(key))
    if (const std::string* s = std::get_if<std::string>(v)) return !s->empty();
  return false;
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

// An unchanged value is not written again (unless its row is still to be written); a changed
// one is assigned in place, so a string keeps its capacity from one save to the next.
bool PreferenceStore::SetInt(std::string_view key, int32_t value) {
  Entry& e = Slot(key);
  const int32_t* now = e.present ? std::get_if<int32_t>(&e.value) : nullptr;
  // A stored 7 set to 7 again returns at once, but a 7 still pending after a failed commit goes on
  // to Flush, so repeating a write also retries it.
  if (now && *now == value && !e.dirty && !clearAll_) return true;
  e.value = value;
  e.present = true;
  MarkDirty(e);
  return Flush();
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Entry& e = Slot(key);
  std::string* now = e.present ? std::get_if<std::string>(&e.value) : nullptr;
  if (now && *now == value && !e.dirty && !clearAll_) return true;
  // `now` is null for a new key, a deleted one or another kind of value, and these get a fresh
  // string.
  if (now)
    now->assign(value);
  else
    e.value = std::string(value);
  e.present = true;
  MarkDirty(e);
  return Flush();
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return clearAll_ ? Flush() : true;  // a pending clear takes its row too
  if (!it->second.present && !it->second.dirty && !clearAll_) return true;
  // The old value stays behind the flag. Commit turns the entry into a DELETE, and Flush erases it
  // once that is committed.
  it->second.present = false;
  MarkDirty(it->second);
  return Flush();
}

bool PreferenceStore::DeleteAll() {
  // No tombstones are needed, as clearAll_ removes every row. The count restarts at zero because
  // the entries it counted are gone.
  values_.clear();
  dirtyCount_ = 0;
  clearAll_ = true;
  return Flush();
}

// ---------------------------------------------------------------------------------------------

std::filesystem::path PlayerPrefs::DefaultPath() { return Application::persistentDataPath() / kFileName; }

PreferenceStore& PlayerPrefs::Home::Store() {
  if (!store_) Open(DefaultPath());
  return *store_;
}

bool PlayerPrefs::Home::Open(const std::filesystem::path& file) {
  store_ = std::make_unique<PreferenceStore>();
  warned_.clear();
  return store_->Open(file);
}

bool PlayerPrefs::Home::FirstWarning(std::string_view keyAndValue) { return warned_.emplace(keyAndValue).second; }

PreferenceStore& PlayerPrefs::Store() { return Runtime::Required("PlayerPrefs").prefs().Store(); }
bool PlayerPrefs::Open(const std::filesystem::path& file) {
  return Runtime::Required("PlayerPrefs").prefs().Open(file);
}
void PlayerPrefs::Close() { Runtime::Required("PlayerPrefs").prefs().Close(); }

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
  return Store().GetInt(key).value_or(defaultValue);
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue, int32_t min, int32_t max) {
  PreferenceStore& store = Store();
  const std::optional<int32_t> v = store.GetInt(key);
  if (v && *v >= min && *v <= max) return *v;
  if (!v && !store.HasKey(key)) return defaultValue;
  const std::string held = v ? std::to_string(*v) : "\"" + store.GetString(key).value_or("?") + "\"";
  if (Runtime::Required("PlayerPrefs").prefs().FirstWarning(std::string(key) + "=" + held))
    Log::Warning("Preference " + std::string(key) + " holds " + held + ", not a whole number from " +
                 std::to_string(min) + " to " + std::to_string(max) + "; " + std::to_string(defaultValue) + " is used");
  return defaultValue;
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
