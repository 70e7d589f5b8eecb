#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs zuno with the arguments; stdout and stderr are captured through files.
RunResult Zuno(const std::vector<std::string>& args, const fs::path& dir, const std::string& prefix = "") {
  fs::create_directories(dir);
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::string cmd = prefix + "'" + ZUNO_BIN + "'";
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

// Runs zuno with its output through pipes, after `prepare` has run in the child (it returns false
// when the child cannot be set up, which exits with 126).
RunResult ZunoPiped(const std::vector<std::string>& args, const std::function<bool()>& prepare,
                    const char* bin = ZUNO_BIN) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    if (!prepare()) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(bin)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult r;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, 120000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  ::kill(pid, SIGKILL);  // only if a wait above ran out
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs zuno where no file may grow (its output leaves through pipes, which the limit spares).
RunResult ZunoWithoutDiskSpace(const std::vector<std::string>& args) {
  return ZunoPiped(args, [] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none {};
    return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
  });
}

// Runs zuno as an unprivileged user (from root), without the groups of the caller.
RunResult ZunoAsUser(uid_t uid, gid_t gid, const std::string& bin, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
  return ZunoPiped(
      args,
      [uid, gid, &env] {
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
      },
      bin.c_str());
}

std::string FileBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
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

// The developer's volley: every ball fired stays in the air over a board that no ball breaks, the
// frame rate is logged, and neither the player's data folder nor a temporary folder is left
// written.
TEST_F(Cli, AVolleyKeepsEveryBallInTheAirOverAFixedBoardInAFolderOfItsOwn) {
  const fs::path tmp = dir / "tmp", data = dir / "data";
  fs::create_directories(tmp);
  const std::string env = "env TMPDIR='" + tmp.string() + "' XDG_DATA_HOME='" + data.string() + "' ";
  const fs::path report = dir / "volley.json";
  const RunResult r = Zuno({"--headless", "--volley", "150", "--frames", "500", "--report", report.string()},
                           dir / "run", env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Volley: 150 balls launched into a board of 42 bricks"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Volley: 150 balls in flight, in all "), std::string::npos) << r.err;
  const auto j = nlohmann::json::parse(FileBytes(report), nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["balls_in_play"], 150);
  EXPECT_EQ(j["turns"], 0);
  EXPECT_EQ(j["bricks_destroyed"], 0);
  ASSERT_EQ(j["squares"].size(), 42u);
  for (const auto& s : j["squares"]) {
    EXPECT_EQ(s["brickType"], "SQUARE");
    EXPECT_GT(s["hp"].get<int>(), 900000);
  }
  EXPECT_TRUE(fs::is_empty(tmp)) << "the volley's folder is removed";
  EXPECT_FALSE(fs::exists(data)) << "the player's data folder is not touched";
}

TEST_F(Cli, HeadlessReportDescribesTheRun) {
  const auto r = Report({"--frames", "120", "--save-dir", SaveDir()});
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["frames"], 120);
  EXPECT_NEAR(r["sim_seconds"].get<double>(), 2.0, 1e-3);
  EXPECT_GE(r["wall_seconds"].get<double>(), 0.0);
}

