#include <SDL2/SDL.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIFlow.h"
#include "game/screens/UiEvents.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

struct Start {
  const char* name;
  bool fromMenu;  // the main menu, as a start without a save shows it; else a first launch
  glm::ivec2 pixels;
  int frames;
};

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class PartialRedraw : public GameTest, public ::testing::WithParamInterface<Start> {
 protected:
  struct Played {
    std::vector<size_t> frames;  // a digest of each frame's pixels
    std::set<std::string> views;
    int inParts = 0, untouched = 0;
  };
  // The built-in player from a fresh install, each frame drawn offscreen (logical 540 x 1170).
  Played Play(bool inParts) {
    const Start& start = GetParam();
    WipeStore();
    Boot();
    Played played;
    auto device = RenderDevice::CreateOffscreen(start.pixels.x, start.pixels.y, 540, 1170);
    if (!device) return played;
    device->context().SetPartialRedraw(inParts);
    RenderSystem system(*device);
    if (start.fromMenu) {
      Frames(60);
      UIFlow::Current()->RaiseEvent(uiflow::geOnNoSave);
    }
    app::AutoPlayer player(3);
    for (int frame = 0; frame < start.frames; ++frame) {
      player.BeforeFrame();
      Frames(1);
      system.Render(engine().scenes());
      const RenderContext::Redrawn& redrawn = device->context().redrawn();
      played.inParts += !redrawn.whole;
      played.untouched += !redrawn.whole && redrawn.rects == 0;
      if (const UIFlow* flow = UIFlow::Current()) played.views.insert(flow->CurrentViewId());
      SurfacePtr pixels = device->ReadPixels();
      if (!pixels) return played;
      played.frames.push_back(std::hash<std::string_view>{}(std::string_view(
          static_cast<const char*>(pixels->pixels), static_cast<size_t>(pixels->pitch) * static_cast<size_t>(pixels->h))));
    }
    return played;
  }
};

// The same game played twice, drawn offscreen: once redrawing only where each frame changed, once
// drawing every frame whole. (Both in one run would not do: a label that scales remembers the
// sizes it was drawn at, so a second drawing of a frame is not the first.) Every frame must be
// the same picture.
TEST_P(PartialRedraw, EveryFrameIsTheFrameDrawnWhole) {
  const int frames = GetParam().frames;
  const Played parts = Play(true), whole = Play(false);
  ASSERT_EQ(parts.frames.size(), static_cast<size_t>(frames));
  ASSERT_EQ(whole.frames.size(), static_cast<size_t>(frames));
  for (size_t frame = 0; frame < parts.frames.size(); ++frame)
    ASSERT_EQ(parts.frames[frame], whole.frames[frame]) << "frame " << frame;
  // Not a run drawn whole every frame, nor one that never moved.
  EXPECT_EQ(whole.inParts, 0);
  EXPECT_GT(parts.inParts, frames / 2);
  EXPECT_GT(parts.untouched, 0);
  EXPECT_LT(parts.untouched, parts.inParts);
  EXPECT_EQ(parts.views, whole.views);
}

// Play with its tutorial, flights and landings at the output's own size; the menu and the
// screens the player tours from it at half the size.
INSTANTIATE_TEST_SUITE_P(Starts, PartialRedraw,
                         ::testing::Values(Start{"IntoPlay", false, {540, 1170}, 1200},
                                           Start{"FromTheMenu", true, {270, 585}, 300}),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno::test
