#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/ChaosPlayer.h"
#include "app/DirectChallenge.h"
#include "app/LoadingScene.h"
#include "app/ServiceSetup.h"
#include "app/views/AdvertView.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/UIPopup.h"
#include "game/mascot/GachaponHandler.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/LevelBonusChecker.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/AgeGateDialog.h"
#include "game/services/HttpServices.h"
#include "game/services/Services.h"
#include "tests/support/LevelFolder.h"
#include "tests/support/ScreensFixture.h"

// Journeys across the game's parts, each played as the program starts (the loading scene with
// the age gate, the game scene, the program's own providers: house adverts, recorded analytics)
// and with a finger: every button is pressed by a tap on its middle, so an overlay that covers
// another's button shows as a press that does not land.
namespace zuno::test {
namespace {

using TH = TutorialHandler;
namespace ui = app::ui;

class Journeys;
struct Journey {
  const char* name;
  void (*play)(Journeys&);
};

void PrintTo(const Journey& journey, std::ostream* os) { *os << journey.name; }

class Journeys : public ScreensTest, public ::testing::WithParamInterface<Journey> {
 public:
  // --- How the program comes up -----------------------------------------------------------------
  // The birth date the age gate is answered with by itself; none: the test answers it.
  std::optional<BirthDate> answer = BirthDate{2000, 1, 1};
  int directChallenge = 0;  // zuno --challenge N

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(levels.CopyIn(ZUNO_SOURCE_DIR "/data"));
    ScreensTest::SetUp();
  }
  void BringUp(uint64_t seed) override {
    // The packaged data, with the challenge levels the journeys write.
    Application::SetStreamingAssetsPath(levels.path());
    app::InstallServices(runtime().services(), levels.path(), DataDir(), seed);
    const app::LoadingSetup setup{answer};
    engine().scenes().Register(0, "Loading", [setup](Scene& s) { app::BuildStartUpScene(s, setup); });
    engine().scenes().Register(1, "Game", [challenge = directChallenge](Scene& s) {
      app::BuildGameScene(s);
      if (challenge > 0) app::OpenChallengeFirst(s, challenge, true);
    });
    engine().scenes().LoadScene(0);
  }

  // --- A finger ----------------------------------------------------------------------------------
  // The view (or the popup on top) is this one and has finished showing; the loading scene counts.
  bool On(const std::string& id) {
    UIFlow* flow = UIFlow::Current();
    UIView* v = !flow ? nullptr : flow->TopPopup() ? static_cast<UIView*>(flow->TopPopup()) : flow->CurrentView();
    return v && v->id == id && v->state() == UIView::State::Shown;
  }
  static std::string Where() {
    const UIFlow* flow = UIFlow::Current();
    return flow ? flow->CurrentViewId() : std::string("no flow");
  }
  bool Reach(const std::string& id, float seconds = 3.f) {
    return RunUntil([&] { return On(id); }, seconds);
  }
  // Taps the middle of the button; true if the tap clicked it.
  bool Touch(const std::string& id) {
    UIFlow* flow = UIFlow::Current();
    UIButton* b = flow ? flow->FindButton(id) : nullptr;
    if (!b || !b->gameObject().activeInHierarchy()) return false;
    flow->canvas()->UpdateLayout();
    const Rect2 r = b->GetComponent<RectTransform>()->canvasRect();
    const glm::vec2 at = flow->canvas()->CanvasToScreen((r.min + r.max) * 0.5f);
    bool clicked = false;
    const Subscription s = b->onClick.Listen([&] { clicked = true; });
    Input::PointerDown(at);
    Frames(1);
    Input::PointerUp(at);
    Frames(1);
    return clicked;
  }
  TutorialManager& Tm() { return *TH::Instance->tmManager; }
  bool Playing(int tutorial) { return Tm().IsPlaying() && Tm().activeTutorialIndex() == tutorial; }

