#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace zuno {

class UIButton;
class UICanvas;
class UIScrollView;

// The pointer as the UI sees it. Each frame, before anything asks and before any click goes
// out, the pointer is tested against the widgets of every active canvas, topmost first:
// buttons, scroll views, raycast-target graphics and modal popups take presses; widgets of
// hidden or hiding views take none. A press that begins on the UI is the UI's until released:
// the game asks ConsumedThisFrame() (or PointerOverUI()) before it starts an aim or a shot.
//
// A button shows its pressed look while the press that began on it is held over it, and clicks
// when that press is released over it. A press that moves beyond dragThreshold inside a scroll
// view drags the scroll view instead (and the button under it does not click).
class UIInput {
 public:
  // This frame's pointer down, hold or release belongs to a press that began on the UI.
  static bool ConsumedThisFrame();
  // The pointer is over a widget that takes presses.
  static bool PointerOverUI();
  static bool IsPointerOverUI(glm::vec2 screenPoint);
  static const UIButton* pressedButton() { return Kept().pressed; }
  static bool pressedInside() { return Kept().pressedInside; }
  static const UIScrollView* dragging() { return Kept().dragging; }

  // Canvas pixels a press may move before it counts as a drag.
  static constexpr float dragThreshold = 10.f;
  // Canvas pixels one line of the mouse wheel scrolls the scroll view under the pointer.
  static constexpr float wheelLinePixels = 60.f;

  // Engine side, called by the canvases. Each runs once a frame, whoever calls first.
  static void Process();         // hit test, press and drag state
  static void DispatchClicks();  // onClick of a completed press
  static bool FirstCallThisFrame(int stage);
  enum Stage : int { kProcess = 0, kDispatch = 1, kAdvance = 2, kStageCount = 3 };

  static void RegisterCanvas(UICanvas* canvas);
  static void UnregisterCanvas(UICanvas* canvas);
  static void Forget(const UIButton* button);
  static void Forget(const UIScrollView* scroll);
  // Drops all press state (when the last canvas goes).
  static void Reset();

  struct Hit {
    UICanvas* canvas = nullptr;
    int node = -1;
    explicit operator bool() const { return canvas != nullptr; }
  };
  // The topmost widget that takes presses at a screen point.
  static Hit HitTest(glm::vec2 screenPoint);
  // The button a press at that hit belongs to (the nearest one up the tree), or null.
  static UIButton* ButtonAt(const Hit& hit);
  // The active canvases, topmost first (refilled at each call).
  static const std::vector<UICanvas*>& CanvasesTopmostFirst();

  // Engine side as well: what the calls above keep, the current engine's.
  // The press and the canvases of one engine, kept as long as it runs.
  struct State {
    std::vector<UICanvas*> canvases;
    std::vector<UICanvas*> order;  // topmost first, refilled at each call
    UICanvas* pressCanvas = nullptr;
    UIButton* pressed = nullptr;
    bool pressedInside = false;
    UIButton* pendingClick = nullptr;
    UIScrollView* dragging = nullptr;
    UIScrollView* scrolls[8] = {};
    int scrollCount = 0;
    bool gestureOnUI = false;
    bool consumed = false;
    glm::vec2 pressStart{0.f, 0.f};
    glm::vec2 lastPointer{0.f, 0.f};
    long stamps[kStageCount] = {-1, -1, -1};
  };
  static State& Kept();

 private:
  static UIScrollView* PickScroll(glm::vec2 moved);
  static void Wheel(glm::vec2 screenPoint, float lines);
};

}  // namespace zuno
