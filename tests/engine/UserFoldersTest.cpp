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

}  // namespace
}  // namespace zuno::test
