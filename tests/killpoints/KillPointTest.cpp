// Stops seeded journeys of the game at the points where the disk can change and checks every
// following start. The preload shim counts the calls that change the files of the save folder
// and sends SIGKILL before the N-th one; the journey is run again from the same starting folder
// once per N, and after each kill the game starts on what the kill left.
//
// Every point of a short journey is killed; in a long one, every point in a window around each
// action the journey is there to test (the point where the action's effect first appears is found
// by bisection, since progress never goes back). ZUNO_KILL_WINDOW widens or narrows the windows;
// ZUNO_KILL_ALL=1 kills every point of every journey.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Application.h"
#include "engine/storage/PreferenceStore.h"
#include "game/save/DataSerializer.h"
#include "tests/killpoints/KillSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace zuno::killtest;

// What the preference file holds for the saved run, read straight from it.
struct StoredRun {
  std::string board;
  int64_t level = 1, balls = 1;
};

StoredRun ReadStoredRun(const fs::path& file) {
  StoredRun run;
  if (!fs::exists(file)) return run;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (key == "LEVEL_SAVE_KEY") run.board = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        if (key == "CURRENT_LEVEL_KEY") run.level = sqlite3_column_int64(s, 1);
        if (key == "BALL_COUNT_KEY") run.balls = sqlite3_column_int64(s, 1);
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return run;
}

// What a start after a kill shows.
struct Seen {
  long point = 0;
  int64_t stars = 0, record = 0, selected = 0, bonus = 0, session = 0, completed = 0, unlocked = 0;
  std::set<int> skins;
  std::map<std::string, int64_t> scores;
  bool freeDrawMade = false, continueAvailable = false;
  std::string problem;  // a start that failed its own checks
};

int64_t ScoreSum(const Seen& s) {
  int64_t sum = 0;
  for (const auto& [id, n] : s.scores) sum += n;
  return sum;
}

constexpr int kDrawPrice = 200, kContinuePrice = 20, kScoreStarBonus = 5, kLevelBonus = 10, kFreeSkin = 2;

struct Event {
  std::string what;
  std::function<bool(const Seen&)> reached;
};

struct Journey {
  std::string name;
  std::vector<std::string> args;
  std::function<void(const fs::path&)> fixture;  // fills the starting save folder
  std::vector<Event> events;                     // none: every point
};

class KillPoints {
 public:
  explicit KillPoints(Journey journey) : j_(std::move(journey)) {
    work_ = fs::temp_directory_path() / ("zuno-killpoints-" + j_.name + "-" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "start");
    j_.fixture(work_ / "start");
  }
  ~KillPoints() { fs::remove_all(work_); }

  // The number of counted calls of the whole journey.
  long Total() {
    Fresh();
    const fs::path trace = work_ / "trace";
    const int status = RunJourney(0, trace);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << j_.name << ": " << Slurp(work_ / "journey-err");
    const std::string text = Slurp(trace);
    const size_t at = text.rfind("total ");
    return at == std::string::npos ? 0 : std::stol(text.substr(at + 6));
  }

  // The start after a kill before call `point` (after the whole journey when point > total).
  const Seen& At(long point) {
    if (auto it = seen_.find(point); it != seen_.end()) return it->second;
    Fresh();
    const int status = RunJourney(point, {});
    Seen s;
    s.point = point;
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      s.problem = "the journey failed: " + Slurp(work_ / "journey-err");
    if (s.problem.empty()) Restart(s);
    ++restarts_;
    return seen_.emplace(point, std::move(s)).first->second;
  }

  // The first point whose start shows the event, by bisection over [1, total + 1].
  std::optional<long> FirstPointOf(const Event& e, long total) {
    long lo = 1, hi = total + 1;
    if (!e.reached(At(hi))) return std::nullopt;
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if (e.reached(At(mid)))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }

  // Checks every start of the points in [first, last] and each step between two in a row.
  void CheckRange(long first, long last, std::vector<std::string>& violations) {
    const Seen* before = nullptr;
    for (long p = first; p <= last; ++p) {
      const Seen& now = At(p);
      ++checked_;
      if (!now.problem.empty()) violations.push_back(Name(now) + now.problem);
      if (before) Step(*before, now, violations);
      before = &now;
    }
  }

  int restarts() const { return restarts_; }
  int checked() const { return checked_; }

 private:
  static std::string Name(const Seen& s) { return "kill point " + std::to_string(s.point) + ": "; }

  void Fresh() {
    fs::remove_all(work_ / "save");
    fs::copy(work_ / "start", work_ / "save", fs::copy_options::recursive);
  }

