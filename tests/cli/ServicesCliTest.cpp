/*
 * Drives the zuno program through a shell and checks its JSON report, its printed event list and
 * its stored preferences against each other. Each test gets an emptied folder from the fixture,
 * and the runs keep their saves in subfolders of it. The report test runs the program twice on one
 * save folder, so the events the first run recorded are what the second one prints.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/StoredPrefs.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string out;
};

// Runs zuno with the arguments (already quoted where needed); stdout captured, stderr dropped.
RunResult Zuno(const std::string& args) {
  // A failed popen returns with code still -1, a value no normal exit can give, so the callers'
  // checks on the code fail.
  RunResult r;
  const std::string cmd = std::string("'") + ZUNO_BIN + "' " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The pipe is read to its end first, as pclose waits for the command and a full pipe could keep
  // it from finishing.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

using zuno::test::StoredInt;

class ServicesCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once apart; tests in one process share the
    // path, so it is cleared before use.
    dir_ = fs::temp_directory_path() / ("zuno-services-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Quoted for the shell command line only; direct file access builds the path from dir_ without
  // quotes.
  std::string Save(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
  fs::path dir_;
};

// The run's adverts and events are in the report, and the same events are in the save folder's
// database for a person to read.
TEST_F(ServicesCli, TheReportCountsTheEventsAndTheSaveFolderKeepsThem) {
  const RunResult run = Zuno("--headless --autoplay --turns 120 --seed 9 --save-dir " + Save("a") + " --report -");
  ASSERT_EQ(run.code, 0);
  // Parsing without exceptions gives a non-object on bad output, which the next assertion catches.
  const auto r = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(r.is_object());
  const auto& events = r["analytics_events"];
  ASSERT_TRUE(events.is_object());
  // One level_start per endless row built (the first of each run included).
  EXPECT_GE(events.value("level_start", 0), r["turns"].get<int>());
  EXPECT_EQ(events.value("level_gover", 0), r["game_overs"].get<int>());
  EXPECT_EQ(events.value("level_continue", 0), r["continues"].get<int>());
  // Only continues not paid by an advert spend stars: 5 continues with 2 by advert mean 3 events.
  EXPECT_EQ(events.value("stars_spent", 0), r["continues"].get<int>() - r["continues_by_advert"].get<int>());
  // The player took advert offers, watched most to the end and closed some early.
  EXPECT_GE(events.value("rewardedAdShown", 0), 1);
  EXPECT_EQ(events.value("rewardedAdDismissed", 0), events.value("rewardedAdShown", 0)) << "each advert closed";
  EXPECT_LT(events.value("rewardedAdCompleted", 0), events.value("rewardedAdShown", 0)) << "one was closed early";
  EXPECT_GE(events.value("rewardedAdCompleted", 0), r["continues_by_advert"].get<int>());
  EXPECT_GE(events.value("bannerAdShown", 0), 1) << "the menu shows a banner";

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
       {Case{"2015-06-01", 0, 1}, Case{"1990-12-31", 0, 0}, Case{"2015-02-30", 2, -1}, Case{"15-06-01", 2, -1}}) {
    SCOPED_TRACE(c.date);
    // A folder for each date keeps one case's stored answer out of the next.
    const std::string save = std::string("bd-") + c.date;
    const RunResult run =
        Zuno(std::string("--headless --frames 90 --birth-date ") + c.date + " --save-dir " + Save(save));
    EXPECT_EQ(run.code, c.code);
    const fs::path db = dir_ / save / "PlayerPrefs.sqlite";
    EXPECT_EQ(StoredInt(db, "AGE_GATE_UNDER_AGE_KEY"), c.underAge);
    // A rejected date, such as the impossible 30 February, must leave neither key behind.
    EXPECT_EQ(StoredInt(db, "SHOWED_COPPA_KEY"), c.code == 0 ? 1 : -1);
  }
}

}  // namespace
