#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/UserFolders.h"
#include "tests/support/TempFolder.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserFolders, PicturesFolderIsTheDesktopsNameForIt) {
  const TempFolder folder("zuno-userfolders-home");
  ASSERT_FALSE(folder.path().empty());
  const fs::path home = folder.path();
  fs::create_directories(home / "conf");
  EnvScope h("HOME", home.c_str());
  EnvScope x("XDG_CONFIG_HOME", (home / "conf").c_str());
  const struct {
    const char* file;  // nullptr: no user-dirs.dirs at all
    fs::path expected;
  } cases[] = {
      {nullptr, home / "Pictures"},
      {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home / "Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
      {"XDG_PICTURES_DIR=\"relative/odd\"\n", home / "Pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    fs::remove(home / "conf" / "user-dirs.dirs");
    if (c.file) std::ofstream(home / "conf" / "user-dirs.dirs") << c.file;
    EXPECT_EQ(PicturesFolder(), c.expected);
  }
  {
    EnvScope noHome("HOME", nullptr);
    EXPECT_TRUE(PicturesFolder().empty());
  }
}

// Where the program looks for its packaged data, from real folders laid out as an install (bin/
// beside share/zuno) or as a build tree (data beside the executable).
TEST(UserFolders, PackagedDataIsTheInstalledShareFolderElseTheOneBesideTheProgram) {
  const TempFolder folder("zuno-userfolders-data");
  ASSERT_FALSE(folder.path().empty());
  const struct {
    const char* name;
    bool shareHoldsData;  // share/zuno with its settings
    bool shareEmpty;      // share/zuno without them (some other program's leftovers)
    bool besideHoldsData;
    const char* expected;  // relative to the case's prefix
  } cases[] = {
      {"installed", true, false, false, "share/zuno"},
      {"build tree", false, false, true, "bin/data"},
      {"both: the install wins", true, false, true, "share/zuno"},
      {"an empty share folder is not the data", false, true, true, "bin/data"},
      {"neither: beside the program, where the error will name it", false, false, false, "bin/data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path prefix = folder.path() / c.name;
    fs::create_directories(prefix / "bin");
    if (c.shareHoldsData || c.shareEmpty) fs::create_directories(prefix / "share" / "zuno");
    if (c.shareHoldsData) std::ofstream(prefix / "share" / "zuno" / "settings.json") << "{}";
    if (c.besideHoldsData) {
      fs::create_directories(prefix / "bin" / "data");
      std::ofstream(prefix / "bin" / "data" / "settings.json") << "{}";
    }
    EXPECT_EQ(PackagedDataFolder(prefix / "bin"), (prefix / c.expected).lexically_normal());
  }
}

}  // namespace
}  // namespace zuno::test
