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

#include "engine/Random.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "game/screens/ChallengeSections.h"
#include "tools/levels/LevelPlayer.h"
#include "tools/levels/LevelSource.h"
#include "tools/levels/PlayerModel.h"

namespace fs = std::filesystem;
using namespace zuno;
using namespace zuno::tools;

namespace {

// Aim angles in degrees, counted from the right, so 90 points straight up and the range leaves 12
// degrees free on either side. Search and RandomShare both draw from it; a solution written by
// hand in a source is not held to it.
constexpr float kMinAim = 12.f, kMaxAim = 168.f;

struct Settings {
  fs::path sources = ZUNO_LEVEL_SOURCES;
  fs::path data = ZUNO_PACKAGED_DATA;
  int jobs = 6;
  int attempts = 200;  // first attempts of the player model per level
  int width = 16;      // candidate aims per shot and node of the search
  int beam = 6;
  int proofs = 6;         // sequences per kept one and depth played in every variant
  bool fresh = false;     // search: search anew even where the recorded solution holds
  bool anyShots = false;  // search: allow every try, not only the shots of a three-star win
  bool curve = false;     // goals: choose the tries too, to follow the difficulty curve
};

// A source in both forms: parsed for playing, and as raw text because WithRecord edits the text
// itself and so keeps the author's comments and layout.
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

// Finds the levels by file name; names that do not give a number above 0 are skipped. Directory
// order is unspecified, so the list is sorted.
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

// A recorded solution must hold for a person's hand too: every aim moved by this much either way,
// each shot released up to this many frames late (six frames are the whole cycle of the 60 Hz
// frames against the 50 Hz physics steps).
constexpr float kAimSlack = 0.25f;
constexpr int kMostLate = 5;

struct Variant {
  float offset;
  int late;
};

std::vector<Variant> Variants() {
  std::vector<Variant> out;
  for (float offset : {0.f, -kAimSlack, kAimSlack})
    for (int late = 0; late <= kMostLate; ++late) out.push_back({offset, late});
  return out;
}

// The shots of a three-star win: tries - thirdStarThreshold + 1 at most.
int ThreeStarShots(const Level& level) { return level.tries - level.thirdStarThreshold + 1; }

// Plays `aims` in every variant; empty when each wins three stars within `shots`, else what
// failed first.
std::string RobustFailure(LevelPlayer& player, int n, const std::vector<float>& aims, int shots) {
  for (const Variant& v : Variants()) {
    const PlayOutcome o = player.Play(n, aims, v.offset, v.late);
    std::string what;
    if (!o.loaded)
      what = "the level file could not be started";
    else if (o.stalled)
      what = "a volley did not end";
    else if (!o.won)
      what = "no win: " + std::to_string(o.remainingBricks) + " bricks with " + std::to_string(o.remainingHp) +
             " points left after " + std::to_string(o.triesUsed) + " tries";
    else if (o.triesUsed > shots || o.score != 3)
      what = "won in " + std::to_string(o.triesUsed) + " tries with " + std::to_string(o.score) + " stars";
    if (!what.empty()) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "aims %+.2f, %d frames late: ", static_cast<double>(v.offset), v.late);
      return buf + what;
    }
  }
  return {};
}

std::string ReplayOne(const Settings& s, int n) {
  std::string error;
  const auto l = LoadSource(s, n, &error);
  if (!l) return "FAILED source: " + error;
  if (l->source.solution.empty()) return "FAILED no recorded solution";
  LevelPlayer player(s.data);
  const std::string failure = RobustFailure(player, n, l->source.solution, ThreeStarShots(l->source.level));
  if (!failure.empty()) return "FAILED " + failure;
  return "ok " + std::to_string(l->source.solution.size()) + " of " + std::to_string(l->source.level.tries) +
         " tries, 3 stars in all " + std::to_string(Variants().size()) + " variants";
}

