#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zuno {

class WebRequest;

struct AnalyticsSinkOptions {
  std::filesystem::path database;  // the SQLite file of recorded events
  std::string collectorUrl;        // empty: events are only recorded here
  std::string caFile;              // see WebRequestOptions::caFile
  std::size_t queueCapacity = 4096;
  std::size_t batchSize = 100;
  double requestTimeoutSeconds = 5.0;
  double retryInitialSeconds = 2.0;  // doubled after each failed send, up to the maximum
  double retryMaxSeconds = 120.0;
  bool forwardingAllowed = true;  // see AnalyticsSink::SetForwardingAllowed
};

struct RecordedEvent {
  int64_t id = 0;
  std::string time;  // UTC, ISO 8601 with milliseconds
  std::string name;
  std::string parameters;  // JSON object
  bool forwarded = false;
  bool localOnly = false;  // recorded while forwarding was not allowed: never sent
};

// Records analytics events in an SQLite database and, when a collector is set, forwards them in
// batches over HTTP(S). Record() only appends to a bounded in-memory queue; a worker thread
// writes the queue to disk and sends what the collector has not acknowledged yet. An event
// leaves the database's unsent set only when the collector answered 2xx for its batch, so a
// collector that is down, slow or refusing loses nothing: the batch is retried with backoff, also
// after a restart. Batches carry the events' ids so a collector can drop a repeated one.
class AnalyticsSink {
 public:
  struct Stats {
    uint64_t recorded = 0;   // written to the database
    uint64_t forwarded = 0;  // acknowledged by the collector
    uint64_t dropped = 0;    // refused because the queue was full
    uint64_t failedSends = 0;
    uint64_t failedWrites = 0;  // batches the database refused (a full disk)
    std::size_t queued = 0;  // waiting to be written
  };

  AnalyticsSink() = default;
  ~AnalyticsSink();
  AnalyticsSink(const AnalyticsSink&) = delete;
  AnalyticsSink& operator=(const AnalyticsSink&) = delete;

  // False (with an error in the log) when the database cannot be opened; Record then drops. A
  // damaged database is moved aside (one warning) and a fresh one is started.
  bool Open(AnalyticsSinkOptions options);
  // Writes what is queued, stops the worker; a send in progress is abandoned (kept as unsent).
  void Close();
  bool isOpen() const { return worker_.joinable(); }

  // Never waits for the disk or the network. False when the event was dropped.
  bool Record(std::string_view name, const nlohmann::json& parameters = nlohmann::json::object());
  // The same with the parameters already written as a JSON object. Once the queue has held as
  // many events as wait at once, recording one takes no memory.
  bool RecordJson(std::string_view name, std::string_view parametersJson);

  // Whether the events recorded from now on may be forwarded. Events recorded while they may
  // not are kept in the database for good and never sent, also once forwarding is allowed
  // again; while it is not allowed, nothing at all is sent.
  void SetForwardingAllowed(bool allowed);

  Stats stats() const;
  // Until the queue is written and, with a collector, nothing is unsent; false when time ran out.
  bool WaitIdle(std::chrono::milliseconds limit) const;
  // Until what was recorded so far is in the database (sending aside); false when time ran out.
  bool Flush(std::chrono::milliseconds limit) const;

  // Reading a database, for reports and people; empty when it cannot be read.
  static std::vector<RecordedEvent> ReadAll(const std::filesystem::path& database);
  static std::map<std::string, int64_t> CountByName(const std::filesystem::path& database);

 private:
  struct Pending {
    std::string time;
    std::string name;
    std::string parameters;
    bool localOnly = false;
  };
  void Run();
  // Writes the first `count` events of the batch.
  bool WriteBatch(const std::vector<Pending>& batch, std::size_t count);
  bool SendOnce();  // true when something was acknowledged
  std::size_t Unsent();

  // The writer's statements, prepared once per connection: a batch parses no SQL.
  struct Prepared {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool Ready(sqlite3* db);
    void Finalize();
  };

  AnalyticsSinkOptions options_;
  sqlite3* db_ = nullptr;  // worker thread only once open
  Prepared prepared_;      // worker thread only
  uint64_t failingWrites_ = 0;  // worker thread: batches refused since the last report
  // The count of batches refused since the first failure's error, once they stop (or at close).
  void ReportFailedWrites();

  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
  mutable std::condition_variable idle_;
  // Events waiting, the first `queued_` of `queue_`; the worker swaps the whole list for its own
  // batch, so the entries (and their strings' memory) go back and forth instead of being freed.
  std::vector<Pending> queue_;
  std::size_t queued_ = 0;
  bool stop_ = false;
  bool busy_ = false;       // the worker holds a batch not yet written
  std::size_t unsent_ = 0;  // with a collector: recorded but not acknowledged
  bool reachable_ = true;   // the last send reached the collector
  bool allowed_ = true;     // forwarding is allowed
  Stats stats_;
  std::shared_ptr<WebRequest> sending_;
  std::thread worker_;
};

}  // namespace zuno
