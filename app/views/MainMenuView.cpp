/*
 * Builds the main menu: decorative bricks and logo, the navigation buttons, and a pill with the
 * player's record and star stock. Buttons name a flow event, run a callback, or both; captions go
 * to LabelsHandler, and values the game updates go to GUI_Handler. Saved values are read again at
 * each show, so the menu reflects what changed while it was away. CoversTheWorldWhileShown is
 * shared with the settings screen, and stops the camera drawing the world behind a full-screen
 * view.
 */
#include <string>
#include <vector>

#include "app/Mascot.h"
#include "app/Screens.h"
#include "app/SeasonalLights.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/mascot/SpineHandler.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/CreditsHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

// A row of bricks across the top of the menus: the game at a glance.
void BrickRow(GameObject& parent, float y, const std::vector<int>& points, const std::vector<float>& xs,
              float rotation) {
  const Color colours[] = {{1.f, 0.83f, 0.18f, 1.f},
                           {1.f, 0.66f, 0.13f, 1.f},
                           {1.f, 0.5f, 0.16f, 1.f},
                           {0.96f, 0.34f, 0.27f, 1.f},
                           {0.85f, 0.25f, 0.45f, 1.f}};
  // The loop runs over xs, so points needs at least as many entries, and each must be 1 or more
  // because the colour index subtracts one: 1 picks the first colour, 5 the last, and 6 would wrap
  // to the first.
  for (size_t i = 0; i < xs.size(); ++i) {
    UIImage& brick = Box(parent, "Brick", kTopLeft, {xs[i], y}, {82.f, 82.f}, colours[(points[i] - 1) % 5], 14.f);
    // Neighbours tilt opposite ways: a rotation of 6 gives 6, -6, 6, and 0 leaves the row level.
    brick.transform().SetLocalRotationZ(rotation * (i % 2 == 0 ? 1.f : -1.f));
    UILabel& n = Text(brick.gameObject(), "Points", kCentre, {0.f, 0.f}, {82.f, 82.f}, 38.f, pal::Dark, true);
    // The number shown is seven times the colour step, so a 3 reads "21".
    n.SetText(std::to_string(points[i] * 7));
  }
}

// Does nothing when there is no main camera. The flag is a plain switch, not a count, so the last
// call wins when several views use it.
void DrawWorld(bool draw) {
  if (Camera* camera = Camera::main()) camera->drawsWorld = draw;
}

}  // namespace

// The world stops drawing once the view is fully in and starts again before it begins to leave, so
// it is there behind both transitions. Swapping the events would leave an empty background during
// them.
void CoversTheWorldWhileShown(UIView& view) {
  view.onShown.Subscribe([] { DrawWorld(false); });
  view.onHideStarted.Subscribe([] { DrawWorld(true); });
}

