#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ChaosPlayer.h"
#include "app/KeyboardShortcuts.h"
#include "engine/tutorial/TutorialManager.h"
#include "game/save/DataSerializer.h"
#include "game/screens/TutorialHandler.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using TH = TutorialHandler;

bool Has(const std::vector<std::string>& ids, const std::string& id) { return std::ranges::count(ids, id) > 0; }

class ChaosButtons : public ScreensTest {
 protected:
  TutorialManager& Tm() { return *TH::Instance->tmManager; }
};

// The careless player presses only what a finger could: under a tutorial's overlay, the button in
// its hole. Pressing "back" through it once left the overlay over a challenge for good.
TEST_F(ChaosButtons, UnderATutorialsOverlayOnlyTheButtonInItsHoleCanBePressed) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] { DataSerializer::Save(std::string(TH::FirstLaunchKey), true); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  LoseTheMove();
  if (ReachView(app::ui::kContinue, 1.f)) {
    ASSERT_TRUE(Tap(app::ui::kContinueClose));
  }
  ASSERT_TRUE(ReachView(app::ui::kResults));
  ASSERT_EQ(Tm().activeTutorialIndex(), TH::GachaponTutorial);
  EXPECT_EQ(app::PressableButtons(), std::vector<std::string>{app::ui::kResultsSkins});
  ASSERT_NO_FATAL_FAILURE(TapHole());
  ASSERT_TRUE(ReachView(app::ui::kSkins));
  EXPECT_EQ(app::PressableButtons(), std::vector<std::string>{app::ui::kSkinsGachapon});
  // Escape is a finger too: its way back lies under the shade.
  EXPECT_FALSE(app::KeyboardShortcuts::PressBack());
  Frames(30);
  EXPECT_TRUE(UIFlow::Current()->IsShowing(app::ui::kSkins));
  // Without the tutorial the view's other buttons are there again.
  TH::Instance->StopTutorial();
  Frames(1);
  const std::vector<std::string> free = app::PressableButtons();
  EXPECT_TRUE(Has(free, app::ui::kSkinsGachapon));
  EXPECT_TRUE(Has(free, app::ui::kSkinsBack));
  EXPECT_TRUE(app::KeyboardShortcuts::PressBack());
}

}  // namespace
}  // namespace zuno::test