// Prints one line per level; the number of levels whose line does not start with "ok".
int PrintLevelLines(const std::map<int, std::string>& results) {
  int failed = 0;
  for (const auto& [n, line] : results) {
    std::cout << "Level " << n << ": " << line << "\n";
    if (line.rfind("ok", 0) != 0) ++failed;
  }
  return failed;
}

int Replay(const Settings& s, std::vector<int> levels) {
  if (levels.empty()) levels = AllLevels(s);
  const auto results = RunParallel(levels, s.jobs, [&](int n) { return ReplayOne(s, n); });
  const int failed = PrintLevelLines(results);
  std::cout << (failed ? std::to_string(failed) + " of " : "all ") << results.size()
            << (failed ? " levels failed" : " levels replayed to a three-star win, aims moved and shots late") << "\n";
  return failed ? 1 : 0;
}

// --- search ---------------------------------------------------------------------------------

std::vector<float> Candidates(std::mt19937_64& rng, int count) {
  const float step = (kMaxAim - kMinAim) / static_cast<float>(count);
  std::vector<float> out;
  const float offset = draw::Real(rng, 0.f, 1.f);
  for (int i = 0; i < count; ++i)
    out.push_back(std::round((kMinAim + step * (static_cast<float>(i) + offset)) * 100.f) / 100.f);
  return out;
}

// A shot sequence played in every variant of the replay.
struct Node {
  std::vector<float> aims;
  int won = 0;       // variants won with three stars within the aims
  int hp = 0;        // points left over the variants not won
  int nominalHp = 0;  // points left when played as recorded
  bool nominalWon = false;
  bool Better(const Node& o) const { return won != o.won ? won > o.won : hp < o.hp; }
};

// Plays `node` in every variant and scores it. False when a volley stalls.
bool Score(LevelPlayer& player, int n, const Level& level, Node& node) {
  node.won = node.hp = 0;
  for (const Variant& v : Variants()) {
    const PlayOutcome o = player.Play(n, node.aims, v.offset, v.late);
    if (o.stalled || !o.loaded) return false;
    if (o.won && o.triesUsed <= ThreeStarShots(level))
      ++node.won;
    else
      node.hp += o.remainingHp;
  }
  return true;
}

struct SearchResult {
  std::vector<float> aims;
  bool found = false;
};

// A beam search over aims for the fewest shots whose win holds in every variant of the replay:
// each depth tries `width` aims after every kept sequence (more for the first shot), plays the
// most promising of them as recorded in every variant, and keeps the sequences that win the most
// variants and leave the fewest points in the others.
SearchResult Search(LevelPlayer& player, int n, const Level& level, int mostShots, const Settings& s) {
  std::mt19937_64 rng(static_cast<uint64_t>(n) * 7919u + 17u);
  const int total = static_cast<int>(Variants().size());
  std::vector<Node> beam{Node{}};
  for (int depth = 1; depth <= mostShots; ++depth) {
    std::vector<Node> children;
    const int width = depth == 1 ? s.width * 6 : s.width;
    for (const Node& node : beam) {
      std::vector<Node> tried;
      for (float a : Candidates(rng, width)) {
        Node child;
        child.aims = node.aims;
        child.aims.push_back(a);
        const PlayOutcome o = player.Play(n, child.aims);
        if (o.stalled || !o.loaded) continue;
        child.nominalHp = o.won ? 0 : o.remainingHp;
        child.nominalWon = o.won;
        tried.push_back(std::move(child));
      }
      // Every win as recorded (up to a bound) and the best few others go on to every variant.
      std::stable_sort(tried.begin(), tried.end(),
                       [](const Node& a, const Node& b) { return a.nominalHp < b.nominalHp; });
      const auto wins = std::count_if(tried.begin(), tried.end(), [](const Node& c) { return c.nominalWon; });
      const size_t keep = static_cast<size_t>(std::min<long>(4 * s.proofs, wins) + s.proofs);
      if (tried.size() > keep) tried.resize(keep);
      for (Node& child : tried) {
        if (!Score(player, n, level, child)) continue;
        if (child.won == total) return {child.aims, true};
        children.push_back(std::move(child));
      }
    }
    std::sort(children.begin(), children.end(), [](const Node& a, const Node& b) { return a.Better(b); });
    beam.clear();
    for (Node& c : children) {
      // Keep the beam varied: few sequences that do exactly as well.
      const auto same = std::count_if(beam.begin(), beam.end(), [&](const Node& b) { return b.won == c.won && b.hp == c.hp; });
      if (same >= 2) continue;
      beam.push_back(std::move(c));
      if (static_cast<int>(beam.size()) >= s.beam) break;
    }
    if (beam.empty()) break;
  }
  return {};
}