  // --- Play --------------------------------------------------------------------------------------
  void PlayATurn(float degrees) {
    ASSERT_TRUE(RunUntil([this] { return Main().CanShoot(); }, 3.f));
    ShootAtAngle(degrees);
    ASSERT_TRUE(Pool().IsTurnInProgress()) << "the shot left";
    ASSERT_TRUE(FinishTurn());
    ASSERT_TRUE(Settle());
  }
  // A brick too strong to break on the lowest row that does not end the run: the next turn's
  // slide takes it over the line.
  void NextTurnEndsTheRun() {
    PlaceAt(SQUARE_TYPE::BRICK, 0, 8, 5000);
    ASSERT_NO_FATAL_FAILURE(PlayATurn(80.f));
  }
  // The continue offer comes first; it is declined.
  void DeclineTheContinue() {
    ASSERT_TRUE(Reach(ui::kContinue, 3.f)) << "on " << Where();
    ASSERT_TRUE(Touch(ui::kContinueClose));
    ASSERT_TRUE(Reach(ui::kResults, 3.f)) << "on " << Where();
  }
  // The capsule tutorial over the results: its holes lead to the skins, the capsule machine and a
  // free draw, whose new skin's popup is answered under the shade before the last stage.
  void FollowTheCapsuleTutorial() {
    ASSERT_TRUE(Playing(TH::GachaponTutorial));
    ASSERT_NO_FATAL_FAILURE(TapHole());
    ASSERT_TRUE(Reach(ui::kSkins));
    ASSERT_NO_FATAL_FAILURE(TapHole());
    ASSERT_TRUE(Reach(ui::kGachapon));
    ASSERT_NO_FATAL_FAILURE(TapHole());
    ASSERT_TRUE(Reach(std::string(uiflow::kNewSkinPopup), 2.f + GachaponHandler::kRevealSeconds));
    EXPECT_TRUE(Tm().IsPlaying()) << "it waits for the popup";
    ASSERT_TRUE(Touch(ui::kNewSkinClose)) << "the popup's button is not under the shade";
    // Its last stage shows its button a moment after the popup has gone.
    ASSERT_TRUE(RunUntil([this] { return !PressTutorialButton() || !Tm().IsPlaying(); }, 1.f));
    EXPECT_FALSE(Tm().IsPlaying());
    EXPECT_TRUE(TH::HasSeenTutorial(TH::FirstSkinKey));
    ASSERT_TRUE(Reach(ui::kGachapon));
    ASSERT_TRUE(Touch(ui::kGachaponBack));
    ASSERT_TRUE(Reach(ui::kSkins));
    ASSERT_TRUE(Touch(ui::kSkinsBack));
    ASSERT_TRUE(Reach(ui::kResults));
  }
  static int Sent(const char* event) {
    auto* recorded = dynamic_cast<RecordedAnalytics*>(&Services::Current()->analytics());
    if (!recorded) return -1;
    const auto it = recorded->counts().find(event);
    return it == recorded->counts().end() ? 0 : it->second;
  }
  static bool AdvertShowing() { return app::AdvertOverlay::Instance && app::AdvertOverlay::Instance->showing(); }
  // The squares at rest, as a player sees them (a collected bonus ball floats away).
  std::vector<std::tuple<int, int, float, float>> Board() {
    std::vector<std::tuple<int, int, float, float>> squares;
    for (LevelSquare* s : Live())
      if (!(s->GetSquareType() == SQUARE_TYPE::BONUS && s->IsBonusCollected()))
        squares.emplace_back(static_cast<int>(s->GetSquareType()), s->GetHP(), s->GetPosition().x, s->GetPosition().y);
    std::sort(squares.begin(), squares.end());
    return squares;
  }

