/*
 * Checks the translated texts in two ways: that switching the language rewrites the captions, the
 * flag and the stored choice, and that the texts fit on screen in every language. The second check
 * boots once per language with very large numbers, walks through the views and measures each
 * visible label with its own text engine. The measured rectangles are then compared with the
 * label's box, the canvas and the other texts in that view.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/PauseHandler.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

using app::ui::kSettings;

class Language : public ScreensTest {
 protected:
  // Looked up on each call and dereferenced at once, so a scene holding the handler must be loaded
  // first.
  LabelsHandler& Labels() { return *engine().scenes().FindObjectOfType<LabelsHandler>(); }
  const LocalizationManager& Texts() { return *LocalizationManager::Instance; }
};

TEST_F(Language, CyclingFromTheSettingsUpdatesEveryCaptionAndTheFlag) {
  ASSERT_NO_FATAL_FAILURE(BootWith([] { Returning(); }));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(kSettings));
  const std::vector<std::pair<UILabel*, const char*>> table = Labels().Table();
  int bound = 0;
  // A row without a label is a caption that this scene does not have. Only real labels are
  // counted, so that the loops below cannot pass by skipping nearly everything.
  for (const auto& [label, key] : table) bound += label ? 1 : 0;
  ASSERT_GE(bound, 20) << "the captions of every view the scene has";

  // The order in which the button steps through the languages, starting from English and ending
  // there. Each flag is a pointer to a member, read from the live handler after the tap.
  const struct {
    LANGUAGES lang;
    SpritePtr GUI_Handler::*flag;
  } cycle[] = {{LANGUAGES::ES, &GUI_Handler::sprLangES},
               {LANGUAGES::DE, &GUI_Handler::sprLangDE},
               {LANGUAGES::FR, &GUI_Handler::sprLangFR},
               {LANGUAGES::EN, &GUI_Handler::sprLangEN}};
  std::string previousTitle = LabelText(Labels().lbl_Setting_Title);
  for (const auto& step : cycle) {
    SCOPED_TRACE("language " + std::to_string(static_cast<int>(step.lang)));
    ASSERT_TRUE(Tap(app::ui::kSettingsLanguage));
    EXPECT_EQ(Texts().GetLang(), static_cast<int>(step.lang));
    EXPECT_EQ(PlayerPrefsManager::GetLang(), static_cast<int>(step.lang)) << "stored";
    // Compares each label with the table's text for its key, and also rejects the text shown for a
    // missing key, which would otherwise match itself.
    for (const auto& [label, key] : table) {
      if (!label) continue;
      EXPECT_EQ(label->GetText(), Texts().GetText(key)) << key << " on " << label->gameObject().name();
      EXPECT_EQ(label->GetText().find("Key Not Found"), std::string::npos) << key;
    }
    // Compared with the step before and not with English, so a caption that stops updating halfway
    // round is caught.
    EXPECT_NE(LabelText(Labels().lbl_Setting_Title), previousTitle) << "the captions really changed";
    previousTitle = LabelText(Labels().lbl_Setting_Title);
    EXPECT_EQ(Gui().imgLangButton->sprite, Gui().*step.flag);
  }

  // The pause view reads its yes and no when it opens: one language in the whole line.
  ASSERT_TRUE(Tap(app::ui::kSettingsLanguage));  // Spanish
  ASSERT_TRUE(Tap(app::ui::kSettingsBack));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay));
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  EXPECT_EQ(LabelText(PauseHandler::Instance->lbl_continue), "Continuación disponible: Sí");
  EXPECT_EQ(LabelText(PauseHandler::Instance->lbl_checkpoint), "Aún no hay punto de control");
}

// The text a label lays out, in canvas pixels, as the canvas would draw it.
struct TextBox {
  Rect2 box;   // the label's own box
  Rect2 text;  // where its text goes
};

// Lays the text out at a whole pixel size and scales the result back to the label's real font
// size. For a size of 30 laid out at 32, k is 0.9375, and a measured width of 160 becomes 150. The
// scaled extent is then placed in the box according to the label's alignment.
TextBox Measure(const UILabel& label, const UINode& node) {
  // Static, so one engine serves all the labels and languages measured in this run.
  static TextEngine measurer(nullptr);
  const glm::vec2 size = node.box.size();
  const int basePx = TextEngine::QuantizePx(label.fontSize);
  const float k = label.fontSize / static_cast<float>(basePx);
  // The wrapping width has to be in the same units as the layout, so it is divided by k; 0 means
  // that the text does not wrap.
  const int boxPx = label.wrap ? static_cast<int>(std::lround(size.x / k)) : 0;
  const TextLayout& layout = measurer.Layout(label.GetText(), basePx, label.richText, label.bold, boxPx);
  const glm::vec2 extent{layout.width * k, layout.height * k};
  const glm::vec2 min = Apply2D(node.matrix, node.box.min), max = Apply2D(node.matrix, node.box.max);
  TextBox out{{min, max}, {}};
  // Centred unless the alignment says otherwise: in a box from 100 to 300, a text 120 wide goes
  // from 140 to 260.
  float x = (min.x + max.x - extent.x) * 0.5f;
  if (label.alignment == TextAlignment::Left) x = min.x;
  if (label.alignment == TextAlignment::Right) x = max.x - extent.x;
  float y = (min.y + max.y - extent.y) * 0.5f;
  if (label.verticalAlignment == VerticalAlignment::Top) y = min.y;
  if (label.verticalAlignment == VerticalAlignment::Bottom) y = max.y - extent.y;
  out.text = {{x, y}, {x + extent.x, y + extent.y}};
  return out;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool Overlap(const Rect2& a, const Rect2& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(Language, EveryViewKeepsItsTextsInsideTheirBoxesApartInEveryLanguage) {
  for (int lang = 0; lang < Max_Languages; ++lang) {
    SCOPED_TRACE("language " + std::to_string(lang));
    // The preferences are written before the start, so the first view already opens in this
    // language, with a five-digit stock and a four-digit record to make the labels wide.
    ASSERT_NO_FATAL_FAILURE(BootWith([&] {
      Returning();
      PlayerPrefs::SetInt(PlayerPrefsManager::LANGUAGE_KEY, lang);
      PlayerPrefsManager::SetPlayerStarStock(99999);
      PlayerPrefsManager::CheckNewLevelRecord(9999);
    }));
    // Checks the view showing now: every text in its box, on the canvas, and clear of the others.
    auto check = [&](const char* view) {
      SCOPED_TRACE(view);
      Frames(2);
      UICanvas& canvas = *Flow().canvas();
      canvas.UpdateLayout();
      const glm::vec2 screen = canvas.size();
      struct Placed {
        std::string name, text;
        const GameObject* parent;
        Rect2 rect;
      };
      std::vector<Placed> texts;
      int checked = 0;
      for (const UINode& node : canvas.nodes()) {
        const auto* label = node.object->GetComponent<UILabel>();
        // Leaves out labels the player cannot see, which may lie under visible ones without harm.
        if (!label || !label->enabled() || label->GetText().empty() || node.alpha <= 0.f || node.clipped) continue;
        if (label->color().a < 0.5f) continue;  // a drop shadow sits on its text by design
        const TextBox t = Measure(*label, node);
        const std::string name =
            node.object->parent()->name() + "/" + node.object->name() + " \"" + label->GetText() + "\"";
        // One pixel of slack absorbs the rounding of the pixel size and of the wrapping width.
        EXPECT_LE(t.text.size().x, t.box.size().x + 1.f) << name << " is wider than its box";
        EXPECT_LE(t.text.size().y, t.box.size().y + 1.f) << name << " is taller than its box";
        EXPECT_GE(t.text.min.x, 0.f) << name;
        EXPECT_LE(t.text.max.x, screen.x) << name;
        EXPECT_GE(t.text.min.y, 0.f) << name;
        EXPECT_LE(t.text.max.y, screen.y) << name;
        // Only the texts accepted so far are compared, so each pair is tested once: the third text
        // is checked against the first two.
        for (const Placed& other : texts) {
          // The same text drawn again beside it under one parent is an outline by design.
          if (other.parent == node.object->parent() && other.text == label->GetText()) continue;
          EXPECT_FALSE(Overlap(other.rect, t.text)) << name << " overlaps " << other.name;
        }
        texts.push_back({name, label->GetText(), node.object->parent(), t.text});
        ++checked;
      }
      // A view in which no label was found would pass every check above, so at least two must have
      // been measured.
      EXPECT_GE(checked, 2);
    };
    ASSERT_TRUE(ReachView(app::ui::kMenu));
    // The menu is already open, so its texts are rebuilt by hand to show the checkpoint offer.
    PlayerPrefsManager::StoreCheckpoint(120);
    Gui().InitMainMenuUI();
    check(app::ui::kMenu);
    ASSERT_TRUE(Tap(app::ui::kMenuSettings));
    ASSERT_TRUE(ReachView(kSettings));
    check(kSettings);
    ASSERT_TRUE(Tap(app::ui::kSettingsCredits));
    ASSERT_TRUE(ReachView(app::ui::kCredits));
    check(app::ui::kCredits);
    ASSERT_TRUE(Tap(app::ui::kCreditsBack));
    ASSERT_TRUE(ReachView(kSettings));
    ASSERT_TRUE(Tap(app::ui::kSettingsBack));
    ASSERT_TRUE(ReachView(app::ui::kMenu));
    ASSERT_TRUE(Tap(app::ui::kMenuPlay));  // from the checkpoint: level 120
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    ASSERT_TRUE(Settle());
    // Outside a long volley these buttons are hidden, so they are shown by force to have their
    // texts measured too.
    Gui().ShowInteractionButtons();
    Gui().lbl_currentLevel->SetText("999");
    check(app::ui::kGameplay);
    // Starting from the checkpoint cleared it, so it is stored again for the pause view to show a
    // level number.
    PlayerPrefsManager::StoreCheckpoint(120);
    ASSERT_TRUE(Tap(app::ui::kHudPause));
    ASSERT_TRUE(ReachView(app::ui::kPause));
    check(app::ui::kPause);
    ASSERT_TRUE(Tap(app::ui::kPauseResume));
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    // Raises the level far beyond normal play, so that the views after the loss have to fit a long
    // number.
    Builder().currentRow = 1000;
    LoseTheMove();
    ASSERT_TRUE(ReachView(app::ui::kContinue));
    check(app::ui::kContinue);
    ASSERT_TRUE(Tap(app::ui::kContinueClose));
    ASSERT_TRUE(ReachView(app::ui::kResults));
    check(app::ui::kResults);
  }
}

}  // namespace
}  // namespace zuno::test
