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
  static const UIButton* pressedButton() { return pressed_; }
  static bool pressedInside() { return pressedInside_; }
  static const UIScrollView* dragging() { return dragging_; }

  // Canvas pixels a press may move before it counts as a drag.
  static inline float dragThreshold = 10.f;
  // Canvas pixels one line of the mouse wheel scrolls the scroll view under the pointer.
  static inline float wheelLinePixels = 60.f;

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

 private:
  static UIScrollView* PickScroll(glm::vec2 moved);
  static void Wheel(glm::vec2 screenPoint, float lines);
  static inline UIButton* pressed_ = nullptr;
  static inline bool pressedInside_ = false;
  static inline UIButton* pendingClick_ = nullptr;
  static inline UIScrollView* dragging_ = nullptr;
  static inline UIScrollView* scrolls_[8] = {};
  static inline int scrollCount_ = 0;
  static inline bool gestureOnUI_ = false;
  static inline bool consumed_ = false;
  static inline glm::vec2 pressStart_{0.f, 0.f};
  static inline glm::vec2 lastPointer_{0.f, 0.f};
  static inline long stamps_[kStageCount] = {-1, -1, -1};
};

}  // namespace zuno