  int RunJourney(long point, const fs::path& trace) {
    std::vector<std::string> args{"--headless", "--save-dir", (work_ / "save").string()};
    args.insert(args.end(), j_.args.begin(), j_.args.end());
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> env{
        std::string("LD_PRELOAD=") + ZUNO_KILLPOINT_SHIM, "ZUNO_KILL_DIR=" + (work_ / "save").string(),
        "ZUNO_KILL_AT=" + std::to_string(point), "ZUNO_KILL_TRACE=" + trace.string(),
        // The shim comes before the sanitizer's runtime in the list of loaded libraries.
        std::string("ASAN_OPTIONS=verify_asan_link_order=0") + (asan ? std::string(":") + asan : "")};
    return Run(ZUNO_BIN, args, env, work_ / "journey-out", work_ / "journey-err");
  }

  void Restart(Seen& s) {
    const fs::path save = work_ / "save";
    const StoredRun stored = ReadStoredRun(save / "PlayerPrefs.sqlite");
    json r;
    int status = 0;
    // The game scene comes some 35 frames into a start; longer runs are tried should it come later.
    for (const char* frames : {"60", "240", "1200"}) {
      status = Run(ZUNO_BIN, {"--headless", "--frames", frames, "--save-dir", save.string(), "--report", "-"}, {},
                   work_ / "out", work_ / "err");
      r = json::parse(Slurp(work_ / "out"), nullptr, false);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (r.is_object() && r.contains("squares"))) break;
    }
    const std::string err = Slurp(work_ / "err");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !r.is_object() || !r.contains("squares")) {
      s.problem = "the start failed: " + err;
      return;
    }
    if (err.find("[warning]") != std::string::npos || err.find("[error]") != std::string::npos) {
      s.problem = "the start warned: " + err.substr(0, 600);
      return;
    }
    s.stars = r["stars"].get<int64_t>();
    s.record = r["record"].get<int64_t>();
    s.selected = r["selected_skin"].get<int64_t>();
    s.bonus = r["bonus_level"].get<int64_t>();
    s.session = r["session_stars"].get<int64_t>();
    s.completed = r["challenges_completed"].get<int64_t>();
    s.unlocked = r["challenges_unlocked"].get<int64_t>();
    s.continueAvailable = r["continue_available"].get<bool>();
    for (const auto& k : r["owned_skins"]) s.skins.insert(k.get<int>());
    for (const auto& [id, n] : r["challenge_scores"].items()) s.scores[id] = n.get<int64_t>();
    for (const auto& t : r["tutorials_seen"])
      if (t == "First Gachapon") s.freeDrawMade = true;
    if (stored.board.empty()) return;
    // The resumed board is the last saved board, with its level and its balls.
    if (r["state"] != "GAMEPLAY") s.problem = "a saved run was not resumed (state " + r["state"].dump() + ")";
    if (r["level"].get<int64_t>() != stored.level)
      s.problem += " level " + r["level"].dump() + " resumed, " + std::to_string(stored.level) + " saved;";
    if (r["ammo"].get<int64_t>() != stored.balls)
      s.problem += " " + r["ammo"].dump() + " balls resumed, " + std::to_string(stored.balls) + " saved;";
    // Points count for bricks only: a pickup's are whatever its square last had.
    std::map<Cell, std::pair<int, int>> resumed, saved = SavedSquares(stored.board);
    for (const auto& q : r["squares"]) {
      const int type = TypeNumber(q["type"]);
      resumed[CellAt(q["x"].get<double>(), q["y"].get<double>())] = {type, type == 1 ? q["hp"].get<int>() : 0};
    }
    for (auto& [cell, square] : saved)
      if (square.first != 1) square.second = 0;
    if (resumed != saved) s.problem += " the resumed board is not the saved board;";
  }

  // From one kill point to the next the disk changed by one call: at most one action's commit.
  static void Step(const Seen& a, const Seen& b, std::vector<std::string>& v) {
    if (!a.problem.empty() || !b.problem.empty()) return;
    const std::string at = Name(b);
    if (b.record < a.record) v.push_back(at + "the record went back");
    if (b.bonus < a.bonus) v.push_back(at + "the level-bonus mark went back");
    if (b.completed < a.completed) v.push_back(at + "a challenge's completion went back");
    if (b.unlocked < a.unlocked) v.push_back(at + "an unlock went back");
    if (!std::includes(b.skins.begin(), b.skins.end(), a.skins.begin(), a.skins.end()))
      v.push_back(at + "an owned skin was lost");
    for (const auto& [id, n] : a.scores)
      if (!b.scores.contains(id) || b.scores.at(id) < n) v.push_back(at + "challenge " + id + "'s score went back");
    if (b.freeDrawMade && !a.freeDrawMade && !b.skins.contains(kFreeSkin))
      v.push_back(at + "the free draw is marked made without its skin");
    // The stars: what the whole actions seen in this step explain, and at most one thing besides.
    const int64_t newSkins = static_cast<int64_t>(b.skins.size()) - static_cast<int64_t>(a.skins.size());
    if (newSkins > 1) v.push_back(at + std::to_string(newSkins) + " skins won in one step");
    int64_t explained = 0;
    if (newSkins == 1) explained -= a.freeDrawMade ? kDrawPrice : 0;
    explained += kScoreStarBonus * (ScoreSum(b) - ScoreSum(a));
    if (b.bonus > a.bonus) explained += kLevelBonus;
    const int64_t rest = b.stars - a.stars - explained;
    const bool continueBought = rest == -kContinuePrice && a.continueAvailable && !b.continueAvailable;
    const bool starPicked = rest == 1;
    const bool runStarsDoubled = rest > 0 && (rest == a.session || rest == b.session);
    if (rest != 0 && !continueBought && !starPicked && !runStarsDoubled)
      v.push_back(at + "the stock moved by " + std::to_string(b.stars - a.stars) + " (" + std::to_string(a.stars) +
                  " -> " + std::to_string(b.stars) + "), which no whole action explains");
  }

  Journey j_;
  fs::path work_;
  std::map<long, Seen> seen_;
  int restarts_ = 0, checked_ = 0;
};