// A challenge named on the command line opens instead of the first view, with its level file's
// board, tries and balls; the report tells the attempt and the catalogue's progress.
TEST_F(Cli, AChallengeStartsDirectly) {
  // Still locked on a new install: refused, nothing played.
  const RunResult locked =
      Zuno({"--headless", "--frames", "1", "--challenge", "2", "--save-dir", SaveDir()}, dir / "l");
  EXPECT_EQ(locked.exitCode, 2);
  EXPECT_NE(locked.err.find("zuno: challenge 2 is locked"), std::string::npos) << locked.err;
  EXPECT_TRUE(locked.out.empty());

  const auto r = Report({"--frames", "150", "--challenge", "7", "--unlock-all", "--save-dir", SaveDir()});
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["state"], "CHALLENGE");
  EXPECT_EQ(r["view"], "gameplay");
  EXPECT_EQ(r["mode"], "challenge");
  EXPECT_EQ(r["challenge"], 7);
  // The tries and balls of Level_7, as its source gives them.
  std::ifstream source(std::filesystem::path(ZUNO_SOURCE_DIR) / "data/levels/Level_7.txt");
  int tries = 0, balls = 0;
  for (std::string line; std::getline(source, line);) {
    if (line.rfind("tries ", 0) == 0) tries = std::stoi(line.substr(6));
    if (line.rfind("balls ", 0) == 0) balls = std::stoi(line.substr(6));
  }
  ASSERT_GT(tries, 0);
  EXPECT_EQ(r["tries_left"], tries);
  EXPECT_EQ(r["ammo"], balls);
  EXPECT_EQ(r["challenge_best_stars"], 0);
  EXPECT_EQ(r["challenges_completed"], 0);
  EXPECT_EQ(r["challenge_wins"], 0);
  EXPECT_EQ(r["challenge_losses"], 0);
  int bricks = 0, splits = 0;
  for (const auto& s : r["squares"]) {
    bricks += s["type"] == "BRICK";
    splits += s["abilityType"] == "SPLIT";
  }
  EXPECT_EQ(bricks, 7);
  EXPECT_EQ(splits, 1);
  // The unlock is stored: the next start needs no --unlock-all.
  const auto again = Report({"--frames", "150", "--challenge", "120", "--save-dir", SaveDir()});
  EXPECT_EQ(again["challenge"], 120);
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

// Every way of getting the command line wrong is one line on stderr and exit code 2, at once.
TEST_F(Cli, EveryBadCommandLineIsOneLineAndExitCodeTwo) {
  const std::string file = (dir / "a-file").string();
  { std::ofstream(file) << "x"; }
  const std::vector<std::vector<std::string>> cases = {
      // missing values
      {"--frames"},
      {"--turns"},
      {"--seed"},
      {"--save-dir"},
      {"--data-dir"},
      {"--report"},
      {"--screenshot"},
      {"--shots"},
      {"--size"},
      // a value-taking option never swallows the next option
      {"--save-dir", "--headless", "--frames", "1"},
      {"--report", "--frames", "1"},
      // empty values
      {"--frames", ""},
      {"--seed", ""},
      {"--save-dir", ""},
      {"--size", ""},
      {"--report", ""},
      // huge values
      {"--frames", "99999999999999999999"},
      {"--turns", "1000000000000"},
      {"--seed", "184467440737095516160"},
      {"--size", "100000x100000"},
      {"--size", "540x9000"},
      // negative, zero and non-numeric values
      {"--frames", "-1"},
      {"--turns", "-5"},
      {"--seed", "-1"},
      {"--size", "-540x1170"},
      {"--frames", "0"},
      {"--turns", "0"},
      {"--frames", "ten"},
      {"--turns", "1e3"},
      {"--size", "big"},
      {"--size", "540x"},
      {"--size", "540*1170"},
      {"--frames", " 5"},
      // repeated options, and options that cannot go together
      {"--headless", "--headless", "--frames", "1"},
      {"--frames", "1", "--frames", "2", "--headless"},
      {"--headless", "--autoplay", "--frames", "5", "--turns", "5"},
      {"--headless", "--turns", "1"},
      // unknown options
      {"--bogus"},
      {"-x"},
      {"frames"},
      {"--frames=5"},
      {"--"},
      // a save folder that cannot be one
      {"--headless", "--frames", "1", "--save-dir", file},
      {"--headless", "--frames", "1", "--save-dir", file + "/sub"},
      // a challenge that does not exist
      {"--challenge"},
      {"--challenge", "0"},
      {"--challenge", "121"},
      {"--challenge", "x"},
      {"--challenge", "-3"},
      // a recording longer than a replay may be
      {"--headless", "--frames", "30000000", "--record", (dir / "long.replay").string()},
      // birth dates the age gate would refuse
      {"--headless", "--frames", "1", "--birth-date", "3000-01-01"},
      {"--headless", "--frames", "1", "--birth-date", "2030-01-01"},
      {"--headless", "--frames", "1", "--birth-date", "1800-01-01"},
      // a data folder that does not hold the game's data
      {"--headless", "--frames", "1", "--data-dir", "/nonexistent"},
      {"--headless", "--frames", "1", "--data-dir", dir.string()},
      {"--headless", "--frames", "1", "--data-dir", file},
      // output into folders that do not exist, or onto a folder
      {"--headless", "--frames", "1", "--report", "/nonexistent/dir/r.json"},
      {"--headless", "--frames", "1", "--report", dir.string()},
      {"--headless", "--frames", "1", "--screenshot", "/nonexistent/dir/s.png"},
      {"--headless", "--frames", "1", "--record", "/nonexistent/dir/r.replay"},
      {"--headless", "--frames", "1", "--shots", "/nonexistent/dir"},
      {"--headless", "--frames", "1", "--shots", file},
      {"--headless", "--chaos", "--turns", "1", "--report", "/nonexistent/dir/r.json"},
      // a volley of no balls or too many, or with what it cannot take
      {"--headless", "--volley", "0"},
      {"--headless", "--volley", "5001"},
      {"--headless", "--volley", "10", "--autoplay"},
      {"--headless", "--volley", "10", "--save-dir", dir.string()},
      {"--headless", "--volley", "10", "--challenge", "1"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "] ";
    const RunResult r = Zuno(args, dir / "bad", "timeout -s KILL 60 ");
    EXPECT_EQ(r.exitCode, 2) << shown << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    EXPECT_EQ(r.err.rfind("zuno:", 0), 0u) << shown << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
  }
  EXPECT_FALSE(fs::exists("--headless")) << "no folder named after an option";
  EXPECT_FALSE(fs::exists("/nonexistent")) << "no folder made for an output";
}

// A report that cannot be written whole is an error: one line, and a code that is not 0.
TEST_F(Cli, AReportThatCannotBeWrittenIsOneLineAndAFailure) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool stdoutFull;  // standard output goes to /dev/full
    const char* target;
  } cases[] = {
      {"a full device",
       {"--headless", "--frames", "5", "--save-dir", SaveDir(), "--report", "/dev/full"},
       false,
       "/dev/full"},
      {"a full standard output",
       {"--headless", "--frames", "5", "--save-dir", SaveDir(), "--report", "-"},
       true,
       "standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = ZunoPiped(c.args, [&] {
      if (!c.stdoutFull) return true;
      const int full = ::open("/dev/full", O_WRONLY);
      return full >= 0 && ::dup2(full, 1) == 1;
    });
    EXPECT_NE(r.exitCode, 0);
    std::istringstream lines(r.err);
    int said = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.find("report") != std::string::npos) {
        ++said;
        EXPECT_EQ(line, std::string("zuno: cannot write the report to ") + c.target + ": No space left on device");
      }
    EXPECT_EQ(said, 1) << r.err;
  }
}

