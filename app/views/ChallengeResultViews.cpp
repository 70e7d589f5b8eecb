/*
 * Builds the two result views of a challenge, win and game over, and registers the popup for
 * running out of tries. Each builder creates its widgets under a panel, stores their addresses in
 * the handlers and wires the clicks back to those handlers. The handlers taken from the context
 * are dereferenced at once and captured by reference, so they must exist before a builder runs and
 * outlive the buttons. The views are made immediately, while the popup's tree is made only when
 * its registered factory is called.
 */
#include <string>

#include "app/Mascot.h"
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIView.h"
#include "game/mascot/ZunoSkins.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/NoMovesPopupHandler.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

constexpr int kStarsPerFlight = 5;  // one icon per star paid for a new score star

}  // namespace

// Fills the win fields of ChallengeHandler and LabelsHandler as it goes. The order matters in one
// place: the score stars must exist before the reward flights, which take their starting points
// from them.
void BuildChallengeWin(ViewContext& c) {
  LabelsHandler& labels = *c.set.labels;
  ChallengeHandler& challenge = *c.set.challenge;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kChallengeWin);
  GameObject& v = view.gameObject();
  Veil(v, Color{0.02f, 0.03f, 0.08f, 0.8f});
  GameObject& panel = Panel(v, "Panel", {0.f, 0.f}, {470.f, 700.f}, pal::Panel);
  Dialog(view, panel);
  labels.lbl_ChallengesWIN_Title = &Text(panel, "Title", kCentre, {0.f, -290.f}, {420.f, 48.f}, 32.f, pal::Muted, true);
  labels.lbl_ChallengesWIN_Completed =
      &Text(panel, "Completed", kCentre, {0.f, -226.f}, {420.f, 70.f}, 52.f, pal::Text, true);

  // The three score stars: dim slots, and the stars that pop and spin into them.
  const float xs[] = {-130.f, 0.f, 130.f};
  // Offsets from the centre grow downwards, so -120 puts the middle star 24 units above its
  // neighbours; it is also larger, 140 against 112.
  const float ys[] = {-96.f, -120.f, -96.f};
  for (int i = 0; i < 3; ++i) {
    Icon(panel, "Star Slot", c.game.starIcon, {xs[i], ys[i]}, i == 1 ? 140.f : 112.f, Color{0.f, 0.f, 0.f, 0.3f});
    UIImage& star = Icon(panel, "Score Star", c.game.starIcon, {xs[i], ys[i]}, i == 1 ? 140.f : 112.f);
    // Zero scale hides the star but leaves its object active, so growing the scale is enough to
    // make it appear over the slot of the same size and place.
    star.transform().SetLocalScale(glm::vec3(0.f));
    // Index 0 is the left star and 2 the right one; the reward flights below use the same index.
    challenge.winUIStars[static_cast<size_t>(i)] = &star.transform();
  }

  // One mascot on the view, cheering on top of the panel (the one on the board steps aside).
  challenge.spineWin = &AddMascotGraphic(Node(v, "Zuno", kCentre, {0.f, -430.f}, {150.f, 150.f}), kZunoHappy);
  ShowsItsOwnMascot(view);
  Box(panel, "Stock Pill", kCentre, {0.f, 10.f}, {220.f, 70.f}, Color{0.f, 0.f, 0.f, 0.3f}, 35.f);
  UILabel& stock = Text(panel, "Star Stock", kCentre, {0.f, 10.f}, {210.f, 70.f}, 40.f, pal::Text, true);
  // One label serves three purposes: its text shows the stock, its transform can be animated, and
  // the same transform is where the flying stars land. Moving the label therefore moves the end of
  // every flight as well.
  challenge.starsLabelText = &stock;
  challenge.starsLabelTransform = &stock.transform();
  challenge.starPathDestination = &stock.transform();

  Button next = MakeButton(panel, ui::kChallengeWinNext, kCentre, {0.f, 132.f}, {360.f, 104.f}, pal::Gold, pal::GoldLip,
                           44.f, pal::Dark);
  next.button->onClick.Subscribe([&challenge] { challenge.GUI_NextChallenge(); });
  // The button carries a flow event name besides its click callback, so a change to what it does
  // has to consider both.
  next.button->eventName = uiflow::geOnPlay;
  challenge.nextChallengeButton = next.button;
  labels.lbl_ChallengesWIN_Next = next.label;
  Button menu = MakeButton(panel, ui::kChallengeWinMenu, kCentre, {0.f, 250.f}, {320.f, 84.f}, pal::Slate,
                           pal::SlateLip, 32.f, pal::Text, art.home);
  menu.button->onClick.Subscribe([&challenge] { challenge.GUI_Home(); });
  menu.button->eventName = uiflow::geOnHome;
  labels.lbl_ChallengesWIN_Menu = menu.label;

  // Three sets of flying stars, one set for each new score star, over everything on the view.
  GameObject& layer = Full(v, "Reward Stars");
  // The flights cross from the score stars to the stock pill, both on the panel, so this layer has
  // to sort above it or the stars would pass behind.
  layer.GetComponent<RectTransform>()->sortOrder = 50;
  for (int s = 0; s < 3; ++s) {
    // The origin is the score star's own transform, not a copied position, so set s starts from
    // star s even if the layout above changes.
    challenge.starPathOrigin[static_cast<size_t>(s)] = challenge.winUIStars[static_cast<size_t>(s)];
    for (int j = 0; j < kStarsPerFlight; ++j) {
      GameObject& star = Node(layer, "Reward Star", kCentre, {0.f, 0.f}, {44.f, 44.f});
      star.AddComponent<UIImage>(c.game.starIcon).keepSquare = true;
      // All fifteen stars, three sets of five, wait at the centre with zero scale and stay unseen
      // until something scales them up.
      star.transform().SetLocalScale(glm::vec3(0.f));
      challenge.starSets[static_cast<size_t>(s)].push_back(&star.AddComponent<LevelBonusStar>());
    }
  }
  // The flights count up from the stock the view opens with.
  view.onShowStarted.Subscribe(
      [&stock] { stock.SetText(FormatText(kStarStockTemplate, PlayerPrefsManager::GetPlayerStarStock())); });
  HideAimWhileShowing(c, view);
}

