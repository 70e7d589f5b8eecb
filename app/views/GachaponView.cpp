/*
 * Builds the screen where the player buys a draw from the capsule machine. The view supplies a
 * floating capsule, its shadow, a priced button and the star stock, while GachaponHandler gets
 * pointers to them and does the buying and the animation. Stock and price are refreshed whenever
 * the view starts to show, and the handler is published in c.set at the end for other builders to
 * use.
 */
#include <string>

#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/mascot/GachaponHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

// The capsule: a clear dome over a coloured cup, with a band and a shine.
SpritePtr Capsule() {
  // Static, so the sprite is made on the first call and shared afterwards. The coloured disc is
  // drawn whole and the pale polygon then covers its upper half. The polygon's points follow the
  // disc's radius of 0.5 in steps of 22.5 degrees, and the ring drawn last hides its straight
  // edges.
  static const SpritePtr capsule = MakeSprite({
      Shape::Circle({0.f, 0.f}, 0.5f, Color{0.93f, 0.36f, 0.55f, 1.f}),
      Shape::Polygon({{-0.5f, 0.f},
                      {-0.46f, 0.19f},
                      {-0.35f, 0.35f},
                      {-0.19f, 0.46f},
                      {0.f, 0.5f},
                      {0.19f, 0.46f},
                      {0.35f, 0.35f},
                      {0.46f, 0.19f},
                      {0.5f, 0.f}},
                     Color{0.80f, 0.90f, 1.f, 1.f}),
      Shape::Rect({0.f, 0.f}, {1.f, 0.07f}, Color{0.36f, 0.16f, 0.42f, 1.f}),
      Shape::Ellipse({-0.2f, 0.26f}, {0.12f, 0.07f}, Color{1.f, 1.f, 1.f, 0.8f}),
      Shape::Ring({0.f, 0.f}, 0.49f, 0.03f, Color{0.36f, 0.16f, 0.42f, 1.f}),
  });
  return capsule;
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

  // Created in the scene and not under the view, so the handler does not depend on the view's
  // object being active.
  GameObject& machine = c.scene.CreateObject("GachaponHandler");
  auto& gacha = machine.AddComponent<GachaponHandler>();
  // Added before the capsule, so it lies beneath it. The capsule's lower edge is at -30 + 125 = 95
  // and the shadow's top at 132; this gap makes the capsule seem to float.
  UIImage& shadow = Box(v, "Shadow", kCentre, {0.f, 150.f}, {220.f, 36.f}, Color{0.f, 0.f, 0.f, 0.35f}, 18.f);
  GameObject& bubble = Node(v, "Bubble", kCentre, {0.f, -30.f}, {250.f, 250.f});
  bubble.AddComponent<UIImage>(Capsule()).keepSquare = true;
  UILabel& mark =
      Text(bubble, "Mark", kCentre, {0.f, -40.f}, {120.f, 100.f}, 84.f, Color{0.36f, 0.16f, 0.42f, 1.f}, true);
  mark.SetText("?");
  // The question mark is a child of the bubble, so moving or scaling this transform carries it
  // along.
  gacha.bubbleTransform = &bubble.transform();
  gacha.shadowTransform = &shadow.transform();

  Button draw =
      MakeButton(v, ui::kGachaponDraw, kCentre, {0.f, 280.f}, {320.f, 112.f}, pal::Gold, pal::GoldLip, 44.f, pal::Dark);
  draw.button->onClick.Subscribe([&gacha] { gacha.GUI_BuyGachapon(); });
  gacha.btn_gachapon = draw.button;
  gacha.lbl_price = draw.label;
  gacha.img_button = draw.face;
  // Matches the colour the button is built with, so an affordable draw looks the same before and
  // after the first refresh.
  gacha.affordableColor = pal::Gold;
  gacha.unaffordableColor = Color{0.45f, 0.45f, 0.52f, 1.f};

  view.onShowStarted.Subscribe([&gui, &gacha] {
    gui.UpdateStarStockLabels();
    gacha.RefreshPrice();
  });
  HideAimWhileShowing(c, view);
  c.set.gachapon = &gacha;
}

}  // namespace zuno::app::views
