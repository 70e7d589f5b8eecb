/*
 * Draws small scenes and texts and checks the resulting pixels, then does the same for layouts,
 * camera maths, window input and fonts. Most tests go through one path: Add puts a renderer into
 * the fixture engine's scene, Draw renders the scenes and reads the frame back, and AtWorld or
 * PixelOf picks a pixel that Near compares with a colour. Text tests that draw by hand keep the
 * order BeginFrame, SetScreenView, DrawText, EndFrame, ReadPixels. Window tests queue SDL events,
 * let PumpEvents turn them into Input state, and call Input::EndFrame between simulated frames.
 * Font paths, Screen and Input are reached through static calls, so what one test changes there
 * has to be set again or restored.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Text.h"
#include "engine/render/TextProbe.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/UILabel.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SdlEvents.h"

namespace zuno::test {
namespace {

// Channels are ints, so that Near can subtract them and get negative differences. The default of
// all zeros is also what PixelOf returns when there is nothing to read.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// Expects four bytes a pixel. A null surface or a point outside it gives all zeros rather than an
// error, so such a read looks like black and never like kBackground.
Rgba PixelOf(SDL_Surface* s, int x, int y) {
  Rgba p;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return p;
  Uint32 v = 0;
  // Rows are found by pitch, not by width times four, because a surface may pad its rows. The
  // bytes are copied into an integer and SDL_GetRGBA sorts out the channel order from the
  // surface's format.
  std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

// Compares red, green and blue and leaves alpha out. The tolerance is inclusive: with the default
// of 3, a wanted 255 accepts 252 to 255.
bool Near(const Rgba& p, const Color& c, int tolerance = 3) {
  return std::abs(p.r - c.R8()) <= tolerance && std::abs(p.g - c.G8()) <= tolerance &&
         std::abs(p.b - c.B8()) <= tolerance;
}

// Text for failure messages; alpha is left out, as Near does not look at it either.
std::string Describe(const Rgba& p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Neither black nor a pure channel: its channels come to about 26, 26 and 51, further from zero
// than the default tolerance of Near. So a pixel that was cleared but not painted can be told from
// black, and from the zeros PixelOf gives outside a surface.
const Color kBackground{0.1f, 0.1f, 0.2f, 1.f};
const Color kRed{1.f, 0.f, 0.f, 1.f};
const Color kGreen{0.f, 1.f, 0.f, 1.f};
const Color kBlue{0.f, 0.f, 1.f, 1.f};

// A 200 x 400 offscreen screen with a camera at the origin showing 10 world units of height
// (40 pixels per unit: x in -2.5..2.5, y in -5..5).
class RenderTest : public EngineTest {
 protected:
  // The base fixture goes first, since scene() is used below. A failed assertion here ends SetUp,
  // and gtest then skips the test body but still runs TearDown, which copes with pointers that
  // were never set.
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(200, 400);
    device = RenderDevice::CreateOffscreen(200, 400);
    ASSERT_NE(device, nullptr);
    // The system is built on a reference to the device, so the device has to exist before it and
    // outlive it.
    system = std::make_unique<RenderSystem>(*device);
    camera = &scene().CreateObject("camera").AddComponent<Camera>();
    // This is half the visible height: 5 up and 5 down make 10 units over 400 pixels.
    camera->orthographicSize = 5.f;
    camera->backgroundColor = kBackground;
  }
  // Goes in the reverse order of SetUp: the system refers to the device, and the engine with its
  // scenes is taken down last.
  void TearDown() override {
    system.reset();
    device.reset();
    EngineTest::TearDown();
  }

  // Renders the scenes as they stand and returns a readback that the caller owns. Nothing in here
  // ticks the engine, so two calls in a row show the same moment; tests that need time to pass
  // call Frames.
  SurfacePtr Draw() {
    system->Render(engine->scenes());
    return device->ReadPixels();
  }
  // Follows the camera as it is now, so a moved camera moves the sample too. Floor is used instead
  // of a bare cast because a cast takes -0.5 to 0, which would read column 0 for a point just off
  // the screen; floor gives -1, which PixelOf answers with zeros. With the fixture's camera, world
  // (1, 2) is pixel (140, 120).
  Rgba AtWorld(SDL_Surface* s, glm::vec2 world) {
    const glm::vec2 px = camera->WorldToScreenPoint(glm::vec3(world, 0.f));
    return PixelOf(s, static_cast<int>(std::floor(px.x)), static_cast<int>(std::floor(px.y)));
  }
  // Each call makes a new object, so the order of calls is the creation order that breaks sorting
  // ties. The position counts as world units until the caller sets the renderer's space to Screen,
  // after which the same numbers are pixels. The scene owns the object; the returned reference is
  // only borrowed.
  template <typename R, typename... Args>
  R& Add(glm::vec2 at, Args&&... args) {
    GameObject& o = scene().CreateObject("drawn");
    o.transform().SetPosition(glm::vec3(at, 0.f));
    return o.AddComponent<R>(std::forward<Args>(args)...);
  }

  // Declared before the system, so that member destruction, which runs backwards, would also drop
  // the system first.
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderSystem> system;
  // Not owned: it points at a component of an object in the scene.
  Camera* camera = nullptr;
};

// --- shapes through the camera ------------------------------------------------------------------

TEST_F(RenderTest, ShapesCoverTheirAreaInWorldSpace) {
  // Centred at -0.25 and 0.5 wide, this fills x from -0.5 to 0 of the unit square. Drawn 2 units
  // wide it covers -1 to 0, and flipped 0 to 1.
  const SpritePtr leftHalf = MakeSprite({Shape::Rect({-0.25f, 0.f}, {0.5f, 1.f})});
  // The shape is built by a function so that it enters the scene only when its turn comes. The
  // sample points are in world units.
  struct Case {
    const char* name;
    std::function<Renderer&()> make;
    std::vector<glm::vec2> inside, outside;
  };
  const std::vector<Case> cases = {
      {"rect",
       [&]() -> Renderer& {
         // Covers x 0 to 2 and y 1.5 to 2.5; the last two inside points sit 0.1 from opposite
         // corners.
         return Add<ShapeRenderer>({1.f, 2.f}, Shape::Rect({0.f, 0.f}, {2.f, 1.f}));
       },
       {{1.f, 2.f}, {1.9f, 2.4f}, {0.1f, 1.6f}},
       {{2.2f, 2.f}, {1.f, 2.7f}, {-0.2f, 2.f}}},
      {"circle",
       [&]() -> Renderer& {
         // The point (-1.8, -3.8) is 1.13 from the centre: outside the circle but inside its
         // bounding square, so a square drawn by mistake would fail here.
         return Add<ShapeRenderer>({-1.f, -3.f}, Shape::Circle({0.f, 0.f}, 1.f));
       },
       {{-1.f, -3.f}, {-1.6f, -3.6f}, {-0.05f, -3.f}},
       {{-1.8f, -3.8f}, {-0.2f, -2.2f}, {-1.f, -1.8f}}},
      {"triangle",
       [&]() -> Renderer& {
         // In the world the long side is the line x + y = 1. The inside points near its ends sum
         // to 0.9, while (-0.6, 2.6) sums to 2 and lies beyond it, though still in the bounding
         // box.
         return Add<ShapeRenderer>({-2.f, 1.f}, Shape::Triangle({0.f, 0.f}, {2.f, 0.f}, {0.f, 2.f}));
       },
       {{-1.5f, 1.5f}, {-0.2f, 1.1f}, {-1.9f, 2.8f}},
       {{-0.6f, 2.6f}, {-2.2f, 1.5f}, {-1.f, 0.8f}}},
      {"rect turned 45 degrees",
       [&]() -> Renderer& {
         // A positive angle turns counter-clockwise, so the bar runs along y = x. The point (-0.8,
         // 0.8) would be covered if the turn went the other way, and (1, 0) if it were not applied
         // at all.
         auto& r = Add<ShapeRenderer>({0.f, 0.f}, Shape::Rect({0.f, 0.f}, {3.f, 0.4f}));
         r.transform().SetLocalRotationZ(45.f);
         return r;
       },
       {{0.8f, 0.8f}, {-0.8f, -0.8f}},
       {{1.f, 0.f}, {-0.8f, 0.8f}}},
      {"scaled parent",
       [&]() -> Renderer& {
         GameObject& parent = scene().CreateObject("parent");
         parent.transform().SetPosition({0.5f, -1.f, 0.f});
         parent.transform().SetLocalScale({2.f, 2.f, 1.f});
         // The parent's scale applies to the child's offset as well as to its size: 0.5 + 2 x 0.5
         // = 1.5. The outside sample at (0.5, -1) is the parent's own place, which would be red if
         // the offset were lost.
         GameObject& child = scene().CreateObject("child", &parent);
         child.transform().SetLocalPosition({0.5f, 0.f, 0.f});                             // world (1.5, -1)
         return child.AddComponent<ShapeRenderer>(Shape::Rect({0.f, 0.f}, {0.5f, 0.5f}));  // 1 x 1 in the world
       },
       {{1.5f, -1.f}, {1.9f, -0.6f}, {1.1f, -1.4f}},
       {{2.1f, -1.f}, {0.5f, -1.f}, {1.5f, -0.4f}}},
      {"ring",
       [&]() -> Renderer& {
         // Samples at distance 1 from the centre must be painted, and those at 0, 0.5 and 1.3 must
         // not, so a filled disc fails as well as a band that is too wide.
         return Add<ShapeRenderer>({0.f, 3.f}, Shape::Ring({0.f, 0.f}, 1.f, 0.3f));
       },
       {{1.f, 3.f}, {0.f, 2.f}, {-0.7071f, 3.7071f}},
       {{0.f, 3.f}, {0.5f, 3.f}, {1.3f, 3.f}}},
      {"sprite flipped in x",
       [&]() -> Renderer& {
         // The sprite spans y from -2 to 0. Without the flip its painted half would be x from -1
         // to 0, which is where both outside samples lie.
         auto& s = Add<SpriteRenderer>({0.f, -1.f}, leftHalf, glm::vec2(2.f, 2.f));
         s.flipX = true;
         return s;
       },
       {{0.5f, -1.f}, {0.9f, -0.1f}},
       {{-0.5f, -1.f}, {-0.9f, -1.9f}}},
      {"line with width",
       [&]() -> Renderer& {
         // Half the width is 0.25, so the line covers y from -4.25 to -3.75. The sample at x = 2.2
         // checks the ends: a cap reaching half a width past the end point would go to 2.25 and
         // paint it.
         return Add<ShapeRenderer>({0.f, 0.f}, Shape::Line({-2.f, -4.f}, {2.f, -4.f}, 0.5f));
       },
       {{0.f, -4.f}, {-1.9f, -3.8f}, {1.9f, -4.2f}},
       {{0.f, -3.6f}, {0.f, -4.4f}, {2.2f, -4.f}}},
  };
  // One frame is drawn per case and all its points are sampled from that frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer& r = c.make();
    r.SetColor(kRed);
    SurfacePtr frame = Draw();
    ASSERT_NE(frame, nullptr);
    for (glm::vec2 p : c.inside) {
      const Rgba px = AtWorld(frame.get(), p);
      EXPECT_TRUE(Near(px, kRed)) << "inside (" << p.x << ", " << p.y << ") is " << Describe(px);
    }
    for (glm::vec2 p : c.outside) {
      const Rgba px = AtWorld(frame.get(), p);
      EXPECT_TRUE(Near(px, kBackground)) << "outside (" << p.x << ", " << p.y << ") is " << Describe(px);
    }
    // Switched off so that the next case is drawn alone; otherwise its outside points could land
    // on this shape.
    r.gameObject().SetActive(false);
  }
}

// The software renderer fills rectangles and copies pictures many times faster than it fills
// triangles: a circle is one quad of a disc, an upright box a few rectangles, and their soft
// edges are the share of each pixel they cover.
TEST_F(RenderTest, CirclesAndUprightBoxesAreFewQuadsWithSoftEdges) {
  // The colour of a pixel three quarters covered by red: red is 0.75 + 0.25 x 0.1 = 0.775, green
  // 0.025 and blue 0.05.
  const Color mixed{0.75f * kRed.r + 0.25f * kBackground.r, 0.75f * kRed.g + 0.25f * kBackground.g,
                    0.75f * kRed.b + 0.25f * kBackground.b, 1.f};
  // The triangle count is an upper bound, not an exact number. The pixels are screen coordinates
  // with the colour wanted there.
  struct Case {
    const char* name;
    Shape shape;
    glm::vec2 at;
    size_t mostTriangles;
    std::vector<std::pair<glm::ivec2, Color>> pixels;
  };
  // 40 pixels a unit: the box's left edge falls a quarter into pixel column 50, the circle's
  // centre on pixel (100, 200) with a radius of 40 pixels.
  const Case cases[] = {
      {"box",
       Shape::Rect({0.f, 0.f}, {2.f, 1.f}),
       {50.25f / 40.f - 2.5f + 1.f, 0.f},
       6,
       {{{50, 200}, mixed}, {{49, 200}, kBackground}, {{51, 200}, kRed}, {{129, 200}, kRed}, {{131, 200}, kBackground}}},
      {"circle",
       Shape::Circle({0.f, 0.f}, 1.f),
       {0.f, 0.f},
       2,
       {{{100, 200}, kRed}, {{100, 162}, kRed}, {{100, 158}, kBackground}, {{138, 200}, kRed}, {{142, 200}, kBackground},
        {{127, 227}, kRed}, {{130, 230}, kBackground}}},
      // 80 x 40 pixels around (100, 200) with corners of 10 pixels: its straight parts as
      // rectangles, its corners as four copied patches.
      {"rounded box",
       Shape::RoundedRect({0.f, 0.f}, {2.f, 1.f}, 0.25f),
       {0.f, 0.f},
       24,
       {{{100, 200}, kRed}, {{62, 200}, kRed}, {{57, 200}, kBackground}, {{61, 181}, kBackground}, {{64, 184}, kRed},
        {{138, 218}, kBackground}, {{135, 215}, kRed}, {{100, 183}, kRed}, {{100, 177}, kBackground}}},
  };
  // The samples sit just either side of an edge. For the circle, pixel (127, 227) has its centre
  // 27.5 x 1.414 = 38.9 from the middle and is red, and (130, 230) at 43.1 is not. For the rounded
  // box, (61, 181) is 12 from the corner's centre at (70, 190), beyond its radius of 10, while
  // (64, 184) is 7.8 from it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeRenderer& r = Add<ShapeRenderer>(c.at, c.shape);
    r.SetColor(kRed);
    SurfacePtr frame = Draw();
    ASSERT_NE(frame, nullptr);
    // The count belongs to the frame just drawn, so it has to be read before another one. Earlier
    // cases are inactive and do not add to it.
    EXPECT_LE(device->context().trianglesThisFrame(), c.mostTriangles);
    for (const auto& [px, colour] : c.pixels)
      EXPECT_TRUE(Near(PixelOf(frame.get(), px.x, px.y), colour, 4))
          << "(" << px.x << ", " << px.y << ") is " << Describe(PixelOf(frame.get(), px.x, px.y));
    // Keeps this shape out of the next case's picture and out of its triangle count.
    r.gameObject().SetActive(false);
  }
}

// Offscreen, a frame is redrawn only where it differs from the one before; every step must
// come out as the same frame drawn whole on a device that draws every frame whole.
TEST_F(RenderTest, AFramePartlyRedrawnIsTheFrameDrawnWhole) {
  // A second device for the same scenes. It is declared before the system that refers to it, so it
  // is also destroyed after it.
  auto whole = RenderDevice::CreateOffscreen(200, 400);
  ASSERT_NE(whole, nullptr);
  // Set before the first render, so that no reference frame is ever a partial one.
  whole->context().SetPartialRedraw(false);
  RenderSystem wholeSystem(*whole);
  const SpritePtr brick = MakeSprite({Shape::RoundedRect({0.f, 0.f}, {1.f, 1.f}, 0.15f)});
  const SpritePtr ball = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f, Color::White())});
  // The two bricks overlap: this one covers x from -1.7 to -0.3 and the next from -0.9 to 0.5.
  // Only because of that does changing the order in a later step change any pixels.
  auto& left = Add<SpriteRenderer>({-1.f, 2.f}, brick, glm::vec2(1.4f, 1.4f));
  left.SetColor(kRed);
  auto& right = Add<SpriteRenderer>({-0.2f, 2.2f}, brick, glm::vec2(1.4f, 1.4f));
  right.SetColor(kGreen);
  auto& flying = Add<SpriteRenderer>({1.f, -2.f}, ball, glm::vec2(0.3f, 0.3f));
  auto& label = Add<TextRenderer>({0.f, -4.f}, "12", 0.6f);
  // Present from the start but inactive, so that a later step can make it appear without creating
  // anything.
  auto& hidden = Add<ShapeRenderer>({1.5f, 4.f}, Shape::Rect({0.f, 0.f}, {0.5f, 0.5f}));
  hidden.gameObject().SetActive(false);
  // Screen space: a list scrolled under a clip, as a scroll view draws it.
  float scroll = 0.f;
  // The overlay reads scroll through a reference each time it runs, so a step scrolls the list
  // just by setting the variable. The variable must stay alive as long as either system renders.
  system->AddOverlay([&scroll](RenderContext& ctx) {
    ctx.SetClipRect(SDL_Rect{20, 300, 160, 60});
    // Unscrolled, the rows are centred at y 310, 335, 360 and 385, each 20 high. The clip ends at
    // 360, so it cuts the third row in half and hides the fourth. Scrolled by 7, the first row
    // starts at 293 and is cut at the top as well.
    for (int i = 0; i < 4; ++i)
      ctx.FillRoundedRect({100.f, 310.f + 25.f * static_cast<float>(i) - scroll}, {150.f, 20.f}, 6.f, kBlue);
    // The clip is lifted again so that it does not cut what is drawn after the overlay.
    ctx.SetClipRect(std::nullopt);
  });
  // Has to draw exactly what the other overlay draws: any difference between the two would be
  // counted as a redraw error.
  wholeSystem.AddOverlay([&scroll](RenderContext& ctx) {
    ctx.SetClipRect(SDL_Rect{20, 300, 160, 60});
    for (int i = 0; i < 4; ++i)
      ctx.FillRoundedRect({100.f, 310.f + 25.f * static_cast<float>(i) - scroll}, {150.f, 20.f}, 6.f, kBlue);
    ctx.SetClipRect(std::nullopt);
  });

  // An empty whole means either way is accepted. The nothingRedrawn flag is looked at only when
  // the frame was not drawn whole.
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<bool> whole;  // drawn whole rather than in part, where it matters
    bool nothingRedrawn = false;
  };
  const Step steps[] = {
      {"first frame", [] {}, true},
      {"nothing changed", [] {}, false, true},
      {"the ball moved", [&] { flying.transform().SetPosition({1.1f, -1.8f, 0.f}); }, false},
      {"the label counts down", [&] { label.SetText("11"); }, false},
      {"the lower brick on top", [&] { left.sortingOrder = 2; }, false},
      {"a brick went", [&] { right.gameObject().SetActive(false); }, false},
      {"a brick came", [&] { hidden.gameObject().SetActive(true); }, false},
      {"a colour changed", [&] { left.SetColor(kBlue); }, false},
      {"the list scrolled", [&] { scroll = 7.f; }, false},
      {"the background changed", [&] { camera->backgroundColor = kGreen; }, true},
      {"the camera moved", [&] { camera->transform().SetPosition({0.f, 0.4f, -10.f}); }, std::nullopt},
  };
  // The steps build on each other. Each changes the scene the previous one left, because it is the
  // difference from the frame before that is under test; reordering them changes what is covered.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Applied once, before both renders, so that the two devices draw the same state.
    step.change();
    SurfacePtr got = Draw();
    wholeSystem.Render(engine->scenes());
    SurfacePtr want = whole->ReadPixels();
    ASSERT_TRUE(got && want);
    const RenderContext::Redrawn& redrawn = device->context().redrawn();
    // Asks whether an expectation is given, not whether it is true: a step holding false enters
    // here too and demands a partial redraw.
    if (step.whole) {
      EXPECT_EQ(redrawn.whole, *step.whole);
    }
    // Works both ways: an unchanged frame must redraw no rectangle, and a changed one at least
    // one.
    if (!redrawn.whole) {
      EXPECT_EQ(redrawn.rects == 0, step.nothingRedrawn);
    }
    // All four bytes are compared without a tolerance, each surface with its own pitch. The
    // increment runs only for pixels that differ, so it counts them all while the coordinates are
    // stored for the first alone.
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < got->h; ++y)
      for (int x = 0; x < got->w; ++x)
        if (std::memcmp(static_cast<Uint8*>(got->pixels) + y * got->pitch + x * 4,
                        static_cast<Uint8*>(want->pixels) + y * want->pitch + x * 4, 4) != 0 &&
            differing++ == 0)
          firstX = x, firstY = y;
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
  }
}

// The first square covers x from -1 to 1 and the second from -0.5 to 1.5. So x = 0 shows which is
// on top, and x = -0.8 belongs to the first alone.
TEST_F(RenderTest, SortOrderDecidesWhichOverlappingShapeShows) {
  auto& first = Add<ShapeRenderer>({0.f, 0.f}, Shape::Rect({0.f, 0.f}, {2.f, 2.f}));
  first.SetColor(kRed);
  auto& second = Add<ShapeRenderer>({0.5f, 0.f}, Shape::Rect({0.f, 0.f}, {2.f, 2.f}));
  second.SetColor(kGreen);

  auto frame = Draw();
  EXPECT_TRUE(Near(AtWorld(frame.get(), {0.f, 0.f}), kGreen)) << "equal orders: the later one is on top";
  EXPECT_TRUE(Near(AtWorld(frame.get(), {-0.8f, 0.f}), kRed));

  first.sortingOrder = 3;
  frame = Draw();
  EXPECT_TRUE(Near(AtWorld(frame.get(), {0.f, 0.f}), kRed));

  second.sortingOrder = 3;
  frame = Draw();
  EXPECT_TRUE(Near(AtWorld(frame.get(), {0.f, 0.f}), kGreen)) << "a tie again falls back to creation order";

  // The orders are now swapped the other way, so red is back on top of green under the overlay.
  second.sortingOrder = -1;
  first.sortingOrder = 0;
  // A screen-space renderer draws after the whole world whatever its order.
  auto& overlay = Add<ShapeRenderer>({100.f, 200.f}, Shape::Rect({0.f, 0.f}, {10.f, 10.f}));
  // From here on its position and size mean pixels: a 10 pixel square around (100, 200), ending at
  // row 205.
  overlay.space = RenderSpace::Screen;
  overlay.sortingOrder = -100;
  overlay.SetColor(kBlue);
  frame = Draw();
  EXPECT_TRUE(Near(PixelOf(frame.get(), 100, 200), kBlue));
  // Five pixels below the overlay the world shows again, which tells that the overlay is small and
  // that the world was drawn at all.
  EXPECT_TRUE(Near(PixelOf(frame.get(), 100, 210), kRed));
}

// Covers two ways of not drawing, an inactive object and a disabled component, next to one
// renderer that has to appear.
TEST_F(RenderTest, OnlyActiveEnabledRenderersOfBothScenesDraw) {
  auto& hidden = Add<ShapeRenderer>({-1.f, 0.f}, Shape::Rect({0.f, 0.f}, {0.5f, 0.5f}));
  hidden.SetColor(kRed);
  hidden.gameObject().SetActive(false);
  auto& disabled = Add<ShapeRenderer>({0.f, 0.f}, Shape::Rect({0.f, 0.f}, {0.5f, 0.5f}));
  disabled.SetColor(kRed);
  disabled.SetEnabled(false);
  auto& kept = Add<ShapeRenderer>({1.f, 0.f}, Shape::Rect({0.f, 0.f}, {0.5f, 0.5f}));
  kept.SetColor(kGreen);
  // Moves the object out of the scene it was made in, so the green square below can only come from
  // the persistent scene.
  GameObject::DontDestroyOnLoad(&kept.gameObject());

  auto frame = Draw();
  EXPECT_TRUE(Near(AtWorld(frame.get(), {-1.f, 0.f}), kBackground));
  EXPECT_TRUE(Near(AtWorld(frame.get(), {0.f, 0.f}), kBackground));
  EXPECT_TRUE(Near(AtWorld(frame.get(), {1.f, 0.f}), kGreen)) << "the persistent scene draws too";

  // Without any camera the world is not drawn, and the frame is cleared to black.
  camera->SetEnabled(false);
  // The centre pixel was the camera's backdrop in the previous frame, so black here shows that the
  // backdrop went with the camera.
  frame = Draw();
  EXPECT_TRUE(Near(PixelOf(frame.get(), 100, 200), Color::Black()));
}

// The view is 5 units high over 400 pixels. The shape lies 0.5 right of and 0.5 above the camera,
// which is 40 pixels each way: (100 + 40, 200 - 40).
TEST_F(RenderTest, DrawingFollowsTheCameraPositionAndSize) {
  camera->transform().SetPosition({3.f, -2.f, -10.f});
  camera->orthographicSize = 2.5f;  // 80 px per unit
  auto& r = Add<ShapeRenderer>({3.5f, -1.5f}, Shape::Rect({0.f, 0.f}, {0.25f, 0.25f}));
  r.SetColor(kRed);
  auto frame = Draw();
  const glm::vec2 px = camera->WorldToScreenPoint({3.5f, -1.5f, 0.f});
  EXPECT_NEAR(px.x, 140.f, 1e-3f);
  EXPECT_NEAR(px.y, 160.f, 1e-3f);
  EXPECT_TRUE(Near(PixelOf(frame.get(), 140, 160), kRed));
  // The square reaches 10 pixels from its centre, so 14 is outside and 8 is inside.
  EXPECT_TRUE(Near(PixelOf(frame.get(), 140 + 14, 160), kBackground)) << "0.25 units is 20 px wide";
  EXPECT_TRUE(Near(PixelOf(frame.get(), 140 + 8, 160 - 8), kRed));
}

// Screen y grows downwards and unit y upwards, so the screen sprite needs a flip that the world
// one gets from the camera. At 40 pixels around (150, 300) the painted half is rows 280 to 300.
TEST_F(RenderTest, SpritesStayUprightInScreenSpace) {
  // A sprite whose top half is coloured: y up in unit space is up on the screen in both spaces.
  const SpritePtr topHalf = MakeSprite({Shape::Rect({0.f, 0.25f}, {1.f, 0.5f})});
  auto& world = Add<SpriteRenderer>({-1.f, 0.f}, topHalf, glm::vec2(1.f, 1.f));
  world.SetColor(kRed);
  auto& screen = Add<SpriteRenderer>({150.f, 300.f}, topHalf, glm::vec2(40.f, 40.f));
  screen.space = RenderSpace::Screen;
  screen.SetColor(kGreen);
  auto frame = Draw();
  EXPECT_TRUE(Near(AtWorld(frame.get(), {-1.f, 0.25f}), kRed));
  EXPECT_TRUE(Near(AtWorld(frame.get(), {-1.f, -0.25f}), kBackground));
  EXPECT_TRUE(Near(PixelOf(frame.get(), 150, 290), kGreen));
  EXPECT_TRUE(Near(PixelOf(frame.get(), 150, 310), kBackground));
}

TEST_F(RenderTest, AFlashWhitensTheSpriteAndFadesBackToItsColour) {
  // A face over a darker lip, as a brick is drawn: the flash follows both parts.
  const SpritePtr brick = MakeSprite(
      {Shape::Rect({0.f, 0.f}, {1.f, 1.f}, Color{0.5f, 0.5f, 0.5f, 1.f}), Shape::Rect({0.f, 0.25f}, {1.f, 0.5f})});
  // The sprite's own greys are multiplied by this tint: the face, which is white, shows it
  // unchanged, and the lip at 0.5 shows (0.5, 0.25, 0).
  const Color orange{1.f, 0.5f, 0.f, 1.f};
  auto& r = Add<SpriteRenderer>({0.f, 0.f}, brick, glm::vec2(2.f, 2.f));
  r.SetColor(orange);
  // Every call draws a new frame, and none lets time pass, so samples taken one after another
  // belong to the same moment of the flash.
  auto face = [&] { return AtWorld(Draw().get(), {0.f, 0.5f}); };
  auto lip = [&] { return AtWorld(Draw().get(), {0.f, -0.5f}); };
  const Rgba faceBefore = face(), lipBefore = lip();
  EXPECT_TRUE(Near(faceBefore, orange)) << Describe(faceBefore);

  // The arguments are the duration in seconds and the strength at the start.
  r.Flash(0.1f, 0.8f);
  const Rgba faceLit = face(), lipLit = lip();
  // The bound is 217. At the full strength of 0.8, green would go from 127.5 to 229.5, and blue
  // from 0 to 204.
  EXPECT_GE(faceLit.g, 0.5f * 255 + 0.7f * 0.5f * 255) << Describe(faceLit);  // most of the way to white
  EXPECT_GE(faceLit.b, 180) << Describe(faceLit);
  // The lip's green starts near 64 and its own grey is at 128, so a strength of 0.8 gives about
  // 115, a rise of 51. Aiming for plain white instead would not follow the brick's shading.
  EXPECT_GT(lipLit.g, lipBefore.g + 40) << Describe(lipLit);  // towards its own grey
  EXPECT_TRUE(Near(AtWorld(Draw().get(), {0.f, 1.2f}), kBackground)) << "the flash stays inside the sprite";

  Frames(3);  // 0.05 s: fading, eased out
  const Rgba faceHalf = face();
  // Both bounds are needed: the flash must have faded visibly and must not be over yet.
  EXPECT_LT(faceHalf.b, faceLit.b - 40) << Describe(faceHalf);
  EXPECT_GT(faceHalf.b, 10) << Describe(faceHalf);
  // A linear fade would be at 0.4 by now, which is 102 in blue; the easing has to be below that.
  EXPECT_LT(faceHalf.b, 0.8f * 0.5f * 255) << "eased: past half-faded at half time";

  // Seven frames in all are about 0.117 s, past the end of the flash.
  Frames(4);  // past 0.1 s: the colour as it was, and it stays
  // Compared exactly: the amount has to land on zero and not merely come near it.
  EXPECT_EQ(r.flashAmount(), 0.f);
  EXPECT_TRUE(Near(face(), orange, 1)) << Describe(face());
  EXPECT_TRUE(Near(lip(), Color{0.5f, 0.25f, 0.f, 1.f}, 2)) << Describe(lip());

  // A new flash starts over; a faded sprite flashes faded.
  r.Flash(0.1f);
  Frames(3);
  r.Flash(0.1f);
  // The second call replaces what was left of the first flash: the amount is back at the default
  // 0.8, not added to the remainder.
  EXPECT_FLOAT_EQ(r.flashAmount(), 0.8f);
  // The flash is still running here, so an overlay that ignored the sprite's alpha would leave a
  // visible white patch.
  r.SetAlpha(0.f);
  EXPECT_TRUE(Near(face(), kBackground, 1));
}

// --- camera ------------------------------------------------------------------------------------

TEST_F(RenderTest, CameraMapsScreenAndWorldBothWays) {
  // Only the mapping is tested, nothing is drawn, so Screen may differ from the size of the
  // offscreen device.
  Screen::SetSize(540, 1170);
  camera->orthographicSize = 6.3f;
  camera->transform().SetPosition({0.5f, 1.f, -10.f});
  // The width follows from the height and the aspect: 6.3 x 540 / 1170 is about 2.908.
  const float halfW = 6.3f * 540.f / 1170.f;

  const glm::vec3 topLeft = camera->ScreenToWorldPoint(glm::vec2(0.f, 0.f));
  EXPECT_NEAR(topLeft.x, 0.5f - halfW, 1e-4f);
  EXPECT_NEAR(topLeft.y, 1.f + 6.3f, 1e-4f);
  // The result lies in the plane z = 0, although the camera itself is at z = -10.
  EXPECT_EQ(topLeft.z, 0.f);
  const glm::vec3 bottomMiddle = camera->ScreenToWorldPoint(glm::vec2(270.f, 1170.f));
  EXPECT_NEAR(bottomMiddle.x, 0.5f, 1e-4f);
  EXPECT_NEAR(bottomMiddle.y, 1.f - 6.3f, 1e-4f);
  const glm::vec3 centre = camera->ScreenToWorldPoint(glm::vec2(270.f, 585.f));
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.y, 1.f, 1e-4f);
  EXPECT_NEAR(camera->aspect(), 540.f / 1170.f, 1e-6f);

  // Going to the world and back must give the starting pixel. The last point, (-20, 2000), is off
  // the screen on purpose: the mapping must not clamp.
  for (float angle : {0.f, 30.f}) {
    camera->transform().SetLocalRotationZ(angle);
    for (glm::vec2 s :
         {glm::vec2(0.f, 0.f), glm::vec2(540.f, 1170.f), glm::vec2(123.f, 456.f), glm::vec2(-20.f, 2000.f)}) {
      const glm::vec2 back = camera->WorldToScreenPoint(camera->ScreenToWorldPoint(s));
      EXPECT_NEAR(back.x, s.x, 1e-2f) << "angle " << angle;
      EXPECT_NEAR(back.y, s.y, 1e-2f) << "angle " << angle;
    }
  }
  // Turned by 90 degrees, the screen's up is the world's -x.
  camera->transform().SetLocalRotationZ(90.f);
  // The top middle is 6.3 units up from the centre. Up has turned to (-1, 0), so x is 0.5 - 6.3 =
  // -5.8 and y stays 1.
  const glm::vec3 above = camera->ScreenToWorldPoint(glm::vec2(270.f, 0.f));
  EXPECT_NEAR(above.x, 0.5f - 6.3f, 1e-3f);
  EXPECT_NEAR(above.y, 1.f, 1e-3f);
}

// The lookup has to follow each change at once. It skips an inactive object and a disabled
// component alike, gives null when none is left, and goes back to the first camera as soon as that
// is active again.
TEST_F(RenderTest, MainCameraIsTheFirstActiveOne) {
  EXPECT_EQ(Camera::main(), camera);
  auto& second = scene().CreateObject("second").AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), camera);
  camera->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &second);
  second.SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  camera->gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), camera);
}

// --- rich text ---------------------------------------------------------------------------------

RichTextRun TextRun(std::string text, float size = 1.f, std::optional<Color> color = {}, bool bold = false) {
  return RichTextRun{std::move(text), -1, size, color, bold};
}
// An icon run carries no text, and its index is 0 or more.
RichTextRun Icon(int index, float size = 1.f) { return RichTextRun{"", index, size, {}, false}; }

// Parsing has three rules that the table leans on. Open tags nest, so a closing tag returns to the
// value before it. A nested size replaces the outer one instead of multiplying it: 200% within 50%
// gives 2, not 1. Neighbouring text of equal style is joined into one run, which is why closing
// the inner of two bold tags yields "xy" and not two runs.
TEST(RichText, ParsesTagsAndKeepsTheRestAsText) {
  const Color red{1.f, 0.f, 0.f, 1.f};
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502.
  const Color halfGreen{0.f, 1.f, 0.f, 128.f / 255.f};
  struct Case {
    std::string text;
    std::vector<RichTextRun> runs;
  };
  const std::vector<Case> cases = {
      {"<size=75%>x</size>12", {TextRun("x", 0.75f), TextRun("12")}},
      {"120 <sprite=15>", {TextRun("120 "), Icon(15)}},
      {"3<size=60%><sprite=14>", {TextRun("3"), Icon(14, 0.6f)}},
      {"<size=50%>a<size=200%>b</size>c</size>d",
       {TextRun("a", 0.5f), TextRun("b", 2.f), TextRun("c", 0.5f), TextRun("d")}},
      {"<size=12.5%>s", {TextRun("s", 0.125f)}},
      {"<color=#FF0000>red</color> plain", {TextRun("red", 1.f, red), TextRun(" plain")}},
      {"<color=#00FF0080>a", {TextRun("a", 1.f, halfGreen)}},
      {"<b>bold</b> not", {TextRun("bold", 1.f, {}, true), TextRun(" not")}},
      {"<size=50%><color=#FF0000><sprite=2>", {RichTextRun{"", 2, 0.5f, red, false}}},
      // Tags that are not ours, or not well formed, stay as they are.
      {"a<foo>b", {TextRun("a<foo>b")}},
      {"<size=abc>x", {TextRun("<size=abc>x")}},
      {"<size=50>x", {TextRun("<size=50>x")}},
      {"<color=red>x", {TextRun("<color=red>x")}},
      {"<sprite=x><sprite=-1>", {TextRun("<sprite=x><sprite=-1>")}},
      {"1 < 2 and 3 > 2", {TextRun("1 < 2 and 3 > 2")}},
      {"a<<b>c", {TextRun("a<"), TextRun("c", 1.f, {}, true)}},
      {"open <size=50%", {TextRun("open <size=50%")}},
      // A closing tag with nothing open is dropped; one left open lasts to the end.
      {"</size></color></b>x", {TextRun("x")}},
      {"<size=60%>x", {TextRun("x", 0.6f)}},
      {"<b><b>x</b>y</b>z", {TextRun("xy", 1.f, {}, true), TextRun("z")}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto runs = ParseRichText(c.text);
    // Ends the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text << " run " << i;
      EXPECT_EQ(runs[i].sprite, c.runs[i].sprite) << c.text << " run " << i;
      EXPECT_FLOAT_EQ(runs[i].size, c.runs[i].size) << c.text << " run " << i;
      EXPECT_EQ(runs[i].color.has_value(), c.runs[i].color.has_value()) << c.text << " run " << i;
      // Green is enough to tell the two colours used in the table apart, as it is 0 in one and 1
      // in the other.
      if (runs[i].color && c.runs[i].color) {
        EXPECT_NEAR(runs[i].color->g, c.runs[i].color->g, 1e-6f) << c.text;
        EXPECT_NEAR(runs[i].color->a, c.runs[i].color->a, 1e-6f) << c.text;
      }
      EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.text << " run " << i;
    }
  }
}

// --- text drawing ------------------------------------------------------------------------------

// Counts pixels near `c` inside and outside a box (with a one-pixel margin for the fringe).
struct Coverage {
  int inside = 0, outside = 0;
};
// A pixel counts by its centre, hence the added 0.5. The wide default tolerance also takes in
// glyph edges that are nearly the full colour. The text needs a colour that appears nowhere else
// in the frame, or other shapes would count as outside.
Coverage CountColor(SDL_Surface* s, const Rect2& box, const Color& c, int tolerance = 40) {
  Coverage cov;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      if (!Near(PixelOf(s, x, y), c, tolerance)) continue;
      const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      const Rect2 grown{box.min - 1.f, box.max + 1.f};
      (grown.Contains(p) ? cov.inside : cov.outside)++;
    }
  return cov;
}

TEST_F(RenderTest, TextDrawsItsColourInsideItsBox) {
  RenderContext& ctx = device->context();
  // Clears to the given colour. The screen view set after it makes the coordinates and sizes below
  // mean pixels.
  device->BeginFrame(kBackground);
  ctx.SetScreenView();
  // The returned box is where the text was placed, so the pixels can be checked against it.
  const Rect2 box = ctx.DrawText("88", {100.f, 100.f}, 40.f, kRed);
  device->EndFrame();
  auto frame = device->ReadPixels();
  EXPECT_NEAR((box.min.x + box.max.x) * 0.5f, 100.f, 0.5f) << "centred on the anchor";
  EXPECT_NEAR((box.min.y + box.max.y) * 0.5f, 100.f, 0.5f);
  EXPECT_GT(box.size().x, 30.f);
  EXPECT_LT(box.size().x, 70.f);
  const Coverage cov = CountColor(frame.get(), box, kRed);
  EXPECT_GT(cov.inside, 150) << "the glyphs are drawn";
  EXPECT_EQ(cov.outside, 0);

  // A world label through the system: its colour, where the camera puts it.
  auto& label = Add<TextRenderer>({-1.f, 2.f}, "123", 0.5f);
  label.SetColor(kGreen);
  frame = Draw();
  // One unit left of and two above the centre: pixel (60, 120).
  const glm::vec2 centre = camera->WorldToScreenPoint({-1.f, 2.f, 0.f});
  const Rect2 worldBox = ctx.MeasureText("123", centre, 20.f);  // 0.5 units = 20 px
  const Coverage world = CountColor(frame.get(), worldBox, kGreen);
  EXPECT_GT(world.inside, 60);
  EXPECT_EQ(world.outside, 0);
}

// The formula is (lighter + 0.05) / (darker + 0.05) on relative luminance. White on black gives
// 1.05 / 0.05 = 21, and equal colours give 1, the lowest possible value.
TEST(Contrast, RatiosFollowTheWcagFormula) {
  const struct {
    Color a, b;
    float ratio;
  } cases[] = {
      {Color::White(), Color::Black(), 21.f},
      {Color::White(), Color::White(), 1.f},
      {Color::White(), Color{0x77 / 255.f, 0x77 / 255.f, 0x77 / 255.f}, 4.48f},  // the classic grey
      {Color::White(), Color{56 / 255.f, 204 / 255.f, 115 / 255.f}, 2.09f},      // a light green face
      {Color{0.f, 0.f, 1.f}, Color::White(), 8.59f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
    EXPECT_NEAR(ContrastRatio(c.b, c.a), c.ratio, 0.01f) << "either way round";
  }
  // Half-transparent white over black is drawn mid grey.
  const Color over = Color::White().WithAlpha(0.5f).Over(Color::Black());
  // 0.5 x 1 + 0.5 x 0. The result is opaque because the colour underneath is.
  EXPECT_NEAR(over.r, 0.5f, 1e-6f);
  EXPECT_EQ(over.a, 1.f);
}

// A probe hears of each run with its colour, its size, who draws it and where its glyphs go,
// before they are drawn: what it reads there is what lies under them.
TEST_F(RenderTest, AProbeReadsWhatLiesUnderEachRunBeforeItIsDrawn) {
  // Keeps a copy of what each call was told, to be checked once the frame is finished. The source
  // is only compared, never followed or owned.
  struct Heard {
    std::string text;
    const GameObject* source;
    Color color;
    float em;
    bool bold;
    std::vector<SDL_Rect> boxes;
    std::vector<uint32_t> under;
  };
  // Called in the middle of Draw, once for each run, while the frame is only partly painted.
  struct Probe : TextProbe {
    RenderDevice* device = nullptr;
    std::vector<Heard> heard;
    void BeforeRun(RenderContext&, const DrawnTextRun& run) override {
      Heard h{std::string(run.text), run.source, run.color, run.emPixels, run.bold, {}, {}};
      for (const DrawnGlyph& g : run.glyphs) {
        h.boxes.push_back(g.box);
        EXPECT_NE(g.page, nullptr);
      }
      // Reads the target as it is at this point of the frame. A run without glyphs has no first
      // box, so this relies on every run heard here having one.
      device->ReadRect(run.glyphs.front().box, h.under);
      heard.push_back(std::move(h));
    }
  } probe;
  probe.device = device.get();
  auto& backing =
      Add<SpriteRenderer>({0.f, 0.f}, MakeSprite({Shape::Rect({0.f, 0.f}, {1.f, 1.f})}), glm::vec2(4.f, 2.f));
  // At 4 x 2 units it is 160 x 80 pixels, enough to lie under the whole label.
  backing.SetColor(kBlue);
  auto& label = Add<TextRenderer>({0.f, 0.f}, "<b>4</b>2", 0.5f);
  label.SetColor(kRed);
  // Puts the label above the backing, so the backing is already painted when the probe is called.
  label.sortingOrder = 1;
  device->context().SetTextProbe(&probe);
  auto frame = Draw();
  // The probe is a local object, so the context must let go of it before the test ends and must
  // not call it for later frames.
  device->context().SetTextProbe(nullptr);
  ASSERT_EQ(probe.heard.size(), 2u) << "one run per style";
  EXPECT_EQ(probe.heard[0].text, "4");
  EXPECT_TRUE(probe.heard[0].bold);
  EXPECT_FALSE(probe.heard[1].bold);
  for (const Heard& h : probe.heard) {
    // The source names the object that carries the text renderer, not the renderer itself.
    EXPECT_EQ(h.source, &label.gameObject());
    EXPECT_EQ(h.color, kRed);
    EXPECT_NEAR(h.em, 20.f, 0.5f) << "0.5 world units at 40 pixels a unit";
    ASSERT_EQ(h.boxes.size(), 1u);
    ASSERT_FALSE(h.under.empty());
    // Under the glyph, before it was drawn: the blue backing only.
    for (uint32_t px : h.under) {
      // Looks at the bytes in memory order: blue has 0 in the first and 255 in the third. Red
      // already drawn here would not give that pair.
      const auto* c = reinterpret_cast<const uint8_t*>(&px);
      EXPECT_EQ(c[0], 0);
      EXPECT_EQ(c[2], 255);
    }
    // The glyph did go there afterwards.
    const Rect2 box{{static_cast<float>(h.boxes[0].x), static_cast<float>(h.boxes[0].y)},
                    {static_cast<float>(h.boxes[0].x + h.boxes[0].w), static_cast<float>(h.boxes[0].y + h.boxes[0].h)}};
    EXPECT_GT(CountColor(frame.get(), box, kRed).inside, 10);
  }
}

// A text whose size changes from frame to frame is drawn from a size it rested at, or from
// one of a few coarse sizes, and drawn exact again once it keeps its size.
TEST(TextSizes, APassingSizeIsRasterisedAtARestingOrCoarseSize) {
  // Each call of RasterPx stands for one drawn frame, so a list is a sequence in time. In "a
  // slight grow", 33 and the first 35 still use the resting 30; the second 35 in a row counts as
  // kept and is drawn exact.
  const struct {
    const char* what;
    int rest;  // drawn for a while before the sizes below; 0: not drawn before
    std::vector<int> drawn, rasterised;
  } cases[] = {
      {"at rest", 30, {30, 30, 30}, {30, 30, 30}},
      {"a punch", 30, {30, 28, 27, 28, 30, 30}, {30, 30, 30, 30, 30, 30}},
      {"a slight grow", 30, {33, 35, 35, 35}, {30, 30, 35, 35}},
      {"a pop-in from far below its rest", 30, {4, 9, 15, 24, 24}, {4, 11, 30, 30, 24}},
      {"a pop-in, never drawn before", 0, {4, 9, 15, 20, 24, 24}, {4, 9, 16, 22, 32, 24}},
      {"an overshoot's plateau is no rest", 0, {20, 31, 31, 30, 29, 30, 30}, {20, 31, 31, 30, 32, 32, 30}},
      {"a new size kept", 30, {40, 40, 40}, {40, 40, 40}},
      {"large sizes are coarse already", 30, {100, 120, 120}, {100, 120, 120}},
  };
  for (const auto& c : cases) {
    // Fresh for each case, as the memory carries the resting size from one call to the next.
    TextSizeMemory sizes;
    // Twice the number of frames a size needs to count as a resting one. A rest of 0 skips the
    // loop and leaves the memory empty.
    for (int f = 0; f < 2 * TextEngine::kRestFrames && c.rest > 0; ++f) TextEngine::RasterPx(c.rest, sizes);
    std::vector<int> got;
    for (const int px : c.drawn) got.push_back(TextEngine::RasterPx(px, sizes));
    EXPECT_EQ(got, c.rasterised) << c.what;
  }
  // A pop played again meets the same sizes as the first time.
  TextSizeMemory sizes;
  // Plays the pop once and then lets it settle at 30, so the memory it leaves knows that rest.
  // Only the sizes of the pop itself are returned.
  auto pop = [&] {
    std::vector<int> got;
    for (const int px : {6, 12, 20, 28, 33, 34, 32, 31, 30}) got.push_back(TextEngine::RasterPx(px, sizes));
    for (int f = 0; f < 2 * TextEngine::kRestFrames; ++f) TextEngine::RasterPx(30, sizes);
    return got;
  };
  // This result is dropped: the first run starts without any resting size, while the two compared
  // below both start from a rest at 30.
  pop();
  const std::vector<int> second = pop();
  EXPECT_EQ(pop(), second);
}

// A world message popping in meets few sizes, the second time none, and is drawn where its
// scaled box is.
TEST_F(RenderTest, AWorldTextPoppingInMeetsFewSizesAndIsDrawnScaled) {
  auto& message = Add<TextRenderer>({0.f, 0.f}, "Checkpoint!", 1.2f);  // 48 px at rest
  message.bold = true;
  message.SetColor(kGreen);
  Transform& t = message.transform();
  // Draws scales from 1/30 to 1, rests, and then draws once at scale 0, so that the next run
  // begins from nothing again.
  auto popIn = [&] {
    for (int f = 1; f <= 30; ++f) {
      t.SetLocalScale(glm::vec3(static_cast<float>(f) / 30.f));
      Draw();
    }
    for (int f = 0; f <= TextEngine::kRestFrames; ++f) Draw();  // at rest, fading
    t.SetLocalScale(glm::vec3(0.f));
    Draw();
  };
  Draw();
  // Taken after a draw at full size, so the glyphs of the resting size are not charged to the
  // pop-in.
  const size_t before = device->text().cachedGlyphs();
  popIn();
  const size_t first = device->text().cachedGlyphs() - before;
  // Eleven characters at a dozen sizes, not at the thirty it passes through.
  EXPECT_LE(first, 11u * 12u);
  popIn();
  EXPECT_EQ(device->text().cachedGlyphs() - before, first) << "the second pop-in meets no new size";

  // Half way, from the resting size: its pixels lie in the box of the half size.
  t.SetLocalScale(glm::vec3(1.f));
  // Two draws at full size in a row bring the message back to rest before it is halved.
  Draw();
  Draw();
  t.SetLocalScale(glm::vec3(0.5f));
  auto frame = Draw();
  TextOptions o;
  o.bold = true;
  // Half of the 48 pixels at rest, measured around the point where the camera puts the origin.
  const Rect2 half = device->context().MeasureText("Checkpoint!", camera->WorldToScreenPoint({0.f, 0.f, 0.f}), 24.f, o);
  const Coverage cov = CountColor(frame.get(), half, kGreen);
  EXPECT_GT(cov.inside, 100);
  EXPECT_EQ(cov.outside, 0);
}

TEST_F(RenderTest, RichTextShapesTheLayout) {
  RenderContext& ctx = device->context();
  ctx.SetScreenView();
  const float plain = ctx.MeasureText("88", {0.f, 0.f}, 40.f).size().x;
  const float small = ctx.MeasureText("<size=50%>88</size>", {0.f, 0.f}, 40.f).size().x;
  // The tolerance leaves room for glyph widths that do not halve exactly at the smaller size.
  EXPECT_NEAR(small / plain, 0.5f, 0.08f);
  const float literal = ctx.MeasureText("<foo>", {0.f, 0.f}, 20.f).size().x;
  TextOptions raw;
  // With parsing off, the characters of a tag are drawn and take up width like any others.
  raw.richText = false;
  EXPECT_FLOAT_EQ(literal, ctx.MeasureText("<foo>", {0.f, 0.f}, 20.f, raw).size().x);
  EXPECT_GT(ctx.MeasureText("<size=50%>", {0.f, 0.f}, 20.f, raw).size().x, 0.f) << "plain text keeps its tags";
  // Here the tag is taken in and no text is left, so the width is exactly zero.
  EXPECT_EQ(ctx.MeasureText("<size=50%>", {0.f, 0.f}, 20.f).size().x, 0.f);

  // Alignment moves the block relative to the anchor.
  TextOptions left, right;
  // Left puts the anchor on the box's left edge and Right on its right edge, whatever the text's
  // width.
  left.alignment = TextAlignment::Left;
  right.alignment = TextAlignment::Right;
  EXPECT_FLOAT_EQ(ctx.MeasureText("abc", {50.f, 50.f}, 20.f, left).min.x, 50.f);
  EXPECT_FLOAT_EQ(ctx.MeasureText("abc", {50.f, 50.f}, 20.f, right).max.x, 50.f);
  TextOptions top;
  top.verticalAlignment = VerticalAlignment::Top;
  EXPECT_FLOAT_EQ(ctx.MeasureText("abc", {50.f, 50.f}, 20.f, top).min.y, 50.f);

  // A box wraps at spaces; a newline always breaks.
  const std::string sentence = "one two three four five six";
  const Rect2 oneLine = ctx.MeasureText(sentence, {0.f, 0.f}, 20.f);
  TextOptions boxed;
  boxed.boxWidth = 80.f;
  const Rect2 wrapped = ctx.MeasureText(sentence, {0.f, 0.f}, 20.f, boxed);
  // With a box set, the width reported is that of the box, not of the longest line in it.
  EXPECT_FLOAT_EQ(wrapped.size().x, 80.f);
  EXPECT_GT(wrapped.size().y, 2.5f * oneLine.size().y) << "at least three lines";
  EXPECT_NEAR(ctx.MeasureText("a\nb", {0.f, 0.f}, 20.f).size().y, 2.f * ctx.MeasureText("a", {0.f, 0.f}, 20.f).size().y,
              1.f);

  // In world space y points up: a top-aligned label hangs below its anchor.
  ctx.SetView(camera->WorldToScreenMatrix({200.f, 400.f}));
  const Rect2 hanging = ctx.MeasureText("abc", {0.f, 0.f}, 0.5f, top);
  // The top edge stays on the anchor in either view, but with y up the top is max.y, while in the
  // screen view above it was min.y.
  EXPECT_FLOAT_EQ(hanging.max.y, 0.f);
  EXPECT_LT(hanging.min.y, -0.4f);
}

TEST_F(RenderTest, RichTextDrawsColoursAndIcons) {
  // The options hold only a pointer to the atlas, so it must outlive the draws that use them. Only
  // icon 3 is set.
  SpriteAtlas atlas;
  atlas.Set(3, MakeSprite({Shape::Rect({0.f, 0.f}, {1.f, 1.f}, kBlue)}));
  TextOptions opts;
  opts.spriteAtlas = &atlas;
  opts.alignment = TextAlignment::Left;
  RenderContext& ctx = device->context();
  device->BeginFrame(kBackground);
  ctx.SetScreenView();
  const std::string text = "<color=#00FF00>8</color>8<sprite=3><sprite=9>";
  const Rect2 box = ctx.DrawText(text, {10.f, 100.f}, 40.f, kRed, opts);
  device->EndFrame();
  auto frame = device->ReadPixels();

  // The green 8, then the red one, then the blue icon (the missing icon 9 leaves a gap).
  const float digit = ctx.MeasureText("8", {0.f, 0.f}, 40.f).size().x;
  // The box is cut into columns by the width of one digit, as both eights are set at the same size
  // and weight.
  const Rect2 greenBox{box.min, {box.min.x + digit, box.max.y}};
  const Rect2 redBox{{box.min.x + digit, box.min.y}, {box.min.x + 2.f * digit, box.max.y}};
  const Rect2 iconBox{{box.min.x + 2.f * digit, box.min.y}, {box.min.x + 2.f * digit + 40.f, box.max.y}};
  // Two digits and two icons of 40 pixels each: the missing icon keeps its width although nothing
  // is drawn for it.
  EXPECT_NEAR(box.size().x, 2.f * digit + 80.f, 1.5f);
  EXPECT_GT(CountColor(frame.get(), greenBox, kGreen).inside, 60);
  EXPECT_EQ(CountColor(frame.get(), greenBox, kGreen).outside, 0);
  EXPECT_GT(CountColor(frame.get(), redBox, kRed).inside, 60);
  EXPECT_EQ(CountColor(frame.get(), redBox, kRed).outside, 0);
  const Coverage icon = CountColor(frame.get(), iconBox, kBlue, 3);
  // A full square would be 1600 pixels; 36 x 36 = 1296 leaves room for soft edges.
  EXPECT_GT(icon.inside, 36 * 36) << "an icon is one em square";
  EXPECT_EQ(icon.outside, 0);

  // Icons fade with their label.
  device->BeginFrame(kBackground);
  ctx.SetScreenView();
  ctx.DrawText("<sprite=3>", {100.f, 100.f}, 40.f, kRed.WithAlpha(0.f), opts);
  device->EndFrame();
  frame = device->ReadPixels();
  EXPECT_TRUE(Near(PixelOf(frame.get(), 100, 100), kBackground));
}

// Cached objects must keep their address while they are in use, because callers hold references. A
// layout asked for in every frame must survive the ageing that EndFrame does.
TEST_F(RenderTest, LabelsRedrawnEveryFrameReuseTheirLayout) {
  TextEngine& text = device->text();
  TextLayout& a = text.Layout("42", 20, true, false, 0);
  // The glyph is looked up by the face that the layout picked for its first piece.
  const Glyph& four = text.GlyphOf(a.pieces.at(0).face, 20, '4', true);
  ASSERT_NE(text.PageTexture(four.page), nullptr);
  for (int i = 0; i < 100; ++i) {
    TextLayout& again = text.Layout("42", 20, true, false, 0);
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(&text.GlyphOf(again.pieces.at(0).face, 20, '4', true), &four);
    // Stands for the end of a drawn frame. Since the layout is asked for again in each round, it
    // never goes unused long enough to be dropped.
    text.EndFrame();
  }
  text.Layout("43", 20, true, false, 0);
  EXPECT_EQ(text.cachedLayouts(), 2u);
  // Labels nobody draws any more are dropped after a while.
  for (int i = 0; i < 400; ++i) text.EndFrame();
  // Neither text was asked for during the 400 frames, so both are gone. The references taken above
  // must not be used from here on.
  EXPECT_EQ(text.cachedLayouts(), 0u);
  // Sizes are bucketed, so a pulsing label does not make a texture per frame.
  EXPECT_EQ(TextEngine::QuantizePx(20.2f), TextEngine::QuantizePx(19.8f));
  EXPECT_EQ(TextEngine::QuantizePx(101.f), TextEngine::QuantizePx(99.f));
  // Zero stays zero, and sizes beyond the largest are capped instead of rejected.
  EXPECT_EQ(TextEngine::QuantizePx(0.f), 0);
  EXPECT_EQ(TextEngine::QuantizePx(1e9f), TextEngine::kMaxPx);
}

TEST_F(RenderTest, PlainNumbersDrawFromTheAtlasWithoutLayouts) {
  // A board of changing numbers: once the digits are in the atlas, a number never seen before
  // makes no layout and no glyph, and draws where its measure says.
  TextEngine& text = device->text();
  RenderContext& ctx = device->context();
  // Draws all the numbers on top of each other in one frame; only the caches are looked at, not
  // the picture.
  auto frame = [&](int from, int to) {
    device->BeginFrame(kBackground);
    ctx.SetScreenView();
    for (int n = from; n < to; ++n) ctx.DrawText(std::to_string(n), {100.f, 200.f}, 24.f, kRed, TextOptions{});
    device->EndFrame();
  };
  // Zero to nine puts every digit into the atlas before the counts are taken.
  frame(0, 10);
  const size_t glyphs = text.cachedGlyphs(), layouts = text.cachedLayouts();
  EXPECT_EQ(layouts, 0u);
  frame(10, 400);
  EXPECT_EQ(text.cachedGlyphs(), glyphs);
  EXPECT_EQ(text.cachedLayouts(), 0u);

  // Plain and laid-out text agree on their box, and the ink is inside it.
  TextOptions rich;
  const Rect2 plainBox = ctx.MeasureText("1234", {100.f, 200.f}, 24.f, TextOptions{});
  // The empty bold pair adds no text and no style, but its tags send the string through a layout,
  // so both ways measure the same content.
  const Rect2 laidOut = ctx.MeasureText("<b></b>1234", {100.f, 200.f}, 24.f, rich);
  EXPECT_NEAR(plainBox.size().x, laidOut.size().x, 0.01f);
  EXPECT_NEAR(plainBox.size().y, laidOut.size().y, 0.01f);
  device->BeginFrame(kBackground);
  ctx.SetScreenView();
  ctx.DrawText("1234", {100.f, 200.f}, 24.f, kRed, TextOptions{});
  device->EndFrame();
  auto pixels = device->ReadPixels();
  int inside = 0, outside = 0;
  for (int y = 150; y < 250; ++y)
    for (int x = 20; x < 180; ++x) {
      // The tolerance of 60 takes in soft glyph edges too, so a fringe that leaves the box would
      // also be noticed.
      if (!Near(PixelOf(pixels.get(), x, y), kRed, 60)) continue;
      const bool in =
          x >= plainBox.min.x - 1 && x <= plainBox.max.x + 1 && y >= plainBox.min.y - 1 && y <= plainBox.max.y + 1;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, PlainTextMeasuresAsItsLayoutWithoutOne) {
  // One line of one style is measured from its advances; it must come to what its layout says,
  // spaces, the display face and its fallback included, or labels would jump when a tag is added.
  TextEngine& text = device->text();
  // The last text is UTF-8 for an accented capital, letters, an arrow and a digit, which mixes
  // plain and less common characters in one line.
  const char* const texts[] = {"42", " Play ", "Score 1 234", "a  b", "x", "\xc3\x89lan \xe2\x86\x92 9"};
  for (const char* t : texts)
    for (const bool bold : {false, true})
      for (const int px : {13, 30, 58}) {
        // The shortcut is only valid for text that passes this test, so the comparison would mean
        // nothing without it.
        ASSERT_TRUE(TextEngine::IsPlain(t, true, 0)) << t;
        const TextLayout& layout = text.Layout(t, px, false, bold, 0);
        const glm::vec2 size = text.PlainSize(t, px, bold);
        EXPECT_FLOAT_EQ(size.x, layout.width) << t << " bold " << bold << " px " << px;
        EXPECT_FLOAT_EQ(size.y, layout.height) << t << " bold " << bold << " px " << px;
      }

  // A label measures its plain text as it measures the same text through the layout.
  for (const char* t : texts) {
    // The colour tag changes nothing about the size but forces the second label through a layout.
    UILabel plain(t, 27.f), tagged(std::string("<color=#ffffff>") + t + "</color>", 27.f);
    plain.bold = tagged.bold = true;
    EXPECT_FLOAT_EQ(plain.PreferredWidth(), tagged.PreferredWidth()) << t;
    EXPECT_FLOAT_EQ(plain.PreferredHeight(0.f), tagged.PreferredHeight(0.f)) << t;
  }

  // The first digit of a size brings the others: the next number needs no new glyph.
  TextEngine fresh(nullptr);
  fresh.RunWidth(FontFace::Display, 31, "4");
  const size_t glyphs = fresh.cachedGlyphs();
  // One digit was asked for, and at least all ten have to be there.
  EXPECT_GE(glyphs, 10u);
  fresh.RunWidth(FontFace::Display, 31, "1907");
  EXPECT_EQ(fresh.cachedGlyphs(), glyphs);
}

TEST_F(RenderTest, ALayoutInAReusedSlotIsTheSameAsAFreshOne) {
  // Dropped layouts keep their buffers for the next texts; nothing of the old text may show
  // through: pieces, lines and sizes are those a new engine lays out.
  struct Case {
    const char* text;
    int px, box;
    bool rich, bold;
  };
  const std::vector<Case> first = {
      {"<color=#ff0000>one two  three four five six seven eight nine ten</color>", 20, 90, true, false},
      {"<color=#ff0000>red</color> and <sprite=3> <b>bold</b> <size=50%>small</size>", 24, 0, true, false},
      {"a   \n\n   b\tc", 18, 0, true, true},
      {"x", 40, 0, false, false},
  };
  const std::vector<Case> second = {
      {"tiny", 20, 0, true, false},
      {"<sprite=1>", 30, 0, true, false},
      {"   ", 22, 50, true, false},
      {"<color=#00ff00>a b c d e f g h i j k l m n o p</color>", 16, 40, true, true},
      {"<size=75%>x</size>10", 27, 0, true, false},
  };
  // Positions and widths are compared exactly, not approximately, as the same input must give the
  // same numbers. The size check comes first because the loop indexes both lists; when it fails it
  // leaves this lambda only, not the test.
  auto same = [](const TextLayout& a, const TextLayout& b, const char* text) {
    ASSERT_EQ(a.pieces.size(), b.pieces.size()) << text;
    for (size_t i = 0; i < a.pieces.size(); ++i) {
      const TextLayout::Piece &p = a.pieces[i], &q = b.pieces[i];
      EXPECT_EQ(p.text, q.text) << text << " piece " << i;
      EXPECT_EQ(p.sprite, q.sprite) << text << " piece " << i;
      EXPECT_EQ(p.fontPx, q.fontPx) << text << " piece " << i;
      EXPECT_EQ(p.bold, q.bold) << text << " piece " << i;
      EXPECT_EQ(p.face, q.face) << text << " piece " << i;
      EXPECT_EQ(p.color.has_value(), q.color.has_value()) << text << " piece " << i;
      EXPECT_EQ(p.line, q.line) << text << " piece " << i;
      EXPECT_EQ(glm::vec4(p.x, p.y, p.w, p.h), glm::vec4(q.x, q.y, q.w, q.h)) << text << " piece " << i;
    }
    EXPECT_EQ(a.lineWidths, b.lineWidths) << text;
    EXPECT_EQ(glm::vec3(a.width, a.height, a.basePx), glm::vec3(b.width, b.height, b.basePx)) << text;
  };
  TextEngine used(nullptr);
  // The sets alternate: first, second, first. Each round begins once all layouts of the one before
  // have been dropped, so it has to take over their buffers.
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : round % 2 ? second : first) used.Layout(c.text, c.px, c.rich, c.bold, c.box);
    for (int i = 0; i < 400; ++i) used.EndFrame();
    ASSERT_EQ(used.cachedLayouts(), 0u);
  }
  // The second set now sits in slots the first set left, and the first in the second's.
  for (const std::vector<Case>* set : {&second, &first}) {
    for (const Case& c : *set) {
      // A new engine for each text has nothing to reuse, which makes its layout the reference.
      TextEngine fresh(nullptr);
      same(used.Layout(c.text, c.px, c.rich, c.bold, c.box), fresh.Layout(c.text, c.px, c.rich, c.bold, c.box), c.text);
    }
    for (int i = 0; i < 400; ++i) used.EndFrame();
  }
  // A text laid out again while cached is the same object, however the slots moved.
  TextLayout& kept = used.Layout("kept", 20, true, false, 0);
  used.Layout("other", 20, true, false, 0);
  // Adding another text must not move this one, since callers keep references to it.
  EXPECT_EQ(&used.Layout("kept", 20, true, false, 0), &kept);
}

TEST_F(RenderTest, TurnedTextIsSmoothAndStaysInPlace) {
  // Straight stems: upright they fall on whole pixels; turned, their edges cross pixels, which a
  // smooth picture shows as partly covered pixels all along them (a copied texel would not).
  // Measured on a face whose capitals' ink sits centred in its line, so that the ink's centre is
  // the block's (the face is resolved at its first use, which comes below).
  TextEngine::SetFontPaths("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  // The font paths are static, so they would carry over into other tests. The destructor puts them
  // back even when an assertion leaves the test early.
  struct Restore {
    ~Restore() { TextEngine::UseDefaultFontPaths(); }
  } restore;
  RenderContext& ctx = device->context();
  // Adds up brightness and brightness times position; dividing the second by the first gives the
  // centre of the ink.
  struct Ink {
    int partial = 0;
    double sum = 0.0, x = 0.0, y = 0.0;
  };
  auto draw = [&](float degrees) {
    device->BeginFrame(Color::Black());
    ctx.SetScreenView();
    const float a = glm::radians(degrees);
    // glm stores columns first: model[0] is the turned x axis, model[1] the turned y axis, and
    // model[2] moves the anchor to (100, 200).
    glm::mat3 model(1.f);
    model[0][0] = std::cos(a);
    model[0][1] = std::sin(a);
    model[1][0] = -std::sin(a);
    model[1][1] = std::cos(a);
    model[2][0] = 100.f;
    model[2][1] = 200.f;
    ctx.SetModel(model);
    ctx.DrawText("IIII", {0.f, 0.f}, 40.f, Color::White(), TextOptions{});
    device->EndFrame();
    auto pixels = device->ReadPixels();
    Ink ink;
    for (int y = 120; y < 280; ++y)
      for (int x = 0; x < 200; ++x) {
        // White on black makes any one channel a measure of how much of the pixel is covered.
        const int v = PixelOf(pixels.get(), x, y).g;
        // Counts 41 to 214: neither nearly empty nor nearly full.
        if (v > 40 && v < 215) ++ink.partial;
        ink.sum += v;
        ink.x += v * (x + 0.5);
        ink.y += v * (y + 0.5);
      }
    ink.x /= ink.sum;
    ink.y /= ink.sum;
    return ink;
  };
  const Ink upright = draw(0.f);
  // Without any ink the centres would be 0 divided by 0 and the ratio below would mean nothing.
  ASSERT_GT(upright.sum, 0.0);
  for (float degrees : {6.f, -6.f, 30.f, 90.f}) {
    SCOPED_TRACE(degrees);
    const Ink turned = draw(degrees);
    // At 90 degrees the stems lie along the pixel rows again, so there need be no more partly
    // covered pixels than upright.
    if (degrees != 90.f) {
      EXPECT_GT(turned.partial, 2 * upright.partial + 40) << upright.partial;
    }
    // As much ink, turned about the anchor: the block's centre stays on it.
    EXPECT_NEAR(turned.sum / upright.sum, 1.0, 0.08);
    EXPECT_NEAR(turned.x, upright.x, 1.0);
    EXPECT_NEAR(turned.y, upright.y, 1.0);
  }
}

// One missing character decides for the whole text in these cases: with the star in it, even the
// "3" before it has to come from the fallback face.
TEST_F(RenderTest, RunsUseTheirFaceUnlessItLacksACharacter) {
  TextEngine& text = device->text();
  struct Case {
    const char* text;
    bool bold;
    FontFace face;
  };
  const Case cases[] = {
      {"Play", true, FontFace::Display},
      {"Grösse 12", true, FontFace::Display},            // accents are in the display face
      {"3 \xE2\x98\x85", true, FontFace::FallbackBold},  // the star is not
      {"Play", false, FontFace::Regular},
      {"Grösse 12", false, FontFace::Regular},
      {"3 \xE2\x98\x85", false, FontFace::FallbackRegular},  // nor in the text family
  };
  for (const Case& c : cases) {
    TextLayout& layout = text.Layout(c.text, 24, false, c.bold, 0);
    ASSERT_FALSE(layout.pieces.empty()) << c.text;
    for (const auto& piece : layout.pieces) EXPECT_EQ(piece.face, c.face) << c.text;
    EXPECT_NE(text.Font(c.face, 24), nullptr) << c.text;
  }
  // The two bold faces are different fonts, so the display face really is in use.
  EXPECT_NE(text.Font(FontFace::Display, 24), text.Font(FontFace::FallbackBold, 24));
  EXPECT_NE(text.Font(FontFace::Regular, 24), text.Font(FontFace::FallbackRegular, 24));
}

// The shape is 5 x 10 units, exactly the view, so every row shows the gradient. Red falls by 255 /
// 400, about 0.64 of a level a row, and what red loses blue gains.
TEST_F(RenderTest, AGradientBlendsWithoutBandsOrSeams) {
  Add<ShapeRenderer>({0.f, 0.f}, Shape::Gradient({0.f, 0.f}, {5.f, 10.f}, kRed, kBlue));
  SurfacePtr frame = Draw();
  // One above the highest value, so the first row passes the upper check; the lower one then asks
  // for at least 253 there.
  int previousRed = 256;
  for (int y = 2; y < 398; ++y) {
    const Rgba p = PixelOf(frame.get(), 100, y);
    // Red falls steadily from top to bottom: never up, never by more than a couple of levels.
    EXPECT_LE(p.r, previousRed) << "row " << y;
    EXPECT_GE(p.r, previousRed - 3) << "row " << y << " " << Describe(p);
    EXPECT_NEAR(p.r + p.b, 255, 3) << "row " << y << " " << Describe(p);
    previousRed = p.r;
  }
  EXPECT_TRUE(Near(PixelOf(frame.get(), 100, 1), kRed, 4));
  EXPECT_TRUE(Near(PixelOf(frame.get(), 100, 398), kBlue, 4));
}

// --- output ------------------------------------------------------------------------------------

TEST_F(RenderTest, FramesAreWrittenAsPng) {
  // The tick count in the name keeps runs apart from one another's files.
  const auto dir = std::filesystem::temp_directory_path() / ("zuno_render_" + std::to_string(SDL_GetTicks64()));
  std::filesystem::create_directories(dir);
  Add<ShapeRenderer>({0.f, 0.f}, Shape::Rect({0.f, 0.f}, {1.f, 1.f})).SetColor(kRed);
  // The readback is dropped; the device still holds the frame that SavePNG writes.
  Draw();
  const std::string path = (dir / "frame.png").string();
  ASSERT_TRUE(device->SavePNG(path));
  SurfacePtr loaded(IMG_Load(path.c_str()));
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(loaded->w, 200);
  EXPECT_EQ(loaded->h, 400);
  EXPECT_TRUE(Near(PixelOf(loaded.get(), 100, 200), kRed));
  EXPECT_TRUE(Near(PixelOf(loaded.get(), 5, 5), kBackground));

  // The screenshot helper: a narrower picture keeps the game's aspect with bars above and below.
  const std::string shot = (dir / "shot.png").string();
  // The game's shape is 200 to 400, so at 100 pixels wide the picture is 200 high. That leaves
  // bars of 50 rows at the top and bottom of the 300.
  ASSERT_TRUE(RenderSceneToPNG(engine->scenes(), 100, 300, shot));
  SurfacePtr small(IMG_Load(shot.c_str()));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->w, 100);
  EXPECT_EQ(small->h, 300);
  EXPECT_TRUE(Near(PixelOf(small.get(), 50, 10), kBackground)) << "a bar, in the backdrop's colour";
  EXPECT_TRUE(Near(PixelOf(small.get(), 5, 150), kBackground));
  EXPECT_TRUE(Near(PixelOf(small.get(), 50, 150), kRed));

  // Starts listening only now, so the count covers just the failing save below.
  LogCapture log;
  // The folder "missing" was never created: the save must return false and log once, not throw.
  EXPECT_FALSE(device->SavePNG((dir / "missing" / "x.png").string()));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  std::filesystem::remove_all(dir);
}

// --- window ------------------------------------------------------------------------------------

// SDL's dummy video driver gives a real window and renderer without a display.
class WindowTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // SDL reads this hint when its video part starts, so it has to be set before the window is
    // made.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions o;
    o.width = 270;  // half the logical size
    o.height = 585;
    o.hidden = true;
    window = Window::Create(o);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // Creating a window queues events of its own. They are taken out here and the input cleared,
    // so that each test sees just the events it pushes.
    window->PumpEvents();
    Input::Reset();
  }
  // The window goes before the engine is taken down.
  void TearDown() override {
    window.reset();
    EngineTest::TearDown();
  }
  // SDL_PushEvent answers 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on failure, so comparing with 1 catches both of the latter.
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Takes window pixels, which are half the logical ones here. The pressed state is derived from
  // the type so that the two cannot disagree.
  SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window->sdl());
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // Finger positions are fractions of the window from 0 to 1, not pixels.
  SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = SDL_GetWindowID(window->sdl());
    return e;
  }

  std::unique_ptr<Window> window;
};

// The press and release flags last for one frame, so Input::EndFrame has to come between the
// steps; otherwise an earlier press would still count as new.
TEST_F(WindowTest, MouseAndFirstTouchDriveThePointerInLogicalPixels) {
  EXPECT_EQ(Screen::width(), 540);
  EXPECT_EQ(Screen::height(), 1170);
  EXPECT_EQ(window->device().logicalSize(), glm::ivec2(540, 1170));

  Push(Button(SDL_MOUSEBUTTONDOWN, 100, 200));
  window->PumpEvents();
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  EXPECT_NEAR(Input::mousePosition().x, 200.f, 1.f) << "window pixels are scaled to the logical size";
  EXPECT_NEAR(Input::mousePosition().y, 400.f, 1.f);
  Input::EndFrame();
  Push(Button(SDL_MOUSEBUTTONUP, 110, 220));
  window->PumpEvents();
  // After the release the up flag is set and the held state is gone in the same frame.
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_FALSE(Input::GetMouseButton());
  EXPECT_NEAR(Input::mousePosition().x, 220.f, 1.f);
  Input::EndFrame();

  // The first finger is the pointer; a second finger and the mouse echo of a touch are ignored.
  Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  Push(Button(SDL_MOUSEBUTTONDOWN, 135, 146, SDL_TOUCH_MOUSEID));
  Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  window->PumpEvents();
  EXPECT_TRUE(Input::GetMouseButtonDown());
  // 0.5 x 540 = 270 and 0.25 x 1170 = 292.5. Had the second finger taken over, x would be 486.
  EXPECT_NEAR(Input::mousePosition().x, 270.f, 1.f);
  EXPECT_NEAR(Input::mousePosition().y, 292.5f, 1.f);
  Input::EndFrame();
  Push(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
  // Pushed after the other finger's move, but the result does not rest on that order: 0.25 x 540 =
  // 135 and 0.5 x 1170 = 585 come from finger 7 alone.
  Push(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
  window->PumpEvents();
  EXPECT_NEAR(Input::mousePosition().x, 135.f, 1.f);
  EXPECT_NEAR(Input::mousePosition().y, 585.f, 1.f);
  Push(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  window->PumpEvents();
  EXPECT_TRUE(Input::GetMouseButton()) << "lifting the second finger does not release";
  // Lifting the finger that has been the pointer is what ends the press.
  Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  window->PumpEvents();
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_FALSE(Input::GetMouseButton());
}

TEST_F(WindowTest, KeysTextAndClosing) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  key.key.repeat = 1;  // auto-repeat is not a new press
  Push(key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL keeps the text in a fixed array within the event; this one needs three bytes in UTF-8 and
  // the closing zero.
  std::strcpy(text.text.text, "hé");
  Push(text);
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_TRUE(Input::GetKeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(Input::GetKey(SDLK_ESCAPE));
  EXPECT_EQ(Input::inputString(), "hé");
  Input::EndFrame();
  key.type = SDL_KEYUP;
  // The event object is used again, so the repeat mark from above has to be cleared.
  key.key.repeat = 0;
  Push(key);
  window->PumpEvents();
  EXPECT_TRUE(Input::GetKeyUp(SDLK_ESCAPE));
  EXPECT_FALSE(Input::GetKey(SDLK_ESCAPE));
  EXPECT_FALSE(window->closeRequested());

  // The developer panel's filter sees events first and can keep them from the game.
  window->eventFilter = [](const SDL_Event& e) { return e.type == SDL_KEYDOWN; };
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;
  Push(key);
  window->PumpEvents();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_a));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // PumpEvents returns false once closing is asked for, which lets it serve as the condition of a
  // main loop.
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_TRUE(window->closeRequested());
  EXPECT_FALSE(window->PumpEvents()) << "closing stays asked for";
}

TEST_F(WindowTest, F11TogglesFullScreenAndLosingFocusIsReported) {
  int focusLost = 0;
  // The callback counts in a local variable through a reference, so it must not run after this
  // test has returned.
  window->onFocusLost = [&focusLost] { ++focusLost; };
  const bool before = window->fullscreen();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_TRUE(Input::GetKeyDown(SDLK_F11)) << "the game still sees the key";
  EXPECT_NE(window->fullscreen(), before);
  Input::EndFrame();
  key.key.repeat = 1;  // holding it does not flicker
  Push(key);
  window->PumpEvents();
  EXPECT_NE(window->fullscreen(), before);
  key.key.repeat = 0;
  // Counts as a new press although no key-up was sent: the repeat mark is what decides.
  Push(key);
  window->PumpEvents();
  EXPECT_EQ(window->fullscreen(), before);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  // Gaining focus arrives as the same event type, so the kind within it has to be checked before
  // the callback is made.
  Push(focus);
  window->PumpEvents();
  EXPECT_EQ(focusLost, 0);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  window->PumpEvents();
  EXPECT_EQ(focusLost, 1);
}

TEST_F(WindowTest, F11WithoutAWindowManagerCoversTheDisplayAndComesBack) {
  window->fullscreenByWindowManager = false;  // a bare X server: nobody would take the request
  MoveWindow(window->sdl(), 30, 40);
  // Lets the window take note of where it was moved before its placement is read.
  window->PumpEvents();
  const WindowPlacement before = window->placement();
  SDL_Rect display{0, 0, 0, 0};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  // Asks SDL for the real position and size, since the window's own placement is meant to differ
  // from them while it covers the display.
  auto where = [this] {
    WindowPlacement p;
    SDL_GetWindowPosition(window->sdl(), &p.x, &p.y);
    SDL_GetWindowSize(window->sdl(), &p.width, &p.height);
    return p;
  };
  Push(key);
  window->PumpEvents();
  EXPECT_TRUE(window->fullscreen());
  EXPECT_EQ(where(), (WindowPlacement{display.x, display.y, display.w, display.h}));
  // The mask holds the bits of both kinds of SDL full screen, so zero rules out either one.
  EXPECT_EQ(SDL_GetWindowFlags(window->sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << "nothing asked of SDL";
  // If covering the display overwrote this, there would be nothing to come back to on the second
  // press.
  EXPECT_EQ(window->placement(), before) << "the window's own place is kept for next time";
  Push(key);
  window->PumpEvents();
  EXPECT_FALSE(window->fullscreen());
  EXPECT_EQ(where(), before);
}

TEST_F(WindowTest, APictureIsDrawnOnlyWhenItChangesAndNotAtAllWhileHidden) {
  scene().CreateObject("camera").AddComponent<Camera>().backgroundColor = kBackground;
  GameObject& o = scene().CreateObject("rect");
  auto& rect = o.AddComponent<ShapeRenderer>(Shape::Rect({0.f, 0.f}, {1.f, 1.f}));
  rect.SetColor(kRed);
  // The fixture makes its window hidden, and a hidden window is not drawn for.
  SDL_ShowWindow(window->sdl());
  WindowPresenter presenter(*window);
  long drawn = 0;
  // Plays one turn of the main loop and tells whether it drew, by whether the presenter's count
  // went up.
  auto frame = [&] {
    EXPECT_TRUE(presenter.BeginFrame());
    engine->Tick(1.f / 60.f);
    presenter.Present(*engine);
    const bool wasDrawn = presenter.drawnFrames() > drawn;
    drawn = presenter.drawnFrames();
    return wasDrawn;
  };
  const struct {
    const char* name;
    std::function<void()> change;
    bool drawn;
  } steps[] = {
      {"the first picture", [] {}, true},
      {"nothing changed", [] {}, false},
      {"still nothing", [] {}, false},
      {"moved", [&] { o.transform().SetPosition({0.5f, 0.f, 0.f}); }, true},
      {"at rest again", [] {}, false},
      {"another colour", [&] { rect.SetColor(Color::White()); }, true},
      {"uncovered: the system lost the picture",
       [&] {
         // Nothing in the scene changes here. The event alone has to cause a redraw, because the
         // old picture can no longer be relied on.
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         e.window.windowID = SDL_GetWindowID(window->sdl());
         PushEvent(e);
       },
       true},
      {"hidden, and changing: nobody to draw for",
       [&] {
         // The rectangle moves while hidden, so the next visible frame has to catch up with a
         // change that was never drawn.
         SDL_HideWindow(window->sdl());
         o.transform().SetPosition({-0.5f, 0.f, 0.f});
       },
       false},
      {"shown again", [&] { SDL_ShowWindow(window->sdl()); }, true},
      {"and at rest", [] {}, false},
  };
  // The steps follow from one another, and each looks at a single frame.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_EQ(frame(), s.drawn);
  }
  // The first picture, the move, the colour, the uncovering and the showing again.
  EXPECT_EQ(presenter.drawnFrames(), 5);
}

TEST_F(WindowTest, DrawsAndReadsBackTheWindow) {
  auto& cam = scene().CreateObject("camera").AddComponent<Camera>();
  cam.backgroundColor = kBackground;
  RenderSystem system(window->device());
  GameObject& o = scene().CreateObject("rect");
  o.AddComponent<ShapeRenderer>(Shape::Rect({0.f, 0.f}, {1.f, 1.f})).SetColor(kRed);
  system.Render(engine->scenes());
  SurfacePtr frame = window->device().ReadPixels();
  ASSERT_NE(frame, nullptr);
  // The real size of the output, which is not the logical 540 x 1170; the readback comes in these
  // pixels.
  const glm::ivec2 out = window->device().outputSize();
  EXPECT_EQ(frame->w, out.x);
  EXPECT_EQ(frame->h, out.y);
  // For an output 585 rows high this is 0.5.
  EXPECT_NEAR(window->device().pixelScale(), static_cast<float>(out.y) / 1170.f, 0.01f);
  EXPECT_TRUE(Near(PixelOf(frame.get(), out.x / 2, out.y / 2), kRed));
  EXPECT_TRUE(Near(PixelOf(frame.get(), 2, 2), kBackground));
  // Comes after the readback, because SDL treats the back buffer as undefined once it has been
  // presented.
  window->device().Present();
}

}  // namespace
}  // namespace zuno::test

namespace zuno::test {
namespace {

// A font file that is missing or broken falls back to the packaged data folder's fonts/ and the
// system's folders; with none usable, one clear error, and no text at all.
TEST(TextFonts, AMissingOrBrokenFontFallsBackAndNoFontIsOneError) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zuno-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data" / "fonts");
  RuntimeOptions o;
  o.persistentDataPath = dir / "save";
  o.streamingAssetsPath = dir / "data";
  // Has to be built after its options are filled in and before any font is looked up, since the
  // data folder it is given is one of the places searched.
  Runtime runtime(o);
  struct Case {
    std::string regular, bold;
    bool loads;
  };
  { std::ofstream(dir / "DejaVuSans.ttf") << "not a font"; }
  { std::ofstream(dir / "Custom.ttf") << "not a font either"; }
  // Whether a fallback exists depends on the file name: DejaVu is found under the system's folders
  // by its name, while Custom is found in neither place yet.
  const std::vector<Case> cases = {
      {(dir / "DejaVuSans.ttf").string(), (dir / "DejaVuSans-Bold.ttf").string(), true},  // broken: the system's
      {"/nowhere/DejaVuSans.ttf", "/nowhere/DejaVuSans-Bold.ttf", true},                  // missing: the system's
      {(dir / "Custom.ttf").string(), (dir / "CustomBold.ttf").string(), false},          // nothing else to use
  };
  for (const Case& c : cases) {
    // Set before the device is created, because a face is looked up at its first use.
    TextEngine::SetFontPaths(c.regular, c.bold, c.bold);
    LogCapture log;
    {
      auto device = RenderDevice::CreateOffscreen(64, 64);
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->text().fontsLoaded(), c.loads) << c.regular;
      EXPECT_EQ(device->text().Font(true, 20) != nullptr, c.loads) << c.regular;
      // Asks for five more sizes of a face that may have failed: the failure must be reported
      // once, not once per size.
      for (int i = 0; i < 5; ++i) device->text().Font(false, 30 + i);
    }
    // Counted after the device is gone, so anything logged while it closes is included.
    EXPECT_EQ(log.Count(LogLevel::Error), c.loads ? 0u : 1u) << c.regular;
  }
  // The packaged folder serves a face the system does not have.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "data" / "fonts" / "Custom.ttf");
  // The first path still names the broken file; only the copy of the same name in the packaged
  // folder can serve. The bold file is still nowhere, and fontsLoaded has to be true all the same.
  TextEngine::SetFontPaths((dir / "Custom.ttf").string(), (dir / "CustomBold.ttf").string(),
                           (dir / "CustomBold.ttf").string());
  {
    auto device = RenderDevice::CreateOffscreen(64, 64);
    EXPECT_TRUE(device->text().fontsLoaded());
  }
  // Undoes the static paths before their folder is deleted, so that no later test looks for fonts
  // there.
  TextEngine::UseDefaultFontPaths();
  std::filesystem::remove_all(dir);
}

// A face's file is read once, at its first use: later sizes open from the bytes in memory, so
// they open (and measure alike) after the file is gone.
TEST(TextFonts, ASizeOpensFromTheFaceReadAtItsFirstUse) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zuno-font-once-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  RuntimeOptions o;
  o.persistentDataPath = dir / "save";
  o.streamingAssetsPath = dir / "data";
  Runtime runtime(o);
  const std::string custom = (dir / "Custom.ttf").string();
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", custom);
  TextEngine::SetFontPaths(custom, custom, custom);
  LogCapture log;
  {
    // Two separate engines, so that equal widths below come from two independent readings of the
    // file.
    TextEngine engine(nullptr);
    TextEngine reference(nullptr);
    // This first request is what reads the file. It has to happen in both engines before the file
    // is removed.
    ASSERT_NE(engine.Font(false, 20), nullptr);
    ASSERT_NE(reference.Font(false, 20), nullptr);
    std::filesystem::remove(custom);
    // None of these is the size 20 opened above, so each one needs a new font from the bytes in
    // memory.
    for (const int px : {12, 31, 64}) {
      EXPECT_NE(engine.Font(false, px), nullptr) << px;
      EXPECT_NE(reference.Font(false, px), nullptr) << px;
      EXPECT_EQ(engine.RunWidth(FontFace::Regular, px, "Wavy Text 0123"),
                reference.RunWidth(FontFace::Regular, px, "Wavy Text 0123"))
          << px;
      // Two zero widths would be equal too; this makes sure that something was really measured.
      EXPECT_GT(engine.RunWidth(FontFace::Regular, px, "Wavy Text 0123"), static_cast<float>(px)) << px;
    }
    // A face first met once the file is gone has nothing to open.
    EXPECT_EQ(engine.Font(true, 20), nullptr);
  }
  // The one error belongs to the bold face; the sizes opened after the removal must not have
  // logged any.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  TextEngine::UseDefaultFontPaths();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zuno::test
