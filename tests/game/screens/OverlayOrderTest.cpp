#include <gtest/gtest.h>

#include <string>

#include "engine/tutorial/TutorialManager.h"
#include "game/save/DataSerializer.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/Advertising.h"
#include "game/services/Services.h"
#include "tests/support/ScreensFixture.h"

// Overlays come one at a time, and a tutorial plays only over the views it explains.
namespace zuno::test {
namespace {

using TH = TutorialHandler;
namespace ui = app::ui;

class OverlayOrder : public ScreensTest {
 protected:
  TutorialManager& Tm() { return *TH::Instance->tmManager; }
  bool Playing(int tutorial) { return Tm().IsPlaying() && Tm().activeTutorialIndex() == tutorial; }
  FakeAdvertising& Ads() { return dynamic_cast<FakeAdvertising&>(Services::Current()->advertising()); }
  // The first visit to the catalogue, with an advert opening as it comes up (one the player
  // bought with a press on a challenge while the view was still sliding in) and not yet closed.
  void ToTheCatalogueUnderAnAdvert() {
    ASSERT_NO_FATAL_FAILURE(BootWith([] { DataSerializer::Save(std::string(TH::FirstLaunchKey), true); }));
    ASSERT_TRUE(ReachView(ui::kMenu));
    ASSERT_TRUE(Tap(ui::kMenuChallenges));
    Ads().rewardedOpened.Raise();
    ASSERT_TRUE(AdsHandler::IsAdvertShowing());
    ASSERT_TRUE(ReachView(ui::kChallenges));
    Frames(2);
  }
};

TEST_F(OverlayOrder, ATutorialDueUnderAnAdvertWaitsForItToClose) {
  ASSERT_NO_FATAL_FAILURE(ToTheCatalogueUnderAnAdvert());
  EXPECT_FALSE(Tm().IsPlaying()) << "no tutorial over the advert";
  EXPECT_TRUE(TH::Instance->IsTutorialWaiting());
  Ads().rewardedClosed.Raise();
  Frames(1);
  EXPECT_FALSE(AdsHandler::IsAdvertShowing());
  EXPECT_FALSE(Tm().IsPlaying()) << "not in the frame the advert's picture goes";
  Frames(1);
  EXPECT_TRUE(Playing(TH::ChallengeTutorial)) << "it starts once the advert has gone";
}

TEST_F(OverlayOrder, ATutorialThatWaitedIsDroppedIfItsViewIsLeftMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(ToTheCatalogueUnderAnAdvert());
  ASSERT_TRUE(Tap(ui::kChallengesBack));  // left while the advert still shows
  ASSERT_TRUE(ReachView(ui::kMenu));
  Ads().rewardedClosed.Raise();
  Frames(2);
  EXPECT_FALSE(Tm().IsPlaying()) << "the catalogue's tutorial does not come over the main menu";
  EXPECT_FALSE(TH::Instance->IsTutorialWaiting());
}

// The capsule tutorial waits for the results' skins button; results left by their other buttons
// (before its shade is up, a press may get through) must not leave it over the next view.
TEST_F(OverlayOrder, TheCapsuleTutorialEndsWhenItsResultsAreLeftAnotherWay) {
  const struct {
    const char* button;
    const char* view;
  } cases[] = {{ui::kResultsHome, ui::kMenu}, {ui::kResultsPlay, ui::kGameplay}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NO_FATAL_FAILURE(BootWith([] { DataSerializer::Save(std::string(TH::FirstLaunchKey), true); }));
    ASSERT_TRUE(ReachView(ui::kMenu));
    ASSERT_TRUE(Tap(ui::kMenuPlay));
    ASSERT_TRUE(ReachView(ui::kGameplay));
    LoseTheMove();
    ASSERT_TRUE(ReachView(ui::kContinue));
    ASSERT_TRUE(Tap(ui::kContinueClose));
    ASSERT_TRUE(Playing(TH::GachaponTutorial));
    ASSERT_TRUE(Flow().PressButton(c.button));
    ASSERT_TRUE(ReachView(c.view));
    Frames(2);
    EXPECT_FALSE(Tm().IsPlaying()) << "on " << ViewId();
    EXPECT_FALSE(TH::HasSeenTutorial(TH::FirstSkinKey)) << "it comes again with the next results";
  }
}

}  // namespace
}  // namespace zuno::test