// A picture that cannot be written whole (the disk takes no more bytes) leaves no file behind.
TEST_F(Cli, AFailedScreenshotLeavesNoFile) {
  const fs::path png = dir / "out.png";
  ASSERT_TRUE(Report({"--frames", "1", "--save-dir", SaveDir()}).is_object());
  const RunResult r =
      ZunoWithoutDiskSpace({"--headless", "--screenshot", png.string(), "--frames", "2", "--save-dir", SaveDir()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(png.string() + ".tmp"));
}

TEST_F(Cli, ScreenshotWithoutADisplay) {
  const fs::path png = dir / "out.png";
  const RunResult r =
      Zuno({"--headless", "--screenshot", png.string(), "--frames", "2", "--save-dir", SaveDir()}, dir / "shot");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream f(png, std::ios::binary);
  char magic[8] = {};
  f.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(Cli, WithoutASoundCardThePlayerReadsOneLineAboutSound) {
  // A window on SDL's dummy display with the sound library's own driver, on a machine where it
  // finds no card: its complaints would come before the game's line.
  const RunResult r = Zuno({"--frames", "3", "--save-dir", SaveDir()}, dir / "run",
                           "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa ");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Occurrences(r.err, "ALSA lib"), 0u) << r.err;
  const size_t soundLines = Occurrences(r.err, "Audio: ");
  EXPECT_EQ(soundLines, 1u) << r.err;
}

TEST_F(Cli, SameSeedSameGame) {
  const auto a = Report({"--autoplay", "--turns", "8", "--seed", "3", "--save-dir", SaveDir("a")});
  const auto b = Report({"--autoplay", "--turns", "8", "--seed", "3", "--save-dir", SaveDir("b")});
  ASSERT_TRUE(a.is_object() && b.is_object());
  EXPECT_EQ(a["squares"], b["squares"]);
  EXPECT_EQ(a["frames"], b["frames"]);
  EXPECT_EQ(a["ammo"], b["ammo"]);
}

TEST_F(Cli, AWindowSeedsFromTheSystemUnlessASeedIsGivenAndHeadlessRunsFromOne) {
  const auto seedOf = [&](std::vector<std::string> args, const std::string& name) {
    args.insert(args.end(), {"--frames", "30", "--save-dir", SaveDir(name), "--report", (dir / (name + ".json")).string()});
    const RunResult r = Zuno(args, dir / name, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dir / (name + ".json"));
    const auto report = nlohmann::json::parse(in, nullptr, false);
    return report.is_object() ? report["seed"].get<uint64_t>() : uint64_t{0};
  };
  const uint64_t first = seedOf({}, "window1"), second = seedOf({}, "window2");
  EXPECT_NE(first, second) << "every launch in a window plays a new game";
  EXPECT_EQ(seedOf({"--seed", "7"}, "given"), 7u);
  EXPECT_EQ(seedOf({"--headless"}, "headless"), 1u);
}

TEST_F(Cli, ARunSavedBeforeAChallengeComesBackWholeAfterIt) {
  const auto before = Report({"--autoplay", "--turns", "60", "--seed", "1", "--save-dir", SaveDir()});
  ASSERT_TRUE(before.is_object());
  ASSERT_TRUE(before["save_present"].get<bool>());
  // The challenge is played first; the saved endless run follows when the player goes home.
  const auto after = Report({"--autoplay", "--challenge", "1", "--turns", "80", "--seed", "9", "--save-dir", SaveDir()});
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(after["mode"], "endless");
  EXPECT_EQ(after["turns"], 80);
  EXPECT_GE(after["level"].get<int>(), before["level"].get<int>()) << "it went on from the saved level";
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
  const auto second = Report({"--frames", "90", "--save-dir", SaveDir()});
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
// state and keeps the unreadable file beside a fresh one for a human to look at.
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
      {"random preference store", "PlayerPrefs.sqlite", random, "kept at"},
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
      std::ifstream f(fs::path(save) / "PlayerPrefs.sqlite.bad", std::ios::binary);
      std::stringstream kept;
      kept << f.rdbuf();
      EXPECT_EQ(kept.str(), c.bytes) << "an unreadable store is kept aside";
      // The fresh store saves: a second start finds no damage and the board of the first.
      const RunResult again =
          Zuno({"--headless", "--frames", "40", "--save-dir", save, "--report", "-"}, dir / "again");
      EXPECT_EQ(again.err.find("[warning]"), std::string::npos) << again.err;
      EXPECT_NE(again.err.find("[info]"), std::string::npos);
    }
  }
}

