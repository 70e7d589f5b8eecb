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
  // Frames that are drawn: drawing lays the canvas out, which fits the captions to their boxes.
  void DrawnFrames(int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      canvas->GetComponent<UICanvas>()->UpdateLayout();
    }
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

// A caption fits when its text is set, before any frame and while its view is hidden, so that
// a view's texts are measured when they are set and not in the frame that shows them; a box
// that grows or shrinks later refits it.
TEST_F(FittedCaption, ACaptionFitsWhenItsTextIsSetHiddenOrNotAndRefitsWhenItsBoxChanges) {
  constexpr float kMax = 32.f;
  GameObject& hidden = scene().CreateObject("hidden view", canvas);
  hidden.AddComponent<RectTransform>().Stretch();
  hidden.SetActive(false);
  UILabel& shown =
      app::views::Text(*canvas, "shown", app::views::kCentre, {0.f, 0.f}, {200.f, 50.f}, kMax, Color::White());
  UILabel& waiting =
      app::views::Text(hidden, "waiting", app::views::kCentre, {0.f, 0.f}, {200.f, 50.f}, kMax, Color::White());
  const char* texts[] = {"Play", "Collect the stars to win new skins", "Collect the stars"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    shown.SetText(text);
    Frames(2);
    waiting.SetText(text);
    EXPECT_FLOAT_EQ(waiting.fontSize, shown.fontSize) << "fitted with no frame, hidden";
  }
  EXPECT_LT(waiting.fontSize, kMax);
  // The box widens: the caption grows back to its full size; narrowed, it shrinks again.
  auto& box = *shown.GetComponent<RectTransform>();
  box.sizeDelta.x = 480.f;
  DrawnFrames(2);
  EXPECT_FLOAT_EQ(shown.fontSize, kMax);
  box.sizeDelta.x = 180.f;
  DrawnFrames(2);
  EXPECT_LT(shown.fontSize, waiting.fontSize);
  EXPECT_LE(shown.PreferredWidth(), 180.f);
}

}  // namespace
}  // namespace zuno
