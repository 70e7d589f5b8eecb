#pragma once
#include <functional>
#include <string>

#include "app/Screens.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/TutorialHandler.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {

// The game scene with its screens: views are reached and buttons pressed by id, as the
// headless player does.
class ScreensTest : public GameTest {
 protected:
  UIFlow& Flow() { return *UIFlow::Current(); }
  GUI_Handler& Gui() { return *GUI_Handler::Instance; }
  const std::string& ViewId() { return Flow().CurrentViewId(); }

  // Runs until the view is the current one and has finished showing.
  bool ReachView(const std::string& id, float maxSeconds = 2.f) {
    return RunUntil(
        [&] {
          UIView* v = Flow().CurrentView();
          return v && v->id == id && v->state() == UIView::State::Shown;
        },
        maxSeconds);
  }
  // Presses a button by id and lets one frame pass; false if it could not be pressed.
  bool Tap(const std::string& id) {
    const bool pressed = Flow().PressButton(id);
    Frames(1);
    return pressed;
  }
  UIButton& ButtonById(const std::string& id) { return *Flow().FindButton(id); }
  // Presses the playing tutorial's own button where it is drawn, with the pointer; false when
  // no stage shows one.
  bool PressTutorialButton() {
    TutorialManager& tm = *TutorialHandler::Instance->tmManager;
    UIButton* b = tm.stageButton();
    if (!b) return false;
    const Rect2 r = b->GetComponent<RectTransform>()->canvasRect();
    const glm::vec2 at = tm.canvas()->CanvasToScreen((r.min + r.max) * 0.5f);
    Input::PointerDown(at);
    Frames(1);
    Input::PointerUp(at);
    Frames(1);
    return true;
  }
  // A finger's tap at a point of the tutorial's canvas (over everything else).
  void TapOnTutorialCanvas(glm::vec2 canvasPoint) {
    const glm::vec2 at = TutorialHandler::Instance->tmManager->canvas()->CanvasToScreen(canvasPoint);
    Input::PointerDown(at);
    Frames(1);
    Input::PointerUp(at);
    Frames(1);
  }
  // Taps the middle of the playing tutorial's hole in its shade, where the stage points.
  void TapHole() {
    const auto hole = TutorialHandler::Instance->tmManager->CurrentHole();
    ASSERT_TRUE(hole.has_value());
    TapOnTutorialCanvas((hole->min + hole->max) * 0.5f);
  }
  static std::string LabelText(const UILabel* label) { return label ? label->GetText() : std::string("<none>"); }

  // A new install with what `seed` stores, then a launch on it.
  void BootWith(const std::function<void()>& seed, uint64_t rng = 1) {
    WipeStore();
    seed();
    ASSERT_NO_FATAL_FAILURE(Boot(rng));
  }
  // A player who has been here before: both gating tutorials seen.
  static void Returning() {
    DataSerializer::Save(std::string(TutorialHandler::FirstLaunchKey), true);
    DataSerializer::Save(std::string(TutorialHandler::FirstSkinKey), true);
  }
  // Into an endless run from the main menu of a returning player.
  void PlayFromMenu(const std::function<void()>& seed = [] {}) {
    ASSERT_NO_FATAL_FAILURE(BootWith([&] {
      Returning();
      seed();
    }));
    ASSERT_TRUE(ReachView(app::ui::kMenu));
    ASSERT_TRUE(Tap(app::ui::kMenuPlay));
    ASSERT_TRUE(ReachView(app::ui::kGameplay));
    ASSERT_TRUE(Settle());
  }
  // A brick at the bottom: what ends a move that loses the run.
  void LoseTheMove() {
    PlaceAt(SQUARE_TYPE::BRICK, 3, 10, 5);
    Handler().SetCurrentState(State::GAMEOVER);
    Frames(1);
  }
};

}  // namespace zuno::test
