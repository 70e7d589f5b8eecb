/*
 * Runs the zuno program as child processes and judges it by exit code, stderr and JSON report.
 * Start launches a run, Finish waits for it and collects its files, and Zuno does both for a run
 * that needs no company; keeping the two apart lets a test play several runs at once or kill one
 * midway. The name given to a run ties its .err and .json files together. State passes between
 * runs through the save folder and the recording, and the replay tests compare two reports after
 * WithoutWallTime has dropped what may differ.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/StartZuno.h"

// The careless player, its rules, and recordings played back.
namespace {

namespace fs = std::filesystem;

// What one run left behind. An exitCode of -1 means the process did not exit by itself, for
// example because a signal ended it. The report stays null when no file was written, so tests
// check is_object() before they rely on its fields.
struct Outcome {
  int exitCode = -1;
  std::string err;
  nlohmann::json report;
};

class Chaos : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders. Since process ids come round again, a leftover folder of the same name is cleared
    // before use.
    dir = fs::temp_directory_path() / ("zuno-chaos-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // A failed test leaves its folder, with the replay of a broken or stuck run, for a closer look.
  void TearDown() override {
    if (HasFailure())
      std::cerr << "the runs of this test are kept in " << dir.string() << "\n";
    else
      fs::remove_all(dir);
  }

  // Starts zuno with its output in files under `name`; returns its process id.
  pid_t Start(const std::vector<std::string>& args, const std::string& name) const {
    return zuno::test::StartZuno(ZUNO_BIN, args, dir / (name + ".err"));
  }
  // Blocks until the process ends and reaps it, so call it once for each pid from Start. `name`
  // must be the one given to Start, and the report is found only if the run was told to write it
  // to NAME.json.
  Outcome Finish(pid_t pid, const std::string& name) const {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(dir / (name + ".err"));
    std::stringstream se;
    se << e.rdbuf();
    r.err = se.str();
    std::ifstream rep(dir / (name + ".json"));
    // Parsing without exceptions turns a half-written report into a discarded value, for which
    // is_object() is false, instead of throwing out of the test.
    if (rep) r.report = nlohmann::json::parse(rep, nullptr, false);
    return r;
  }
  // A run with its report in NAME.json.
  Outcome Zuno(std::vector<std::string> args, const std::string& name) const {
    args.insert(args.end(), {"--report", (dir / (name + ".json")).string()});
    return Finish(Start(args, name), name);
  }
  std::string Save(const std::string& name = "save") const { return (dir / name).string(); }
  // Drops the "chaos" section as well as the time, so a chaos run and its replay are compared on
  // the game's own figures. The copy leaves the caller's report intact. Erasing by key throws on a
  // value that is not an object, a missing report included.
  static nlohmann::json WithoutWallTime(nlohmann::json r) {
    r.erase("wall_seconds");
    r.erase("chaos");
    return r;
  }
  fs::path dir;
};

// Every run is recorded, and its replay must come to the same report (wall time aside). One run
// starts as a player who opens a challenge (zuno --challenge N) with an endless run saved.
TEST_F(Chaos, SeveralSeedsPlayThousandsOfTurnsWithoutBreakingARuleAndReplay) {
  constexpr int kTurns = 1500;
  // A challenge of 0 means a plain endless start, so only seed 5 opens a challenge.
  const struct { int seed, challenge; } starts[] = {{2, 0}, {3, 0}, {4, 0}, {5, 14}};
  std::vector<pid_t> pids;
  const auto name = [](const char* what, int seed) { return what + std::to_string(seed); };
  for (const auto& s : starts) {
    // Only the challenge start needs a run saved beforehand. Its ten turns go into the same
    // folder, "seed5", that the chaos run below opens; without that save there would be nothing to
    // restore after the challenge.
    if (s.challenge == 0) continue;
    const Outcome saved = Zuno({"--headless", "--autoplay", "--turns", "10", "--seed", std::to_string(s.seed),
                                "--save-dir", Save(name("seed", s.seed))},
                               name("saved", s.seed));
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_TRUE(saved.report["save_present"].get<bool>());
  }
  for (const auto& s : starts) {
    // Start adds no --report of its own, so the path is spelled out here and has to match the
    // NAME.json that Finish reads.
    std::vector<std::string> args{"--headless", "--chaos",
                                  "--turns",    std::to_string(kTurns),
                                  "--seed",     std::to_string(s.seed),
                                  "--save-dir", Save(name("seed", s.seed)),
                                  "--report",   (dir / (name("seed", s.seed) + ".json")).string()};
    // A locked challenge is refused with exit code 2, hence --unlock-all.
    if (s.challenge > 0) args.insert(args.end(), {"--challenge", std::to_string(s.challenge), "--unlock-all"});
    pids.push_back(Start(args, name("seed", s.seed)));
  }
  // All the runs are already going, so waiting for them in turn takes about as long as the
  // slowest. pids[i] belongs to starts[i], an order the replays below keep when they refill the
  // vector.
  std::vector<Outcome> runs;
  for (size_t i = 0; i < std::size(starts); ++i) runs.push_back(Finish(pids[i], name("seed", starts[i].seed)));
  pids.clear();
  // No --record was given: a chaos run leaves its recording beside the report, under the report's
  // path plus ".replay", so seed 2 is played back from seed2.json.replay.
  for (const auto& s : starts)
    pids.push_back(Start({"--replay", (dir / (name("seed", s.seed) + ".json.replay")).string(), "--report",
                          (dir / (name("replay", s.seed) + ".json")).string()},
                         name("replay", s.seed)));
  for (size_t i = 0; i < std::size(starts); ++i) {
    SCOPED_TRACE(name("seed", starts[i].seed));
    const Outcome& r = runs[i];
    const Outcome replayed = Finish(pids[i], name("replay", starts[i].seed));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["turns"], kTurns);
    EXPECT_FALSE(r.report["chaos"]["broken"].get<bool>()) << r.report["chaos"]["failure"];
    // Guards against a run that passes because it hardly checked anything: with 1500 turns, at
    // least 751 saves must have been compared.
    EXPECT_GT(r.report["chaos"]["saves_checked"].get<int>(), kTurns / 2);
    if (starts[i].challenge > 0) {
      EXPECT_GE(r.report["chaos"]["restores_checked"].get<int>(), 1) << "the saved run came back after the challenge";
    }
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(WithoutWallTime(replayed.report), WithoutWallTime(r.report));
  }
}

// All six rounds share one save folder, so each killed run starts from whatever the round before
// left there. The generator has a fixed seed, which makes the delays the same each time, though
// where in the game a kill lands still depends on the machine's speed.
TEST_F(Chaos, KilledAndStartedAgainTheRunResumesTheSavedBoard) {
  std::mt19937 rng(7);
  int restores = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t pid = Start({"--headless", "--chaos", "--turns", "100000", "--seed", std::to_string(10 + round),
                             "--save-dir", Save(), "--report", (dir / "killed.json").string()},
                            "killed");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 1500)(rng)));
    ::kill(pid, SIGKILL);
    // The outcome is of no interest, but the wait is needed: the killed process must be gone
    // before the next one opens the same save folder.
    Finish(pid, "killed");
    // The next start checks that what it resumes is the board last saved, then plays on.
    const Outcome r = Zuno(
        {"--headless", "--chaos", "--turns", "8", "--seed", std::to_string(round), "--save-dir", Save()}, "checked");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.report["chaos"]["broken"].get<bool>()) << r.report["chaos"]["failure"];
    // Summed over the rounds instead of demanded of each, since a kill may come when there is no
    // saved run to resume.
    restores += r.report["chaos"]["restores_checked"].get<int>();
  }
  EXPECT_GT(restores, 0) << "some kills left a run to resume";
}

TEST_F(Chaos, ARestoredPickupNeedNotHaveTheBrickTypeOfItsSavedSquare) {
  // A pickup's record keeps the brick type its square last had (a triangle, say); restored on
  // another square it has that square's. The rule on restores reads the board as the game does.
  ASSERT_EQ(Zuno({"--headless", "--autoplay", "--turns", "3", "--seed", "4", "--save-dir", Save()}, "before").exitCode,
            0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((fs::path(Save()) / "PlayerPrefs.sqlite").c_str(), &db), SQLITE_OK);
  // Edits the saved board as text. The `like` condition matters: without it the row would count as
  // changed even if replace() found nothing, and the check for one change below would prove
  // nothing.
  const char* sql =
      "update prefs set value = replace(value, '\"type\":2,\"brickType\":0', '\"type\":2,\"brickType\":3') "
      "where key = 'LEVEL_SAVE_KEY' and value like '%\"type\":2,\"brickType\":0%';";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  // Read before the close, which ends the connection the count belongs to. The store is closed
  // before zuno starts, so the game is the only one to have it open.
  const int changed = sqlite3_changes(db);
  sqlite3_close(db);
  ASSERT_EQ(changed, 1) << "the saved board holds a bonus ball";
  const Outcome r = Zuno({"--headless", "--chaos", "--turns", "3", "--seed", "1", "--save-dir", Save()}, "restored");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(r.report["chaos"]["broken"].get<bool>()) << r.report["chaos"]["failure"];
  EXPECT_EQ(r.report["chaos"]["restores_checked"], 1);
}

TEST_F(Chaos, ARecordingPlaysBackToTheSameEndState) {
  for (const char* player : {"--autoplay", "--chaos"}) {
    SCOPED_TRACE(player);
    // Each player begins from the same six-turn store, not from what the previous player left in
    // the folder.
    fs::remove_all(Save());
    // A run that starts on a store it finds: the recording keeps it.
    ASSERT_EQ(
        Zuno({"--headless", "--autoplay", "--turns", "6", "--seed", "9", "--save-dir", Save()}, "before").exitCode, 0);
    const std::string file = (dir / "run.replay").string();
    const Outcome recorded = Zuno(
        {"--headless", player, "--turns", "40", "--seed", "5", "--save-dir", Save(), "--record", file}, "recorded");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    // The playback gets neither seed nor save folder, so it has to take both from the recording.
    const Outcome replayed = Zuno({"--replay", file}, "replayed");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    ASSERT_TRUE(recorded.report.is_object());
    EXPECT_EQ(WithoutWallTime(replayed.report), WithoutWallTime(recorded.report));
  }
}

TEST_F(Chaos, ARunStartedWithTheInterstitialsOnReplaysWithThemOnAndOlderRecordingsStillPlay) {
  const std::string file = (dir / "run.replay").string();
  // A chaos run of an odd seed starts with them on; this one meets its first results early.
  const Outcome recorded =
      Zuno({"--headless", "--chaos", "--turns", "150", "--seed", "3", "--save-dir", Save(), "--record", file}, "rec");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  ASSERT_TRUE(recorded.report.is_object());
  // value() gives 0 when the event was not counted at all. Without at least one advert shown, the
  // equal reports below would say nothing about replaying them.
  EXPECT_GE(recorded.report["analytics_events"].value("interstitialAdShown", 0), 1) << "an advert was shown";
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  // The line breaks on both sides make this match a whole line, so "interstitials 10" would not
  // do.
  EXPECT_NE(text.str().find("\ninterstitials 1\n"), std::string::npos);
  const Outcome replayed = Zuno({"--replay", file}, "replayed");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(WithoutWallTime(replayed.report), WithoutWallTime(recorded.report));

  // A recording made before the start option existed has no line for it: it plays as it did.
  fs::remove_all(Save());
  const Outcome plain = Zuno(
      {"--headless", "--autoplay", "--turns", "10", "--seed", "4", "--save-dir", Save(), "--record", file}, "plain");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  std::stringstream plainText;
  plainText << std::ifstream(file).rdbuf();
  std::string older = plainText.str();
  // Takes the line out together with its line break, so the neighbours close up and no blank line
  // stays in the header. The run was recorded with the option at 0, so equal reports show that a
  // missing line is read as off.
  const size_t line = older.find("interstitials 0\n");
  ASSERT_NE(line, std::string::npos);
  older.erase(line, std::string("interstitials 0\n").size());
  std::ofstream(file, std::ios::trunc) << older;
  const Outcome old = Zuno({"--replay", file}, "old");
  ASSERT_EQ(old.exitCode, 0) << old.err;
  EXPECT_EQ(WithoutWallTime(old.report), WithoutWallTime(plain.report));
}

TEST_F(Chaos, ARecordingInsideTheSaveFolderIsOneFileThatReplays) {
  ASSERT_EQ(Zuno({"--headless", "--autoplay", "--turns", "3", "--seed", "9", "--save-dir", Save()}, "before").exitCode, 0);
  const std::string file = (fs::path(Save()) / "run.replay").string();
  for (int take = 0; take < 2; ++take) {  // the second finds the first one's files in the folder
    SCOPED_TRACE("take " + std::to_string(take));
    const Outcome recorded =
        Zuno({"--headless", "--autoplay", "--turns", "5", "--seed", "5", "--save-dir", Save(), "--record", file},
             "recorded");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    // The recording keeps its copy of the store in a folder named after it plus ".store". The
    // search starts at file.size() because every path here begins with ".../run.replay", which
    // would match by itself. A hit further on means that a recording was copied into its own
    // store, as could happen on the second take.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(file + ".store")))
      EXPECT_EQ(entry.path().string().find(".replay", file.size()), std::string::npos) << entry.path();
    const Outcome replayed = Zuno({"--replay", file}, "replayed");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(WithoutWallTime(replayed.report), WithoutWallTime(recorded.report));
  }
}

TEST_F(Chaos, ABrokenRuleStopsTheRunWithItsReplayBesideTheReport) {
  // A developer cheat changes the stock without earning: the rule on stars breaks at once.
  const Outcome r = Zuno({"--headless", "--chaos", "--dev", "--console", "set_stars 500", "--turns", "20", "--seed",
                          "3", "--save-dir", Save()},
                         "broken");
  // Exit code 4 tells a broken rule from a refused command line or recording, which ends with 2.
  EXPECT_EQ(r.exitCode, 4) << r.err;
  ASSERT_TRUE(r.report.is_object());
  EXPECT_TRUE(r.report["chaos"]["broken"].get<bool>());
  const std::string failure = r.report["chaos"]["failure"];
  EXPECT_NE(failure.find("seed 3, frame "), std::string::npos) << failure;
  EXPECT_NE(failure.find("star stock"), std::string::npos) << failure;
  // The report and stderr must carry the same text, so either one alone is enough to find the seed
  // and the frame.
  EXPECT_NE(r.err.find("[Chaos] rule broken: " + failure), std::string::npos) << r.err;
  const fs::path replay = dir / "broken.json.replay";
  EXPECT_EQ(r.report["chaos"]["replay"], replay.string());
  EXPECT_TRUE(fs::exists(replay));
  EXPECT_EQ(r.report["frames"], r.report["chaos"]["frame"]) << "it stopped where the rule broke";
}

// Records one good run of 200 frames, takes its text apart, and plays back variants that are each
// wrong in one place. Every variant must be turned down with its own message.
TEST_F(Chaos, AReplayOfAnotherVersionOrADamagedOneIsRefused) {
  const std::string file = (dir / "run.replay").string();
  ASSERT_EQ(
      Zuno({"--headless", "--autoplay", "--frames", "200", "--save-dir", Save(), "--record", file}, "rec").exitCode, 0);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  const std::string original = text.str();
  const size_t versionLine = original.find("version ");
  ASSERT_NE(versionLine, std::string::npos);
  const size_t lineEnd = original.find('\n', versionLine);
  // The first frame, and the header before it.
  const size_t firstFrame = original.find('\n', original.find("\ninterstitials ") + 1) + 1;
  const size_t firstFrameEnd = original.find('\n', firstFrame);
  const std::string header = original.substr(0, firstFrame), frames = original.substr(firstFrameEnd);
  const std::string frame = original.substr(firstFrame, firstFrameEnd - firstFrame);
  auto withHeaderLine = [&](const std::string& key, const std::string& line) {
    // Looks for the key at the start of a line and steps over the line break. The key must be in
    // the header and not on its first line: a failed search gives npos, and npos + 1 is 0, which
    // would replace the first line instead.
    const size_t at = original.find("\n" + key + " ") + 1;
    return original.substr(0, at) + line + original.substr(original.find('\n', at));
  };
  const std::string rest = frame.substr(frame.find(' '));  // the frame without its length
  // `message` need only occur somewhere in stderr. The recording cut short ends at a line break
  // near its middle, so its last line is whole and only the length is wrong. The one with too many
  // frames repeats the first frame 300 times where the run had 200.
  const struct {
    const char* what;
    std::string content;
    const char* message;
  } cases[] = {
      {"another version", original.substr(0, versionLine) + "version 0.0.1-old" + original.substr(lineEnd),
       "was recorded by zuno 0.0.1-old; this is zuno "},
      {"cut short", original.substr(0, original.rfind('\n', original.size() / 2) + 1), "is cut short"},
      {"not a replay", "hello\n", "is not a replay"},
      // A recording's own numbers are bounded by what a real run can hold.
      {"a frame of 2^30 s", header + "0x1p+30" + rest + frames, "has a bad frame at line 8"},
      {"a frame of no number", header + "nan" + rest + frames, "has a bad frame at line 8"},
      {"a repeat of 2,000,000,000", header + frame + " x2000000000" + frames, "has a bad item 'x2000000000' at line 8"},
      {"more frames than its header", header + frame + " x300" + frames, "has more frames than the"},
      {"a header of 4,000,000,000 frames", withHeaderLine("frames", "frames 4000000000"), "has a bad header line"},
      {"a picture of 99999999999 x 1", withHeaderLine("size", "size 99999999999x1"), "has a bad header line"},
      {"challenge 121", withHeaderLine("start", "start 121 0"), "has a bad header line"},
      {"29 February of 2023", withHeaderLine("start", "start 0 0 2023 2 29"), "has a bad header line"},
      {"interstitials 2", withHeaderLine("interstitials", "interstitials 2"),
       "has a bad header line 'interstitials 2'"},
      // Only the developer page's own actions: "DeleteEverything" in hexadecimal.
      {"an action the page does not have", header + frame + " a:44656c65746545766572797468696e67" + frames,
       "has a bad item 'a:44656c65746545766572797468696e67'"},
      {"a key that is no number", header + frame + " k+f" + frames, "has a bad item 'k+f'"},
      {"a page of text typed in a frame", header + frame + " t:" + std::string(4000, '4') + frames, "has a bad item"},
      {"a hundred presses in a frame",
       [&] {
         std::string many = header + frame;
         for (int i = 0; i < 100; ++i) many += " p:41";
         return many + frames;
       }(),
       "has a bad item 'p:41'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before zuno opens it.
    std::ofstream(file, std::ios::trunc) << c.content;
    const Outcome r = Zuno({"--replay", file}, "play");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Exactly one line break means the refusal is all the player reads, with no log lines around
    // it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
