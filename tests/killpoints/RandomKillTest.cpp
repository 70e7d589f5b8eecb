#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/killpoints/KillSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace zuno::killtest;

// The program under test; ZUNO_KILL_BIN points a long run at a copy that later builds leave alone.
const char* Bin() {
  static const char* bin = std::getenv("ZUNO_KILL_BIN") ? std::getenv("ZUNO_KILL_BIN") : ZUNO_BIN;
  return bin;
}

// Runs zuno to its end with stdout and stderr captured through files; the exit code or -1.
int RunZuno(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  const int status = Run(Bin(), args, {}, out, err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the last committed save holds, read straight from the preference file; `error` says why
// a file that is there could not be read.
struct StoredRun {
  std::string board;
  std::optional<int64_t> level, balls, record, stars, rewardsPaid;
  std::string error;
};

StoredRun ReadStore(const fs::path& file) {
  StoredRun run;
  if (!fs::exists(file)) return run;  // killed before its first save
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    run.error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return run;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) != SQLITE_OK) {
    run.error = sqlite3_errmsg(db);
  } else {
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (key == "LEVEL_SAVE_KEY") run.board = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      if (key == "CURRENT_LEVEL_KEY") run.level = sqlite3_column_int64(s, 1);
      if (key == "BALL_COUNT_KEY") run.balls = sqlite3_column_int64(s, 1);
      if (key == "LEVEL_RECORD_KEY") run.record = sqlite3_column_int64(s, 1);
      if (key == "STARS_STOCK_KEY") run.stars = sqlite3_column_int64(s, 1);
      if (key == "REWARD_STARS_PAID_KEY") run.rewardsPaid = sqlite3_column_int64(s, 1);
    }
    if (step != SQLITE_DONE) run.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return run;
}

// Kills the headless player with SIGKILL at random instants, again and again on one save
// folder, and checks every following start against what the files held when it died. The
// number of kills comes from ZUNO_KILLS (a few hundred by default).
TEST(KillHarness, EveryStartAfterAKillResumesTheLastWholeSave) {
  const char* env = std::getenv("ZUNO_KILLS");
  const int kills = env ? std::atoi(env) : 150;
  const fs::path dir = fs::temp_directory_path() / ("zuno-kills-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path save = dir / "save";
  std::mt19937 rng(20261224);
  int64_t bestRecord = 1, lastStars = 0, rewardsSettled = 0, resumedBoards = 0, starDrops = 0, topRowsAtLevel = 0;
  for (int round = 0; round < kills; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execl(Bin(), Bin(), "--headless", "--autoplay", "--turns", "100000", "--seed", std::to_string(round).c_str(),
              "--save-dir", save.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 1200)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    const StoredRun stored = ReadStore(save / "PlayerPrefs.sqlite");
    ASSERT_EQ(stored.error, "") << "round " << round << ": the store the kill left cannot be read";
    // The game scene comes some 35 frames into a start; more frames are tried should it come later.
    int code = -1;
    nlohmann::json report;
    for (const char* frames : {"60", "240", "1200"}) {
      code = RunZuno({"--headless", "--frames", frames, "--save-dir", save.string(), "--report", "-"}, dir / "out",
                     dir / "err");
      report = nlohmann::json::parse(Slurp(dir / "out"), nullptr, false);
      if (code != 0 || (report.is_object() && report.contains("squares"))) break;
    }
    const std::string err = Slurp(dir / "err");
    ASSERT_EQ(code, 0) << "round " << round << ": " << err;
    EXPECT_EQ(err.find("[warning]"), std::string::npos) << "round " << round << ": " << err;
    EXPECT_EQ(err.find("[error]"), std::string::npos) << "round " << round << ": " << err;
    ASSERT_TRUE(report.is_object() && report.contains("squares")) << "round " << round << ": the game scene never came";

    const int64_t record = report["record"].get<int64_t>(), stars = report["stars"].get<int64_t>();
    EXPECT_GE(record, bestRecord) << "round " << round << ": the record went backwards";
    bestRecord = std::max(bestRecord, record);
    // Stars go down only by a purchase in the killed run (a continue after collecting a few),
    // so the stock is checked against the last committed one rather than the last start's.
    EXPECT_GE(stars, 0) << "round " << round;
    if (stars < lastStars) ++starDrops;
    // A reward saved with what earned it and not paid yet when the kill came is paid at the start.
    const int64_t paidBefore = stored.rewardsPaid.value_or(0);
    const int64_t paidAtStart = ReadStore(save / "PlayerPrefs.sqlite").rewardsPaid.value_or(0) - paidBefore;
    // Should it fail, the figures and the start's own account of what it paid say which side moved.
    EXPECT_EQ(stars, stored.stars.value_or(0) + paidAtStart)
        << "round " << round << ": the stock as last committed (" << stored.stars.value_or(0)
        << " stored, reward stars " << paidBefore << " paid before the start and " << paidAtStart
        << " at it); the start said:\n"
        << err;
    if (paidAtStart > 0) ++rewardsSettled;
    lastStars = stars;

    if (stored.board.empty()) continue;
    ++resumedBoards;
    EXPECT_EQ(report["state"], "GAMEPLAY") << "round " << round;
    EXPECT_EQ(report["level"].get<int64_t>(), stored.level.value_or(1)) << "round " << round;
    EXPECT_EQ(report["ammo"].get<int64_t>(), stored.balls.value_or(1)) << "round " << round;
    // The board, as it was saved last.
    const auto saved = SavedSquares(stored.board);
    std::map<Cell, std::pair<int, int>> resumed;
    for (const auto& s : report["squares"])
      resumed[CellAt(s["x"].get<double>(), s["y"].get<double>())] = {TypeNumber(s["type"]), s["hp"].get<int>()};
    for (auto& [cell, square] : resumed)
      if (square.first != 1) square.second = saved.contains(cell) ? saved.at(cell).second : 0;
    EXPECT_EQ(resumed, saved) << "round " << round;
    // The newest row is built with the level's points and only loses them to hits, so no saved
    // brick has more points than the saved level: a board saved with the level of the turn
    // before would. Bricks of the top row with exactly the level's points are the common case.
    long top = 1000;
    for (const auto& [cell, square] : saved)
      if (square.first == 1) top = std::min(top, std::get<1>(cell));
    bool topAtLevel = false;
    for (const auto& [cell, square] : saved) {
      if (square.first != 1) continue;
      EXPECT_LE(square.second, stored.level.value_or(1)) << "round " << round << ": a brick above the level";
      if (std::get<1>(cell) == top && square.second == stored.level.value_or(1)) topAtLevel = true;
    }
    if (topAtLevel) ++topRowsAtLevel;
  }
  std::cout << "[ kills    ] " << kills << " kills, " << resumedBoards << " resumed boards, record " << bestRecord
            << ", " << starDrops << " purchases, " << rewardsSettled << " rewards paid at the start, " << topRowsAtLevel
            << " saved top rows at the saved level\n";
  fs::remove_all(dir);
}

}  // namespace