long Window() {
  const char* w = std::getenv("ZUNO_KILL_WINDOW");
  return w ? std::atol(w) : 24;
}
bool KillAll() {
  const char* a = std::getenv("ZUNO_KILL_ALL");
  return a && std::string(a) == "1";
}

void RunJourney(Journey journey) {
  KillPoints k(journey);
  const long total = k.Total();
  ASSERT_GT(total, 0) << "the journey changed no file";
  std::vector<std::string> violations;
  std::vector<std::pair<long, long>> ranges;
  if (journey.events.empty() || KillAll()) {
    ranges.emplace_back(1, total + 1);
  } else {
    for (const Event& e : journey.events) {
      const std::optional<long> first = k.FirstPointOf(e, total);
      ASSERT_TRUE(first.has_value()) << journey.name << ": the journey never reaches " << e.what;
      ranges.emplace_back(std::max(1L, *first - Window()), std::min(total + 1, *first + Window()));
      std::cout << "[ points   ] " << journey.name << ": " << e.what << " first seen at kill point " << *first << "\n";
    }
  }
  for (const auto& [first, last] : ranges) k.CheckRange(first, last, violations);
  std::cout << "[ points   ] " << journey.name << ": " << total << " points in the journey, " << k.checked()
            << " starts checked, " << k.restarts() << " kills and restarts, " << violations.size() << " violations\n";
  for (size_t i = 0; i < std::min<size_t>(violations.size(), 12); ++i)
    ADD_FAILURE() << journey.name << ": " << violations[i];
}

// Starting folders.
void PreferenceRows(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& rows) {
  zuno::PreferenceStore store;
  ASSERT_TRUE(store.Open(folder / zuno::PlayerPrefs::kFileName));
  for (const auto& [key, value] : rows) {
    if (!value.empty() && value.find('%') == std::string::npos)
      store.SetInt(key, std::stoi(value));
    else
      store.SetString(key, value);
  }
  store.Close();
}

void SaveFileFlag(const fs::path& folder, const std::string& key) {
  zuno::Application::SetPersistentDataPath(folder);
  zuno::SaveStore store;
  store.Setup();
  store.Save(key, true);
}

void Empty(const fs::path&) {}

TEST(KillPoints, APaidDrawIsWholeAtEveryPoint) {
  // The free draw made: the tour of the screens comes to the capsule after the second run.
  RunJourney(
      {"paid-draw",
       {"--autoplay", "--turns", "80", "--seed", "2"},
       [](const fs::path& f) {
         PreferenceRows(f, {{"STARS_STOCK_KEY", "1000"}, {"SKIN_ARRAY_SAVE_KEY", "1%0%1"}, {"SELECTED_SKIN_KEY", "2"}});
         SaveFileFlag(f, "First Gachapon");
       },
       {{"a paid draw", [](const Seen& s) { return s.skins.size() >= 3; }},
        {"the won skin selected", [](const Seen& s) { return s.selected != kFreeSkin; }}}});
}

TEST(KillPoints, AFreeDrawAndASkinSelectionAreWholeAtEveryPoint) {
  RunJourney({"skin-selection",
              {"--autoplay", "--turns", "60", "--seed", "2"},
              [](const fs::path& f) {
                PreferenceRows(f, {{"STARS_STOCK_KEY", "1000"}});
              },
              {{"the free draw", [](const Seen& s) { return s.skins.size() >= 2; }},
               {"a skin selection", [](const Seen& s) { return s.selected != 0; }}}});
}

TEST(KillPoints, ALevelBonusIsWholeAtEveryPoint) {
  RunJourney({"level-bonus",
              {"--autoplay", "--turns", "150", "--seed", "6"},
              Empty,
              {{"the first level bonus", [](const Seen& s) { return s.bonus >= 10; }}}});
}

TEST(KillPoints, AChallengeWinAndItsUnlockAreWholeAtEveryPoint) {
  RunJourney({"challenge-win", {"--autoplay", "--challenge", "1", "--frames", "600"}, Empty, {}});
}

}  // namespace