// Laid out like the win view, but with a way to retry, a way past the challenge through an advert,
// and a way home. It has no star stock and nothing to refresh when shown.
void BuildChallengeGameOver(ViewContext& c) {
  LabelsHandler& labels = *c.set.labels;
  ChallengeHandler& challenge = *c.set.challenge;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kChallengeGameOver);
  GameObject& v = view.gameObject();
  Veil(v, Color{0.02f, 0.03f, 0.08f, 0.8f});
  GameObject& panel = Panel(v, "Panel", {0.f, 0.f}, {470.f, 640.f}, pal::Panel);
  Dialog(view, panel);
  labels.lbl_ChallengesGO_Title = &Text(panel, "Title", kCentre, {0.f, -260.f}, {420.f, 48.f}, 32.f, pal::Muted, true);
  // The mascot hangs on the view, not the panel. At 150 high and centred on -400 it spans -475 to
  // -325, just above the panel's top edge at -320; change the panel's height and this offset must
  // follow.
  challenge.spineGameOver = &AddMascotGraphic(Node(v, "Zuno", kCentre, {0.f, -400.f}, {150.f, 150.f}), kZunoGameOver);
  ShowsItsOwnMascot(view);
  labels.lbl_ChallengesGO_Fail = &Text(panel, "Fail", kCentre, {0.f, -180.f}, {420.f, 100.f}, 72.f, pal::RedText, true);

  Button retry = MakeButton(panel, ui::kChallengeOverRetry, kCentre, {0.f, -40.f}, {360.f, 104.f}, pal::Gold,
                            pal::GoldLip, 44.f, pal::Dark);
  retry.button->onClick.Subscribe([&challenge] { challenge.GUI_Retry(); });
  retry.button->eventName = uiflow::geOnPlay;
  labels.lbl_ChallengesGO_Retry = retry.label;
  Button skip = MakeButton(panel, ui::kChallengeOverSkip, kCentre, {0.f, 80.f}, {320.f, 84.f}, pal::Purple,
                           pal::PurpleLip, 32.f, pal::Text, art.video);
  // Unlike its neighbours, this button gets no event name, so its click is passed on through the
  // handler call alone.
  skip.button->onClick.Subscribe([&challenge] { challenge.GUI_NextChallengeWithAds(); });
  challenge.nextChallengeAdsButton = skip.button;
  labels.lbl_ChallengesGO_Next = skip.label;
  Button menu = MakeButton(panel, ui::kChallengeOverMenu, kCentre, {0.f, 196.f}, {320.f, 84.f}, pal::Slate,
                           pal::SlateLip, 32.f, pal::Text, art.home);
  menu.button->onClick.Subscribe([&challenge] { challenge.GUI_Home(); });
  menu.button->eventName = uiflow::geOnHome;
  labels.lbl_ChallengesGO_Menu = menu.label;
  HideAimWhileShowing(c, view);
}

