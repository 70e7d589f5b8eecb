/*
 * Plays headless runs of the program in fresh save folders and compares what it reports, what it
 * stores and what it sends. The run's JSON comes back on stdout, a second start with --events
 * prints the recorded events, and StoredInt reads the preference database directly. For the
 * network test a loopback https server notes the requests that reach its three routes, and the
 * save folder's settings.json points the program at it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"
#include "tests/support/StoredPrefs.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string out;
};

// Runs zuno with the arguments (already quoted where needed); stdout captured, stderr dropped.
RunResult Zuno(const std::string& args) {
  RunResult r;
  const std::string cmd = std::string("'") + ZUNO_BIN + "' " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reading to the end of the pipe before pclose keeps a child with much output from blocking on a
  // full pipe.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

using zuno::test::StoredInt;

class ServicesCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zuno-services-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The quotes are part of the result, so it fits a command line but not a file system call; those
  // build the path from dir_ instead.
  std::string Save(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
  fs::path dir_;
};

// The run's adverts and events are in the report, and the same events are in the save folder's
// database for a person to read.
TEST_F(ServicesCli, TheReportCountsTheEventsAndTheSaveFolderKeepsThem) {
  // The report shares stdout with whatever else the program prints, and the whole of it is parsed,
  // so a stray line there would fail the test.
  const RunResult run = Zuno("--headless --autoplay --turns 120 --seed 9 --save-dir " + Save("a") + " --report -");
  ASSERT_EQ(run.code, 0);
  const auto r = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(r.is_object());
  const auto& events = r["analytics_events"];
  ASSERT_TRUE(events.is_object());
  // One level_start per endless row built (the first of each run included).
  EXPECT_GE(events.value("level_start", 0), r["turns"].get<int>());
  // An event that was never raised has no entry, and the default of 0 lets it still be compared
  // with a counter of 0.
  EXPECT_EQ(events.value("level_gover", 0), r["game_overs"].get<int>());
  EXPECT_EQ(events.value("level_continue", 0), r["continues"].get<int>());
  // Continues paid by an advert spend no stars: 5 continues with 2 by advert must give 3
  // stars_spent events.
  EXPECT_EQ(events.value("stars_spent", 0), r["continues"].get<int>() - r["continues_by_advert"].get<int>());
  // The player took advert offers, watched most to the end and closed some early.
  EXPECT_GE(events.value("rewardedAdShown", 0), 1);
  EXPECT_EQ(events.value("rewardedAdDismissed", 0), events.value("rewardedAdShown", 0)) << "each advert closed";
  // With 4 adverts shown, 4 must be dismissed and at most 3 completed, since completing one does
  // not replace its dismissal.
  EXPECT_LT(events.value("rewardedAdCompleted", 0), events.value("rewardedAdShown", 0)) << "one was closed early";
  EXPECT_GE(events.value("rewardedAdCompleted", 0), r["continues_by_advert"].get<int>());
  EXPECT_GE(events.value("bannerAdShown", 0), 1) << "the menu shows a banner";

  // The save folder was new, so the sum over the report's event names must equal the number of
  // rows the database holds.
  int total = 0;
  for (const auto& [name, n] : events.items()) total += n.get<int>();
  const RunResult printed = Zuno("--events --save-dir " + Save("a"));
  ASSERT_EQ(printed.code, 0);
  EXPECT_NE(printed.out.find(std::to_string(total) + " events in "), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("\tlevel_start\t{\"level\":1}\t"), std::string::npos);
}

TEST_F(ServicesCli, TheBirthDateAnswersTheAgeGateOnce) {
  struct Case {
    const char* date;
    int code;
    int underAge;  // stored answer, -1: nothing stored
  };
  for (const Case c :
       {Case{"2015-06-01", 0, 1}, Case{"1990-12-31", 0, 0}, Case{"2015-02-30", 2, -1}, Case{"15-06-01", 2, -1},
        Case{"3000-01-01", 2, -1}, Case{"2030-01-01", 2, -1}, Case{"1800-01-01", 2, -1}}) {
    SCOPED_TRACE(c.date);
    // A save folder per date means no case can see the answer stored by another.
    const std::string save = std::string("bd-") + c.date;
    const RunResult run =
        Zuno(std::string("--headless --frames 90 --birth-date ") + c.date + " --save-dir " + Save(save));
    EXPECT_EQ(run.code, c.code);
    const fs::path db = dir_ / save / "PlayerPrefs.sqlite";
    EXPECT_EQ(StoredInt(db, "AGE_GATE_UNDER_AGE_KEY"), c.underAge);
    // This key records that the question was answered, so it is 1 for a child and an adult alike;
    // a refused date must leave both keys unset.
    EXPECT_EQ(StoredInt(db, "SHOWED_COPPA_KEY"), c.code == 0 ? 1 : -1);
  }
}

// The collector, the time host and the probe on one loopback https host that the settings file
// trusts. A child's events stay in the save folder; an adult's are posted. The time request and
// the probe carry nothing of the player: no body, no cookie, no query but the probe's format.
TEST_F(ServicesCli, AChildsEventsStayOnTheDeviceAndTheTimeAndProbeSendNothingOfThePlayer) {
  const zuno::test::TestCertificate certificate(dir_, "localhost");
  zuno::test::LoopbackServer server(certificate.cert.string(), certificate.key.string());
  struct Seen {
    std::string method, path, body;
    std::vector<std::string> params;
    bool cookie = false;
  };
  std::mutex mutex;
  std::vector<Seen> seen;
  // The server calls this on its own threads while the test waits for the program, so the list is
  // touched only under the mutex.
  auto note = [&](const httplib::Request& req, httplib::Response& res) {
    Seen s{req.method, req.path, req.body, {}, req.has_header("Cookie")};
    for (const auto& [name, value] : req.params) s.params.push_back(name + "=" + value);
    std::lock_guard lock(mutex);
    seen.push_back(std::move(s));
    res.set_content(req.path == "/server-tools/ServerTime.php" ? "12-24-2026 10:00:00" : "{}", "text/plain");
  };
  server.http().Post("/collect", note);
  server.http().Get("/server-tools/ServerTime.php", note);
  server.http().Get("/probe", note);
  ASSERT_GT(server.Start(), 0);
  // The port is known only once the server has started, and the name has to be localhost because
  // the certificate is made out to it.
  const std::string host = "https://localhost:" + std::to_string(server.port());

  for (const auto& [date, child] : {std::pair{"2018-05-05", true}, std::pair{"1990-05-05", false}}) {
    SCOPED_TRACE(date);
    {
      // One server serves both players, so the first one's requests must go before the second one
      // plays.
      std::lock_guard lock(mutex);
      seen.clear();
    }
    const fs::path save = dir_ / (std::string("player-") + date);
    fs::create_directories(save);
    // The stream is a temporary that closes at the end of the statement, so the settings are
    // complete on disk before the program starts.
    std::ofstream(save / "settings.json") << nlohmann::json{
        {"analyticsCollectorUrl", host + "/collect"},
        {"serverTimeHost", host},
        {"connectivityProbeUrl", host + "/probe"},
        {"trustedCertificates",
         certificate.cert.string()}}.dump();
    const RunResult run = Zuno(std::string("--headless --autoplay --turns 20 --birth-date ") + date + " --save-dir '" +
                               save.string() + "' --report -");
    ASSERT_EQ(run.code, 0);
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object());
    ASSERT_GT(report["analytics_events"].value("level_start", 0), 0);
    const RunResult printed = Zuno("--events --save-dir '" + save.string() + "'");
    // Locked only after both starts of the program have ended; held any earlier, it would block
    // the handler and leave the program waiting for its answers.
    std::lock_guard lock(mutex);
    int posts = 0, times = 0, probes = 0;
    for (const Seen& s : seen) {
      SCOPED_TRACE(s.method + " " + s.path);
      EXPECT_FALSE(s.cookie);
      // A post carries events in its body, so the checks for an empty body and query are skipped,
      // but the cookie check above still covers it.
      if (s.method == "POST") {
        ++posts;
        continue;
      }
      EXPECT_EQ(s.body, "");
      if (s.path == "/probe") {
        ++probes;
        EXPECT_EQ(s.params, std::vector<std::string>{"format=0"});
      } else {
        ++times;
        EXPECT_TRUE(s.params.empty());
      }
    }
    // Without at least one request of both kinds the checks in the loop would pass by having
    // nothing to look at.
    EXPECT_GE(probes, 1);
    EXPECT_GE(times, 1);
    if (child) {
      EXPECT_EQ(posts, 0);
      EXPECT_EQ(printed.out.find("\tsent\n"), std::string::npos) << printed.out;
      // The child's events must still be recorded, only marked local; an empty database would also
      // have no sent line.
      EXPECT_NE(printed.out.find("\tlevel_start\t{\"level\":1}\tlocal\n"), std::string::npos) << printed.out;
    } else {
      EXPECT_GE(posts, 1);
      EXPECT_NE(printed.out.find("\tsent\n"), std::string::npos) << printed.out;
    }
  }
}

}  // namespace
