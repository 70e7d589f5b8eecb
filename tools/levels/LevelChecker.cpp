// Proves the challenge levels winnable in the game itself (see README.md beside this file).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "game/screens/ChallengeSections.h"
#include "tools/levels/LevelPlayer.h"
#include "tools/levels/LevelSource.h"

namespace fs = std::filesystem;
using namespace zuno;
using namespace zuno::tools;

namespace {

constexpr float kMinAim = 12.f, kMaxAim = 168.f;

struct Settings {
  fs::path sources = ZUNO_LEVEL_SOURCES;
  fs::path data = ZUNO_PACKAGED_DATA;
  int jobs = 6;
  int attempts = 200;
  int width = 16;  // candidate aims per shot and node of the search
  int beam = 6;
};

struct Loaded {
  int number = 0;
  fs::path path;
  std::string text;
  LevelSource source;
};

std::optional<Loaded> LoadSource(const Settings& s, int number, std::string* error) {
  Loaded l;
  l.number = number;
  l.path = s.sources / ("Level_" + std::to_string(number) + ".txt");
  const auto text = ReadWholeFile(l.path, kMaxSourceBytes, error);
  if (!text) return std::nullopt;
  l.text = *text;
  auto parsed = ParseLevelSource(l.text);
  if (!parsed.source) {
    if (error) *error = parsed.errors.empty() ? "unreadable" : parsed.errors.front();
    return std::nullopt;
  }
  l.source = std::move(*parsed.source);
  return l;
}

int Score(const Level& level, int triesLeft) {
  if (triesLeft >= level.thirdStarThreshold) return 3;
  if (triesLeft >= level.secondStarThreshold) return 2;
  return 1;
}

// Runs `work` for every level in its own process, at most `jobs` at a time; each returns one
// line of text, handed back in level order.
std::map<int, std::string> RunParallel(const std::vector<int>& levels, int jobs,
                                       const std::function<std::string(int)>& work) {
  std::string pattern = (fs::temp_directory_path() / "zuno-check-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
  std::map<pid_t, int> running;
  std::map<int, std::string> results;
  auto reap = [&] {
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid <= 0) return;
    const int n = running[pid];
    running.erase(pid);
    const auto text = ReadWholeFile(dir / (std::to_string(n) + ".out"), kMaxSourceBytes);
    results[n] = text && !text->empty() ? *text : "FAILED the check process ended without a result";
  };
  for (int n : levels) {
    while (static_cast<int>(running.size()) >= jobs) reap();
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string line = work(n);
      WriteFileAtomically(dir / (std::to_string(n) + ".out"), line);
      std::fflush(nullptr);
      _exit(0);
    }
    running[pid] = n;
  }
  while (!running.empty()) reap();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return results;
}

