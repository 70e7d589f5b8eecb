/*
 * Checks the shipped language files against the keys declared in code, and the manager's behaviour
 * when a file or a language number is bad. The manager loads the stored language as soon as it is
 * created, so tests set the preference or the assets path before the load they want to observe.
 * SetLang fills the table and stores the choice, while NextLanguage also notifies listeners.
 * Damaged files are written to a temporary folder, which keeps the shipped ones untouched. A
 * broken language falls back to English, but broken English leaves the table empty.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PreferenceStore.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;
using LM = LocalizationManager;

class LocalizationTest : public EngineTest {
 protected:
  // Preferences go to the temporary folder, so a stored language cannot leak between runs, while
  // the texts come from the source tree's real data folder.
  RuntimeOptions Options() override {
    RuntimeOptions o;
    o.persistentDataPath = folder.path();
    o.streamingAssetsPath = fs::path(ZUNO_SOURCE_DIR) / "data";
    return o;
  }
  LM& CreateManager(const char* name = "LocalizationManager") { return scene().CreateObject(name).AddComponent<LM>(); }

  TempFolder folder{"zuno-lang"};
};

// In the order of the stored numbers: the tests below expect 1 for Spanish, 2 for German and 3 for
// French, with English at 0.
constexpr LANGUAGES kLanguages[] = {LANGUAGES::EN, LANGUAGES::ES, LANGUAGES::DE, LANGUAGES::FR};

TEST_F(LocalizationTest, EveryKeyHasARealTextInEveryLanguage) {
  // The keys whose text must contain {0}. The check works both ways: a listed key without the
  // marker fails, and so does an unlisted key that has it.
  const std::set<std::string> placeholders = {LM::MENU_PLAY_LEVEL,      LM::GAMEOVER_CHECKPOINT,
                                              LM::PAUSE_CHECKPOINT,     LM::PAUSE_CONTINUE,
                                              LM::GACHA_UNLOCK,         LM::CHALLENGE_GOAL_SHOTS,
                                              LM::CHALLENGES_LOAD_FAILED};
  const std::set<std::string> keys(LM::AllKeys().begin(), LM::AllKeys().end());
  // The set drops repeats, so a key declared twice would make it smaller than the list.
  ASSERT_EQ(keys.size(), LM::AllKeys().size()) << "no key is declared twice";

  LogCapture log;
  LM& manager = CreateManager();
  std::set<std::string> settingsWords;
  for (LANGUAGES lang : kLanguages) {
    SCOPED_TRACE(LM::FileNameFor(lang));
    const auto text =
        ReadWholeFile(Application::streamingAssetsPath() / LM::FileNameFor(lang), LM::kMaxLanguageFileBytes);
    ASSERT_TRUE(text);
    const nlohmann::json file = nlohmann::json::parse(*text);
    std::set<std::string> fileKeys;
    for (const auto& item : file.at("items")) fileKeys.insert(item.at("key").get<std::string>());
    // Comparing whole sets catches a key missing from a file as well as one that the code does not
    // declare.
    EXPECT_EQ(fileKeys, keys) << "every file holds exactly the declared keys";

    manager.SetLang(lang);
    EXPECT_EQ(manager.localizedText.size(), keys.size());
    for (const std::string& key : keys) {
      const std::string value = manager.GetText(key);
      // A text equal to its own key counts as untranslated.
      EXPECT_NE(value, key);
      EXPECT_FALSE(value.empty()) << key;
      EXPECT_EQ(value.find("Key Not Found"), std::string::npos) << key;
      EXPECT_EQ(value.find("{0}") != std::string::npos, placeholders.contains(key)) << key;
    }
    settingsWords.insert(manager.GetText(LM::UNIVERSAL_SETTINGS));
  }
  // If one file were a copy of another, their words for settings would fall together in the set
  // and leave fewer than four.
  EXPECT_EQ(settingsWords.size(), 4u) << "the four files are four languages";
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(LocalizationTest, ATextReadIntoAKeptBufferIsTheFilesTextOrTheMissingKeyLine) {
  LM& manager = CreateManager();
  manager.SetLang(LANGUAGES::DE);
  const auto file =
      ReadWholeFile(Application::streamingAssetsPath() / LM::FileNameFor(LANGUAGES::DE), LM::kMaxLanguageFileBytes);
  ASSERT_TRUE(file);
  // Built from the file without the manager, so the expected texts do not depend on the code under
  // test.
  std::map<std::string, std::string> expected;
  const nlohmann::json parsed = nlohmann::json::parse(*file);
  for (const auto& item : parsed.at("items"))
    expected[item.at("key").get<std::string>()] = item.at("value").get<std::string>();
  const struct {
    std::string_view key;
    bool known;
  } cases[] = {{LM::UNIVERSAL_NO, true},
               {LM::GDPR_ANALYTICS_TOGGLE_UNAVAILABLE, true},
               {"NOT_A_KEY", false},
               {"", false},
               {"A_KEY_FAR_TOO_LONG_TO_BE_ONE_OF_THE_FILES", false}};
  // A buffer that held a longer text before: nothing of that may stay.
  std::string buffer(300, '#');
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    // An unknown key is shown in brackets, so the empty key gives "Key Not Found []".
    const std::string want = c.known ? expected.at(std::string(c.key)) : "Key Not Found [" + std::string(c.key) + "]";
    manager.GetTextInto(buffer, c.key);
    EXPECT_EQ(buffer, want);
    EXPECT_EQ(manager.GetText(c.key), want);
    const std::string* stored = manager.FindText(c.key);
    // FindText answers an unknown key with null, unlike GetText, which always gives a line to
    // show. A failure here stops the test before the pointer is used.
    ASSERT_EQ(stored != nullptr, c.known);
    if (stored) {
      EXPECT_EQ(*stored, want);
    }
  }
}

TEST_F(LocalizationTest, TheStoredLanguageIsLoadedAtCreation) {
  // Has to come before CreateManager, which reads the stored language during creation and needs no
  // further frame.
  PlayerPrefsManager::SetLang(2);
  LM& manager = CreateManager();
  EXPECT_EQ(LM::Instance, &manager);
  EXPECT_EQ(manager.GetLang(), 2);
  EXPECT_EQ(manager.localizationDataFileName, "Localization_DE.json");
  EXPECT_EQ(manager.GetText(LM::UNIVERSAL_PLAY), "Spielen");

  // Opened after the load, so that only the lookup of the missing key is observed.
  LogCapture log;
  EXPECT_EQ(manager.GetText("NOPE"), "Key Not Found [NOPE]");
  EXPECT_TRUE(log.Entries().empty()) << "a missing key is not logged";
}

TEST_F(LocalizationTest, NextLanguageCyclesStoresAndNotifies) {
  LM& manager = CreateManager();
  int raised = 0;
  const SubscriptionToken token = manager.onLanguageChanged.Subscribe([&] { ++raised; });

  std::vector<int> seen;
  // Four steps from English visit the other three languages and wrap back to 0. Each step must
  // store its language and raise the event exactly once.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(manager.NextLanguage());
    EXPECT_EQ(PlayerPrefsManager::GetLang(), seen.back());
    EXPECT_EQ(raised, i + 1);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(manager.GetText(LM::UNIVERSAL_PLAY), "Play");

  // Language 3 is the last, so the next step wraps to 0. The count goes from 4 to 5 for
  // NextLanguage alone.
  manager.SetLang(LANGUAGES::FR);
  EXPECT_EQ(raised, 4) << "SetLang raises nothing";
  EXPECT_EQ(manager.NextLanguage(), 0);
  EXPECT_EQ(raised, 5);
  // The callback refers to the local counter, so it must be removed before the test body ends, as
  // the manager lives on until the engine stops.
  manager.onLanguageChanged.Unsubscribe(token);
}

TEST_F(LocalizationTest, ALanguageThatIsNotOneKeepsThePreviousFile) {
  LM& manager = CreateManager();
  manager.SetLang(LANGUAGES::ES);
  LogCapture log;
  // The number is refused for loading and storing, yet GetLang reports it: the manager says 7,
  // while the preference stays at 1 and the texts stay Spanish. The next language after 7 is 0,
  // not 8.
  manager.SetLang(static_cast<LANGUAGES>(7));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Language 7 is not configured"));
  EXPECT_EQ(PlayerPrefsManager::GetLang(), 1) << "not stored";
  EXPECT_EQ(manager.GetLang(), 7);
  EXPECT_EQ(manager.GetText(LM::UNIVERSAL_PLAY), "Jugar");
  EXPECT_EQ(manager.NextLanguage(), 0);
}

TEST_F(LocalizationTest, AFileThatCannotBeReadOrParsedLeavesTheTableEmpty) {
  LM& manager = CreateManager();
  // The table starts out filled from the real English file, so finding it empty later shows that a
  // failed load discards the old texts.
  ASSERT_FALSE(manager.localizedText.empty());
  const fs::path assets = folder.path() / "assets";
  Application::SetStreamingAssetsPath(assets);
  // In turn: JSON cut off before its end, an array where an object is expected, items that is no
  // array, no items at all, and bytes that are neither JSON nor valid UTF-8. English has no other
  // language to fall back to, so each one costs exactly one error.
  const char* contents[] = {"{\"items\": [{\"key\": \"PAUSE_TITLE\", \"value\": \"Paused\"}", "[]", "{\"items\": 3}",
                            "{\"entries\": []}", "\xff\xfe garbage"};
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    ASSERT_TRUE(WriteFileAtomically(assets / "Localization_EN.json", content));
    LogCapture log;
    manager.SetLang(LANGUAGES::EN);
    EXPECT_TRUE(manager.localizedText.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(manager.GetText(LM::PAUSE_TITLE), "Key Not Found [PAUSE_TITLE]");
  }
  fs::remove(assets / "Localization_EN.json");
  LogCapture log;
  manager.SetLang(LANGUAGES::EN);
  EXPECT_TRUE(manager.localizedText.empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "a missing file too";

  // A bad item costs only itself.
  ASSERT_TRUE(WriteFileAtomically(assets / "Localization_EN.json",
                                  R"({"items":[{"key":"A","value":"a"},{"key":"B"},7,{"key":"C","value":"c"},)"
                                  R"({"key":"A","value":"again"}]})"));
  manager.SetLang(LANGUAGES::EN);
  // Of five items, A and C are kept. B has no value, 7 is no object and the second A repeats a
  // key, which makes three warnings, and the first text of A stays.
  EXPECT_EQ(manager.localizedText.size(), 2u);
  EXPECT_EQ(manager.GetText("A"), "a");
  EXPECT_EQ(manager.GetText("C"), "c");
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
}

// A selected language whose file is missing, broken, a device or far too large falls back to
// English, with one warning, instead of showing "Key Not Found" on every label.
TEST_F(LocalizationTest, ABrokenSelectedLanguageFallsBackToEnglish) {
  LM& manager = CreateManager();
  const fs::path assets = folder.path() / "assets";
  fs::create_directories(assets);
  // Only English is copied, so the German file is missing until a breaker creates it.
  fs::copy_file(fs::path(ZUNO_SOURCE_DIR) / "data" / "Localization_EN.json", assets / "Localization_EN.json");
  Application::SetStreamingAssetsPath(assets);
  // The last two cases would hang a careless reader: /dev/zero never ends, and opening a FIFO for
  // reading normally waits for a writer. An items list that parses but is empty counts as broken
  // too.
  const std::vector<std::function<void(const fs::path&)>> breakers = {
      [](const fs::path&) {},  // missing
      [](const fs::path& f) { ASSERT_TRUE(WriteFileAtomically(f, "{\"items\": [")); },
      [](const fs::path& f) { ASSERT_TRUE(WriteFileAtomically(f, "{\"items\": []}")); },
      [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
      [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
  };
  for (size_t i = 0; i < breakers.size(); ++i) {
    const fs::path de = assets / "Localization_DE.json";
    // Clears what the previous case left. For the link to /dev/zero this removes the link, not its
    // target, and removing a file that does not exist is no error.
    fs::remove(de);
    breakers[i](de);
    LogCapture log;
    manager.SetLang(LANGUAGES::DE);
    // The text shows that English was really loaded, and the single warning that the fallback was
    // reported once.
    EXPECT_EQ(manager.GetText(LM::PAUSE_TITLE), "Paused") << "case " << i;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "case " << i;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "English")) << "case " << i;
  }
  fs::remove(assets / "Localization_DE.json");
}

TEST_F(LocalizationTest, ASecondManagerDestroysItselfAndTheFirstSurvivesSceneLoads) {
  LM& first = CreateManager("first");
  first.SetLang(LANGUAGES::FR);
  LogCapture log;
  GameObject& second = scene().CreateObject("second");
  // The duplicate is refused while it is being added, so the message and the destroyed mark are
  // there at once; the object leaves the scene only with the next frame.
  second.AddComponent<LM>();
  EXPECT_TRUE(log.Contains("An instance of LocalizationManager already exists"));
  EXPECT_TRUE(second.destroyed());
  EXPECT_EQ(LM::Instance, &first);
  // Still 3, the French set by the first manager.
  EXPECT_EQ(PlayerPrefsManager::GetLang(), 3) << "the duplicate loads and stores nothing";
  Frames(1);
  EXPECT_EQ(scene().Find("second"), nullptr);

  engine->scenes().LoadScene(1);
  // An ASSERT, because the lines after it use first, which would dangle if the scene load had
  // destroyed the manager.
  ASSERT_EQ(LM::Instance, &first);
  EXPECT_EQ(first.gameObject().scene().name(), engine->scenes().persistent().name());
  EXPECT_EQ(first.GetText(LM::UNIVERSAL_PLAY), "Jouer");
}

}  // namespace
}  // namespace zuno::test
