/*
 * Draws the gachapon's capsule from two vector half-discs and builds the view around it. The cup,
 * the figure of the skin won and the dome are nested in one bubble, so they can move as a whole
 * while the dome and the figure still move separately. GachaponHandler is created here, given
 * pointers to all the parts it drives, and published in the context at the end. Each time the view
 * starts to show, the stock, the price and the capsule are brought up to date.
 */
#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "app/Mascot.h"

#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

// Shared by the outlines of both halves and by the question mark, so the three always match.
constexpr Color kCapsuleInk{0.36f, 0.16f, 0.42f, 1.f};

// Points along the capsule's rim from angle a0 to a1 (degrees), on a circle of radius r.
std::vector<glm::vec2> Arc(float a0, float a1, float r, int steps = 12) {
  // Both ends are included, giving steps + 1 points. Arc(0, 180, 0.5, 24) yields 25 points 7.5
  // degrees apart, from (0.5, 0) over (0, 0.5) to (-0.5, 0); a polygon made of them closes along
  // the diameter. steps must be at least 1, as it is the divisor.
  std::vector<glm::vec2> points;
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::radians(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps));
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return points;
}

SpritePtr CapsuleCup() {
  static const SpritePtr cup = [] {
    // The rim is the ink half showing round the coloured one.
    std::vector<Shape> shapes{Shape::Polygon(Arc(180.f, 360.f, 0.5f, 24), kCapsuleInk),
                              Shape::Polygon(Arc(180.f, 360.f, 0.47f, 24), Color{0.93f, 0.36f, 0.55f, 1.f}),
                              Shape::Rect({0.f, 0.f}, {1.f, 0.07f}, kCapsuleInk)};
    return MakeSprite(std::move(shapes), "capsuleCup");
  }();
  return cup;
}

// The upper half, on the same circle and centre as the cup, so the two meet along y = 0 when drawn
// at one place and size. Change the radii in both or the rims no longer line up.
SpritePtr CapsuleDome() {
  static const SpritePtr dome = [] {
    std::vector<Shape> shapes{Shape::Polygon(Arc(0.f, 180.f, 0.5f, 24), kCapsuleInk),
                              Shape::Polygon(Arc(0.f, 180.f, 0.47f, 24), Color{0.80f, 0.90f, 1.f, 1.f}),
                              Shape::Ellipse({-0.2f, 0.26f}, {0.12f, 0.07f}, Color{1.f, 1.f, 1.f, 0.8f})};
    return MakeSprite(std::move(shapes), "capsuleDome");
  }();
  return dome;
}

}  // namespace

void BuildGachapon(ViewContext& c) {
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kGachapon);
  GameObject& v = view.gameObject();
  Backdrop(v, art);

  Button back = MakeButton(v, ui::kGachaponBack, kBottom, {0.f, -86.f}, {300.f, 88.f}, pal::Slate, pal::SlateLip, 34.f,
                           pal::Text, art.back);
  back.button->eventName = uiflow::geOnBack;
  labels.lbl_Gachapon_Back = back.label;
  labels.lbl_Gachapon_Title = &Text(v, "Title", kTop, {0.f, 150.f}, {480.f, 70.f}, 52.f, pal::Gold, true);
  labels.lbl_Gachapon_Desc =
      &Text(v, "Description", kTop, {0.f, 224.f}, {460.f, 80.f}, 28.f, pal::Muted, false, TextAlignment::Center, true);
  Box(v, "Stars Pill", kTopRight, {-96.f, 70.f}, {160.f, 64.f}, Color{0.f, 0.f, 0.f, 0.3f}, 32.f);
  gui.lbl_starsGachapon = &Text(v, "Stars", kTopRight, {-96.f, 70.f}, {150.f, 64.f}, 32.f, pal::Text, true);

  // The handler gets a scene object of its own instead of a place under the view, so the view's
  // active state does not reach it.
  GameObject& machine = c.scene.CreateObject("GachaponHandler");
  auto& gacha = machine.AddComponent<GachaponHandler>();
  // Parented to the view and not to the bubble, so it stays on the ground when the bubble moves.
  // The bubble's box ends at -30 + 125 = 95 and the shadow starts at 132, which makes the capsule
  // seem to float.
  UIImage& shadow = Box(v, "Shadow", kCentre, {0.f, 150.f}, {220.f, 36.f}, Color{0.f, 0.f, 0.f, 0.35f}, 18.f);
  GameObject& bubble = Node(v, "Bubble", kCentre, {0.f, -30.f}, {250.f, 250.f});
  bubble.AddComponent<UIImage>(CapsuleCup()).keepSquare = true;
  // The skin won comes out of the cup, in front of it and behind the dome.
  GameObject& figure = Node(bubble, "Revealed Zuno", kCentre, {0.f, -20.f}, {230.f, 230.f});
  gacha.revealSpine = &AddMascotGraphic(figure, kZunoHappy);
  gacha.revealFigure = &figure.transform();
  // Kept inactive so that nothing shows between the halves before a reveal.
  figure.SetActive(false);
  GameObject& dome = Node(bubble, "Dome", kCentre, {0.f, 0.f}, {250.f, 250.f});
  dome.AddComponent<UIImage>(CapsuleDome()).keepSquare = true;
  // A child of the dome, so the question mark travels with it when the capsule opens.
  UILabel& mark = Text(dome, "Mark", kCentre, {0.f, -40.f}, {120.f, 100.f}, 84.f, kCapsuleInk, true);
  mark.SetText("?");
  gacha.bubbleTransform = &bubble.transform();
  gacha.shadowTransform = &shadow.transform();
  gacha.capsuleTop = &dome.transform();
  gacha.btn_back = back.button;
  gacha.lbl_mark = &mark;

  Button draw =
      MakeButton(v, ui::kGachaponDraw, kCentre, {0.f, 280.f}, {320.f, 112.f}, pal::Gold, pal::GoldLip, 44.f, pal::Dark);
  draw.button->onClick.Subscribe([&gacha] { gacha.GUI_BuyGachapon(); });
  gacha.btn_gachapon = draw.button;
  gacha.lbl_price = draw.label;
  draw.label->fitMaxSize = 44.f;  // "Collection complete!" in every language
  // The handler receives the button's face along with both colours it may take; the affordable one
  // repeats the gold the button was built with.
  gacha.img_button = draw.face;
  gacha.affordableColor = pal::Gold;
  gacha.unaffordableColor = Color{0.45f, 0.45f, 0.52f, 1.f};

  view.onShowStarted.Subscribe([&gui, &gacha] {
    gui.UpdateStarStockLabels();
    gacha.RefreshPrice();
    // A reveal still in progress keeps its open capsule; in any other case the view starts with
    // the capsule closed, whatever state the last visit left.
    if (!gacha.IsRevealing()) gacha.CloseCapsule();
  });
  HideAimWhileShowing(c, view);
  // Published only once every field is filled in, so code that reads this pointer from the set has
  // to run after this builder.
  c.set.gachapon = &gacha;
}

}  // namespace zuno::app::views