std::string SearchOne(const Settings& s, int n) {
  std::string error;
  const auto l = LoadSource(s, n, &error);
  if (!l) return "FAILED source: " + error;
  const Level& level = l->source.level;
  LevelPlayer player(s.data);
  // A recorded solution that still holds is kept.
  if (!l->source.solution.empty() && !s.fresh &&
      RobustFailure(player, n, l->source.solution, ThreeStarShots(level)).empty())
    return "ok kept " + std::to_string(l->source.solution.size());
  // Room for the three ratings: a three-star win leaves at least three tries.
  const int most = s.anyShots ? level.tries - 2 : ThreeStarShots(level);
  Level asSearched = level;
  asSearched.thirdStarThreshold = level.tries - most + 1;
  const SearchResult r = Search(player, n, asSearched, most, s);
  if (!r.found) return "FAILED no robust win found within " + std::to_string(most) + " shots";
  const std::string updated =
      WithRecord(l->text, level.secondStarThreshold, level.thirdStarThreshold, r.aims);
  if (updated != l->text && !WriteFileAtomically(l->path, updated, &error))
    return "FAILED writing the source: " + error;
  return "ok found " + std::to_string(r.aims.size());
}

int SearchAll(const Settings& s, std::vector<int> levels) {
  if (levels.empty()) levels = AllLevels(s);
  const auto results = RunParallel(levels, s.jobs, [&](int n) { return SearchOne(s, n); });
  const int failed = PrintLevelLines(results);
  if (failed) std::cout << failed << " levels have no robust recorded win\n";
  return failed ? 1 : 0;
}

// --- the player model -----------------------------------------------------------------------

// Plays `attempts` first attempts of the player model with `tries` tries; per attempt the shot
// that cleared the board, 0 when none did.
std::vector<int> ModelWinShots(const Settings& s, int n, int tries) {
  LevelPlayer player(s.data);
  std::vector<int> out;
  for (int i = 0; i < s.attempts; ++i) {
    PlayerModel model(static_cast<unsigned>(n) * 1000003u + static_cast<unsigned>(i) * 7919u + 1u);
    const PlayOutcome o =
        player.Play(n, [&](const Sight& sight) -> std::optional<Shot> { return model.Choose(sight); }, tries);
    out.push_back(o.won ? o.triesUsed : 0);
  }
  return out;
}

std::string JoinInts(const std::vector<int>& v) {
  std::string out;
  for (int x : v) out += " " + std::to_string(x);
  return out;
}

std::vector<int> ParseInts(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  int x = 0;
  while (in >> x) out.push_back(x);
  return out;
}

// The aimed first-attempt win share of a challenge by its place in the catalogue: falling in
// every section and from section to section, BONUS between EASY and MEDIUM.
double TargetWinShare(int n) {
  const ChallengeSectionRange* range = SectionOfChallenge(n);
  if (!range) return 0;
  struct Span {
    double first, last;
  };
  static constexpr Span spans[] = {{0.85, 0.65}, {0.60, 0.40}, {0.38, 0.24}, {0.24, 0.13}, {0.46, 0.34}};
  const Span span = spans[static_cast<int>(range->difficulty)];
  const double at = range->last > range->first
                        ? static_cast<double>(n - range->first) / static_cast<double>(range->last - range->first)
                        : 0.0;
  return span.first + (span.last - span.first) * at;
}