  // --- The journeys -----------------------------------------------------------------------------
  // An endless run saved, a challenge opened at the next start (zuno --challenge N) and quit in
  // mid-volley, then Play from the menu: the saved run comes back whole and shoots.
  static void EndlessThenChallengeThenEndless(Journeys& j) {
    ASSERT_NO_FATAL_FAILURE(j.BootWith([] {
      Returning();
      DataSerializer::Save(std::string(TH::ChallengeTutorialKey), true);
    }));
    ASSERT_NO_FATAL_FAILURE(j.levels.Write(1, LevelFolder::OneBrick(3, 1, 2, 500)));
    ASSERT_TRUE(j.Reach(ui::kMenu, 5.f)) << "on " << Where();
    ASSERT_TRUE(j.Touch(ui::kMenuPlay));
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    for (float degrees : {70.f, 110.f, 60.f}) ASSERT_NO_FATAL_FAILURE(j.PlayATurn(degrees));
    const auto board = j.Board();
    const int level = j.Builder().currentRow, ammo = j.Pool().GetAmmoWithCollectedBonus();
    ASSERT_GT(ammo, 1);

    j.directChallenge = 1;
    ASSERT_NO_FATAL_FAILURE(j.Boot());
    ASSERT_TRUE(
        j.RunUntil([&] { return GameHandler::Instance && IsChallenge(j.CurrentState()) && j.On(ui::kGameplay); }, 5.f))
        << "on " << Where();
    ASSERT_TRUE(j.RunUntil([&] { return j.Main().CanShoot(); }, 3.f));
    j.Seconds(1.1f);  // the play view keeps the aim hidden for a moment
    j.ShootAtAngle(90.f);
    j.Seconds(0.2f);
    ASSERT_TRUE(j.Pool().IsTurnInProgress());
    ASSERT_TRUE(j.Touch(ui::kHudPause));
    ASSERT_TRUE(j.Reach(ui::kPause));
    ASSERT_TRUE(j.Touch(ui::kPauseQuit));
    ASSERT_TRUE(j.Reach(ui::kChallengeGameOver)) << "on " << Where();
    ASSERT_TRUE(j.Touch(ui::kChallengeOverMenu));
    ASSERT_TRUE(j.Reach(ui::kMenu));
    ASSERT_TRUE(j.Touch(ui::kMenuPlay));
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    ASSERT_TRUE(j.Settle());
    EXPECT_EQ(j.CurrentState(), State::GAMEPLAY);
    EXPECT_EQ(j.Builder().currentRow, level);
    EXPECT_EQ(j.Pool().GetAmmoWithCollectedBonus(), ammo);
    EXPECT_EQ(j.Board(), board);
  }

  // A challenge won, and a careless player going for the pause and its quit all through the
  // completion message: the win stands, no loss is sent, and the win view leads on.
  static void ChallengeWonThenPauseThenQuit(Journeys& j) {
    ASSERT_NO_FATAL_FAILURE(j.BootWith([] {
      Returning();
      DataSerializer::Save(std::string(TH::ChallengeTutorialKey), true);
    }));
    ASSERT_NO_FATAL_FAILURE(j.levels.Write(1, LevelFolder::OneBrick(3, 1, 2)));
    ASSERT_TRUE(j.Reach(ui::kMenu, 5.f));
    ASSERT_TRUE(j.Touch(ui::kMenuChallenges));
    ASSERT_TRUE(j.Reach(ui::kChallenges));
    ASSERT_TRUE(j.Touch(std::string(ui::kChallengePrefix) + "1"));
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    ASSERT_TRUE(j.RunUntil([&] { return j.CurrentState() == State::CHALLENGE && j.Main().CanShoot(); }, 2.f));
    j.Seconds(1.1f);
    j.ShootAtAngle(90.f);
    ASSERT_TRUE(j.RunUntil([&] { return j.Builder().GetRemainingBricks() == 0; }, 10.f));
    ChallengeHandler& challenge = *ChallengeHandler::Instance;
    ASSERT_TRUE(challenge.IsWinPending());
    int paused = 0;
    for (int i = 0; i < 100 && challenge.IsWinPending(); ++i) {  // the message lasts 3.5 s
      paused += j.Touch(ui::kHudPause);
      j.Touch(ui::kPauseQuit);
    }
    EXPECT_EQ(paused, 0) << "the pause button has no effect during the completion message";
    ASSERT_TRUE(j.Reach(ui::kChallengeWin, 3.f)) << "on " << Where();
    EXPECT_EQ(challenge.Wins(), 1);
    EXPECT_EQ(challenge.Losses(), 0);
    EXPECT_EQ(Sent("challenge_gover"), 0);
    ASSERT_TRUE(j.Touch(ui::kChallengeWinMenu));
    ASSERT_TRUE(j.Reach(ui::kMenu));
    ASSERT_TRUE(j.Touch(ui::kMenuPlay));
  }

