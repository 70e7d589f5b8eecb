/*
 * Prepares the bonus stars that travel to the HUD's star counter, and wires a LevelBonusChecker
 * with the stars, their start, their end and the counter label. BuildHud has to run first, because
 * lbl_starsGameplay is dereferenced here.
 */
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LevelBonusChecker.h"
#include "game/screens/LevelBonusStar.h"

namespace zuno::app::views {

void BuildLevelBonus(ViewContext& c, GameObject& starTarget) {
  GameObject& layer = Full(c.canvas, "Bonus Stars");
  layer.GetComponent<RectTransform>()->sortOrder = 100;
  GameObject& checkerObject = c.scene.CreateObject("LevelBonusChecker");
  LevelBonusChecker& checker = checkerObject.AddComponent<LevelBonusChecker>();
  for (int i = 0; i < LevelBonusChecker::bonusStars; ++i) {
    GameObject& star = Node(layer, "Bonus Star", kCentre, {0.f, 0.f}, {48.f, 48.f});
    star.AddComponent<UIImage>(c.game.starIcon).keepSquare = true;
    // Zero scale keeps a star active but invisible until something scales it up.
    star.transform().SetLocalScale(glm::vec3(0.f));
    checker.stars.push_back(&star.AddComponent<LevelBonusStar>());
  }
  checker.starPathOrigin = &Node(layer, "Star Origin", kCentre, {0.f, -70.f}, {10.f, 10.f}).transform();
  // What the stars are, above where they start: on the HUD, so that it goes with it (a pause).
  GameObject& hud = starTarget.parent() ? *starTarget.parent() : layer;
  checker.lbl_bonus = &Text(hud, "Bonus Caption", kCentre, {0.f, -130.f}, {460.f, 60.f}, 40.f, uipalette::Gold, true);
  checker.lbl_bonus->fitMaxSize = 40.f;
  // Fully transparent but still gold, so raising the alpha alone reveals it.
  checker.lbl_bonus->SetColor(uipalette::Gold.WithAlpha(0.f));
  checker.starPathDestination = &starTarget.transform();
  checker.starsLabelTransform = &c.set.gui->lbl_starsGameplay->transform();
  checker.starsLabelText = c.set.gui->lbl_starsGameplay;
  c.set.levelBonus = &checker;
}

}  // namespace zuno::app::views
