#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/views/Widgets.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UILabel.h"
#include "tests/support/EngineFixture.h"

namespace zuno {
namespace {

class FittedCaption : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(540, 1170);
    GameObject& root = scene().CreateObject("UI");
    root.AddComponent<UICanvas>();
    canvas = &root;
  }
  GameObject* canvas = nullptr;
};

TEST_F(FittedCaption, ACaptionTooWideShrinksInFivePercentStepsToFitAndNoFurtherThanItsFloor) {
  constexpr float kMax = 32.f, kWidth = 200.f;
  UILabel& label =
      app::views::Text(*canvas, "caption", app::views::kCentre, {0.f, 0.f}, {kWidth, 50.f}, kMax, Color::White());
  const struct {
    std::string text;
    bool shrinks;
  } cases[] = {
      {"Play", false},
      {"Collect the stars", true},
      {"Collect the stars to win new skins", true},
      {"A caption far too long for its box to hold at any size a player could read at all", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    label.SetText(c.text);
    Frames(2);
    if (!c.shrinks) {
      EXPECT_FLOAT_EQ(label.fontSize, kMax);
      continue;
    }
    const float scale = label.fontSize / kMax;
    EXPECT_LT(scale, 1.f);
    EXPECT_GE(scale, 0.6f - 1e-5f) << "never below its floor";
    // On a step of 5 % (or at the floor), so that a session rasterises few sizes.
    const float steps = scale * 20.f;
    EXPECT_TRUE(std::abs(steps - std::round(steps)) < 1e-3f || std::abs(scale - 0.6f) < 1e-5f) << scale;
    if (scale > 0.6f + 1e-5f) {
      EXPECT_LE(label.PreferredWidth(), kWidth) << "fits once shrunk";
    }
  }
  // The same text again keeps its size: nothing is measured.
  const float size = label.fontSize;
  Frames(3);
  EXPECT_FLOAT_EQ(label.fontSize, size);
}

}  // namespace
}  // namespace zuno
