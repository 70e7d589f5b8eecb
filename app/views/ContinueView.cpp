/*
 * Builds the dialog that offers to continue a run by watching an advert, by paying stars, or to
 * decline and end it. The three buttons call straight into ContinueHandler, which makes the
 * decisions; nothing here checks stock or price. Labels are handed to the handler, the GUI or the
 * label set to be filled in, and the handler is told each time the dialog starts to show.
 */
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/screens/ContinueHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"

namespace zuno::app::views {

namespace pal = uipalette;

void BuildContinueOffer(ViewContext& c) {
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  ContinueHandler& offer = *c.set.continueOffer;
  const UiArt& art = c.art;
  const GameArt& game = c.game;
  UIView& view = AddView(c.flow, c.canvas, ui::kContinue);
  GameObject& v = view.gameObject();
  Veil(v);
  GameObject& panel = Panel(v, "Panel", {0.f, 0.f}, {460.f, 660.f}, pal::Panel);
  Dialog(view, panel);
  labels.lbl_Continue_Title = &Text(panel, "Title", kCentre, {0.f, -258.f}, {420.f, 80.f}, 54.f, pal::Text, true);
  Box(panel, "Stock Pill", kCentre, {0.f, -176.f}, {190.f, 58.f}, Color{0.f, 0.f, 0.f, 0.3f}, 29.f);
  gui.lbl_starsContinue = &Text(panel, "Stock", kCentre, {0.f, -176.f}, {180.f, 58.f}, 32.f, pal::Text, true);
  // An emblem, not a button: a gold sign sunk into the panel, nothing raised or filled to press.
  Box(panel, "Badge Ring", kCentre, {0.f, -62.f}, {132.f, 132.f}, pal::Gold.WithAlpha(0.35f), 66.f);
  Box(panel, "Badge", kCentre, {0.f, -62.f}, {120.f, 120.f}, pal::Night, 60.f);
  Icon(panel, "Badge Icon", art.recall, {0.f, -62.f}, 72.f, pal::Gold);

  Button ads = MakeButton(panel, ui::kContinueAds, kCentre, {0.f, 62.f}, {390.f, 92.f}, pal::Purple, pal::PurpleLip,
                          30.f, pal::Text, art.video);
  ads.button->onClick.Subscribe([&offer] { offer.GUI_ContinueWithAds(); });
  // The handler gets the button itself as well as its clicks, so it can change the button's state.
  offer.btn_ads = ads.button;
  FollowRewardedAdvert(ads);
  labels.lbl_Continue_Ads = ads.label;

  // Added before the button so that it lies behind it. It is 6 larger each way, which leaves a
  // gold edge of 3 all round, and it is moved up by half the lip.
  Box(panel, "Stars Rim", kCentre, {0.f, 176.f - kLip * 0.5f}, {396.f, 98.f}, pal::Gold, 49.f);
  Button stars = MakeButton(panel, ui::kContinueStars, kCentre, {0.f, 176.f}, {390.f, 92.f}, pal::Night, pal::GoldLip,
                            30.f, pal::Text, game.starIcon);
  // A white tint leaves the star art in its own colours instead of the text colour.
  stars.icon->SetColor(Color::White());
  stars.button->onClick.Subscribe([&offer] { offer.GUI_ContinueWithStars(); });
  // The offer and the label set share this one label, so whichever writes last decides its text.
  offer.stars = stars.label;
  labels.lbl_Continue_Stars = stars.label;

  Button close = MakeButton(panel, ui::kContinueClose, kCentre, {0.f, 276.f}, {260.f, 70.f}, pal::Slate, pal::SlateLip,
                            28.f, pal::Muted);
  close.button->onClick.Subscribe([&offer] { offer.GUI_OnSelectedGameover(); });
  labels.lbl_Continue_Close = close.label;

  view.onShowStarted.Subscribe([&offer] { offer.VIEW_OnEnteredContinue(); });
  HideAimWhileShowing(c, view);
}

}  // namespace zuno::app::views
