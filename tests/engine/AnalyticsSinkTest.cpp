/*
 * Drives AnalyticsSink against real SQLite files and, for forwarding, a collector on the loopback
 * interface. Record queues an event, a writer stores it, and with a collector address set the
 * stored events are posted in batches and marked as forwarded. The tests step through this with
 * three waits: Flush until the queue has been dealt with, WaitIdle until the sending is done as
 * well, and Eventually for a counter in stats() to reach a value. ReadAll and CountByName then
 * read the file by its path, without needing an open sink.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/analytics/AnalyticsSink.h"
#include "engine/storage/SqliteMemory.h"
#include "tests/support/LoopbackServer.h"

namespace zuno::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The tests declare this before the sink, so it is destroyed after it and the folder is not
// removed under an open database.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zuno-analytics-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a modifiable string, and it creates
    // the folder in the same step.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code a failed removal is ignored; the throwing form would end the program from
    // inside a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A collector that keeps the ids it acknowledged; `mode` decides how it answers.
struct Collector {
  enum class Mode { Accept, Slow, Fail };
  std::mutex mutex;
  // Repeats are kept here and folded by distinct(): a batch whose answer got lost may be posted
  // again, so ids 1, 2, 2 count as 2 events.
  std::multiset<int64_t> ids;
  std::set<std::string> names;
  // Read by the handler without the lock, which holds because it is set in the constructor, before
  // the server starts, and not changed afterwards.
  Mode mode = Mode::Accept;
  // Declared last, so it is destroyed first, while the mutex and the sets its handler uses still
  // exist.
  LoopbackServer server;

  explicit Collector(Mode m = Mode::Accept) : mode(m) {
    server.http().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      if (mode == Mode::Slow) {
        server.Hold(2000ms);  // longer than the sink's time limit
        return;
      }
      if (mode == Mode::Fail) {
        res.status = 503;
        return;
      }
      const auto body = nlohmann::json::parse(req.body);
      std::lock_guard lock(mutex);
      // The ids are stored before the answer is given, so an event the sink counts as forwarded is
      // already in the set.
      for (const auto& e : body.at("events")) {
        ids.insert(e.at("id").get<int64_t>());
        names.insert(e.at("name").get<std::string>());
      }
      res.set_content("{}", "application/json");
    });
  }
  size_t distinct() {
    std::lock_guard lock(mutex);
    return std::set<int64_t>(ids.begin(), ids.end()).size();
  }
};

AnalyticsSinkOptions Options(const fs::path& db, std::string collector = {}) {
  AnalyticsSinkOptions o;
  o.database = db;
  o.collectorUrl = std::move(collector);
  // Small enough that a handful of events needs several posts: 10 events take at least three, as
  // 4, 4 and 2.
  o.batchSize = 4;
  o.requestTimeoutSeconds = 0.3;
  // Retries start after 20 ms and are spaced at most 100 ms apart, so the tests can wait for
  // repeated failures without running long.
  o.retryInitialSeconds = 0.02;
  o.retryMaxSeconds = 0.1;
  return o;
}

// Waits (bounded) until the predicate holds.
template <typename F>
bool Eventually(F f, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!f()) {
    // The limit is looked at only after the predicate has failed, so it is tried at least once,
    // and a steady clock keeps the limit right if the system time is changed.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(AnalyticsSink, RecordsLocallyWithTimeNameAndParameters) {
  TempDir dir;
  // The folder "sub" does not exist yet; Open has to create it.
  const fs::path db = dir.path / "sub" / "Analytics.sqlite";
  AnalyticsSink sink;
  ASSERT_TRUE(sink.Open(Options(db)));
  EXPECT_TRUE(sink.Record("level_start", {{"level", 3}}));
  // Quotes and SQL in a parameter must come back unchanged, which shows that it is stored as data
  // and not pasted into a statement.
  EXPECT_TRUE(sink.Record("skin_shared", {{"skin", "it's \"quoted\"; DROP TABLE events"}}));
  EXPECT_TRUE(sink.Record("bannerAdShown"));
  ASSERT_TRUE(sink.Flush(std::chrono::seconds(10)));
  EXPECT_EQ(AnalyticsSink::ReadAll(db).size(), 3u) << "flushed: readable while the sink is open";
  sink.Close();
  EXPECT_FALSE(sink.Record("after_close"));

  const auto events = AnalyticsSink::ReadAll(db);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "level_start");
  EXPECT_EQ(nlohmann::json::parse(events[0].parameters), (nlohmann::json{{"level", 3}}));
  EXPECT_EQ(nlohmann::json::parse(events[1].parameters).at("skin"), "it's \"quoted\"; DROP TABLE events");
  EXPECT_EQ(events[2].parameters, "{}");
  // The moment of recording cannot be known here, so only the form is checked: 24 characters
  // ending in Z.
  EXPECT_EQ(events[0].time.size(), std::string("2026-12-24T10:00:00.000Z").size());
  EXPECT_EQ(events[0].time.back(), 'Z');
  EXPECT_FALSE(events[0].forwarded);

  // A second session appends to the same file.
  ASSERT_TRUE(sink.Open(Options(db)));
  sink.Record("level_start", {{"level", 4}});
  sink.Close();
  const auto counts = AnalyticsSink::CountByName(db);
  EXPECT_EQ(counts.at("level_start"), 2);
  EXPECT_EQ(counts.at("bannerAdShown"), 1);
  EXPECT_EQ(counts.count("after_close"), 0u);
}

TEST(AnalyticsSink, AFullQueueDropsInsteadOfWaiting) {
  TempDir dir;
  auto o = Options(dir.path / "a.sqlite");
  // A capacity of 0 makes the queue full from the start, so the result does not depend on how fast
  // the writer empties it.
  o.queueCapacity = 0;
  AnalyticsSink sink;
  ASSERT_TRUE(sink.Open(o));
  LogCapture log;
  EXPECT_FALSE(sink.Record("x"));
  EXPECT_FALSE(sink.Record("y"));
  EXPECT_EQ(sink.stats().dropped, 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);  // said once, not per event
}

TEST(AnalyticsSink, ACollectorDownSlowOrFailingLosesNothing) {
  TempDir dir;
  const fs::path db = dir.path / "a.sqlite";
  Collector collector;
  const int port = collector.server.Start();
  ASSERT_GT(port, 0);
  const std::string url = collector.server.Url("/collect");

  AnalyticsSink sink;
  LogCapture log;
  ASSERT_TRUE(sink.Open(Options(db, url)));
  int sent = 0;
  auto record = [&](int n) {
    // The counter runs on across calls, so the names go from e0 to e19 over the whole test.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(sink.Record("e" + std::to_string(sent++), {{"n", sent}}));
  };

  record(10);  // up: sent in batches
  ASSERT_TRUE(sink.WaitIdle(10s));
  EXPECT_EQ(collector.distinct(), 10u);

  collector.server.Stop();  // down: connections refused
  record(5);
  // Two failures, not one, show that the sink tried again after the first refusal.
  ASSERT_TRUE(Eventually([&] { return sink.stats().failedSends >= 2; }));

  Collector slow(Collector::Mode::Slow);  // slow: answers after the time limit
  // The sink keeps the address it was opened with, so each later collector has to take over the
  // same port.
  ASSERT_EQ(slow.server.Start(port), port);
  const auto failedBefore = sink.stats().failedSends;
  record(5);
  // Two more failures are asked for because one of them may belong to an attempt begun before the
  // slow collector took the port.
  ASSERT_TRUE(Eventually([&] { return sink.stats().failedSends >= failedBefore + 2; }));
  slow.server.Stop();

  Collector failing(Collector::Mode::Fail);  // answering, but not 2xx
  ASSERT_EQ(failing.server.Start(port), port);
  const auto failedBefore2 = sink.stats().failedSends;
  // Nothing new is recorded in this stage; the 10 events still waiting are what keeps the sink
  // sending.
  ASSERT_TRUE(Eventually([&] { return sink.stats().failedSends >= failedBefore2 + 2; }));
  failing.server.Stop();
  EXPECT_EQ(sink.stats().forwarded, 10u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "events are kept and sent later"));

  Collector back;  // back up: everything kept arrives
  ASSERT_EQ(back.server.Start(port), port);
  ASSERT_TRUE(sink.WaitIdle(10s));
  // 5 events from the time it was down and 5 from the slow stage; the first 10 were acknowledged
  // earlier and must not come again.
  EXPECT_EQ(back.distinct(), 10u);
  EXPECT_EQ(sink.stats().forwarded, 20u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "reached again"));
  sink.Close();

  const auto events = AnalyticsSink::ReadAll(db);
  ASSERT_EQ(events.size(), 20u);
  for (const auto& e : events) EXPECT_TRUE(e.forwarded) << e.name;
}

TEST(AnalyticsSink, EventsKeptByAnEarlierSessionAreSentByTheNext) {
  TempDir dir;
  const fs::path db = dir.path / "a.sqlite";
  // The port is picked while nothing listens on it, so the first session is refused and the
  // collector can take it later.
  const int port = UnusedLoopbackPort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/collect";
  {
    AnalyticsSink sink;
    ASSERT_TRUE(sink.Open(Options(db, url)));
    for (int i = 0; i < 6; ++i) sink.Record("kept");
    ASSERT_TRUE(Eventually([&] { return sink.stats().failedSends >= 1; }));
  }  // closed with the collector still down
  EXPECT_EQ(AnalyticsSink::ReadAll(db).size(), 6u);

  Collector collector;
  ASSERT_EQ(collector.server.Start(port), port);
  AnalyticsSink sink;
  ASSERT_TRUE(sink.Open(Options(db, url)));
  // This session records nothing itself, so the 6 events that arrive can only come from the
  // database.
  ASSERT_TRUE(sink.WaitIdle(10s));
  EXPECT_EQ(collector.distinct(), 6u);
  EXPECT_EQ(collector.names, (std::set<std::string>{"kept"}));
}

TEST(AnalyticsSink, AnUnusableDatabaseIsReportedAndRecordsNothing) {
  TempDir dir;
  // A plain file where a folder is needed makes Open fail whatever rights the user has, which a
  // write-protected folder would not do for root.
  std::ofstream(dir.path / "a-file") << "not a folder";
  AnalyticsSink sink;
  LogCapture log;
  EXPECT_FALSE(sink.Open(Options(dir.path / "a-file" / "a.sqlite")));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Analytics events cannot be recorded"));
  EXPECT_FALSE(sink.Record("x"));
  EXPECT_TRUE(AnalyticsSink::ReadAll(dir.path / "missing.sqlite").empty());
}

// The program opens the sink before the preference store, so the sink is the first SQLite user
// of the process: SQLite must take its memory from the pool from then on, and the writer's
// steady batches take nothing more from the heap once its page cache is full.
TEST(AnalyticsSink, OpenedFirstInTheProcessItPutsSQLiteOnThePoolAndSteadyBatchesTakeNoHeap) {
  TempDir dir;
  AnalyticsSink sink;
  ASSERT_TRUE(sink.Open(Options(dir.path / "a.sqlite")));
  EXPECT_GT(SqlitePoolHeapRequests(), 0) << "the connection's memory came through the pool";
  auto batch = [&](int round) {
    for (int i = 0; i < 20; ++i)
      sink.RecordJson("turn_end", R"({"turn":)" + std::to_string(1000 + round * 20 + i) + "}");
    ASSERT_TRUE(sink.Flush(10s));
  };
  // Until the page cache is full: the table grows a page every few batches.
  for (int round = 0; round < 150; ++round) batch(round);
  // Taken after 150 rounds, or 3000 events; the next 3000 must leave it exactly as it is.
  const long warm = SqlitePoolHeapRequests();
  for (int round = 150; round < 300; ++round) batch(round);
  EXPECT_EQ(SqlitePoolHeapRequests(), warm);
  sink.Close();
  EXPECT_EQ(AnalyticsSink::CountByName(dir.path / "a.sqlite").at("turn_end"), 6000);
}

// A batch the database refuses (another connection holds the write lock) is reported; the
// statements kept by the writer are left ready, so the next batch is written.
// A damaged database, or a folder in its place, is kept aside once and a fresh one records.
TEST(AnalyticsSink, ADamagedDatabaseIsSetAsideOnceAndAFreshOneRecords) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "a damaged file");
    TempDir dir;
    const fs::path db = dir.path / "Analytics.sqlite";
    if (folder)
      fs::create_directories(db / "inside");
    else
      std::ofstream(db, std::ios::binary) << std::string(8192, '\x5a');
    // The first start sets the damaged one aside and warns; the second finds a good database and
    // must stay quiet.
    for (int start = 0; start < 2; ++start) {
      LogCapture log;
      AnalyticsSink sink;
      ASSERT_TRUE(sink.Open(Options(db)));
      EXPECT_EQ(log.Count(LogLevel::Warning), start == 0 ? 1u : 0u);
      EXPECT_EQ(log.Count(LogLevel::Error), 0u);
      sink.Record("x");
      ASSERT_TRUE(sink.Flush(10s));
    }
    // One event from each start: the second start kept the rows of the first instead of beginning
    // afresh again.
    EXPECT_EQ(AnalyticsSink::CountByName(db).at("x"), 2);
    // What was set aside must be the original, known by its inner folder or by its size of 8192
    // bytes.
    EXPECT_TRUE(folder ? fs::is_directory(dir.path / "Analytics.sqlite.bad" / "inside")
                       : fs::file_size(dir.path / "Analytics.sqlite.bad") == 8192u);
  }
}

TEST(AnalyticsSink, ABatchThatCannotBeWrittenIsReportedAndTheNextOneIsWritten) {
  TempDir dir;
  const fs::path db = dir.path / "a.sqlite";
  AnalyticsSink sink;
  ASSERT_TRUE(sink.Open(Options(db)));
  sink.Record("before");
  ASSERT_TRUE(sink.Flush(10s));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, not at the first write, so the sink is shut out before
  // it records.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    sink.Record("refused");
    // Flush succeeds although the batch is refused: it tells that the queue was dealt with, not
    // that the rows were stored.
    ASSERT_TRUE(sink.Flush(20s));
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "a failure that repeats is said once";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Analytics events could not be written"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  sink.Record("after", {{"n", 1}});
  sink.Record("after", {{"n", 2}});
  ASSERT_TRUE(sink.Flush(10s));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "2 batches in a row could not be written")) << "then counted";
  sink.Close();
  const auto counts = AnalyticsSink::CountByName(db);
  EXPECT_EQ(counts.at("before"), 1);
  // A refused batch is given up, not kept for later, so its events are missing even after the lock
  // is gone.
  EXPECT_EQ(counts.count("refused"), 0u);
  EXPECT_EQ(counts.at("after"), 2);
}

}  // namespace
}  // namespace zuno::test
