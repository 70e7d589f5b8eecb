/*
 * Runs the program's contrast and text-fit checks as child processes and judges them by exit code,
 * printed findings and, for contrast, the JSON report. The two tests that expect findings copy the
 * packaged data into the fixture's folder, spoil one file of the copy and point --data-dir at it,
 * so the packaged data stays as built. Check starts the program and brings back its exit code and
 * stdout.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
};

Outcome Check(const std::string& args, const fs::path& dir) {
  const fs::path out = dir / "out.txt";
  // The arguments go into the shell line as they are, so a caller has to quote its own paths;
  // stderr is dropped, so a finding counts only if it is printed on stdout.
  const std::string cmd = std::string("'") + ZUNO_BIN + "' " + args + " > '" + out.string() + "' 2> /dev/null";
  const int status = std::system(cmd.c_str());
  Outcome r;
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  std::ifstream in(out);
  r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

// A copy of the packaged data in which one colour of the screens is replaced.
fs::path DataWith(const fs::path& dir, const std::string& coloursJson) {
  const fs::path data = dir / "data";
  // Without an overwrite option the copy throws on a file that already exists, so this works once
  // per test folder.
  fs::copy(fs::path(ZUNO_BIN).parent_path() / "data", data, fs::copy_options::recursive);
  std::ofstream(data / "colours.json") << coloursJson;
  return data;
}

class ReadabilityCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart; the removal below clears
    // what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("zuno-readability-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The green of every "go on" button made light again: white captions on it fail, named by view,
// language, key and ratio, in every language; the report holds each measured text.
TEST_F(ReadabilityCli, AContrastCheckFailsOnALightGreenAndNamesItsTexts) {
  const fs::path data = DataWith(dir_, R"({"Green": "#38CC73"})");
  const fs::path report = dir_ / "contrast.json";
  const Outcome r =
      Check("--check-contrast --data-dir '" + data.string() + "' --report '" + report.string() + "'", dir_);
  EXPECT_EQ(r.code, 1) << r.out;
  for (const char* line : {"pause [EN] PAUSE_RESUME \"Resume\"", "[ES] SKINS_SELECT \"Elegir\"", "[DE] TUTORIAL_OK",
                           "[FR] PAUSE_RESUME \"Reprendre\""})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_NE(r.out.find("(#FFFFFF on #"), std::string::npos) << r.out;
  std::ifstream in(report);
  // With exceptions off, a missing or broken report parses to a discarded value, which the
  // is_object check turns into a plain test failure.
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(doc.is_object());
  std::set<std::string> brickNumbers;
  for (const auto& t : doc["texts"]) {
    // A search that may match only at position 0 is a prefix test.
    if (t["where"].get<std::string>().rfind("Square/", 0) != 0) continue;  // the numbers on the board
    brickNumbers.insert(t["text"].get<std::string>());
    EXPECT_GE(t["ratio"].get<double>(), 4.5) << t.dump();
    EXPECT_EQ(t["required"].get<double>(), 4.5) << t.dump();
  }
  for (int n = 1; n <= 100; ++n) EXPECT_TRUE(brickNumbers.count(std::to_string(n))) << "brick number " << n;
  EXPECT_GT(doc["stops"].get<int>(), 80);
}

TEST_F(ReadabilityCli, ACheckTakesNoOptionsOfPlay) {
  for (const char* args :
       {"--check-contrast --autoplay", "--check-texts --headless", "--check-contrast --check-texts"}) {
    const Outcome r = Check(args, dir_);
    EXPECT_EQ(r.code, 2) << args;
  }
}

// A caption made too long for its button in one language is found on both screens.
TEST_F(ReadabilityCli, ATextCheckFailsOnACaptionTooLongForItsButton) {
  const fs::path data = dir_ / "data";
  fs::copy(fs::path(ZUNO_BIN).parent_path() / "data", data, fs::copy_options::recursive);
  const fs::path file = data / "Localization_DE.json";
  std::ifstream in(file);
  auto doc = nlohmann::json::parse(in);
  in.close();
  for (auto& item : doc["items"])
    if (item["key"] == "PAUSE_RESUME") item["value"] = "Weiterspielen und nicht aufgeben, niemals aufgeben";
  std::ofstream(file) << doc.dump(2);
  const Outcome r = Check("--check-texts --data-dir '" + data.string() + "'", dir_);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("pause 91:188 [DE] PAUSE_RESUME"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pause 9:20 [DE] PAUSE_RESUME"), std::string::npos) << r.out;
  // Only the German file was changed, so the same key in English must stay unreported.
  EXPECT_EQ(r.out.find("[EN] PAUSE_RESUME"), std::string::npos) << r.out;
}

}  // namespace
