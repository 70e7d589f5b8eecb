/*
 * Starts the loading scene and then the game scene on a temporary folder, so that a launch finds
 * just what earlier launches of the same test stored. Launch builds a fresh runtime, swaps in an
 * age gate with a fixed clock and loads scene 0; ReachGame then ticks frames until scene 1 is
 * active. The tests read the outcome from the dialog, the stored preferences and the advertising
 * service. All three belong to the current runtime, so they are fetched after Launch, not kept
 * across one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/LoadingScene.h"
#include "app/ServiceSetup.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UIFlow.h"
#include "game/runtime/GameRuntime.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/LoadingHandler.h"
#include "game/services/AgeGateDialog.h"

namespace zuno::test {
namespace {

// The program's two scenes on a private folder, with our age gate and the fake advertising.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-startup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The old values are copied, since a pointer from getenv may stop being valid once setenv
    // changes the environment.
    const char* lang = getenv("LANG");
    savedLang_ = lang ? std::optional<std::string>(lang) : std::nullopt;
    savedLanguage_ = getenv("LANGUAGE") ? std::optional<std::string>(getenv("LANGUAGE")) : std::nullopt;
    // By the usual locale rules these variables outrank LANG; with them gone, the LANG that Launch
    // sets decides.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }
  void TearDown() override {
    // The runtime goes before the folder it works on is deleted.
    runtime_.reset();
    if (savedLang_)
      setenv("LANG", savedLang_->c_str(), 1);
    else
      unsetenv("LANG");
    if (savedLanguage_) setenv("LANGUAGE", savedLanguage_->c_str(), 1);
    // With an error_code, remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A launch of the program on what is stored, on a device with the given system language.
  void Launch(const char* systemLang, std::optional<BirthDate> answer, ConsentSettings consent = {}) {
    // Assignment alone would build the new runtime while the old one still lived on the same
    // folder.
    runtime_.reset();
    setenv("LANG", systemLang, 1);
    RuntimeOptions o;
    o.persistentDataPath = dir_;
    o.streamingAssetsPath = ZUNO_SOURCE_DIR "/data";
    runtime_ = std::make_unique<GameRuntime>(o);
    app::InstallConsent(runtime_->services(), ZUNO_SOURCE_DIR "/data");
    // The cast relies on InstallConsent having put an AgeGateDialog there. Its texts are read
    // before Use installs the replacement.
    auto* gate = static_cast<AgeGateDialog*>(&runtime_->services().consent());
    // The clock stands at noon on 24 December 2026, so the ages below come out the same on
    // whatever day the tests run.
    auto custom = std::make_unique<AgeGateDialog>(consent, [] { return CalendarTime{2026, 12, 24, 12, 0, 0}; });
    custom->SetTexts(ConsentDialog::TextSet::English, gate->texts());
    custom->SetTexts(ConsentDialog::TextSet::Spanish,
                     AgeGateDialog::LoadTexts(ZUNO_SOURCE_DIR "/data/Localization_ES.json"));
    // Taken before the move, which leaves custom empty. The services own the dialog, so this
    // pointer is good only until the runtime is reset.
    dialog_ = custom.get();
    runtime_->services().Use(std::move(custom));
    app::LoadingSetup setup{answer};
    Engine& e = runtime_->engine();
    // The setup is captured by value, so the registered builder does not depend on a local of
    // Launch.
    e.scenes().Register(0, "Loading", [setup](Scene& s) { app::BuildStartUpScene(s, setup); });
    e.scenes().Register(1, "Game", app::BuildGameScene);
    e.scenes().LoadScene(0);
  }
  // Frames until the game scene is active (at most `seconds`).
  bool ReachGame(float seconds = 5.f) {
    // Counts simulated frames, not real time: 5 seconds are 300 ticks. The scene is looked at
    // before each tick, so a game scene already active costs no frame.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Scene* active = runtime_->engine().scenes().active();
      if (active && active->buildIndex() == 1) return true;
      runtime_->engine().Tick(1.f / 60.f);
    }
    return false;
  }
  FakeAdvertising& Ads() { return static_cast<FakeAdvertising&>(runtime_->services().advertising()); }

  std::filesystem::path dir_;
  std::unique_ptr<GameRuntime> runtime_;
  AgeGateDialog* dialog_ = nullptr;
  // nullopt means the variable was not set at all, which differs from set but empty.
  std::optional<std::string> savedLang_, savedLanguage_;
};

TEST_F(StartUpTest, FirstLaunchesPickTheLanguageAskTheAgeAndStartTheAdvertsWithItsAnswer) {
  struct Case {
    const char* systemLang;
    BirthDate birth;
    int language;
    ConsentDialog::TextSet texts;
    bool childDirected;
  };
  // The last two births lie one day apart around the limit. On 24 December 2026 someone born on 25
  // December 2013 turns 13 tomorrow and counts as a child; born on the 24th, they are 13 today and
  // do not.
  const std::vector<Case> cases = {
      {"es_ES.UTF-8", {1990, 5, 1}, 1, ConsentDialog::TextSet::Spanish, false},
      {"fr_FR.UTF-8", {1990, 5, 1}, 0, ConsentDialog::TextSet::English, false},
      {"en_GB.UTF-8", {2013, 12, 25}, 0, ConsentDialog::TextSet::English, true},   // 12 years old
      {"en_GB.UTF-8", {2013, 12, 24}, 0, ConsentDialog::TextSet::English, false},  // 13 today
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.systemLang);
    // Each case has to be a first launch, so the stored answers go, but the folder itself stays
    // for Launch to use. The runtime is ended first, because Launch would end it only after the
    // files were gone.
    runtime_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
    // Capturing starts before the launch, so that the advertising start-up message falls inside
    // it.
    LogCapture log;
    Launch(c.systemLang, c.birth);
    runtime_->engine().Tick(1.f / 60.f);
    EXPECT_EQ(dialog_->textSet(), c.texts);
    EXPECT_EQ(LocalizationManager::Instance->GetLang(), c.language);
    EXPECT_TRUE(PlayerPrefsManager::HasSelectedLanguage());
    ASSERT_TRUE(ReachGame());
    EXPECT_TRUE(PlayerPrefsManager::HasSignedCoppa());
    EXPECT_TRUE(Ads().initialised());
    EXPECT_EQ(Ads().privacy().childDirected, c.childDirected);
    // These three are the same in all four cases: the age answer moves only childDirected.
    EXPECT_FALSE(Ads().privacy().personalDataConsent);
    EXPECT_TRUE(Ads().privacy().doNotSell);
    EXPECT_TRUE(Ads().privacy().retryFailedLoads);
    EXPECT_TRUE(log.Contains("SDK initialised successfully"));
    // The default of -1 tells a missing key from a stored language 0.
    EXPECT_EQ(PlayerPrefs::GetInt(PlayerPrefsManager::LANGUAGE_KEY, -1), c.language);
  }
}

TEST_F(StartUpTest, TheSecondLaunchAsksNothingAndKeepsTheUnderAgeAnswer) {
  // Born in 2015, the player is 11 on the fixed clock, hence child-directed.
  Launch("es_ES.UTF-8", BirthDate{2015, 1, 1});
  ASSERT_TRUE(ReachGame());
  ASSERT_TRUE(Ads().privacy().childDirected);

  // A French device now, and no answer given: nothing is asked, the stored answers hold.
  Launch("fr_FR.UTF-8", std::nullopt);
  runtime_->engine().Tick(1.f / 60.f);
  EXPECT_EQ(dialog_->panel(), AgeGateDialog::Panel::Hidden) << "the dialog is shown once per install";
  // A first launch in French gives language 0, so a 1 here can only be the choice stored by the
  // Spanish launch.
  EXPECT_EQ(LocalizationManager::Instance->GetLang(), 1) << "no second automatic choice";
  ASSERT_TRUE(ReachGame());
  EXPECT_TRUE(Ads().privacy().childDirected) << "the dialog's answer is kept between starts";
}

TEST_F(StartUpTest, ARejectedMinorStoresNothingAndTheNextStartAsksAgain) {
  // Passed to both launches, since each one builds its dialog anew from the settings it is given.
  ConsentSettings rejecting;
  rejecting.rejectMinors = true;
  Launch("en_US.UTF-8", BirthDate{2016, 3, 3}, rejecting);
  // The game scene must stay away for the whole wait of 120 frames.
  EXPECT_FALSE(ReachGame(2.f));
  EXPECT_FALSE(PlayerPrefsManager::HasSignedCoppa());
  EXPECT_FALSE(Ads().initialised()) << "advertising is neither configured nor started";
  EXPECT_EQ(dialog_->panel(), AgeGateDialog::Panel::Rejected);
  EXPECT_TRUE(Application::quitRequested()) << "the rejection panel's only button quits";

  // No answer is supplied this time, so the gate stays open and its panel can be read.
  Launch("en_US.UTF-8", std::nullopt, rejecting);
  runtime_->engine().Tick(1.f / 60.f);
  EXPECT_EQ(dialog_->panel(), AgeGateDialog::Panel::AgeGate);
}

TEST_F(StartUpTest, TheLanguageButtonsSwitchTheDialogsTextsOnlyForEnglishAndSpanish) {
  Launch("en_US.UTF-8", std::nullopt);
  runtime_->engine().Tick(1.f / 60.f);
  UIFlow* flow = UIFlow::Current();
  ASSERT_NE(flow, nullptr);
  struct Step {
    int flag;
    ConsentDialog::TextSet texts;
  };
  // Flags 2 and 3 change the language but leave the dialog's texts as they were. Flag 2 comes
  // right after Spanish to show this: a fallback to English would fail there.
  for (const Step s : {Step{1, ConsentDialog::TextSet::Spanish}, Step{2, ConsentDialog::TextSet::Spanish},
                       Step{0, ConsentDialog::TextSet::English}, Step{3, ConsentDialog::TextSet::English}}) {
    SCOPED_TRACE(s.flag);
    // The dialog lies over the flags; a player reaches them once it is answered, tests press them directly.
    LoadingHandler::Instance->GUI_SelectLocale(s.flag);
    EXPECT_EQ(LocalizationManager::Instance->GetLang(), s.flag);
    EXPECT_EQ(dialog_->textSet(), s.texts);
  }
  EXPECT_EQ(dialog_->texts().dateOfBirth, "Enter your date of birth");
}

// A neutral age gate: it opens on no date with Accept off, so that no tap records an age the
// player did not enter; only a whole date turns Accept on, and only then is anything stored.
TEST_F(StartUpTest, TheAgeGateOpensOnNoDateAndAcceptWaitsForAWholeOne) {
  Launch("en_US.UTF-8", std::nullopt);
  for (int i = 0; i < 30; ++i) runtime_->engine().Tick(1.f / 60.f);
  UIFlow* flow = UIFlow::Current();
  ASSERT_NE(flow, nullptr);
  ASSERT_EQ(dialog_->panel(), AgeGateDialog::Panel::AgeGate);
  // Looks at the signature, the under-age key and the advertising, the three things an accepted
  // answer would touch.
  auto nothingStored = [&] {
    EXPECT_FALSE(PlayerPrefsManager::HasSignedCoppa());
    EXPECT_FALSE(PlayerPrefs::HasKey(AgeGateDialog::UnderAgeKey));
    EXPECT_FALSE(Ads().initialised());
  };
  EXPECT_FALSE(flow->PressButton(app::loading::kAgeAccept)) << "Accept is off";
  nothingStored();
  // One step in each of the first two fields still leaves the date incomplete, so Accept must
  // refuse after both.
  for (int field : {0, 1}) {
    ASSERT_TRUE(flow->PressButton(app::loading::kUp[field]));
    runtime_->engine().Tick(1.f / 60.f);
    EXPECT_FALSE(flow->PressButton(app::loading::kAgeAccept)) << "no whole date after field " << field;
    nothingStored();
  }
  ASSERT_TRUE(flow->PressButton(app::loading::kUp[2]));
  runtime_->engine().Tick(1.f / 60.f);
  // One step up from empty lands on the clock's year, 2026, and on 1 for month and day. Accepting
  // it gives an age of 0, which is why the adverts end up child-directed below.
  EXPECT_EQ(dialog_->picker().value(), (BirthDate{2026, 1, 1})) << "a first step gives no adult's year";
  ASSERT_TRUE(flow->PressButton(app::loading::kAgeAccept));
  ASSERT_TRUE(ReachGame());
  EXPECT_TRUE(PlayerPrefsManager::HasSignedCoppa());
  EXPECT_TRUE(Ads().privacy().childDirected);
}

TEST(LoadingBar, FillsAtProgressOverNineTenths) {
  struct Case {
    float progress, fill;
  };
  // The fill is progress divided by 0.9 and held between 0 and 1: 0.45 gives 0.5, 0.9 gives 1,
  // while 1 would give about 1.11 and is cut to 1, and -1 is raised to 0.
  for (const Case c : {Case{0.f, 0.f}, Case{0.45f, 0.5f}, Case{0.9f, 1.f}, Case{1.f, 1.f}, Case{-1.f, 0.f}}) {
    EXPECT_FLOAT_EQ(LoadingHandler::BarFill(c.progress), c.fill) << c.progress;
  }
}

}  // namespace
}  // namespace zuno::test
