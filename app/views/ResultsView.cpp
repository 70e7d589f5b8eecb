/*
 * Builds the screen shown at the end of a run: the level reached, the record, the stars of the
 * session, and buttons to double the stars, play again, go home or see the skins. GameOverHandler
 * receives the value labels and the points between which stars fly, while LabelsHandler receives
 * the fixed captions. A pool of bonus stars is created beside the view and shared through c.set,
 * so that other code can reach it too.
 */
#include "app/Mascot.h"
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {

namespace pal = uipalette;

void BuildResults(ViewContext& c) {
  LabelsHandler& labels = *c.set.labels;
  GameOverHandler& results = *c.set.results;
  const UiArt& art = c.art;
  const GameArt& game = c.game;
  UIView& view = AddView(c.flow, c.canvas, ui::kResults);
  GameObject& v = view.gameObject();
  Veil(v, Color{0.02f, 0.03f, 0.08f, 0.8f});
  GameObject& panel = Panel(v, "Panel", {0.f, -16.f}, {470.f, 800.f}, pal::Panel);
  Dialog(view, panel);
  // The run's end is seen on the view itself: the mascot, sad, sits on top of the panel (the one
  // on the board, under the veil, steps aside).
  SpineHandler& zuno = AddMascotGraphic(Node(v, "Zuno", kCentre, {0.f, -478.f}, {150.f, 150.f}), kZunoGameOver);
  ShowsItsOwnMascot(view);
  // The skin is read at each show, since the player can change it between runs, even by way of
  // this screen's own Skins button.
  view.onShowStarted.Subscribe([&zuno] { ShowSkin(zuno, PlayerPrefsManager::GetSelectedSkinIndex()); });
  labels.lbl_GOver_Title = &Text(panel, "Title", kCentre, {0.f, -346.f}, {420.f, 48.f}, 32.f, pal::Muted, true);
  results.lbl_lastLevel = &Text(panel, "Last Level", kCentre, {0.f, -250.f}, {420.f, 142.f}, 120.f, pal::Text, true);
  results.gobRecordCrown = &Icon(panel, "Crown", art.crown, {0.f, -178.f}, 30.f, pal::Gold).gameObject();
  results.lbl_newBest = &Text(panel, "New Best", kCentre, {0.f, -180.f}, {400.f, 36.f}, 28.f, pal::Gold, true);
  results.lbl_newBest->fitMaxSize = 28.f;
  // Caption and value form one centred line: the caption ends at x -5 (-100 + 95) and the value
  // begins at 5 (100 - 95), aligned towards each other.
  labels.lbl_GOver_Record = &Text(panel, "Best Caption", kCentre, {-100.f, -142.f}, {190.f, 40.f}, 28.f, pal::Muted,
                                  false, TextAlignment::Right);
  results.lbl_levelRecord =
      &Text(panel, "Best", kCentre, {100.f, -142.f}, {190.f, 40.f}, 30.f, pal::Gold, true, TextAlignment::Left);
  results.lbl_checkpoint =
      &Text(panel, "Checkpoint", kCentre, {0.f, -96.f}, {430.f, 40.f}, 26.f, Color{1.f, 0.9f, 0.62f, 1.f});
  Box(panel, "Session Pill", kCentre, {0.f, -20.f}, {240.f, 76.f}, Color{0.f, 0.f, 0.f, 0.3f}, 38.f);
  results.lbl_sessionStars = &Text(panel, "Session Stars", kCentre, {0.f, -20.f}, {230.f, 76.f}, 44.f, pal::Text, true);

  Button twice = MakeButton(panel, ui::kResultsDoubleStars, kCentre, {0.f, 76.f}, {260.f, 80.f}, pal::Purple,
                            pal::PurpleLip, 32.f, pal::Text, art.video);
  // The text is set here because this caption does not go through LabelsHandler; "x2" fills the
  // place of the amount in the star stock template.
  twice.label->SetText(FormatText(kStarStockTemplate, "x2"));
  twice.button->onClick.Subscribe([&results] { results.GUI_ShowRewardedAdDoubleStars(); });
  results.btn_gameOverAds = twice.button;
  // The offer is passed as a function rather than a value, so it can be asked again after the
  // build, when the answer for the current run is known.
  FollowRewardedAdvert(twice, [&results] { return results.DoubleStarsOffered(); });

  Button again = MakeButton(panel, ui::kResultsPlay, kCentre, {0.f, 192.f}, {360.f, 108.f}, pal::Gold, pal::GoldLip,
                            46.f, pal::Dark);
  again.button->onClick.Subscribe([&results] { results.GUI_OnPlay(); });
  again.button->eventName = uiflow::geOnPlay;
  labels.lbl_GOver_Play = again.label;
  Button home = MakeButton(panel, ui::kResultsHome, kCentre, {-106.f, 306.f}, {200.f, 84.f}, pal::Slate, pal::SlateLip,
                           30.f, pal::Text, art.home);
  home.button->eventName = uiflow::geOnHome;
  labels.lbl_GOver_Home = home.label;
  Button skins = MakeButton(panel, ui::kResultsSkins, kCentre, {106.f, 306.f}, {200.f, 84.f}, pal::Purple,
                            pal::PurpleLip, 30.f, pal::Text);
  // Overwrites the return slot that the main menu also writes, so that back from the skins leads
  // here and not to the menu.
  skins.button->onClick.Subscribe([ret = c.skinsReturn] { *ret = uiflow::geOnBackToResults; });
  skins.button->eventName = uiflow::geOnSkins;
  labels.lbl_GOver_Skins = skins.label;

  results.gameOverCanvas = &v.transform();
  // The stars set out from the double button and land on the session count, which also serves as
  // the counter's transform below.
  results.starPathOrigin = &twice.root->transform();
  results.starPathDestination = &results.lbl_sessionStars->transform();
  results.starsLabelTransform = &results.lbl_sessionStars->transform();
  GameObject& pool = c.scene.CreateObject("BonusStarsPool");
  auto& starPool = pool.AddComponent<BonusStarsPool>();
  // The factory copies the sprite handle, so it does not depend on c or game, which are only
  // borrowed during the build. It makes each star inactive, so unlike the stars of BuildLevelBonus
  // these need no zero scale to stay unseen before use.
  starPool.SetPrefab([star = game.starIcon](Scene& sc) -> GameObject& {
    GameObject& o = sc.CreateInactiveObject("Bonus Star");
    o.AddComponent<RectTransform>().Place(kCentre, {0.f, 0.f}, {48.f, 48.f});
    o.AddComponent<UIImage>(star).keepSquare = true;
    o.AddComponent<LevelBonusStar>();
    return o;
  });
  results.bonusStarsPool = &starPool;
  c.set.bonusStars = &starPool;
  HideAimWhileShowing(c, view);
}

}  // namespace zuno::app::views
