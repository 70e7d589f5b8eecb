/*
 * Walks through the credits as a player meets them: the text scrolls down while the view is open,
 * jumps back to the top at the end, and holds still once the view is left. One boot carries the
 * whole walk, so each step relies on the view the step before it reached. Positions are
 * normalized, 1 at the top and falling towards 0 at the end.
 */
#include "engine/ui/UIScrollView.h"
#include "game/screens/CreditsHandler.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class Credits : public ScreensTest {
 protected:
  CreditsHandler& Handler() { return *engine().scenes().FindObjectOfType<CreditsHandler>(); }
  float Position() { return Handler().creditsScrollRect->verticalNormalizedPosition(); }
};

TEST_F(Credits, TheyScrollFromTheTopStartAgainAtTheEndAndStopWhenLeft) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] { Returning(); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuCredits));
  ASSERT_TRUE(ReachView(app::ui::kCredits));
  EXPECT_TRUE(Handler().IsScrolling());
  ASSERT_GT(Handler().creditsScrollRect->scrollRange().y, 500.f) << "more text than the area shows";
  const float early = Position();
  EXPECT_GT(early, 0.9f);
  Seconds(1.f);
  EXPECT_LT(Position(), early) << "moving down";

  // Down to the end: the next frame starts again from the top, and it goes on.
  ASSERT_TRUE(RunUntil([this] { return Position() <= CreditsHandler::SCROLL_END_ERROR; }, 120.f, 0.05f));
  // One frame only: a longer wait would already have scrolled away from the top again.
  Frames(1);
  EXPECT_GT(Position(), 0.99f) << "back at the top";
  Seconds(0.5f);
  EXPECT_LT(Position(), 1.f);

  ASSERT_TRUE(Tap(app::ui::kCreditsBack));
  ASSERT_TRUE(ReachView(app::ui::kMenu)) << "back where they were opened from";
  EXPECT_FALSE(Handler().IsScrolling());
  const float left = Position();
  Seconds(1.f);
  EXPECT_EQ(Position(), left);

  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  ASSERT_TRUE(Tap(app::ui::kSettingsCredits));
  // Read before waiting for the view, so the reset has to come with the entering itself.
  EXPECT_GT(Position(), 0.99f) << "entering again starts from the top";
  ASSERT_TRUE(ReachView(app::ui::kCredits));
  ASSERT_TRUE(Tap(app::ui::kCreditsBack));
  EXPECT_TRUE(ReachView(app::ui::kSettings));
}

}  // namespace
}  // namespace zuno::test