void BuildMainMenu(ViewContext& c) {
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  CreditsHandler& credits = *c.set.credits;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kMenu);
  GameObject& v = view.gameObject();
  Backdrop(v, art);
  // Bricks stand 104 apart. The second row is shifted by half a step, 52, and skips the place at
  // 218, which leaves a gap as in a game under way.
  BrickRow(v, 96.f, {1, 2, 3, 4, 5}, {62.f, 166.f, 270.f, 374.f, 478.f}, 0.f);
  BrickRow(v, 196.f, {2, 4, 3}, {114.f, 322.f, 426.f}, 6.f);
  BuildMenuLights(v);
  BuildLogo(v, kCentre, {0.f, -226.f});

  Button play =
      MakeButton(v, ui::kMenuPlay, kCentre, {0.f, 26.f}, {360.f, 112.f}, pal::Gold, pal::GoldLip, 50.f, pal::Dark);
  play.button->onClick.Subscribe([&gui] { gui.GUI_OnMainMenuPlay(); });
  play.button->eventName = uiflow::geOnPlay;
  labels.lbl_Menu_Play = play.label;
  gui.lbl_mm_checkpoint =
      &Text(v, "Checkpoint Offer", kCentre, {0.f, 114.f}, {480.f, 44.f}, 28.f, Color{1.f, 0.9f, 0.62f, 1.f});

  // Challenges, with the number completed of the 120.
  Button challenges = MakeButton(v, ui::kMenuChallenges, kCentre, {0.f, 182.f}, {420.f, 88.f}, pal::Blue, pal::BlueLip,
                                 30.f, pal::Text);
  challenges.button->eventName = uiflow::geOnChallenges;
  // Moves the caption left to make room for the progress pill: it now ends at x 68 (-62 + 130),
  // and the pill starts at 86 (138 - 52).
  challenges.label->GetComponent<RectTransform>()->Place(kCentre, {-62.f, 0.f}, {260.f, 88.f});
  labels.lbl_Menu_Challenges = challenges.label;
  Box(*challenges.root, "Progress Pill", kCentre, {138.f, 0.f}, {104.f, 52.f}, Color{0.f, 0.f, 0.f, 0.25f}, 26.f);
  gui.lbl_mm_challenges =
      &Text(*challenges.root, "Progress", kCentre, {138.f, 0.f}, {96.f, 44.f}, 26.f, pal::Gold, true);

  Button settings = MakeButton(v, ui::kMenuSettings, kCentre, {-162.f, 298.f}, {104.f, 104.f}, pal::Slate,
                               pal::SlateLip, 0.f, pal::Text, art.gear);
  settings.button->eventName = uiflow::geOnSettings;
  labels.lbl_Menu_Settings = &Text(v, "Settings Caption", kCentre, {-162.f, 374.f}, {172.f, 36.f}, 24.f, pal::Muted);
  Button skins = MakeButton(v, ui::kMenuSkins, kCentre, {0.f, 298.f}, {104.f, 104.f}, pal::Purple, pal::PurpleLip);
  // The live figure stands in for an icon, which is why MakeButton gets none here.
  SpineHandler& figure = AddMascotGraphic(Node(skins.face->gameObject(), "Zuno", kCentre, {0.f, 2.f}, {84.f, 84.f}));
  // The button wears the skin the player wears.
  view.onShowStarted.Subscribe([&figure] { ShowSkin(figure, PlayerPrefsManager::GetSelectedSkinIndex()); });
  // The Skins screen can be entered from here and from the results, and its back button raises
  // whatever event this shared slot holds. Each way in must write the slot, or back would lead to
  // the previous caller. The pointer is captured by value, so the callback does not depend on c.
  skins.button->onClick.Subscribe([ret = c.skinsReturn] { *ret = uiflow::geOnBackToMenu; });
  skins.button->eventName = uiflow::geOnSkins;
  labels.lbl_Menu_Skins = &Text(v, "Skins Caption", kCentre, {0.f, 374.f}, {150.f, 36.f}, 24.f, pal::Muted);
  Button about = MakeButton(v, ui::kMenuCredits, kCentre, {162.f, 298.f}, {104.f, 104.f}, pal::Slate, pal::SlateLip,
                            0.f, pal::Text, art.info);
  about.button->eventName = uiflow::geOnCredits;
  labels.lbl_Menu_About = &Text(v, "About Caption", kCentre, {162.f, 374.f}, {172.f, 36.f}, 24.f, pal::Muted);

  // What the player has so far: the best level and the star stock, with Quit beside them.
  Box(v, "Record Pill", kCentre, {-60.f, 452.f}, {320.f, 66.f}, Color{0.f, 0.f, 0.f, 0.28f}, 33.f);
  Icon(v, "Record Crown", art.crown, {-190.f, 450.f}, 40.f, pal::Gold);
  UILabel& record =
      Text(v, "Record", kCentre, {-111.f, 452.f}, {110.f, 50.f}, 34.f, pal::Gold, true, TextAlignment::Left);
  Box(v, "Record Divider", kCentre, {-40.f, 452.f}, {3.f, 38.f}, pal::Muted.WithAlpha(0.35f));
  UILabel& stars =
      Text(v, "Star Stock", kCentre, {30.f, 452.f}, {130.f, 50.f}, 34.f, pal::Text, true, TextAlignment::Center);
  // Runs at every show because both values can change during a run; texts set at build time would
  // go stale.
  view.onShowStarted.Subscribe([&record, &stars] {
    record.SetText(std::to_string(PlayerPrefsManager::GetLevelRecord()));
    stars.SetText(StarStockText(PlayerPrefsManager::GetPlayerStarStock()));
  });
  // Leaves as the window's close button does: the program stops after this frame and saves.
  Button quit = MakeButton(v, ui::kMenuQuit, kCentre, {162.f, 448.f}, {76.f, 72.f}, pal::Slate, pal::SlateLip, 0.f,
                           pal::Text, art.power);
  quit.button->onClick.Subscribe([] { Application::Quit(); });

  gui.lbl_appVersion = &Text(v, "Version", kBottom, {0.f, -18.f}, {300.f, 26.f}, 18.f, pal::Muted);

  view.onShowStarted.Subscribe([&gui] { gui.VIEW_OnShowMainMenu(); });
  // The banner appears after the transition in and goes as the transition out begins, so it is not
  // up while the menu moves.
  view.onShown.Subscribe([&gui] { gui.VIEW_ShowBannerAd(); });
  view.onHideStarted.Subscribe([&gui] { gui.VIEW_HideBannerAd(); });
  HideAimWhileShowing(c, view);
  CoversTheWorldWhileShown(view);

  // Settings also leads to the credits, so this press records that back should return to the menu,
  // then tells the credits handler they are being entered.
  about.button->onClick.Subscribe([&credits, creditsReturn = c.creditsReturn] {
    *creditsReturn = uiflow::geOnBackToMenu;
    credits.GUI_OnEnteredCredits();
  });
}

}  // namespace zuno::app::views
