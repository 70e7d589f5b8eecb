/*
 * Checks the main menu's record and star texts, its quit button, the drawing of the world behind
 * it and its seasonal lights. Each test boots as a returning player, because a first launch goes
 * straight to play. Taps then move the flow between views, and texts and objects are looked up
 * under the view that is current at that moment, so a view has to be reached before it is read.
 */
#include <string>

#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/screens/ScreenText.h"
#include "game/services/ServerClock.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class MainMenu : public ScreensTest {
 protected:
  std::string MenuText(const char* name) {
    GameObject* o = Flow().CurrentView()->gameObject().FindChild(name);
    const UILabel* label = o ? o->GetComponent<UILabel>() : nullptr;
    return label ? label->GetText() : "<none>";
  }
};

TEST_F(MainMenu, ShowsTheBestLevelAndTheStarStockAsTheyAreEachTimeItOpens) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] {
    Returning();
    PlayerPrefsManager::SetPlayerStarStock(120);
    PlayerPrefsManager::CheckNewLevelRecord(35);
  }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_EQ(MenuText("Record"), "35");
  EXPECT_EQ(MenuText("Star Stock"), StarStockText(120));

  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  // Both values change while the settings are up, so the menu has to read them again when it
  // reopens; texts written once would still say 35 and 120.
  PlayerPrefsManager::SetPlayerStarStock(7);
  PlayerPrefsManager::CheckNewLevelRecord(36);
  ASSERT_TRUE(Tap(app::ui::kSettingsBack));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_EQ(MenuText("Record"), "36");
  EXPECT_EQ(MenuText("Star Stock"), StarStockText(7));
}

TEST_F(MainMenu, QuitAsksTheProgramToStopAfterTheFrameAsClosingTheWindowDoes) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] { Returning(); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  // Idle frames come first, so that the flag seen after the tap can only be the button's doing.
  Frames(30);
  EXPECT_FALSE(Application::quitRequested()) << "nothing else on the menu quits";
  ASSERT_TRUE(Tap(app::ui::kMenuQuit));
  EXPECT_TRUE(Application::quitRequested());
}

// The menus' backdrops are opaque: the world beneath is left undrawn while one is fully up, and
// drawn again from the moment it begins to go, so that the cross-fades show it.
TEST_F(MainMenu, TheWorldIsNotDrawnBeneathAnOpaqueMenuAndIsAgainAsItLeaves) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] { Returning(); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  Camera& camera = *Camera::main();
  EXPECT_FALSE(camera.drawsWorld);
  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  // Read before any wait: once the settings are fully up, their own backdrop turns the drawing off
  // again.
  EXPECT_TRUE(camera.drawsWorld) << "the menu fades out over the world";
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  EXPECT_FALSE(camera.drawsWorld);
  ASSERT_TRUE(Tap(app::ui::kSettingsBack));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_FALSE(camera.drawsWorld);
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  EXPECT_TRUE(camera.drawsWorld);
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  Frames(30);
  EXPECT_TRUE(camera.drawsWorld) << "play draws the board";
}

TEST_F(MainMenu, TheLightsHangOverTheMenuOnlyInTheSeasonTheServersDateSays) {
  const struct {
    const char* date;
    bool season;
  } cases[] = {{"12/24/2026 18:00:00", true}, {"01/06/2027 09:00:00", true}, {"06/15/2026 12:00:00", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    ASSERT_NO_FATAL_FAILURE(BootWith([] { Returning(); }));
    // The date has to be in place before the menu opens and decides on its lights. It is written
    // month first, so the second case is 6 January and the season runs across the new year.
    static_cast<FakeServerClock&>(runtime().services().serverClock()).SetReply({c.date, ""});
    ASSERT_TRUE(ReachView(app::ui::kMenu));
    Frames(2);
    GameObject* lights = Flow().CurrentView()->gameObject().FindChild("Menu Lights");
    // The object exists out of season too and is merely inactive, so a missing one is an error in
    // every case.
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->activeInHierarchy(), c.season);
    if (!c.season) continue;
    // The bulbs blink: lit and unlit in turn, a quarter of a second each.
    UIImage* lit = lights->FindChild("Lit")->GetComponent<UIImage>();
    bool changes = false;
    const bool first = lit->enabled();
    // Samples lie 15 frames apart, the length of one phase, and one that differs from the first is
    // enough.
    for (int i = 0; i < 4; ++i) {
      Frames(15);
      changes = changes || lit->enabled() != first;
    }
    EXPECT_TRUE(changes);
  }
}

}  // namespace
}  // namespace zuno::test
