#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "game/presentation/CameraFitter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

constexpr float kEditorSize = 5.f;

class ScreenFitTest : public EngineTest {
 protected:
  static size_t RatioLines(const LogCapture& log) {
    size_t n = 0;
    for (const auto& e : log.Entries())
      if (e.message.rfind("Aspect ratio is ", 0) == 0) ++n;
    return n;
  }
};

TEST_F(ScreenFitTest, KnownRatiosSetTheCameraOthersLeaveIt) {
  struct Case {
    int width, height;
    const char* ratio;
    std::optional<float> size;  // none: the camera keeps its editor size
    const char* logLine;
  };
  const Case cases[] = {
      {1080, 2340, "6:13", 6.3f, "Aspect ratio is 6:13 (Resolution: 1080x2340)"},
      {1125, 2436, "6:13", 6.3f, "Aspect ratio is 6.0036945:13 (Resolution: 1125x2436)"},
      {1080, 2280, "9:19", 6.13f, "Aspect ratio is 9:19 (Resolution: 1080x2280)"},
      {1080, 2400, "9:20", 6.45f, "Aspect ratio is 9:20 (Resolution: 1080x2400)"},
      {1092, 2256, "91:188", 6.0f, "Aspect ratio is 91:188 (Resolution: 1092x2256)"},
      {1284, 2778, "55:119", 6.32f, "Aspect ratio is 55.00216:119 (Resolution: 1284x2778)"},
      {1080, 2220, "18:37", std::nullopt, "Aspect ratio is 18:37 (Resolution: 1080x2220)"},
      {1080, 2160, "1:2", std::nullopt, "Aspect ratio is 1:2 (Resolution: 1080x2160)"},
      {1080, 1920, "9:16", std::nullopt, "Aspect ratio is 9:16 (Resolution: 1080x1920)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(AspectRatio::GetAspectRatioString(c.width, c.height, false), c.ratio);

    Screen::SetSize(c.width, c.height);
    GameObject& cameraObject = scene().CreateObject("Main Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.orthographicSize = kEditorSize;
    GameObject& fitterObject = scene().CreateObject("CameraFitter");
    CameraFitter& fitter = fitterObject.AddComponent<CameraFitter>();
    LogCapture log;
    Frames(1);  // the fitter starts

    EXPECT_FLOAT_EQ(camera.orthographicSize, c.size.value_or(kEditorSize));
    EXPECT_EQ(fitter.mainCamera, c.size ? &camera : nullptr);
    EXPECT_EQ(fitter.ratios.size(), 5u);
    EXPECT_EQ(RatioLines(log), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, c.logLine)) << "expected: " << c.logLine;

    GameObject::Destroy(&cameraObject);
    GameObject::Destroy(&fitterObject);
    Frames(1);
  }
}

TEST_F(ScreenFitTest, FitsOncePerSceneStart) {
  Screen::SetSize(1080, 2340);
  Camera& camera = scene().CreateObject("Main Camera").AddComponent<Camera>();
  camera.orthographicSize = kEditorSize;
  scene().CreateObject("CameraFitter").AddComponent<CameraFitter>();
  LogCapture log;
  Frames(1);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 6.3f);
  Screen::SetSize(1080, 2400);  // a later screen change is not followed
  Frames(30);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 6.3f);
  EXPECT_EQ(RatioLines(log), 1u);
}

TEST_F(ScreenFitTest, ReductionEdges) {
  LogCapture log;
  // Quiet without debug; the float form gives the same pair and prints its numbers alike.
  EXPECT_EQ(AspectRatio::GetAspectRatio(1284, 2778), glm::vec2(55.f, 119.f));
  EXPECT_EQ(RatioLines(log), 0u);
  EXPECT_EQ(AspectRatio::GetAspectRatio(glm::vec2(1284.f, 2778.f), true), glm::vec2(55.f, 119.f));
  EXPECT_TRUE(log.Contains("Aspect ratio is 55.00216:119 (Resolution: 1284x2778)"));
  // The same resolution always gives the same text.
  EXPECT_EQ(AspectRatio::GetAspectRatioString(1125, 2436), AspectRatio::GetAspectRatioString(1125, 2436));
  // A screen without height would never end the search: it answers the resolution itself.
  EXPECT_EQ(AspectRatio::GetAspectRatioString(0, 0), "0:0");
  EXPECT_EQ(AspectRatio::GetAspectRatioString(1080, 0), "1080:0");
  EXPECT_EQ(AspectRatio::GetAspectRatio(glm::vec2(0.f, 0.f)), glm::vec2(0.f, 0.f));

  // A known ratio with no camera in the scene changes nothing and does not fail.
  Screen::SetSize(1080, 2340);
  CameraFitter& fitter = scene().CreateObject("CameraFitter").AddComponent<CameraFitter>();
  Frames(1);
  EXPECT_EQ(fitter.mainCamera, nullptr);
}

using GameScreenFit = GameTest;

TEST_F(GameScreenFit, TheBoardKeepsAMarginAtTheSidesOnEveryScreenOfTheTable) {
  struct Case {
    int width, height;
    float size;
    bool narrow;  // narrower than the board and its margin at the table's size
  };
  // The screens of the table, and a wider one where the board fits anyway.
  const Case cases[] = {{1080, 2340, 6.3f, true},  {1080, 2280, 6.13f, true}, {1080, 2400, 6.45f, true},
                        {1092, 2256, 6.0f, true},  {1284, 2778, 6.32f, true}, {1080, 1920, Layout::kCameraSize, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Boot();
    Screen::SetSize(c.width, c.height);
    Frames(2);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, c.size);  // the table stands as it is
    const glm::vec2 screen{static_cast<float>(c.width), static_cast<float>(c.height)};
    const float left = camera->WorldToScreenPoint({-Layout::kHalfWidth, 0.f, 0.f}, screen).x;
    const float right = camera->WorldToScreenPoint({Layout::kHalfWidth, 0.f, 0.f}, screen).x;
    // The outermost bricks end at the board's edges: a clear gap remains outside them.
    EXPECT_GE(left, 0.01f * screen.x);
    EXPECT_LE(right, 0.99f * screen.x);
    EXPECT_NEAR(left + right, screen.x, 0.01f);
    // Nothing is taken off the height: at least the table's height shows.
    EXPECT_GE(camera->VisibleHalfHeight(screen), c.size);
    const float ppu = camera->PixelsPerUnit(screen);
    EXPECT_LE(ppu, screen.y / (2.f * c.size) + 1e-3f);
    if (c.narrow) {
      // The view widens only as much as the margin needs.
      EXPECT_LE(left, 0.05f * screen.x);
    } else {
      EXPECT_FLOAT_EQ(camera->VisibleHalfHeight(screen), c.size);
    }
  }
}

}  // namespace
}  // namespace zuno::test
