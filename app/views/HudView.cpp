/*
 * Builds the gameplay HUD: pause, level and star labels along the top, fast-forward and recall at
 * the bottom. The widgets are made here, but their pointers are stored in GUI_Handler and
 * LabelsHandler, which drive them during play. Two small components poll state and adjust colours
 * or visibility, so no game code has to notify them. BuildHud returns the small node that marks
 * where collected stars should land, which BuildLevelBonus takes as its target.
 */
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/balls/BallPool.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {

namespace pal = uipalette;

namespace {

// The best level's caption goes with its value: a challenge, which has no best level, empties
// the value and the caption disappears with it.
// The fast-forward button is lit (gold, dark arrows) while the game runs fast, so its state
// shows at a glance; it changes colours only when the speed does.
class LitWhileFast : public Component {
 public:
  UIImage* face = nullptr;
  UIImage* icon = nullptr;
  void Update() override {
    const bool fast = Time::timeScale() > 1.f;
    // lit_ starts false, so no colour is written until the speed first rises; the button must
    // therefore be built in the normal colours (blue face, text-coloured icon), as BuildHud does.
    if (fast == lit_) return;
    lit_ = fast;
    if (face) face->SetColor(fast ? pal::Gold : pal::Blue);
    if (icon) icon->SetColor(fast ? Color{0.16f, 0.12f, 0.22f, 1.f} : pal::Text);
  }

 private:
  bool lit_ = false;
};

// Lives on the view rather than on the caption, and switches off just the label, so it keeps
// polling while the caption is hidden.
class CaptionFollowsValue : public Component {
 public:
  UILabel* caption = nullptr;
  UILabel* value = nullptr;
  void LateUpdate() override {
    if (caption && value) caption->SetEnabled(!value->GetText().empty());
  }
};

}  // namespace

GameObject& BuildHud(ViewContext& c) {
  // Both handlers must already be in c.set: they are dereferenced unchecked, and the button
  // callbacks keep a reference to gui for as long as the buttons live.
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kGameplay);
  GameObject& v = view.gameObject();
  Button pauseButton = MakeButton(v, ui::kHudPause, kTopLeft, {58.f, 54.f}, {76.f, 72.f}, pal::Slate, pal::SlateLip,
                                  0.f, pal::Text, art.pause);
  pauseButton.button->onClick.Subscribe([&gui] { gui.GUI_OnPause(); });
  pauseButton.button->eventName = uiflow::geOnPause;
  gui.btnPause = pauseButton.button;

  gui.lbl_currentLevel = &Text(v, "Level", kTop, {0.f, 44.f}, {190.f, 70.f}, 58.f, pal::Text, true);
  labels.lbl_Game_Best =
      &Text(v, "Best Caption", kTop, {-84.f, 94.f}, {160.f, 30.f}, 22.f, pal::Muted, false, TextAlignment::Right);
  gui.lbl_bestCaption = labels.lbl_Game_Best;
  gui.newBestColour = pal::Gold;
  // Caption and value meet at the middle: the right-aligned caption ends at x -4 (-84 + 80) and
  // the left-aligned value starts at 6 (86 - 80). The star goals below are centred on the same
  // row, so they would overlap the pair if both held text.
  gui.lbl_levelRecord = &Text(v, "Best", kTop, {86.f, 94.f}, {160.f, 30.f}, 22.f, pal::Gold, true, TextAlignment::Left);
  gui.lbl_starGoals = &Text(v, "Star Goals", kTop, {0.f, 94.f}, {470.f, 32.f}, 22.f, pal::Gold, true);
  auto& follow = v.AddComponent<CaptionFollowsValue>();
  follow.caption = labels.lbl_Game_Best;
  follow.value = gui.lbl_levelRecord;

  Box(v, "Stars Pill", kTopRight, {-96.f, 54.f}, {164.f, 58.f}, Color{0.f, 0.f, 0.f, 0.32f}, 29.f);
  gui.lbl_starsGameplay = &Text(v, "Stars", kTopRight, {-96.f, 54.f}, {150.f, 58.f}, 30.f, pal::Text, true);
  GameObject& starTarget = Node(v, "Star Target", kTopRight, {-44.f, 54.f}, {10.f, 10.f});

  Button fast = MakeButton(v, ui::kHudFastForward, kBottom, {-170.f, -66.f}, {136.f, 88.f}, pal::Blue, pal::BlueLip,
                           0.f, pal::Text, art.fastForward, 30.f);
  fast.button->onClick.Subscribe([&gui] { gui.GUI_OnFastforwardPressed(); });
  auto& lit = fast.root->AddComponent<LitWhileFast>();
  lit.face = fast.face;
  lit.icon = fast.icon;
  gui.speedUpButton = fast.button;
  Button recall = MakeButton(v, ui::kHudRecall, kBottom, {170.f, -66.f}, {136.f, 88.f}, pal::Purple, pal::PurpleLip,
                             0.f, pal::Text, art.recall, 30.f);
  // The pool is looked up at press time, so the HUD can be built before any pool exists, and a
  // press without one does nothing.
  recall.button->onClick.Subscribe([] {
    // A second press while the balls come back would end the turn twice.
    BallPool* pool = BallPool::Instance;
    if (pool && pool->IsTurnInProgress() && !pool->IsRetracting()) pool->GUI_RetractRemainingBalls();
  });
  gui.retrieveButton = recall.button;
  // Both start hidden; they are reached later through the pointers given to gui above.
  fast.root->SetActive(false);
  recall.root->SetActive(false);

  view.AddShowEvent(1.f, [&gui] { gui.ANIM_HideAimHider(); });
  return starTarget;
}

}  // namespace zuno::app::views