double WinShare(const std::vector<int>& winShots, int tries) {
  if (winShots.empty()) return 0;
  const auto n = std::count_if(winShots.begin(), winShots.end(), [&](int w) { return w > 0 && w <= tries; });
  return static_cast<double>(n) / static_cast<double>(winShots.size());
}

constexpr int kMostTries = 9;  // more would make a challenge a chore

std::string GoalsOne(const Settings& s, int n) {
  std::string error;
  const auto l = LoadSource(s, n, &error);
  if (!l) return "FAILED source: " + error;
  const Level& level = l->source.level;
  const int fewest = std::max<int>(1, static_cast<int>(l->source.solution.size()));
  const std::vector<int> shots = ModelWinShots(s, n, s.curve ? kMostTries : level.tries);
  int tries = level.tries;
  if (s.curve) {
    // The tries whose win share comes nearest the curve, with room for the three ratings; the
    // star shares they allow count half as much.
    const double target = TargetWinShare(n);
    double bestMiss = 1e9;
    for (int t = std::max(3, fewest + 2); t <= kMostTries; ++t) {
      const StarGoals g = ChooseStarGoals(shots, t, fewest);
      if (!g.found) continue;
      const double miss = std::fabs(WinShare(shots, t) - target) +
                          0.5 * (std::fabs(g.threeShare - kThreeStarShare) + std::fabs(g.twoShare - kTwoStarShare));
      if (miss < bestMiss - 1e-9) {
        bestMiss = miss;
        tries = t;
      }
    }
  }
  const StarGoals goals = ChooseStarGoals(shots, tries, fewest);
  if (!goals.found) return "FAILED no star goals: the model never won in " + std::to_string(tries) + " tries";
  std::string updated = WithTries(l->text, tries);
  updated = WithRecord(updated, goals.second, goals.third, l->source.solution);
  if (updated != l->text && !WriteFileAtomically(l->path, updated, &error))
    return "FAILED writing the source: " + error;
  std::ostringstream out;
  out << "ok " << tries << " " << goals.second << " " << goals.third << " " << WinShare(shots, tries) << " "
      << goals.twoShare << " " << goals.threeShare;
  return out.str();
}

int Goals(const Settings& s, std::vector<int> levels) {
  if (levels.empty()) levels = AllLevels(s);
  const auto results = RunParallel(levels, s.jobs, [&](int n) { return GoalsOne(s, n); });
  int failed = 0;
  std::printf("%-5s %5s %4s %4s %6s %6s %6s %7s\n", "level", "tries", "2nd", "3rd", "wins", "2+", "3", "aimed");
  for (const auto& [n, line] : results) {
    if (line.rfind("ok", 0) != 0) {
      std::printf("%-5d %s\n", n, line.c_str());
      ++failed;
      continue;
    }
    std::istringstream in(line.substr(3));
    int tries = 0, second = 0, third = 0;
    double wins = 0, two = 0, three = 0;
    in >> tries >> second >> third >> wins >> two >> three;
    std::printf("%-5d %5d %4d %4d %5.1f%% %5.1f%% %5.1f%% %6.1f%%\n", n, tries, second, third, wins * 100, two * 100,
                three * 100, TargetWinShare(n) * 100);
  }
  return failed ? 1 : 0;
}

struct LevelFigures {
  int number = 0;
  double wins = 0, one = 0, two = 0, three = 0;  // shares of the attempts
};

LevelFigures Figures(int n, const Level& level, const std::vector<int>& winShots) {
  LevelFigures f;
  f.number = n;
  if (winShots.empty()) return f;
  for (int w : winShots) {
    if (w <= 0 || w > level.tries) continue;
    f.wins += 1;
    switch (StarsFor(level.tries - w + 1, level.secondStarThreshold, level.thirdStarThreshold)) {
      case 3: f.three += 1; break;
      case 2: f.two += 1; break;
      default: f.one += 1; break;
    }
  }
  const double total = static_cast<double>(winShots.size());
  f.wins /= total;
  f.one /= total;
  f.two /= total;
  f.three /= total;
  return f;
}

