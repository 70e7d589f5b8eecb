#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <set>
#include <algorithm>
#include <fcntl.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs zuno with the arguments; stdout and stderr are captured through files.
RunResult Zuno(const std::vector<std::string>& args, const fs::path& dir) {
  fs::create_directories(dir);
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::string cmd = std::string("'") + ZUNO_BIN + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " > '" + out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), e(err);
  std::stringstream so, se;
  so << o.rdbuf();
  se << e.rdbuf();
  r.out = so.str();
  r.err = se.str();
  return r;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zuno-cli-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string SaveDir(const std::string& name = "save") const { return (dir / name).string(); }
  nlohmann::json Report(const std::vector<std::string>& args) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--headless", "--report", "-"});
    RunResult r = Zuno(a, dir / "run");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
  }
  fs::path dir;
};

TEST_F(Cli, HeadlessReportDescribesTheRun) {
  const auto r = Report({"--frames", "120", "--save-dir", SaveDir()});
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["frames"], 120);
  EXPECT_NEAR(r["sim_seconds"].get<double>(), 2.0, 1e-3);
  EXPECT_GE(r["wall_seconds"].get<double>(), 0.0);
}

TEST_F(Cli, FirstRowRestsAfterTheFirstSlide) {
  const auto r = Report({"--frames", "60", "--seed", "1", "--save-dir", SaveDir()});
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["state"], "GAMEPLAY");
  EXPECT_EQ(r["level"], 1);
  int bonus = 0;
  std::set<double> ys;
  for (const auto& s : r["squares"]) {
    ys.insert(s["y"].get<double>());
    if (s["type"] == "BONUS") ++bonus;
    if (s["type"] == "BRICK") {
      EXPECT_EQ(s["hp"], 1);
    }
    EXPECT_NE(s["type"], "STAR");
    EXPECT_NE(s["type"], "ABILITY");
  }
  EXPECT_EQ(bonus, 1);
  EXPECT_EQ(ys.size(), 1u) << "one resting row";
}

TEST_F(Cli, BadOptionsExitWithCodeTwoAndOneLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--frames", "1", "--bogus"}, {"--frames", "x"}, {"--seed"}, {"--frames", "-3"}}) {
    const RunResult r = Zuno(args, dir / "bad");
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("zuno:"), std::string::npos);
  }
}

TEST_F(Cli, ScreenshotWithoutADisplay) {
  const fs::path png = dir / "out.png";
  const RunResult r = Zuno({"--headless", "--screenshot", png.string(), "--frames", "2", "--save-dir", SaveDir()}, dir / "shot");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream f(png, std::ios::binary);
  char magic[8] = {};
  f.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(Cli, SameSeedSameGame) {
  const auto a = Report({"--autoplay", "--turns", "8", "--seed", "3", "--save-dir", SaveDir("a")});
  const auto b = Report({"--autoplay", "--turns", "8", "--seed", "3", "--save-dir", SaveDir("b")});
  ASSERT_TRUE(a.is_object() && b.is_object());
  EXPECT_EQ(a["squares"], b["squares"]);
  EXPECT_EQ(a["frames"], b["frames"]);
  EXPECT_EQ(a["ammo"], b["ammo"]);
}

TEST_F(Cli, TheBallCountIsTheRunsStartPlusItsBonusBalls) {
  const auto r = Report({"--autoplay", "--turns", "60", "--seed", "5", "--save-dir", SaveDir()});
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["turns"], 60);
  EXPECT_EQ(r["ammo"].get<int>(), r["run_start_ammo"].get<int>() + r["run_bonus_collected"].get<int>());
  EXPECT_EQ(r["balls_in_play"], 0);
  EXPECT_GE(r["bonus_collected"].get<int>(), r["run_bonus_collected"].get<int>());
}

