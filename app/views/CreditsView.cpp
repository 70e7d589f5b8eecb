/*
 * Builds the credits view: one long rich-text label inside a scroll view, with the logo attached
 * to the text so that both move together. The preprocessor and compiler join the text from
 * adjacent string literals, so nothing is assembled at run time. The scroll view is handed to
 * CreditsHandler, and the back button informs that handler before it raises the flow event that
 * leaves the view.
 */
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIView.h"
#include "game/screens/CreditsHandler.h"
#include "game/screens/LabelsHandler.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

// Names only, so the credits read the same in every language.
// clang-format off
#define ZUNO_CREDITS_STAR "<color=#FFCC33><size=130%>\xe2\x98\x85</size></color>"
// The argument must be a string literal, because it is joined to its neighbours by literal
// concatenation. The macro ends with two line breaks, so each licence closes its entry with a
// blank line.
#define ZUNO_CREDITS_LICENCE(x) "<size=80%><color=#AEB8EB>" x "</color></size>\n\n"
// ZUNO_VERSION has to be a string literal too. A hex escape swallows every hex digit after it, so
// the character following one must not be a digit or a letter from a to f; here it is the opening
// of a tag.
const char* kCreditsText =
    // Room for the logo, which scrolls with the text.
    "\n\n\n\n\n\n"
    "<color=#AEB8EB>" ZUNO_VERSION "</color>\n\n"
    ZUNO_CREDITS_STAR "\n\n"
    "<b>Zuno Bricks team</b>\n"
    "<size=80%><color=#AEB8EB>Design, code, art, sound</color></size>\n\n"
    ZUNO_CREDITS_STAR "\n\n"
    "<b>League Spartan</b>\n" ZUNO_CREDITS_LICENCE("SIL Open Font License 1.1")
    "<b>Lato</b>\n" ZUNO_CREDITS_LICENCE("SIL Open Font License 1.1")
    "<b>DejaVu Sans</b>\n" ZUNO_CREDITS_LICENCE("Bitstream Vera licence")
    ZUNO_CREDITS_STAR "\n\n"
    "<b>SDL2</b>\n<size=80%><color=#AEB8EB>SDL2_ttf  SDL2_image  SDL2_mixer</color></size>\n"
    ZUNO_CREDITS_LICENCE("zlib licence")
    "<b>Box2D</b>\n" ZUNO_CREDITS_LICENCE("MIT licence")
    "<b>glm</b>\n" ZUNO_CREDITS_LICENCE("MIT licence")
    "<b>spdlog</b>\n" ZUNO_CREDITS_LICENCE("MIT licence")
    "<b>cereal</b>\n" ZUNO_CREDITS_LICENCE("BSD 3-clause licence")
    "<b>nlohmann/json</b>\n" ZUNO_CREDITS_LICENCE("MIT licence")
    "<b>SQLite</b>\n" ZUNO_CREDITS_LICENCE("public domain")
    "<b>libcurl</b>\n" ZUNO_CREDITS_LICENCE("curl licence (MIT style)")
    "<b>cpp-httplib</b>\n" ZUNO_CREDITS_LICENCE("MIT licence")
    "<b>Dear ImGui</b>\n" ZUNO_CREDITS_LICENCE("MIT licence")
    "<b>stb</b>\n" ZUNO_CREDITS_LICENCE("MIT licence or public domain")
    "<b>GoogleTest</b>\n" ZUNO_CREDITS_LICENCE("BSD 3-clause licence")
    ZUNO_CREDITS_STAR "\n\n"
    "<size=300%><color=#FFCC33>\xe2\x99\xa5</color></size>\n"
    "\n\n\n\n\n\n\n\n";
#undef ZUNO_CREDITS_LICENCE
#undef ZUNO_CREDITS_STAR
// clang-format on

}  // namespace

void BuildCredits(ViewContext& c) {
  LabelsHandler& labels = *c.set.labels;
  CreditsHandler& credits = *c.set.credits;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kCredits);
  GameObject& v = view.gameObject();
  Backdrop(v, art);
  labels.lbl_Credits_Title = &Text(v, "Title", kTop, {0.f, 110.f}, {500.f, 80.f}, 52.f, pal::Text, true);
  // Shares its centre with the viewport below and is slightly larger, 476 by 800 against 460 by
  // 780, which leaves a margin of 8 at the sides and 10 above and below the scrolling text.
  Box(v, "Scroll Panel", kCentre, {0.f, -20.f}, {476.f, 800.f}, pal::Panel.WithAlpha(0.75f), 30.f);
  GameObject& viewport = Node(v, "Scroll", kCentre, {0.f, -20.f}, {460.f, 780.f});
  auto& scroll = viewport.AddComponent<UIScrollView>();
  GameObject& content = viewport.scene().CreateObject("Content", &viewport);
  auto& contentRect = content.AddComponent<RectTransform>();
  // Anchored across the full width and to the top edge, with the pivot on top, so extra height
  // extends downwards.
  contentRect.anchorMin = {0.f, 0.f};
  contentRect.anchorMax = {1.f, 0.f};
  contentRect.pivot = {0.5f, 0.f};
  // The width is relative to the viewport: 460 - 40 leaves 420 for the text. The height of 100 is
  // only a start, as fitHeight below makes the label take its height from the text.
  contentRect.sizeDelta = {-40.f, 100.f};
  contentRect.SetAnchoredPosition({0.f, 0.f});
  auto& body = content.AddComponent<UILabel>(kCreditsText, 30.f);
  body.fitHeight = true;
  body.verticalAlignment = VerticalAlignment::Top;
  body.SetColor(pal::Text);
  // A child of the content, so it scrolls with it; its centre at 112 falls within the blank lines
  // that open the text. Fewer lines there would run the text into the logo.
  BuildLogo(content, kTop, {0.f, 112.f}, 0.72f);
  scroll.content = &contentRect;
  credits.creditsScrollRect = &scroll;
  Button cback = MakeButton(v, ui::kCreditsBack, kBottom, {0.f, -92.f}, {320.f, 96.f}, pal::Slate, pal::SlateLip, 36.f,
                            pal::Text, art.back);
  labels.lbl_Credits_Back = cback.label;
  // The return event is read through creditsReturn at the moment of the click, so a value set
  // after this build still counts. The flow is captured directly and the context is not, so only
  // the flow has to outlive the button.
  cback.button->onClick.Subscribe([&credits, &flow = c.flow, creditsReturn = c.creditsReturn] {
    credits.GUI_OnExitedCredits();
    flow.RaiseEvent(*creditsReturn);
  });
  HideAimWhileShowing(c, view);
  CoversTheWorldWhileShown(view);
}

}  // namespace zuno::app::views
