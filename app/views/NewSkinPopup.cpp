/*
 * Defines the popup that celebrates a newly unlocked skin. Nothing is built at startup:
 * RegisterNewSkinPopup gives the flow a factory, which makes a complete popup in the scene it is
 * passed. The popup's show and hide events then drive the sequence: text and skin are set while
 * the buttons are hidden, confetti bursts, the buttons appear, and on hiding both handlers leave
 * their single-instance places.
 */
#include <string>

#include "app/Mascot.h"
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/render/ParticleBurst.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopup.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/NewSkinPopupHandler.h"
#include "game/mascot/ScreenshotHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

constexpr int kConfettiOrder = 900;
// Stops the build if the tutorial's order ever drops to the confetti's or below, which would let
// the confetti cover tutorial text.
static_assert(kConfettiOrder < TutorialManager::kSortingOrder);

// Share: three dots joined by two lines.
SpritePtr ShareIcon() {
  // Built on first use and shared by every popup made afterwards.
  static const SpritePtr icon = MakeSprite(
      {Shape::Line({0.26f, 0.3f}, {-0.26f, 0.f}, 0.09f), Shape::Line({-0.26f, 0.f}, {0.26f, -0.3f}, 0.09f),
       Shape::Circle({0.26f, 0.3f}, 0.16f), Shape::Circle({-0.26f, 0.f}, 0.16f), Shape::Circle({0.26f, -0.3f}, 0.16f)});
  return icon;
}

// Confetti over the popup, in screen pixels.
ParticleBurst& Confetti(GameObject& parent, glm::vec2 at, float angle) {
  GameObject& o = parent.scene().CreateObject("Confetti", &parent);
  o.AddComponent<RectTransform>().Place(kCentre, at, {10.f, 10.f});
  auto& burst = o.AddComponent<ParticleBurst>();
  burst.space = RenderSpace::Screen;
  // Over the popup but under the tutorials' canvas: a tutorial's text is never confettied over.
  burst.sortingOrder = kConfettiOrder;
  burst.count = 40;
  burst.lifetime = 1.4f;
  burst.speedMin = 260.f;
  burst.speedMax = 620.f;
  // Particles spread 0.7 to either side of the angle. The two callers pass -2.1 and -1.05, which
  // lie evenly about minus half pi, so the bursts on the left and right mirror each other.
  burst.angleMin = angle - 0.7f;
  burst.angleMax = angle + 0.7f;
  burst.gravity = 700.f;
  burst.drag = 1.2f;
  burst.sizeStart = 14.f;
  burst.sizeEnd = 6.f;
  burst.spin = true;
  burst.palette = {pal::Gold, pal::Green, pal::Blue, pal::Red, pal::Purple, Color{1.f, 1.f, 1.f, 1.f}};
  return burst;
}

// The root is created inactive and is not activated here, so the components, pointers and
// subscriptions are all in place before the popup goes live.
GameObject& MakeNewSkinPopup(Scene& scene) {
  GameObject& root = scene.CreateInactiveObject(std::string(uiflow::kNewSkinPopup));
  root.AddComponent<RectTransform>().Stretch();
  auto& popup = root.AddComponent<UIPopup>(std::string(uiflow::kNewSkinPopup));
  Veil(root);
  GameObject& panel = Panel(root, "Panel", {0.f, -10.f}, {470.f, 660.f}, pal::Panel);
  Dialog(popup, panel);
  // On the popup's root: a duplicate that removes itself takes the whole popup along.
  auto& handler = root.AddComponent<NewSkinPopupHandler>();
  handler.availableSkins.assign(kZunoSkinNames.begin(), kZunoSkinNames.end());
  handler.lblSkinName = &Text(panel, "Skin Name", kCentre, {0.f, -250.f}, {430.f, 60.f}, 40.f, pal::Gold, true);
  Box(panel, "Halo", kCentre, {0.f, -40.f}, {300.f, 300.f}, Color{1.f, 1.f, 1.f, 0.07f}, 150.f);
  GameObject& figure = Node(panel, "Zuno", kCentre, {0.f, -40.f}, {300.f, 300.f});
  handler.spineHandler = &AddMascotGraphic(figure, kZunoHappy);
  handler.particles = {&Confetti(panel, {-150.f, 60.f}, -2.1f), &Confetti(panel, {150.f, 60.f}, -1.05f)};

  auto& shot = root.AddComponent<ScreenshotHandler>();
  UILabel& toast =
      Text(panel, "Toast", kCentre, {0.f, 380.f}, {500.f, 60.f}, 22.f, pal::Text, false, TextAlignment::Center, true);
  shot.lbl_toast = &toast;
  // The toast stays hidden until it has something to say; ScreenshotHandler holds its label.
  toast.gameObject().SetActive(false);

  Button share = MakeButton(panel, ui::kNewSkinShare, kCentre, {-110.f, 220.f}, {190.f, 88.f}, pal::Blue, pal::BlueLip,
                            0.f, pal::Text, ShareIcon());
  share.button->onClick.Subscribe([&handler] { handler.GUI_TakeScreenshot(); });
  Button close = MakeButton(panel, ui::kNewSkinClose, kCentre, {110.f, 220.f}, {190.f, 88.f}, pal::Gold, pal::GoldLip,
                            30.f, pal::Dark);
  // The handler acts on the press first, while the popup is still open; only then does the popup
  // start to close.
  close.button->onClick.Subscribe([&handler, &popup] {
    handler.GUI_ClosePopup();
    popup.Close();
  });
  // The roots are listed, not the buttons, so hiding them takes face and caption along.
  handler.buttons = {share.root, close.root};
  // The close text is looked up at each show, and the label keeps what it had when there is no
  // LocalizationManager. The label pointer is copied because close is a local that ends with this
  // function. Buttons are hidden here and come back in onShown, so the popup cannot be dismissed
  // by them while it grows.
  popup.onShowStarted.Subscribe([&handler, label = close.label] {
    if (LocalizationManager::Instance)
      label->SetText(LocalizationManager::Instance->GetText(LocalizationManager::UNIVERSAL_CLOSE));
    handler.SetSkin();
    handler.ShowHideButtons(false);
  });
  // A popup on its way out leaves the single-instance places to the next one at once.
  popup.onHideStarted.Subscribe([&handler, &shot] {
    handler.Leave();
    shot.Leave();
  });
  // The confetti bursts as the popup grows into place; the buttons come once it stands.
  popup.AddShowEvent(0.6f, [&handler] { handler.ANIM_OnNewSkinUnlocked(); });
  popup.onShown.Subscribe([&handler] { handler.ShowHideButtons(true); });
  return root;
}

}  // namespace

void RegisterNewSkinPopup(ViewContext& c) {
  c.flow.RegisterPopup(std::string(uiflow::kNewSkinPopup), MakeNewSkinPopup);
}

}  // namespace zuno::app::views