std::vector<int> AllLevels(const Settings& s) {
  std::vector<int> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(s.sources, ec)) {
    const int n = LevelNumberOfSource(e.path().filename().string());
    if (n > 0) out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// --- replay ---------------------------------------------------------------------------------

std::string ReplayOne(const Settings& s, int n) {
  std::string error;
  const auto l = LoadSource(s, n, &error);
  if (!l) return "FAILED source: " + error;
  if (l->source.solution.empty()) return "FAILED no recorded solution";
  LevelPlayer player(s.data);
  const PlayOutcome o = player.Play(n, l->source.solution);
  if (!o.loaded) return "FAILED the level file could not be started";
  if (o.stalled) return "FAILED a volley did not end";
  if (!o.won)
    return "FAILED no win: " + std::to_string(o.remainingBricks) + " bricks with " + std::to_string(o.remainingHp) +
           " points left after " + std::to_string(o.triesUsed) + " tries";
  // The source's thresholds are the ones compiled into the level file the game read.
  if (Score(l->source.level, o.triesLeft) != 3 || o.score != 3)
    return "FAILED won with " + std::to_string(o.score) + " stars, the recorded solution claims 3";
  return "ok won in " + std::to_string(o.triesUsed) + " of " + std::to_string(l->source.level.tries) +
         " tries, 3 stars";
}

int Replay(const Settings& s, std::vector<int> levels) {
  if (levels.empty()) levels = AllLevels(s);
  const auto results = RunParallel(levels, s.jobs, [&](int n) { return ReplayOne(s, n); });
  int failed = 0;
  for (const auto& [n, line] : results) {
    std::cout << "Level " << n << ": " << line << "\n";
    if (line.rfind("ok", 0) != 0) ++failed;
  }
  std::cout << (failed ? std::to_string(failed) + " of " : "all ") << results.size()
            << (failed ? " levels failed" : " levels replayed to a three-star win") << "\n";
  return failed ? 1 : 0;
}

// --- search ---------------------------------------------------------------------------------

struct Node {
  std::vector<float> aims;
  int hp = 0;
  int bricks = 0;
};

std::vector<float> Candidates(std::mt19937& rng, int count) {
  std::uniform_real_distribution<float> jitter(0.f, 1.f);
  const float step = (kMaxAim - kMinAim) / static_cast<float>(count);
  std::vector<float> out;
  const float offset = jitter(rng);
  for (int i = 0; i < count; ++i)
    out.push_back(std::round((kMinAim + step * (static_cast<float>(i) + offset)) * 100.f) / 100.f);
  return out;
}

struct SearchResult {
  std::vector<float> aims;
  int triesUsed = 0;
  bool found = false;
};

SearchResult Search(LevelPlayer& player, int n, const Level& level, const Settings& s) {
  std::mt19937 rng(static_cast<unsigned>(n) * 7919u + 17u);
  std::vector<Node> beam{Node{}};
  for (int depth = 1; depth <= level.tries; ++depth) {
    std::vector<Node> children;
    std::vector<std::vector<float>> wins;
    const int width = depth == 1 ? s.width * 3 : s.width;
    for (const Node& node : beam) {
      for (float a : Candidates(rng, width)) {
        Node child{node.aims, 0, 0};
        child.aims.push_back(a);
        const PlayOutcome o = player.Play(n, child.aims);
        if (o.stalled || !o.loaded) continue;
        if (o.won) {
          wins.push_back(child.aims);
          continue;
        }
        child.hp = o.remainingHp;
        child.bricks = o.remainingBricks;
        children.push_back(std::move(child));
      }
    }
    if (!wins.empty()) {
      // A win whose neighbouring aims win too survives small changes to the game best.
      std::vector<float> best = wins.front();
      int bestMargin = -1;
      for (size_t i = 0; i < wins.size() && i < 12; ++i) {
        int margin = 0;
        for (float d : {-0.3f, 0.3f}) {
          auto near = wins[i];
          near.back() += d;
          if (player.Play(n, near).won) ++margin;
        }
        if (margin > bestMargin) {
          bestMargin = margin;
          best = wins[i];
        }
        if (margin == 2) break;
      }
      return {best, depth, true};
    }
    std::sort(children.begin(), children.end(),
              [](const Node& a, const Node& b) { return a.hp != b.hp ? a.hp < b.hp : a.bricks < b.bricks; });
    beam.clear();
    for (Node& c : children) {
      // Keep the beam varied: few nodes that leave the very same board behind.
      const auto same =
          std::count_if(beam.begin(), beam.end(), [&](const Node& b) { return b.hp == c.hp && b.bricks == c.bricks; });
      if (same >= 2) continue;
      beam.push_back(std::move(c));
      if (static_cast<int>(beam.size()) >= s.beam) break;
    }
    if (beam.empty()) break;
  }
  return {};
}

double RandomShare(LevelPlayer& player, int n, const Level& level, int attempts) {
  std::mt19937 rng(static_cast<unsigned>(n) * 104729u + 3u);
  std::uniform_real_distribution<float> aim(kMinAim, kMaxAim);
  int wins = 0;
  for (int i = 0; i < attempts; ++i) {
    std::vector<float> aims;
    for (int t = 0; t < level.tries; ++t) aims.push_back(aim(rng));
    if (player.Play(n, aims).won) ++wins;
  }
  return attempts > 0 ? static_cast<double>(wins) / attempts : 0.0;
}

std::string SearchOne(const Settings& s, int n) {
  std::string error;
  const auto l = LoadSource(s, n, &error);
  if (!l) return "FAILED source: " + error;
  const Level& level = l->source.level;
  LevelPlayer player(s.data);
  const SearchResult r = Search(player, n, level, s);
  if (!r.found) return "FAILED no win found within " + std::to_string(level.tries) + " tries";
  const int third = level.tries - r.triesUsed + 1;
  const int margin = std::max(1, static_cast<int>(std::lround(level.tries / 3.0)));
  const int second = std::max(1, third - margin);
  const double share = RandomShare(player, n, level, s.attempts);
  const std::string updated = WithRecord(l->text, second, third, r.aims);
  if (updated != l->text && !WriteFileAtomically(l->path, updated, &error))
    return "FAILED writing the source: " + error;
  std::ostringstream out;
  out << "ok " << r.triesUsed << " " << second << " " << third << " " << share;
  return out.str();
}

int SearchAll(const Settings& s, std::vector<int> levels) {
  if (levels.empty()) levels = AllLevels(s);
  const auto results = RunParallel(levels, s.jobs, [&](int n) { return SearchOne(s, n); });
  std::map<std::string, std::pair<double, int>> sections;
  int failed = 0;
  std::printf("%-5s %-7s %5s %5s %5s %4s %4s %7s\n", "level", "section", "tries", "balls", "used", "2nd", "3rd",
              "random");
  for (const auto& [n, line] : results) {
    std::string error;
    const auto l = LoadSource(s, n, &error);
    const std::string section = l ? l->source.section : "?";
    if (line.rfind("ok", 0) != 0 || !l) {
      std::printf("%-5d %-7s %s\n", n, section.c_str(), line.c_str());
      ++failed;
      continue;
    }
    int used = 0, second = 0, third = 0;
    double share = 0;
    std::istringstream in(line.substr(3));
    in >> used >> second >> third >> share;
    std::printf("%-5d %-7s %5d %5d %5d %4d %4d %6.1f%%\n", n, section.c_str(), l->source.level.tries,
                l->source.level.initialAmmo, used, second, third, share * 100.0);
    sections[section].first += share;
    sections[section].second += 1;
  }
  std::printf("\nmean share of random wins per section:\n");
  double previous = 2.0;
  bool rising = true;
  for (const auto& range : kChallengeSectionRanges) {
    const auto it = sections.find(std::string(range.name));
    if (it == sections.end()) continue;
    const double mean = it->second.first / it->second.second;
    std::printf("  %-7s %6.1f%%  (%d levels)\n", std::string(range.name).c_str(), mean * 100.0, it->second.second);
    if (range.difficulty != DIFFICULTY::BONUS) {
      rising = rising && mean < previous;
      previous = mean;
    }
  }
  std::printf("difficulty rises from INTRO to HARD: %s\n", rising ? "yes" : "NO");
  if (failed) std::printf("%d levels have no recorded win\n", failed);
  return failed || !rising ? 1 : 0;
}

int Usage() {
  std::cerr << "usage: zuno-level-checker [--sources DIR] [--data DIR] [--jobs N] COMMAND\n"
               "  replay [N...]              replay the recorded solutions; fails unless each wins with 3 stars\n"
               "  search [--attempts A] [N...] search wins, record aims and thresholds, print the table\n"
               "  preview N FILE.png         draw challenge N as built\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string command;
  std::vector<int> levels;
  std::string png;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "--sources")
      s.sources = value();
    else if (a == "--data")
      s.data = value();
    else if (a == "--jobs")
      s.jobs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--attempts")
      s.attempts = std::max(0, std::atoi(value().c_str()));
    else if (command.empty())
      command = a;
    else if (command == "preview" && !levels.empty() && png.empty())
      png = a;
    else {
      char* end = nullptr;
      const long n = std::strtol(a.c_str(), &end, 10);
      if (!end || *end || n < 1 || n > 120) {
        std::cerr << "zuno-level-checker: '" << a << "' is not a challenge number\n";
        return 2;
      }
      levels.push_back(static_cast<int>(n));
    }
  }
  if (command == "replay") return Replay(s, levels);
  if (command == "search") return SearchAll(s, levels);
  if (command == "preview" && levels.size() == 1 && !png.empty()) {
    LevelPlayer player(s.data);
    if (!player.Preview(levels.front(), png)) {
      std::cerr << "zuno-level-checker: could not draw challenge " << levels.front() << "\n";
      return 1;
    }
    return 0;
  }
  return Usage();
}
