#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int code = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command in `cwd`, bounded in time, its output captured through a file.
Ran Sh(const std::string& command, const fs::path& cwd, const fs::path& log) {
  const std::string line = "cd '" + cwd.string() + "' && timeout 300 " + command + " > '" + log.string() + "' 2>&1";
  const int status = std::system(line.c_str());
  Ran r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  r.output = s.str();
  return r;
}

bool IsPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  in.read(head, 8);
  return in.gcount() == 8 && std::string(head + 1, 3) == "PNG";
}

// Installs the build into a fresh prefix and plays the installed program from a folder that has
// nothing of the game in it: it must find its data through its own location.
TEST(Install, TheInstalledProgramFindsItsDataAndTheDesktopFindsItsEntryAndIcon) {
  const zuno::test::TempFolder folder("zuno-install");
  ASSERT_FALSE(folder.path().empty());
  const fs::path prefix = folder.path() / "prefix", elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const Ran install = Sh("'" ZUNO_CMAKE "' --install '" ZUNO_BUILD_DIR "' --prefix '" + prefix.string() + "'",
                         folder.path(), folder.path() / "install.log");
  ASSERT_EQ(install.code, 0) << install.output;

  // The program's folder under the prefix is the build's choice (the Debian package: games/).
  const fs::path program = prefix / ZUNO_INSTALL_BINDIR / "zuno";
  ASSERT_TRUE(fs::is_regular_file(program));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "zuno" / "settings.json"));
  EXPECT_FALSE(fs::exists(program.parent_path() / "data")) << "the data belongs in share/, not beside the program";
  const fs::path entry = prefix / "share" / "applications" / "zuno.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry));
  for (const char* size : {"48x48", "64x64", "128x128", "256x256"}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(IsPng(prefix / "share" / "icons" / "hicolor" / size / "apps" / "zuno.png"));
  }

  // A run without its data still ends with 0, so what shows it is the log: every packaged file read.
  const Ran run = Sh("'" + program.string() + "' --headless --autoplay --turns 3 --save-dir '" +
                         (folder.path() / "save").string() + "' --report report.json",
                     elsewhere, folder.path() / "run.log");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("could not be read"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "report.json"));

  // The entry starts the installed program by name, with the installed icon.
  std::ifstream in(entry);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\nExec=zuno\n"), std::string::npos);
  EXPECT_NE(text.str().find("\nIcon=zuno\n"), std::string::npos);
  // The manual is the --help text; the AppStream entry describes the installed program.
  const fs::path manual = prefix / "share" / "man" / "man6" / "zuno.6.gz";
  ASSERT_TRUE(fs::is_regular_file(manual));
  const Ran man = Sh("gzip -dc '" + manual.string() + "'", elsewhere, folder.path() / "man.log");
  EXPECT_NE(man.output.find(".TH ZUNO 6"), std::string::npos) << man.output;
  const Ran help = Sh("'" + program.string() + "' --help", elsewhere, folder.path() / "help.log");
  for (const char* option : {"\\-\\-headless", "\\-\\-replay FILE", "exit codes"})
    EXPECT_NE(man.output.find(option), std::string::npos) << option;
  EXPECT_NE(help.output.find("--replay FILE"), std::string::npos);
  const fs::path metainfo = prefix / "share" / "metainfo" / "org.zunobricks.Zuno.metainfo.xml";
  ASSERT_TRUE(fs::is_regular_file(metainfo));
  if (std::system("command -v appstreamcli > /dev/null 2>&1") == 0) {
    const Ran valid = Sh("appstreamcli validate --no-net '" + metainfo.string() + "'", elsewhere,
                         folder.path() / "appstream.log");
    EXPECT_EQ(valid.code, 0) << valid.output;
  }
  if (std::system("command -v desktop-file-validate > /dev/null 2>&1") == 0) {
    const Ran valid = Sh("desktop-file-validate '" + entry.string() + "'", elsewhere, folder.path() / "validate.log");
    EXPECT_EQ(valid.code, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
  }
}

}  // namespace