// A disk that takes no more bytes (a file size limit of 0, which binds root as well): the game
// plays on through its game overs, says once per file that progress cannot be saved, and the
// files of the last good save stay whole.
TEST_F(Cli, AFullDiskNeverStopsPlay) {
  const std::string save = SaveDir();
  const auto first = Report({"--autoplay", "--turns", "5", "--seed", "3", "--save-dir", save});
  ASSERT_TRUE(first.is_object());
  const fs::path prefs = fs::path(save) / "PlayerPrefs.sqlite";
  const auto sizeBefore = fs::file_size(prefs);
  const RunResult full = ZunoWithoutDiskSpace(
      {"--headless", "--autoplay", "--turns", "300", "--seed", "3", "--save-dir", save, "--report", "-"});
  const std::string& log = full.err;
  EXPECT_EQ(full.exitCode, 0) << log.substr(0, 2000);
  const auto report = nlohmann::json::parse(full.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << log.substr(0, 2000);
  EXPECT_EQ(report["turns"], 300);
  EXPECT_GE(report["game_overs"].get<int>(), 1) << "the run went through a game over";
  size_t told = 0;
  for (size_t at = log.find("Progress cannot be saved"); at != std::string::npos;
       at = log.find("Progress cannot be saved", at + 1))
    ++told;
  EXPECT_GE(told, 1u);
  EXPECT_LE(told, 2u) << "once per file";
  EXPECT_EQ(fs::file_size(prefs), sizeBefore) << "the last good store is not truncated";
  // With room again, the next start loads the last good save without a word.
  const RunResult next = Zuno({"--headless", "--frames", "5", "--save-dir", save, "--report", "-"}, dir / "next");
  EXPECT_EQ(next.err.find("[warning]"), std::string::npos) << next.err;
  EXPECT_EQ(next.err.find("[error]"), std::string::npos) << next.err;
}

// Files that belong to another user (left by a run under another account, with sudo say): the
// player's account can read them but not write them. Play goes on through its game overs, the
// player is told once per file, the files stay as they were, and once they are the player's
// again the next start saves without a word. Either the whole default data folder is foreign,
// or only the files inside the player's own --save-dir.
TEST_F(Cli, FilesOfAnotherUserNeverStopPlay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user and play as a third";
  constexpr uid_t kOwner = 4242;         // any account but the player's
  constexpr uid_t kPlayer = 65534;       // nobody
  constexpr gid_t kPlayerGroup = 65534;  // nogroup
  // The build may lie where the player cannot reach it (under /root): then a copy of the program
  // and its data folder, in this test's folder, is played.
  std::string bin = ZUNO_BIN;
  if (ZunoAsUser(kPlayer, kPlayerGroup, bin, {"--version"}, {}).exitCode != 0) {
    const fs::path copy = dir / "program";
    fs::create_directories(copy);
    fs::copy_file(ZUNO_BIN, copy / "zuno");
    fs::copy(fs::path(ZUNO_BIN).parent_path() / "data", copy / "data", fs::copy_options::recursive);
    bin = (copy / "zuno").string();
    if (const RunResult probe = ZunoAsUser(kPlayer, kPlayerGroup, bin, {"--version"}, {}); probe.exitCode != 0)
      GTEST_SKIP() << "an unprivileged user cannot run the program here (exit " << probe.exitCode << ")";
  }
  struct Case {
    const char* name;
    bool defaultFolder;  // else --save-dir, a folder of the player's own
  };
  for (const Case& c : {Case{"default data folder", true}, Case{"files in --save-dir", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path home = dir / (c.defaultFolder ? "xdg" : "unused");
    const fs::path save = c.defaultFolder ? home / "zuno" : fs::path(SaveDir(c.name));
    std::vector<std::string> where = {"--save-dir", save.string()};
    std::vector<std::string> env;
    if (c.defaultFolder) {
      where.clear();
      env = {"XDG_DATA_HOME=" + home.string()};
    }
    auto args = [&](const char* turns, const char* seed) {
      std::vector<std::string> a = {"--headless", "--autoplay", "--turns", turns, "--seed", seed, "--report", "-"};
      a.insert(a.end(), where.begin(), where.end());
      return a;
    };
    ASSERT_TRUE(Report({"--autoplay", "--turns", "5", "--seed", "3", "--save-dir", save.string()}).is_object());
    auto handTo = [&](uid_t uid, bool folderToo) {
      if (folderToo) {
        ASSERT_EQ(::chown(save.c_str(), uid, uid), 0);
      }
      for (const auto& e : fs::recursive_directory_iterator(save)) ASSERT_EQ(::chown(e.path().c_str(), uid, uid), 0);
    };
    ASSERT_NO_FATAL_FAILURE(handTo(kOwner, c.defaultFolder));
    if (!c.defaultFolder) {
      ASSERT_EQ(::chown(save.c_str(), kPlayer, kPlayerGroup), 0);
    }
    const fs::path prefs = save / "PlayerPrefs.sqlite", data = save / "Save_0.data";
    ASSERT_TRUE(fs::exists(prefs) && fs::exists(data));
    const std::string prefsBefore = FileBytes(prefs), dataBefore = FileBytes(data);

    const RunResult run = ZunoAsUser(kPlayer, kPlayerGroup, bin, args("300", "3"), env);
    const std::string& log = run.err;
    ASSERT_EQ(run.exitCode, 0) << log.substr(0, 2000);
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << log.substr(0, 2000);
    EXPECT_EQ(report["turns"], 300) << "play never stopped";
    EXPECT_GE(report["game_overs"].get<int>(), 1) << "the run went through a game over";
    const size_t told = Occurrences(log, "Progress cannot be saved");
    EXPECT_GE(told, 1u) << log.substr(0, 2000);
    EXPECT_LE(told, 2u) << "once per file";
    EXPECT_EQ(FileBytes(prefs), prefsBefore) << "the last good store is whole";
    // In a folder of the player's own the save file is replaced whole, as it always is, by a new
    // file of the player's; in a foreign folder it stays as it was.
    if (c.defaultFolder) {
      EXPECT_EQ(FileBytes(data), dataBefore) << "the last good save file is whole";
    }
    EXPECT_FALSE(fs::exists(prefs.string() + ".bad")) << "files that cannot be written are not damaged";
    EXPECT_FALSE(fs::exists(data.string() + ".bad"));

    // The files are the player's again: the next start loads them and saves without a word.
    ASSERT_NO_FATAL_FAILURE(handTo(kPlayer, true));
    const RunResult again = ZunoAsUser(kPlayer, kPlayerGroup, bin, args("5", "4"), env);
    ASSERT_EQ(again.exitCode, 0) << again.err.substr(0, 2000);
    EXPECT_EQ(again.err.find("[warning]"), std::string::npos) << again.err.substr(0, 2000);
    EXPECT_EQ(again.err.find("[error]"), std::string::npos) << again.err.substr(0, 2000);
    EXPECT_NE(FileBytes(prefs), prefsBefore) << "saving resumed";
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
  const RunResult r = Zuno({"--headless", "--frames", "90", "--save-dir", save, "--report", "-"}, dir / "bad-record");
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

TEST_F(Cli, ConsoleLinesRunAfterStartUpAndOnlyWithDev) {
  struct Case {
    std::vector<std::string> lines;
    int stars;
  };
  const std::vector<Case> cases = {
      {{"set_stars 500"}, 500},
      {{"set_stars 500", "robin_hood"}, 600},  // in the order given
      {{"set_stars five"}, 0},                 // not a number: nothing runs
      {{"set_stars 5 6"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    std::vector<std::string> args = {"--frames", "90", "--dev", "--save-dir", SaveDir(c.lines.back())};
    for (const std::string& line : c.lines) args.insert(args.end(), {"--console", line});
    const auto r = Report(args);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["stars"], c.stars);
  }
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--console", "set_stars 500"}, {"--dev", "--console"}}) {
    const RunResult r = Zuno(args, dir / "bad");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(Cli, AFirstLaunchPlaysEveryTutorialStageAsThePlayerPressesWhatTheyPointAt) {
  const fs::path shots = dir / "shots";
  // Long enough for the built-in player to collect its first star.
  const auto r = Report({"--autoplay", "--turns", "40", "--save-dir", SaveDir(), "--shots", shots.string()});
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(
      r["tutorials_seen"],
      nlohmann::json::parse(R"(["First Star Tutorial", "First Launch", "First Gachapon", "Challenges Explanation"])"));
  std::vector<std::string> stages;
  for (const auto& entry : fs::directory_iterator(shots)) {
    const std::string name = entry.path().filename().string();
    if (name.find("_tutorial_") != std::string::npos) stages.push_back(name.substr(4));
  }
  std::sort(stages.begin(), stages.end());
  EXPECT_EQ(stages,
            (std::vector<std::string>{"tutorial_challenges_0.png", "tutorial_firststar_0.png",
                                      "tutorial_gachapon_0.png", "tutorial_gachapon_1.png", "tutorial_gachapon_2.png",
                                      "tutorial_gachapon_3.png", "tutorial_gachapon_4.png", "tutorial_howtoplay_0.png",
                                      "tutorial_howtoplay_1.png", "tutorial_howtoplay_2.png"}));
  // A second launch on the same store shows none again.
  const auto again =
      Report({"--autoplay", "--turns", "20", "--save-dir", SaveDir(), "--shots", (dir / "again").string()});
  for (const auto& entry : fs::directory_iterator(dir / "again"))
    EXPECT_EQ(entry.path().filename().string().find("_tutorial_"), std::string::npos) << entry.path();
}
