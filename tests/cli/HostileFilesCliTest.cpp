#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/StartZuno.h"

// Every file the game reads, packaged or saved, replaced by what a damaged install, a damaged
// disk or a hostile user can put there: the program says which file and why in one line, keeps
// its memory and does not hang.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Kind { DevZero, Fifo, Folder, Oversized, Truncated };
const char* Name(Kind k) {
  switch (k) {
    case Kind::DevZero: return "/dev/zero";
    case Kind::Fifo: return "a FIFO";
    case Kind::Folder: return "a folder";
    case Kind::Oversized: return "an oversized file";
    case Kind::Truncated: return "a truncated file";
  }
  return "";
}

// Larger than any reader's bound; a sparse file, so it costs no disk.
constexpr off_t kOversized = off_t{300} << 20;
// Far above the program's own peak (an address-sanitized build included), far below a file
// read whole into memory.
constexpr long kMaxResidentKb = 900 * 1024;
constexpr auto kTimeLimit = 90s;

struct Target {
  const char* file;                // relative to its folder
  bool packaged;                   // in the data folder (else the save folder)
  std::vector<std::string> extra;  // what makes the game read it
};

struct Outcome {
  bool finished = false;
  int code = -1;
  long residentKb = 0;
  std::string err;
};

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zuno-hostile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  static pid_t Start(const std::vector<std::string>& args, const fs::path& err) {
    return zuno::test::StartZuno(ZUNO_BIN, args, err);
  }
  // Waits for the run within the time limit (then kills it) and reads its peak memory.
  static Outcome Wait(pid_t pid, const fs::path& err) {
    Outcome o;
    const auto until = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    o.finished = WIFEXITED(status);
    o.code = o.finished ? WEXITSTATUS(status) : -1;
    o.residentKb = usage.ru_maxrss;
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    o.err = text.str();
    return o;
  }

  fs::path dir;
};

void Put(Kind kind, const fs::path& file, const std::string& original) {
  std::error_code ec;
  fs::remove_all(file, ec);
  fs::create_directories(file.parent_path());
  switch (kind) {
    case Kind::DevZero: fs::create_symlink("/dev/zero", file); break;
    case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
    case Kind::Folder: fs::create_directory(file); break;
    case Kind::Oversized: {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, kOversized), 0);
      ::close(fd);
      break;
    }
    case Kind::Truncated: std::ofstream(file, std::ios::binary) << original.substr(0, original.size() / 2); break;
  }
}

TEST_F(HostileFiles, EveryFileTheGameReadsIsRefusedInOneLineWithoutAHangOrAGrowth) {
  const fs::path data = fs::path(ZUNO_BIN).parent_path() / "data";
  ASSERT_TRUE(fs::is_regular_file(data / "settings.json")) << data;
  // A save folder as a run leaves it, for the saved files' own content.
  const fs::path played = dir / "played";
  {
    const fs::path err = dir / "played.err";
    const Outcome o = Wait(Start({"--headless", "--frames", "300", "--save-dir", played.string()}, err), err);
    ASSERT_EQ(o.code, 0) << o.err;
  }
  std::ofstream(played / "settings.json") << "{\"advertFillRate\": 0.5}\n";

  const std::vector<Target> targets = {
      {"settings.json", true, {}},       {"Localization_EN.json", true, {}},
      {"Tutorials.json", true, {}},      {"mascot/Zuno.json", true, {}},
      {"HouseAdverts.json", true, {}},   {"Challenges/Level_1.lvl", true, {"--challenge", "1", "--unlock-all"}},
      {"settings.json", false, {}},      {"Save_0.data", false, {}},
      {"PlayerPrefs.sqlite", false, {}}, {"Analytics.sqlite", false, {}},
  };
  struct Run {
    std::string name;
    fs::path file, err;
    Kind kind;
    pid_t pid;
  };
  std::vector<Run> running;
  auto check = [&](const Run& r) {
    SCOPED_TRACE(r.name);
    const Outcome o = Wait(r.pid, r.err);
    EXPECT_TRUE(o.finished) << "no hang";
    EXPECT_TRUE(o.code == 0 || o.code == 2) << o.code << "\n" << o.err;
    EXPECT_LT(o.residentKb, kMaxResidentKb);
    // One line that is not information names the file.
    std::istringstream lines(o.err);
    std::vector<std::string> naming;
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("[info]") && line.find(r.file.filename().string()) != std::string::npos)
        naming.push_back(line);
    // A folder in place of a saved file also keeps the file from being written, which is said too.
    if (r.kind == Kind::Folder && naming.size() == 2 && naming[1].starts_with("[error] Progress cannot be saved"))
      naming.pop_back();
    ASSERT_EQ(naming.size(), 1u) << o.err;
    // The bounded reader's words, or those of a database that opens its file itself.
    const std::vector<const char*> why = r.kind == Kind::DevZero     ? std::vector{"is a device", "not a regular file"}
                                         : r.kind == Kind::Fifo      ? std::vector{"is a FIFO", "not a regular file"}
                                         : r.kind == Kind::Folder    ? std::vector{"is a folder", "not a regular file"}
                                         : r.kind == Kind::Oversized ? std::vector{"more than", "not a database"}
                                                                     : std::vector{""};
    EXPECT_TRUE(std::any_of(why.begin(), why.end(), [&](const char* w) {
      return naming[0].find(w) != std::string::npos;
    })) << naming[0];
  };
  int n = 0;
  for (const Target& t : targets) {
    for (Kind kind : {Kind::DevZero, Kind::Fifo, Kind::Folder, Kind::Oversized, Kind::Truncated}) {
      const fs::path here = dir / ("run" + std::to_string(n++));
      const fs::path dataCopy = here / "data", save = here / "save";
      fs::create_directories(here);
      fs::copy(data, dataCopy, fs::copy_options::recursive);
      fs::copy(played, save, fs::copy_options::recursive);
      const fs::path file = (t.packaged ? dataCopy : save) / t.file;
      std::stringstream original;
      original << std::ifstream(file, std::ios::binary).rdbuf();
      ASSERT_NO_FATAL_FAILURE(Put(kind, file, original.str()));
      std::vector<std::string> args = {"--headless",      "--frames",   "150",        "--data-dir",
                                       dataCopy.string(), "--save-dir", save.string()};
      args.insert(args.end(), t.extra.begin(), t.extra.end());
      const std::string name = std::string(t.packaged ? "packaged " : "saved ") + t.file + " as " + Name(kind);
      running.push_back({name, file, here / "err.txt", kind, Start(args, here / "err.txt")});
      // A few at a time.
      if (running.size() == 4) {
        for (const Run& r : running) check(r);
        running.clear();
      }
    }
  }
  for (const Run& r : running) check(r);

  // The recorded events, read for a person, from a database that is not a file.
  const fs::path events = dir / "events";
  fs::create_directories(events);
  ASSERT_EQ(::mkfifo((events / "Analytics.sqlite").c_str(), 0600), 0);
  const Outcome o = Wait(Start({"--events", "--save-dir", events.string()}, dir / "events.err"), dir / "events.err");
  EXPECT_TRUE(o.finished) << "no hang";
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "zuno: the analytics events cannot be read: " + (events / "Analytics.sqlite").string() +
                       " is a FIFO, not a regular file\n");
}

}  // namespace
