#include <string>

#include "engine/Application.h"
#include "engine/ui/UILabel.h"
#include "game/screens/ScreenText.h"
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
  Frames(30);
  EXPECT_FALSE(Application::quitRequested()) << "nothing else on the menu quits";
  ASSERT_TRUE(Tap(app::ui::kMenuQuit));
  EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
}  // namespace zuno::test
