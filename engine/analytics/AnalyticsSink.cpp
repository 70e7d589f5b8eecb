/*
 * Records events in a local SQLite table and, with a collector set and forwarding allowed, posts
 * them from there in batches. Recording only copies an event into a memory queue; one worker
 * thread swaps the queue out, writes it in a transaction, then sends rows not yet forwarded. The
 * worker alone uses the connection while it runs, so Open touches it before the thread starts and
 * Close after joining it. The mutex guards the queue, the counters and the request under way, with
 * one condition to wake the worker and another for callers waiting on it.
 */
#include "engine/analytics/AnalyticsSink.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/SqliteMemory.h"

namespace zuno {

namespace {

using Clock = std::chrono::steady_clock;

// The time now as "YYYY-MM-DDTHH:MM:SS.mmmZ", into `out` (kept memory).
void UtcNowInto(std::string& out) {
  // Seconds and milliseconds come from one clock reading, so they cannot belong to different
  // moments.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[80];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                              tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  // snprintf returns the length it wanted, or a negative value on error; the clamp keeps the copy
  // inside the buffer.
  out.assign(text, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// The writer only appends: a page cache of 32 pages (about 140 KiB) holds what a batch touches,
// and once it is full its pages are reused instead of the cache growing with the table.
constexpr const char* kPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=32;";

// The partial index holds only unsent rows, so finding them stays cheap as the table grows.
// AUTOINCREMENT never reuses an id, so an id sent twice still means the same event.
constexpr const char* kSchema =
    // forwarded: 0 not yet, 1 acknowledged by the collector, 2 kept on the device for good.
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, name TEXT NOT NULL,"
    " parameters TEXT NOT NULL, forwarded INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS events_unsent ON events(id) WHERE forwarded = 0;";

std::string Column(sqlite3_stmt* s, int i) {
  const auto* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

bool StepDone(sqlite3_stmt* stmt) {
  // The result is taken before the reset, which readies the statement for its next use and ends
  // its hold on the bound text.
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

// The text stays where it is until the statement is reset: SQLite need not copy it.
void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// A statement that finalizes itself.
struct Statement {
  sqlite3_stmt* s = nullptr;
  // A failed prepare leaves the pointer null, which the bool conversion reports and the finalizer
  // accepts.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Statement() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

}  // namespace

AnalyticsSink::~AnalyticsSink() { Close(); }

bool AnalyticsSink::Open(AnalyticsSinkOptions options) {
  // The services open before the preference store: the first SQLite user of the process sets
  // where its memory comes from.
  UseSqliteMemoryPool();
  // An earlier worker must have ended before options_ is replaced, because it reads the options
  // without the lock.
  Close();
  options_ = std::move(options);
  std::error_code ec;
  if (options_.database.has_parent_path()) std::filesystem::create_directories(options_.database.parent_path(), ec);
  // SQLite would open a FIFO or a device and fail on it later with no word of why.
  // (A folder or a device in its place is moved aside like a damaged file.)
  if (std::string why; !IsRegularFileOrAbsent(options_.database, &why)) {
    std::string error;
    const std::filesystem::path kept = MoveAside(options_.database, &error);
    if (kept.empty()) {
      Log::Error("Analytics events cannot be recorded: " + why + "; " + error);
      return false;
    }
    Log::Warning("Analytics database: " + why + "; a fresh one is started and it is kept at " + kept.string());
  }
  // SQLite usually hands back a connection even when opening fails. It carries the error message
  // and must still be closed, so each failure path below closes it.
  sqlite3* db = nullptr;
  auto connect = [&] {
    return sqlite3_open_v2(options_.database.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr) == SQLITE_OK &&
           sqlite3_exec(db, kPragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  auto damaged = [&] {
    // The low byte is the primary code, so extended codes match too: 526, a folder in place of the
    // file, becomes 14, SQLITE_CANTOPEN.
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_CANTOPEN;
  };
  bool open = connect();
  if (!open && damaged()) {
    // Like the preference store: the damaged file is kept aside and a fresh one started, so the
    // same error does not come back at every start.
    const std::string why = db ? sqlite3_errmsg(db) : "cannot open it";
    // The error text belongs to the connection, so it was copied first. The connection is closed
    // before its file is moved.
    sqlite3_close(db);
    db = nullptr;
    std::string error;
    if (const std::filesystem::path kept = MoveAside(options_.database, &error); !kept.empty()) {
      Log::Warning("Analytics database " + options_.database.string() + " is unreadable (" + why +
                   "); a fresh one is started and the damaged file is kept at " + kept.string());
      open = connect();
    }
  }
  if (!open) {
    Log::Error("Analytics events cannot be recorded in " + options_.database.string() + ": " +
               (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return false;
  }
  // A lock held by another connection is waited for up to two seconds before a statement fails as
  // busy.
  sqlite3_busy_timeout(db, 2000);
  db_ = db;
  stats_ = {};
  stop_ = false;
  allowed_ = options_.forwardingAllowed;
  // Rows left unsent by an earlier run are counted here, so the worker takes them up at once.
  // Without a collector the count stays zero and nothing is ever due.
  unsent_ = options_.collectorUrl.empty() ? 0 : Unsent();
  worker_ = std::thread([this] { Run(); });
  return true;
}

void AnalyticsSink::Close() {
  {
    std::lock_guard lock(mutex_);
    // A joinable worker is the mark of an open sink, so closing twice, or closing one that never
    // opened, does nothing.
    if (!worker_.joinable()) return;
    stop_ = true;
    if (sending_) sending_->Abort();
  }
  wake_.notify_all();
  // Joined without the lock, because the worker needs it to write what is still queued before it
  // leaves. Only then may the statements and the connection go.
  worker_.join();
  prepared_.Finalize();
  ReportFailedWrites();
  sqlite3_close(db_);
  db_ = nullptr;
  std::lock_guard lock(mutex_);
  queue_.clear();
  queued_ = 0;
  // Callers in WaitIdle or Flush are woken, since a sink without a worker counts as idle.
  idle_.notify_all();
}

bool AnalyticsSink::Record(std::string_view name, const nlohmann::json& parameters) {
  return RecordJson(name, parameters.dump());
}

bool AnalyticsSink::RecordJson(std::string_view name, std::string_view parametersJson) {
  {
    std::lock_guard lock(mutex_);
    // A full queue refuses the event rather than making the caller wait for the disk.
    if (!worker_.joinable() || stop_ || queued_ >= options_.queueCapacity) {
      if (++stats_.dropped == 1) Log::Warning("Analytics event dropped: the recording queue is full or closed");
      return false;
    }
    // Entries beyond queued_ are leftovers whose strings keep their memory. With four entries and
    // two queued, the third is overwritten; the vector grows only when all are in use.
    if (queued_ == queue_.size()) queue_.emplace_back();
    Pending& p = queue_[queued_++];
    UtcNowInto(p.time);
    p.name.assign(name);
    p.parameters.assign(parametersJson);
    // Permission is fixed at the moment of recording: an event taken while forwarding is off stays
    // on the device even if it is allowed later.
    p.localOnly = !allowed_;
  }
  wake_.notify_one();
  return true;
}

void AnalyticsSink::SetForwardingAllowed(bool allowed) {
  {
    std::lock_guard lock(mutex_);
    allowed_ = allowed;
    if (!allowed && sending_) sending_->Abort();
  }
  wake_.notify_all();
  // WaitIdle ignores unsent rows while forwarding is off, so withdrawing permission can satisfy a
  // waiting caller.
  idle_.notify_all();
}

AnalyticsSink::Stats AnalyticsSink::stats() const {
  std::lock_guard lock(mutex_);
  Stats s = stats_;
  s.queued = queued_;
  return s;
}

// Unlike Flush, this also waits for the collector to take the unsent rows, so an unreachable one
// uses up the whole limit and the result is false.
bool AnalyticsSink::WaitIdle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] {
    return !worker_.joinable() ||
           (queued_ == 0 && !busy_ && (options_.collectorUrl.empty() || !allowed_ || unsent_ == 0));
  });
}

bool AnalyticsSink::Flush(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return !worker_.joinable() || (queued_ == 0 && !busy_); });
}

std::size_t AnalyticsSink::Unsent() {
  Statement q(db_, "SELECT COUNT(*) FROM events WHERE forwarded = 0");
  if (!q || sqlite3_step(q.s) != SQLITE_ROW) return 0;
  return static_cast<std::size_t>(sqlite3_column_int64(q.s, 0));
}

bool AnalyticsSink::Prepared::Ready(sqlite3* db) {
  auto prepare = [db](sqlite3_stmt*& stmt, const char* sql) {
    // Statements already prepared are kept, and one that failed stays null and is tried again with
    // the next batch.
    return stmt || sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
  };
  return prepare(begin, "BEGIN") && prepare(commit, "COMMIT") &&
         prepare(insert, "INSERT INTO events(time, name, parameters, forwarded) VALUES(?, ?, ?, ?)");
}

void AnalyticsSink::Prepared::Finalize() {
  for (sqlite3_stmt** stmt : {&begin, &commit, &insert}) {
    // sqlite3_close refuses a connection that still has statements, so these go first; the null
    // pointers let a later Open prepare them anew.
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
}

// Writes the first count entries as one transaction, all or nothing. The vector may be longer than
// count, because entries of earlier batches stay in it for reuse.
bool AnalyticsSink::WriteBatch(const std::vector<Pending>& batch, std::size_t count) {
  bool ok = prepared_.Ready(db_) && StepDone(prepared_.begin);
  for (std::size_t i = 0; ok && i < count && i < batch.size(); ++i) {
    const Pending& p = batch[i];
    BindText(prepared_.insert, 1, p.time);
    BindText(prepared_.insert, 2, p.name);
    BindText(prepared_.insert, 3, p.parameters);
    // The mark 2 keeps a row out of the unsent index and out of SendOnce for good.
    sqlite3_bind_int(prepared_.insert, 4, p.localOnly ? 2 : 0);
    ok = StepDone(prepared_.insert);
  }
  // The bindings point into the batch's strings, which will be overwritten when the vector serves
  // as the queue again.
  if (prepared_.insert) sqlite3_clear_bindings(prepared_.insert);
  if (ok) ok = StepDone(prepared_.commit);
  if (!ok) {
    // Said once; a disk that stays full fails every batch, and those are counted.
    if (failingWrites_++ == 0) Log::Error(std::string("Analytics events could not be written: ") + sqlite3_errmsg(db_));
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    std::lock_guard lock(mutex_);
    ++stats_.failedWrites;
  } else {
    ReportFailedWrites();
  }
  return ok;
}

void AnalyticsSink::ReportFailedWrites() {
  // Called after a good batch and at closing, so a streak of failures ends in one line with its
  // length, and the next streak is announced afresh.
  if (failingWrites_ == 0) return;
  Log::Info("Analytics events: " + std::to_string(failingWrites_) + " batches in a row could not be written");
  failingWrites_ = 0;
}

// Posts the oldest unsent rows, at most batchSize of them, and marks them once the request has
// succeeded. True means the marks were committed and the next batch may follow at once; false
// makes Run wait before it tries again.
bool AnalyticsSink::SendOnce() {
  std::vector<int64_t> ids;
  nlohmann::json events = nlohmann::json::array();
  {
    // The inner block finalizes the query before the request starts, so no read stays open on the
    // database during a slow transfer.
    Statement q(db_, "SELECT id, time, name, parameters FROM events WHERE forwarded = 0 ORDER BY id LIMIT ?");
    if (!q) return false;
    sqlite3_bind_int64(q.s, 1, static_cast<sqlite3_int64>(options_.batchSize));
    while (sqlite3_step(q.s) == SQLITE_ROW) {
      ids.push_back(sqlite3_column_int64(q.s, 0));
      nlohmann::json params = nlohmann::json::parse(Column(q.s, 3), nullptr, false);
      // Parameters that do not parse are sent as an empty object, so one bad row cannot hold up
      // the rows behind it.
      if (params.is_discarded()) params = nlohmann::json::object();
      events.push_back(
          {{"id", ids.back()}, {"time", Column(q.s, 1)}, {"name", Column(q.s, 2)}, {"parameters", std::move(params)}});
    }
  }
  if (ids.empty()) {
    std::lock_guard lock(mutex_);
    unsent_ = 0;
    return false;
  }
  WebRequestOptions opts;
  opts.timeoutSeconds = options_.requestTimeoutSeconds;
  opts.caFile = options_.caFile;
  auto request = WebRequest::Post(options_.collectorUrl, nlohmann::json{{"events", std::move(events)}}.dump(),
                                  "application/json", opts);
  {
    std::lock_guard lock(mutex_);
    // Once stored here, the request can be aborted by Close or SetForwardingAllowed. The stop
    // check under the same lock catches a Close that came before it was stored.
    sending_ = request;
    if (stop_) request->Abort();
  }
  // The request has its own time limit; the margin only covers the worker's hand-over.
  const auto limit = std::chrono::milliseconds(static_cast<long>(options_.requestTimeoutSeconds * 1000.0) + 2000);
  // A timeout of 10 seconds gives a limit of 12000 ms. After an abort, the second wait gives the
  // request up to two more seconds to finish before its error is read.
  if (!request->WaitUntilDone(limit)) request->Abort();
  request->WaitUntilDone(std::chrono::milliseconds(2000));
  {
    std::lock_guard lock(mutex_);
    sending_.reset();
  }
  if (!request->isDone() || !request->error().empty()) {
    std::lock_guard lock(mutex_);
    ++stats_.failedSends;
    // The first failure is logged, and later ones only when the collector had been reached in
    // between, so a long outage does not fill the log.
    if (stats_.failedSends == 1 || reachable_) {
      Log::Warning("Analytics collector cannot be reached (" +
                   (request->isDone() ? request->error() : std::string("no answer")) +
                   "); events are kept and sent later");
    }
    reachable_ = false;
    return false;
  }

  Statement mark(db_, "UPDATE events SET forwarded = 1 WHERE id = ?");
  bool ok = mark && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (int64_t id : ids) {
    if (!ok) break;
    sqlite3_bind_int64(mark.s, 1, id);
    ok = sqlite3_step(mark.s) == SQLITE_DONE;
    sqlite3_reset(mark.s);
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);  // sent again later: ids let the collector dedupe
  std::lock_guard lock(mutex_);
  if (!reachable_) Log::Info("Analytics collector reached again; the kept events are being sent");
  reachable_ = true;
  if (ok) {
    stats_.forwarded += ids.size();
    // The count is unsigned, so the subtraction is capped: 3 unsent less 5 sent gives 0 instead of
    // wrapping round.
    unsent_ -= std::min(unsent_, ids.size());
  }
  return ok;
}

void AnalyticsSink::Run() {
  const bool collector = !options_.collectorUrl.empty();
  bool forwarding = false;  // with a collector, while forwarding is allowed
  double backoff = options_.retryInitialSeconds;
  auto nextSend = Clock::now();
  std::vector<Pending> batch;
  std::size_t batched = 0;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      // The worker wakes for a stop, for queued events, for a change of the forwarding permission,
      // or when a send is due. The timed wait below is used only if there is something to send.
      auto ready = [&] {
        return stop_ || queued_ > 0 || (collector && allowed_ != forwarding) ||
               (forwarding && unsent_ > 0 && Clock::now() >= nextSend);
      };
      forwarding = collector && allowed_;
      if (forwarding && unsent_ > 0)
        wake_.wait_until(lock, nextSend, ready);
      else
        wake_.wait(lock, ready);
      // The waiting events become the batch, and the last batch's entries the queue to fill.
      std::swap(batch, queue_);
      batched = std::exchange(queued_, 0);
      // Set under the same lock that empties the queue; otherwise Flush could see no queued events
      // while these are still unwritten.
      busy_ = batched > 0;
      forwarding = collector && allowed_;
    }
    if (batched > 0) {
      const bool written = WriteBatch(batch, batched);
      std::lock_guard lock(mutex_);
      if (written) {
        stats_.recorded += batched;
        if (collector)
          unsent_ += static_cast<std::size_t>(std::count_if(batch.begin(),
                                                            batch.begin() + static_cast<std::ptrdiff_t>(batched),
                                                            [](const Pending& p) { return !p.localOnly; }));
      }
      // Cleared in the same locked section that raises unsent_, so WaitIdle cannot take the moment
      // between writing and sending for idleness.
      busy_ = false;
      batched = 0;
    }
    idle_.notify_all();
    {
      std::lock_guard lock(mutex_);
      // Stopping ends the loop only after the queue has been written. Rows not yet sent stay in
      // the table for the next Open.
      if (stop_ && queued_ == 0) break;
      forwarding = collector && allowed_;
      if (!forwarding || unsent_ == 0 || Clock::now() < nextSend) continue;
    }
    if (SendOnce()) {
      backoff = options_.retryInitialSeconds;
      // After a success the next batch is due at once, so a backlog drains without pauses, with
      // newly queued events written in between.
      nextSend = Clock::now();
    } else {
      nextSend = Clock::now() + std::chrono::milliseconds(static_cast<long>(backoff * 1000.0));
      // The wait doubles up to its maximum: from 5 seconds with a maximum of 60 it runs 5, 10, 20,
      // 40, 60. A successful send resets it.
      backoff = std::min(backoff * 2.0, options_.retryMaxSeconds);
    }
    idle_.notify_all();
  }
}

// Reads through a read-only connection of its own, which write-ahead logging allows while a sink
// is recording. A missing or unreadable database gives an empty list, and no file is created.
std::vector<RecordedEvent> AnalyticsSink::ReadAll(const std::filesystem::path& database) {
  UseSqliteMemoryPool();
  std::vector<RecordedEvent> out;
  if (!IsRegularFileOrAbsent(database)) return out;  // a FIFO would block the opening
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // Declared inside the block so that it is finalized before the connection is closed below.
    Statement q(db, "SELECT id, time, name, parameters, forwarded FROM events ORDER BY id");
    while (q && sqlite3_step(q.s) == SQLITE_ROW)
      out.push_back({sqlite3_column_int64(q.s, 0), Column(q.s, 1), Column(q.s, 2), Column(q.s, 3),
                     sqlite3_column_int(q.s, 4) == 1, sqlite3_column_int(q.s, 4) == 2});
  }
  sqlite3_close(db);
  return out;
}

// Counts every stored event by name, whatever its forwarded mark; a database that cannot be opened
// gives an empty map.
std::map<std::string, int64_t> AnalyticsSink::CountByName(const std::filesystem::path& database) {
  UseSqliteMemoryPool();
  std::map<std::string, int64_t> out;
  if (!IsRegularFileOrAbsent(database)) return out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    Statement q(db, "SELECT name, COUNT(*) FROM events GROUP BY name");
    while (q && sqlite3_step(q.s) == SQLITE_ROW) out[Column(q.s, 0)] = sqlite3_column_int64(q.s, 1);
  }
  // Closed even when the opening failed, since SQLite may have allocated the connection; a null
  // one is accepted.
  sqlite3_close(db);
  return out;
}

}  // namespace zuno
