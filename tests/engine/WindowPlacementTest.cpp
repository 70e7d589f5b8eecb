#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/Window.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

TEST(WindowPlacement, ARememberedPlacementIsFittedToTheDisplaysThereAreNow) {
  const std::vector<SDL_Rect> one{{0, 0, 1920, 1040}};
  // A second display to the right of the first, a little lower and smaller.
  const std::vector<SDL_Rect> two{{0, 0, 1920, 1040}, {1920, 200, 1280, 984}};
  const struct {
    const char* name;
    const std::vector<SDL_Rect>& displays;
    WindowPlacement wanted, expected;
  } cases[] = {
      {"inside: kept as it was", one, {300, 40, 480, 1000}, {300, 40, 480, 1000}},
      {"half off the right edge: moved in", one, {1700, 40, 480, 1000}, {1440, 40, 480, 1000}},
      {"above and left of the display: moved in", one, {-200, -50, 480, 900}, {0, 0, 480, 900}},
      {"taller than the display: as tall as it, at its top", one, {100, 100, 540, 1170}, {100, 0, 540, 1040}},
      {"smaller than the minimum: the minimum", one, {10, 10, 20, 30}, {10, 10, 120, 260}},
      {"on the second display: stays there", two, {2000, 300, 400, 860}, {2000, 300, 400, 860}},
      {"mostly on the second: fitted into it", two, {1800, 100, 500, 1000}, {1920, 200, 500, 984}},
      {"on a display no longer there: onto the first", one, {2400, 300, 400, 860}, {1520, 180, 400, 860}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitToDisplays(c.wanted, c.displays, 120, 260), c.expected);
  }
  // Nothing known of the displays: nothing to fit to.
  EXPECT_EQ(FitToDisplays({5, 6, 7, 8}, {}, 120, 260), (WindowPlacement{5, 6, 7, 8}));
}

// SDL's dummy video driver gives a real window on one 1024 x 768 display.
class WindowPlacementOnDummyDisplay : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  std::unique_ptr<Window> Open(std::optional<WindowPlacement> placement) {
    WindowOptions o;
    o.hidden = true;
    o.placement = placement;
    auto window = Window::Create(o);
    if (window) window->PumpEvents();
    return window;
  }
};

TEST_F(WindowPlacementOnDummyDisplay, TheWindowOpensWhereItWasFittedToTheDisplayAndReportsThat) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Rect usable{0, 0, 0, 0};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  {
    auto window = Open(WindowPlacement{40, 30, 300, 650});
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(window->placement(), (WindowPlacement{40, 30, 300, 650}));
  }
  {
    // Remembered on a larger screen, far to the right.
    auto window = Open(WindowPlacement{usable.w + 500, 10, 540, usable.h + 400});
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(window->placement(), (WindowPlacement{usable.x + usable.w - 540, usable.y, 540, usable.h}));
    // Moved and resized by the user: the placement follows.
    SDL_SetWindowSize(window->sdl(), 320, 700);
    SDL_SetWindowPosition(window->sdl(), 12, 34);
    window->PumpEvents();
    EXPECT_EQ(window->placement(), (WindowPlacement{12, 34, 320, 700}));
  }
  {
    // Nothing remembered: centred, as tall as fits.
    auto window = Open(std::nullopt);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const WindowPlacement p = window->placement();
    EXPECT_GT(p.width, 0);
    EXPECT_LE(p.height, usable.h);
    EXPECT_NEAR(p.x + p.width / 2, usable.x + usable.w / 2, 1);
  }
}

}  // namespace
}  // namespace zuno::test