TEST_F(Cli, AnInterruptedRunResumesWhereItStopped) {
  const auto first = Report({"--autoplay", "--turns", "15", "--seed", "2", "--save-dir", SaveDir()});
  ASSERT_TRUE(first.is_object());
  ASSERT_EQ(first["state"], "GAMEPLAY") << "the run must still be going to be resumed";
  const auto second = Report({"--frames", "30", "--save-dir", SaveDir()});
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["level"], first["level"]);
  EXPECT_EQ(second["ammo"], first["ammo"]);
  // A bonus ball collected in the last turn still floats up when the run stops; it has joined
  // the ammo already and is not saved.
  auto board = decltype(first)::array();
  for (const auto& s : first["squares"])
    if (!s["collected"].template get<bool>()) board.push_back(s);
  EXPECT_EQ(second["squares"], board);
  EXPECT_TRUE(second["save_present"].get<bool>());
  EXPECT_EQ(second["record"], first["record"]);
  EXPECT_EQ(second["stars"], first["stars"]);
  EXPECT_EQ(second["language"], first["language"]);
}

// Damaged files in the save folder: every start logs what it could not read, plays from sensible
// state and leaves the unreadable file for a human to look at.
TEST_F(Cli, DamagedSavesStartTheGameWithALoggedMessage) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* expectInLog;
  };
  std::string random(4096, '\0');
  std::mt19937 rng(99);
  for (char& c : random) c = static_cast<char>(rng());
  const std::vector<Case> cases = {
      {"empty save file", "Save_0.data", "", "[warning]"},
      {"truncated save file", "Save_0.data", "ZUNO", "[warning]"},
      {"random save file", "Save_0.data", random, "[warning]"},
      {"random preference store", "PlayerPrefs.sqlite", random, "[error]"},
  };
  for (const Case& c : cases) {
    const std::string save = SaveDir(std::string("case-") + c.file + std::to_string(c.bytes.size()));
    fs::create_directories(save);
    {
      std::ofstream f(fs::path(save) / c.file, std::ios::binary);
      f << c.bytes;
    }
    const RunResult r = Zuno({"--headless", "--frames", "40", "--save-dir", save, "--report", "-"}, dir / "damaged");
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.expectInLog), std::string::npos) << c.name << ": " << r.err;
    const auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << c.name;
    EXPECT_EQ(report["state"], "GAMEPLAY") << c.name;
    EXPECT_EQ(report["level"], 1) << c.name;
    if (std::string(c.file) == "PlayerPrefs.sqlite") {
      std::ifstream f(fs::path(save) / c.file, std::ios::binary);
      std::stringstream kept;
      kept << f.rdbuf();
      EXPECT_EQ(kept.str(), c.bytes) << "an unreadable store is never overwritten";
    }
  }
}

TEST_F(Cli, AMalformedBoardRecordIsSkippedAndTheRestRestored) {
  const std::string save = SaveDir();
  // A first run writes a real board save; then one record of it is broken by hand.
  ASSERT_TRUE(Report({"--autoplay", "--turns", "3", "--seed", "4", "--save-dir", save}).is_object());
  const std::string db = (fs::path(save) / "PlayerPrefs.sqlite").string();
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  const char* sql = "update prefs set value = '{\"hp\":3,\"type\":1,oops@' || value where key = 'LEVEL_SAVE_KEY';";
  EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(handle), 1);
  sqlite3_close(handle);
  const RunResult r = Zuno({"--headless", "--frames", "30", "--save-dir", save, "--report", "-"}, dir / "bad-record");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("[warning]"), std::string::npos) << r.err;
  const auto report = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_FALSE(report["squares"].empty()) << "the readable records come back";
}

// Kills the game with SIGKILL at random moments while it plays and saves; every following start
// must load a whole board and a readable save file.
TEST_F(Cli, KilledAtAnyMomentTheNextStartLoadsAWholeBoard) {
  std::mt19937 rng(12345);
  const std::string save = SaveDir();
  for (int round = 0; round < 12; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execl(ZUNO_BIN, ZUNO_BIN, "--headless", "--autoplay", "--turns", "100000", "--seed",
              std::to_string(round).c_str(), "--save-dir", save.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 400)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    const RunResult r = Zuno({"--headless", "--frames", "5", "--save-dir", save, "--report", "-"}, dir / "check");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << "round " << round << ": " << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << "round " << round << ": " << r.err;
    const auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object());
  }
}

}  // namespace
