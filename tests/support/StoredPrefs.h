#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace zuno::test {

// An integer the program left in its preference store, read straight from the file; -1 when the
// key (or the file) is not there.
inline int StoredInt(const std::filesystem::path& db, const std::string& key) {
  sqlite3* handle = nullptr;
  int value = -1;
  if (sqlite3_open(db.string().c_str(), &handle) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, "select value from prefs where key = ?", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return value;
}

}  // namespace zuno::test