// The factory captures the art by reference and nothing else from the context, so the art must
// live as long as the registration. Each call builds a complete tree with its own handler and
// popup component.
void RegisterOutOfTriesPopup(ViewContext& c) {
  const UiArt& art = c.art;
  c.flow.RegisterPopup(std::string(uiflow::kOutOfTriesPopup), [&art](Scene& scene) -> GameObject& {
    // The root starts inactive and is returned finished, with every handler field filled in;
    // showing it is left to the caller.
    GameObject& root = scene.CreateInactiveObject(std::string(uiflow::kOutOfTriesPopup));
    root.AddComponent<RectTransform>().Stretch(0.f, 0.f, 0.f, 0.f);
    auto& popup = root.AddComponent<UIPopup>(std::string(uiflow::kOutOfTriesPopup));
    Veil(root);
    GameObject& panel = Panel(root, "Panel", {0.f, 0.f}, {450.f, 520.f}, pal::Panel);
    Dialog(popup, panel);
    auto& handler = root.AddComponent<NoMovesPopupHandler>();
    handler.lbl_title = &Text(panel, "Title", kCentre, {0.f, -190.f}, {400.f, 70.f}, 46.f, pal::Text, true);
    handler.lbl_description = &Text(panel, "Description", kCentre, {0.f, -84.f}, {420.f, 140.f}, 28.f, pal::Muted,
                                    false, TextAlignment::Center, true);
    Button ads = MakeButton(panel, ui::kOutOfTriesAds, kCentre, {0.f, 40.f}, {360.f, 100.f}, pal::Purple,
                            pal::PurpleLip, 36.f, pal::Text, art.video);
    // Set here and not handed to a handler as a label, since a number reads the same in every
    // language.
    ads.label->SetText("+1");
    ads.button->onClick.Subscribe([&handler] { handler.GUI_ShowRewardedAd(); });
    handler.btn_ads = ads.button;
    Button decline = MakeButton(panel, ui::kOutOfTriesDecline, kCentre, {0.f, 166.f}, {300.f, 80.f}, pal::Slate,
                                pal::SlateLip, 40.f, pal::Text);
    // A cross instead of a word, so that there is nothing to translate.
    decline.label->SetText("\u2715");
    decline.button->onClick.Subscribe([&handler, &popup] {
      // The popup is told to close before the handler hears of the refusal. The handler sits on
      // the popup's own root, so the second call relies on that root outliving Close().
      popup.Close();
      handler.GUI_Decline();
    });
    return root;
  });
}

}  // namespace zuno::app::views
