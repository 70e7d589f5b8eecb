/*
 * Settings are read from two folders, the packaged data and the player's save, and these tests
 * check how the two are merged and what is logged when one is bad. Each test writes settings.json
 * files into a temporary folder, loads them, and reads values through typed getters that take a
 * fallback. The log capture must exist before the load to catch its warnings.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/storage/SettingsFile.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the X characters in place, so the pattern needs a writable buffer and
    // cannot be a literal.
    std::string pattern = (fs::temp_directory_path() / "zuno-settings-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the program.
    fs::remove_all(path, ec);
  }
};

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything loads it.
  std::ofstream(file) << text;
}

TEST(SettingsFile, TheSaveFolderOverridesKeyByKeyAndABadFileIsIgnoredWithAWarning) {
  const std::string packaged = R"({"host": "https://packaged", "timeout": 5, "fill": 0.5, "on": true})";
  struct Case {
    const char* name;
    std::string packaged;  // empty: no file
    std::string saved;     // empty: no file
    std::string host;
    double timeout;
    bool warned;
  };
  // A rejected file or value falls through to the next source. A broken override leaves the
  // packaged timeout of 5, while 1000 exceeds the limit of 60 and yields the fallback 3, not a
  // clamped 60.
  const std::vector<Case> cases = {
      {"no files", "", "", "default", 3, false},
      {"packaged only", packaged, "", "https://packaged", 5, false},
      {"override one key", packaged, R"({"timeout": 9})", "https://packaged", 9, false},
      {"override is not JSON", packaged, "{\"timeout\": 9", "https://packaged", 5, true},
      {"override is an array", packaged, "[1, 2]", "https://packaged", 5, true},
      {"packaged is garbage", "\x01\x02garbage", R"({"host": "https://mine"})", "https://mine", 3, true},
      {"wrong kind", R"({"host": 7, "timeout": "soon"})", "", "default", 3, true},
      {"out of range", R"({"timeout": 1000})", "", "default", 3, true},
      {"null means unset", R"({"host": null})", "", "default", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.packaged.empty()) Write(dir.path / "data" / "settings.json", c.packaged);
    if (!c.saved.empty()) Write(dir.path / "save" / "settings.json", c.saved);
    LogCapture log;
    SettingsFile s;
    s.Load(dir.path / "data", dir.path / "save");
    EXPECT_EQ(s.GetString("host", "default"), c.host);
    EXPECT_EQ(s.GetNumber("timeout", 3, 0.1, 60), c.timeout);
    // Counted after both getters, so warnings from loading and from reading a value are covered
    // alike.
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warned);
    if (c.warned) {
      EXPECT_TRUE(log.Contains("settings") || log.Contains("Setting \""));
    }
  }
}

TEST(SettingsFile, TheWarningNamesTheFileAndTheKey) {
  TempDir dir;
  Write(dir.path / "save" / "settings.json", "{oops}");
  Write(dir.path / "data" / "settings.json", R"({"on": "yes"})");
  LogCapture log;
  SettingsFile s;
  s.Load(dir.path / "data", dir.path / "save");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, (dir.path / "save" / "settings.json").string() + " is not valid JSON"));
  // The fallback is true as well, so it is the warning checked next that shows the string "yes"
  // was refused as a boolean.
  EXPECT_TRUE(s.GetBool("on", true));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Setting \"on\" should be true or false"));
}

}  // namespace
}  // namespace zuno::test