  // One game over with every overlay due at once: interstitials on and loaded, the capsule
  // tutorial not seen yet (its free draw brings the new skin's popup), and the level bonus paid by
  // the very row that ends the run. They come one at a time: the continue offer, the results with
  // the tutorial and no advert, the popup inside the tutorial; the advert waits for the next
  // results, where nothing else is over the screen, and its close button answers.
  static void AGameOverWithEveryOverlayDue(Journeys& j) {
    ASSERT_NO_FATAL_FAILURE(j.BootWith([] {
      DataSerializer::Save(std::string(TH::FirstLaunchKey), true);
      DataSerializer::Save<bool>(AdsHandler::NoAdsCheatKey, true);
    }));
    ASSERT_TRUE(j.Reach(ui::kMenu, 5.f));
    ASSERT_TRUE(j.Touch(ui::kMenuPlay));
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    ASSERT_TRUE(j.Settle());
    ASSERT_TRUE(j.RunUntil([] { return AdsHandler::IsInterstitialReady(); }, 15.f)) << "the house advert loads";
    // Up to level 9 on an empty board: the next row is level 10, which pays the bonus.
    while (j.Builder().GetCurrentLevel() <= 9) {
      j.ClearBoard();
      j.Builder().BuildRow(0);
    }
    j.ClearBoard();
    ASSERT_TRUE(j.Settle());
    const int stock = PlayerPrefsManager::GetPlayerStarStock();
    ASSERT_NO_FATAL_FAILURE(j.NextTurnEndsTheRun());
    EXPECT_EQ(PlayStats::Get().bonusLevelsPaid, 1);
    EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), stock + LevelBonusChecker::bonusStars);
    ASSERT_NO_FATAL_FAILURE(j.DeclineTheContinue());
    EXPECT_FALSE(AdvertShowing()) << "no advert over the tutorial";
    EXPECT_EQ(Sent("interstitialAdShown"), 0);
    ASSERT_NO_FATAL_FAILURE(j.FollowTheCapsuleTutorial());

    // The next results: nothing else is over them, and the advert shows.
    ASSERT_TRUE(j.Touch(ui::kResultsPlay));
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    ASSERT_TRUE(j.Settle());
    ASSERT_NO_FATAL_FAILURE(j.NextTurnEndsTheRun());
    ASSERT_NO_FATAL_FAILURE(j.DeclineTheContinue());
    ASSERT_TRUE(AdvertShowing());
    EXPECT_EQ(Sent("interstitialAdShown"), 1);
    EXPECT_FALSE(j.Tm().IsPlaying());
    EXPECT_FALSE(j.Touch(ui::kResultsPlay)) << "the advert covers the results";
    j.Seconds(app::AdvertOverlay::kInterstitialCloseDelay);
    EXPECT_EQ(app::PressableButtons(), std::vector<std::string>{app::ui::kAdvertClose})
        << "for the careless player too";
    ASSERT_TRUE(j.Touch(app::ui::kAdvertClose));
    ASSERT_TRUE(j.RunUntil([] { return !AdvertShowing(); }, 1.f));
    ASSERT_TRUE(j.Reach(ui::kResults));
    ASSERT_TRUE(j.Touch(ui::kResultsPlay));
  }

  // A new install: the age gate answered with the pickers and the keyboard, the how-to-play
  // tutorial over the first board, the first turn, then the first run lost: the results bring the
  // capsule tutorial.
  // A challenge paused in its last volley and out of tries, and one more try bought with an advert
  // from the popup: the advert's close answers once it has paid, and the try is given.
  static void AnAdvertForOneMoreTry(Journeys& j) {
    ASSERT_NO_FATAL_FAILURE(j.BootWith([] {
      Returning();
      DataSerializer::Save(std::string(TH::ChallengeTutorialKey), true);
    }));
    ASSERT_NO_FATAL_FAILURE(j.levels.Write(1, LevelFolder::OneBrick(1, 1, 1, 5000)));
    ASSERT_TRUE(j.Reach(ui::kMenu, 5.f));
    ASSERT_TRUE(j.Touch(ui::kMenuChallenges));
    ASSERT_TRUE(j.Reach(ui::kChallenges));
    ASSERT_TRUE(j.Touch(std::string(ui::kChallengePrefix) + "1"));
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    ASSERT_TRUE(j.RunUntil([] { return AdsHandler::IsRewardedAdReady(); }, 15.f)) << "the house advert loads";
    ASSERT_TRUE(j.RunUntil([&] { return j.Main().CanShoot(); }, 3.f));
    j.ShootAtAngle(60.f);
    ASSERT_TRUE(j.Touch(ui::kHudPause));
    ASSERT_TRUE(j.Reach(ui::kPause));
    ASSERT_TRUE(j.Touch(ui::kPauseResume));
    ASSERT_TRUE(j.FinishTurn());
    // A quick finger: the button is pressed as soon as it answers, the popup still coming in.
    ASSERT_TRUE(j.RunUntil([&] { return j.Touch(ui::kOutOfTriesAds); }, 3.f)) << "on " << Where();
    ASSERT_TRUE(AdvertShowing());
    j.Seconds(app::AdvertOverlay::kRewardedSeconds + 0.5f);
    ASSERT_TRUE(j.Touch(app::ui::kAdvertClose)) << "the advert is over the popup";
    ASSERT_TRUE(j.RunUntil([] { return !AdvertShowing(); }, 1.f));
    ASSERT_TRUE(j.RunUntil([&] { return j.CurrentState() == State::CHALLENGE && !j.Flow().TopPopup(); }, 3.f))
        << "the try is given";
  }

  static void FirstLaunchToTheFirstGameOver(Journeys& j) {
    j.answer = std::nullopt;
    ASSERT_NO_FATAL_FAILURE(j.BootWith([] {}));
    ASSERT_TRUE(j.RunUntil(
        [] {
          const auto* gate = dynamic_cast<const AgeGateDialog*>(&Services::Current()->consent());
          return gate && gate->panel() == AgeGateDialog::Panel::AgeGate;
        },
        3.f));
    ASSERT_TRUE(j.Touch("consent_day"));
    Input::AddText("24121990");
    j.Frames(2);
    ASSERT_TRUE(j.Touch(app::loading::kAgeAccept));
    ASSERT_TRUE(j.RunUntil([&] { return GameHandler::Instance && j.CurrentState() == State::GAMEPLAY; }, 5.f));
    EXPECT_TRUE(PlayerPrefsManager::HasSignedCoppa());
    ASSERT_TRUE(j.Reach(ui::kGameplay));
    ASSERT_TRUE(j.Playing(TH::HowToPlayTutorial));
    ASSERT_TRUE(j.PressTutorialButton());
    j.Seconds(0.3f);
    ASSERT_NO_FATAL_FAILURE(j.PlayATurn(75.f));
    EXPECT_TRUE(TH::HasSeenTutorial(TH::FirstLaunchKey));
    ASSERT_NO_FATAL_FAILURE(j.NextTurnEndsTheRun());
    ASSERT_NO_FATAL_FAILURE(j.DeclineTheContinue());
    ASSERT_NO_FATAL_FAILURE(j.FollowTheCapsuleTutorial());
    ASSERT_TRUE(j.Touch(ui::kResultsPlay));
  }

  LevelFolder levels;
};

