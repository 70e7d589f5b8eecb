#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/StoredPrefs.h"

namespace {

namespace fs = std::filesystem;

using zuno::test::StoredInt;

// Width and height from a PNG's header, or nothing if it is not one.
std::pair<int, int> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(24, '\0');
  in.read(head.data(), 24);
  if (!in || head.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be = [&](int at) {
    return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
  };
  return {be(16), be(20)};
}

// A headless autoplayed run goes through its game overs on the screens: continue offers paid or
// declined, results, play again; a PNG of every screen that opens; counters that agree with the
// stores.
TEST(ScreensCli, AHeadlessRunPlaysOnThroughTheScreens) {
  const fs::path dir = fs::temp_directory_path() / ("zuno-screens-cli-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path save = dir / "save", shots = dir / "shots", out = dir / "report.json";
  const std::string cmd = std::string("'") + ZUNO_BIN + "' --headless --autoplay --turns 60 --seed 9 --save-dir '" +
                          save.string() + "' --shots '" + shots.string() + "' --report '" + out.string() +
                          "' > /dev/null 2> '" + (dir / "stderr.txt").string() + "'";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream rf(out);
  const auto r = nlohmann::json::parse(rf, nullptr, false);
  ASSERT_TRUE(r.is_object());

  const int gameOvers = r["game_overs"], continues = r["continues"], declines = r["continues_declined"];
  EXPECT_GE(gameOvers, 1);
  EXPECT_GE(continues + declines, 1);
  EXPECT_LE(declines, gameOvers) << "a decline always ends on the results";
  EXPECT_LE(gameOvers, declines + continues) << "each run ends after its continue was paid or declined";
  EXPECT_EQ(r["turns"], 60);
  EXPECT_TRUE(r.contains("view"));
  EXPECT_TRUE(r.contains("bonus_levels_paid"));

  // What the stores hold agrees with what was counted (a fresh install: stock from zero).
  const fs::path db = save / "PlayerPrefs.sqlite";
  EXPECT_EQ(StoredInt(db, "STARS_STOCK_KEY"), r["stars"]);
  // Continues paid by an advert cost no stars; the double-stars advert adds the run's stars again;
  // challenges pay for new score stars.
  const int paidContinues = continues - r["continues_by_advert"].get<int>();
  EXPECT_EQ(r["stars"].get<int>(), r["stars_collected"].get<int>() + 10 * r["bonus_levels_paid"].get<int>() -
                                       20 * paidContinues + r["stars_doubled"].get<int>() +
                                       r["challenge_reward_stars"].get<int>());
  EXPECT_EQ(StoredInt(db, "GAMEOVER_COUNT_KEY"), (gameOvers - 1) % 5 + 1) << "the stored count runs 1 to 5";

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  // Views are named by their id, tutorial stages "tutorial_<name>_<stage>".
  const std::regex pattern("([0-9]{3})_(tutorial_[A-Za-z]+_[0-9]+|[a-z_]+)\\.png");
  std::vector<std::string> views;
  for (size_t i = 0; i < names.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(names[i], m, pattern)) << names[i];
    EXPECT_EQ(std::stoi(m[1]), static_cast<int>(i)) << "numbered in the order opened";
    if (m[2].str().rfind("tutorial_", 0) != 0) views.push_back(m[2]);
    EXPECT_EQ(PngSize(shots / names[i]), std::make_pair(540, 1170)) << names[i];
  }
  ASSERT_GE(views.size(), 2u);
  EXPECT_EQ(views[0], "loading") << "the start-up comes first";
  EXPECT_EQ(views[1], "gameplay") << "a first launch goes straight into play";
  // Each game over opens the results once; coming back from the skins opens them again.
  int resultsOfRuns = 0;
  for (size_t i = 0; i < views.size(); ++i)
    resultsOfRuns += views[i] == "results" && (i == 0 || views[i - 1] != "skins");
  EXPECT_EQ(resultsOfRuns, gameOvers);
  EXPECT_EQ(static_cast<int>(std::count(views.begin(), views.end(), "continue")), continues + declines);
  // After the results the player plays again, or now and then goes home to look round the menus
  // or looks at the skins.
  int playAgain = 0;
  for (size_t i = 0; i + 1 < views.size(); ++i)
    if (views[i] == "results") {
      EXPECT_TRUE(views[i + 1] == "gameplay" || views[i + 1] == "menu" || views[i + 1] == "skins") << names[i];
      playAgain += views[i + 1] == "gameplay" ? 1 : 0;
    }
  EXPECT_GE(playAgain, 1);
  // The player drew a capsule in the store, and wears what it won.
  const int popups = static_cast<int>(std::count(views.begin(), views.end(), "new_skin_popup"));
  EXPECT_GE(popups, 1);
  EXPECT_EQ(r["gachapon_draws"].get<int>(), popups);
  EXPECT_EQ(r["owned_skins"].size(), static_cast<size_t>(1 + popups)) << "each draw wins a skin not owned before";
  EXPECT_NE(r["selected_skin"].get<int>(), 0);
  EXPECT_EQ(StoredInt(db, "SELECTED_SKIN_KEY"), r["selected_skin"]);
  // Every event raised on the way went somewhere.
  std::ifstream ef(dir / "stderr.txt");
  const std::string err((std::istreambuf_iterator<char>(ef)), std::istreambuf_iterator<char>());
  EXPECT_EQ(err.find("[UIFlow]"), std::string::npos) << err;
  fs::remove_all(dir);
}

}  // namespace
