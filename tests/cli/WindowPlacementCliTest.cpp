#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The stored "x y width height", read from and written into the program's preference file.
std::string StoredPlacement(const fs::path& save) {
  std::string value = "(none)";
  sqlite3* db = nullptr;
  if (sqlite3_open((save / "PlayerPrefs.sqlite").string().c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select value from prefs where key = 'WINDOW_PLACEMENT_KEY'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

void StorePlacement(const fs::path& save, const std::string& value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((save / "PlayerPrefs.sqlite").string().c_str(), &db), SQLITE_OK);
  const std::string sql = "insert or replace into prefs(key, value) values('WINDOW_PLACEMENT_KEY', '" + value + "')";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A windowed run on SDL's dummy display (1024 x 768), a second long; the window closes at the end.
int WindowedRun(const fs::path& save, const std::string& more = "") {
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 120 '" ZUNO_BIN
                          "' --frames 40 --save-dir '" +
                          save.string() + "' " + more + " > '" + (save / "run.log").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunLog(const fs::path& save) {
  std::ifstream in(save / "run.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WindowPlacementCli, TheWindowComesBackWhereItWasFittedToTheDisplayUnlessSizeIsGiven) {
  const zuno::test::TempFolder save("zuno-window-placement");
  ASSERT_FALSE(save.path().empty());
  // First run: nothing remembered; the default window, centred, is remembered on closing.
  ASSERT_EQ(WindowedRun(save.path()), 0) << RunLog(save.path());
  int x = -1, y = -1, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(StoredPlacement(save.path()).c_str(), "%d %d %d %d", &x, &y, &w, &h), 4)
      << StoredPlacement(save.path());
  EXPECT_GT(w, 0);
  EXPECT_LE(y + h, 768);
  EXPECT_NEAR(x + w / 2, 512, 1);

  const struct {
    const char* stored;
    const char* args;
    const char* expected;  // what the next run leaves
  } runs[] = {
      {"100 50 300 650", "", "100 50 300 650"},                // restored as it was
      {"5000 5000 2000 3000", "", "0 0 1024 768"},             // off the display: fitted
      {"-900 20 320 700", "", "0 20 320 700"},                 // half off the left edge
      {"100 50 300 650", "--size 270x585", "100 50 300 650"},  // --size wins, and is not remembered
      {"damaged", "", nullptr},                                // ignored: the default again
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.stored) + " " + r.args);
    StorePlacement(save.path(), r.stored);
    ASSERT_EQ(WindowedRun(save.path(), r.args), 0) << RunLog(save.path());
    if (r.expected)
      EXPECT_EQ(StoredPlacement(save.path()), r.expected);
    else
      EXPECT_EQ(StoredPlacement(save.path()),
                std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
  }
}

// Under a window manager that frames the window (a real X server, without a screen), the window
// opens where it closed, start after start, instead of lower by its title bar every time. (The
// X and GL libraries keep memory to the end, which the leak check would count.)
TEST(WindowPlacementCli, UnderAWindowManagerTheWindowOpensWhereItClosed) {
  if (std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null") != 0)
    GTEST_SKIP() << "needs Xvfb and openbox (scripts/install-deps installs them)";
  const zuno::test::TempFolder save("zuno-window-manager");
  ASSERT_FALSE(save.path().empty());
  ASSERT_EQ(WindowedRun(save.path()), 0) << RunLog(save.path());  // makes the store
  StorePlacement(save.path(), "100 200 300 650");
  const std::string display = ":" + std::to_string(200 + ::getpid() % 500);
  const std::string log = (save.path() / "run.log").string();
  std::string script = "Xvfb " + display + " -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 & x=$!; sleep 1; " +
                       "DISPLAY=" + display + " openbox >/dev/null 2>&1 & o=$!; sleep 1; status=0; " +
                       "for i in 1 2 3; do DISPLAY=" + display +
                       " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 120 '" ZUNO_BIN "' --frames 240 --save-dir '" +
                       save.path().string() + "' >>'" + log + "' 2>&1 || status=1; done; kill $o $x; wait; exit $status";
  const fs::path file = save.path() / "runs.sh";
  std::ofstream(file) << script << "\n";
  ASSERT_EQ(std::system(("bash '" + file.string() + "'").c_str()), 0) << RunLog(save.path());
  EXPECT_EQ(StoredPlacement(save.path()), "100 200 300 650") << RunLog(save.path());
}

}  // namespace