const Journey kJourneys[] = {
    {"EndlessThenChallengeThenEndless", Journeys::EndlessThenChallengeThenEndless},
    {"ChallengeWonThenPauseThenQuit", Journeys::ChallengeWonThenPauseThenQuit},
    {"AGameOverWithEveryOverlayDue", Journeys::AGameOverWithEveryOverlayDue},
    {"FirstLaunchToTheFirstGameOver", Journeys::FirstLaunchToTheFirstGameOver},
    {"AnAdvertForOneMoreTry", Journeys::AnAdvertForOneMoreTry},
};

// Every journey ends where the player can play on: the play view, a board at rest, a ball that
// shoots and a turn that ends.
TEST_P(Journeys, EndsWherePlayGoesOn) {
  ASSERT_NO_FATAL_FAILURE(GetParam().play(*this));
  ASSERT_TRUE(Reach(ui::kGameplay)) << "on " << Where();
  EXPECT_FALSE(Flow().TopPopup());
  EXPECT_FALSE(AdvertShowing());
  EXPECT_FALSE(Tm().IsPlaying());
  EXPECT_TRUE(IsPlaying(CurrentState()));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Touch(ui::kHudPause)) << "the pause answers again";
  ASSERT_TRUE(Reach(ui::kPause));
  ASSERT_TRUE(Touch(ui::kPauseResume));
  ASSERT_TRUE(Reach(ui::kGameplay));
  Seconds(1.1f);  // the play view keeps the aim hidden for a moment
  ASSERT_NO_FATAL_FAILURE(PlayATurn(65.f));
  EXPECT_EQ(Flow().unroutedEvents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Journeys, ::testing::ValuesIn(kJourneys),
                         [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno::test