// Prints the model's first attempts per level and per section and checks the curve: falling from
// INTRO to HARD with no section under 8% and no boundary where it falls by more than half,
// falling within each section on average, BONUS between EASY and MEDIUM; and the goals: of the
// wins, about 15-25% with three stars and 40-60% with at least two, every rating reachable.
int Table(const Settings& s, std::vector<int> levels) {
  if (levels.empty()) levels = AllLevels(s);
  const auto results = RunParallel(levels, s.jobs, [&](int n) -> std::string {
    std::string error;
    const auto l = LoadSource(s, n, &error);
    if (!l) return "FAILED source: " + error;
    return "ok" + JoinInts(ModelWinShots(s, n, l->source.level.tries));
  });
  std::map<DIFFICULTY, std::vector<LevelFigures>> bySection;
  std::vector<std::string> faults;
  std::printf("%-5s %-7s %5s %5s %4s %4s %6s %6s %6s %6s\n", "level", "section", "tries", "balls", "2nd", "3rd", "wins",
              "1*", "2*", "3*");
  for (const auto& [n, line] : results) {
    std::string error;
    const auto l = LoadSource(s, n, &error);
    if (!l || line.rfind("ok", 0) != 0) {
      std::printf("%-5d %s\n", n, l ? line.c_str() : error.c_str());
      faults.push_back("level " + std::to_string(n) + " was not played");
      continue;
    }
    const Level& level = l->source.level;
    const LevelFigures f = Figures(n, level, ParseInts(line.substr(2)));
    std::printf("%-5d %-7s %5d %5d %4d %4d %5.1f%% %5.1f%% %5.1f%% %5.1f%%\n", n, l->source.section.c_str(), level.tries,
                level.initialAmmo, level.secondStarThreshold, level.thirdStarThreshold, f.wins * 100, f.one * 100,
                f.two * 100, f.three * 100);
    if (const ChallengeSectionRange* range = SectionOfChallenge(n)) bySection[range->difficulty].push_back(f);
    if (!(level.secondStarThreshold >= 2 && level.secondStarThreshold < level.thirdStarThreshold))
      faults.push_back("level " + std::to_string(n) + ": not every rating can be reached (stars " +
                       std::to_string(level.secondStarThreshold) + " " + std::to_string(level.thirdStarThreshold) + ")");
  }
  std::printf("\n%d attempts per level, first attempts of the player model (shares of the attempts)\n", s.attempts);
  std::printf("%-7s %7s %7s %7s %7s %7s %7s  %s\n", "section", "wins", "1 star", "2 stars", "3 stars", "2+ of w",
              "3 of w", "never won");
  std::map<DIFFICULTY, double> means;
  for (const auto& range : kChallengeSectionRanges) {
    const auto it = bySection.find(range.difficulty);
    if (it == bySection.end()) continue;
    const auto& fs = it->second;
    LevelFigures sum;
    int never = 0;
    for (const LevelFigures& f : fs) {
      sum.wins += f.wins;
      sum.one += f.one;
      sum.two += f.two;
      sum.three += f.three;
      never += f.wins == 0;
    }
    const double k = static_cast<double>(fs.size());
    const double wins = sum.wins / k;
    means[range.difficulty] = wins;
    const double ofWins2 = sum.wins > 0 ? (sum.two + sum.three) / sum.wins : 0;
    const double ofWins3 = sum.wins > 0 ? sum.three / sum.wins : 0;
    std::printf("%-7s %6.1f%% %6.1f%% %6.1f%% %6.1f%% %6.1f%% %6.1f%%  %d/%zu\n", std::string(range.name).c_str(),
                wins * 100, sum.one / k * 100, sum.two / k * 100, sum.three / k * 100, ofWins2 * 100, ofWins3 * 100, never,
                fs.size());
    if (wins < 0.08) faults.push_back(std::string(range.name) + " is won in fewer than 8% of first attempts");
    if (ofWins3 < 0.15 || ofWins3 > 0.25)
      faults.push_back(std::string(range.name) + ": three stars in " + std::to_string(ofWins3 * 100) + "% of wins");
    if (ofWins2 < 0.40 || ofWins2 > 0.60)
      faults.push_back(std::string(range.name) + ": two stars or more in " + std::to_string(ofWins2 * 100) +
                       "% of wins");
    if (never > 0) faults.push_back(std::string(range.name) + ": " + std::to_string(never) + " levels never won");
    // Within the section: the first half is won more often than the second.
    if (fs.size() >= 4) {
      const size_t half = fs.size() / 2;
      double a = 0, b = 0;
      for (size_t i = 0; i < fs.size(); ++i) (i < half ? a : b) += fs[i].wins;
      a /= static_cast<double>(half);
      b /= static_cast<double>(fs.size() - half);
      if (a <= b) faults.push_back(std::string(range.name) + " does not get harder from its first to its last level");
    }
  }
  if (means.size() == kChallengeSectionRanges.size()) {
    const DIFFICULTY order[] = {DIFFICULTY::INTRO, DIFFICULTY::EASY, DIFFICULTY::MEDIUM, DIFFICULTY::HARD};
    for (size_t i = 1; i < std::size(order); ++i) {
      const double before = means[order[i - 1]], after = means[order[i]];
      if (after >= before) faults.push_back("a section is won as often as the one before it");
      if (after < before / 2) faults.push_back("the win share falls by more than half at a section boundary");
    }
    const double bonus = means[DIFFICULTY::BONUS];
    if (!(bonus < means[DIFFICULTY::EASY] && bonus > means[DIFFICULTY::MEDIUM]))
      faults.push_back("BONUS is not between EASY and MEDIUM");
  }
  for (const std::string& f : faults) std::printf("FAULT %s\n", f.c_str());
  std::printf("%s\n", faults.empty() ? "the curve and the star goals hold" : "the curve or the star goals do not hold");
  return faults.empty() ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: zuno-level-checker [--sources DIR] [--data DIR] [--jobs N] COMMAND\n"
               "  replay [N...]    replay the recorded solutions, every aim moved by -0.25, 0 and +0.25 degrees\n"
               "                   and every shot 0 to 5 frames late; fails unless each wins with 3 stars\n"
               "  search [--fresh] [--any-shots] [N...]\n"
               "                   search a robust three-star win where the recorded one does not hold, and\n"
               "                   record its aims\n"
               "  goals [--attempts A] [--curve] [N...]\n"
               "                   play the player model and record the star goals (with --curve the tries too)\n"
               "  table [--attempts A] [N...]\n"
               "                   print the player model's first attempts per level and section; fails unless\n"
               "                   the difficulty curve and the star goals hold\n"
               "  preview N FILE.png  draw challenge N as built\n"
               "  shots N DIR      draw the catalogue's pages in the four languages and challenge N as it starts\n";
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
    else if (a == "--fresh")
      s.fresh = true;
    else if (a == "--any-shots")
      s.anyShots = true;
    else if (a == "--curve")
      s.curve = true;
    else if (command.empty())
      command = a;
    else if ((command == "preview" || command == "shots") && !levels.empty() && png.empty())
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
  if (command == "goals") return Goals(s, levels);
  if (command == "table") return Table(s, levels);
  if (command == "shots" && levels.size() == 1 && !png.empty()) {
    // The catalogue in the four languages, and challenge N as it starts.
    fs::create_directories(png);
    bool ok = true;
    for (int lang = 0; lang < 4; ++lang) ok = LevelPlayer(s.data).CatalogueShots(lang, levels.front(), png) && ok;
    return ok ? 0 : 1;
  }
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
