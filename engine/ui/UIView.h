#pragma once
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/tween/Ease.h"

namespace zuno {

class UIFlow;

// How a view comes in or goes out. For a show the values describe where it starts, for a hide
// where it ends; the view itself always rests opaque, in place, at scale 1.
struct UIViewAnimation {
  float duration = 0.25f;     // seconds of unscaled time; 0 is instant
  bool fade = true;           // from (or to) transparent
  glm::vec2 slide{0.f, 0.f};  // offset in canvas sizes: (0, 1) is one screen below
  float scale = 1.f;          // from (or to) this scale about the view's pivot
  Ease ease = Ease::OutQuad;  // of the fade and the slide; the scale too unless it overshoots
  float overshoot = 0.f;      // a show's scale passes 1 by this much before it settles (ease-out-back)
};

// A screen of the UI: the root of an object tree under a canvas. Hidden views are inactive
// objects (not drawn, no input). Showing and hiding animate on unscaled time, so fast-forward
// and pause do not change them, and raise the view events the game binds its operations to.
class UIView : public Component {
 public:
  enum class State : uint8_t { Hidden, Showing, Shown, Hiding };

  UIView() = default;
  explicit UIView(std::string viewId) : id(std::move(viewId)) {}
  ~UIView() override;

  std::string id;
  UIViewAnimation showAnimation{};
  UIViewAnimation hideAnimation{0.2f, true, {0.f, 0.f}, 1.f, Ease::InQuad};
  // When set, this object below the view grows and shrinks in its place (a dialog's panel, so
  // that the veil around it stays still): its Transform scale carries the animation's scale.
  GameObject* scaleTarget = nullptr;

  Notification<> onShowStarted;  // it begins to show (its object is active again)
  Notification<> onShown;        // its show animation has ended
  Notification<> onHideStarted;  // it begins to hide (it takes no more input)
  Notification<> onHidden;       // it has gone (its object is inactive)

  // Calls at a point of the show or hide animation, `at` in 0..1 of its duration.
  void AddShowEvent(float at, std::function<void()> fn);
  void AddHideEvent(float at, std::function<void()> fn);

  void Show(bool instant = false);
  void Hide(bool instant = false);

  // A view that was never shown or hidden is Shown while its object is active, else Hidden.
  State state() const;
  bool isVisible() const {
    const State s = state();
    return s == State::Showing || s == State::Shown;
  }
  bool acceptsInput() const { return isVisible(); }
  // Progress of the running animation, 0..1 (1 when at rest).
  float animationProgress() const { return t_; }

  // The look of the animation now, applied by the canvas on top of the view's own Transform.
  float animationAlpha() const;
  glm::vec2 animationSlide() const;  // in canvas sizes
  float animationScale() const;      // on the view's root: 1 while a scaleTarget carries it
  float animationScaleNow() const;   // the animation's scale, wherever it is applied

  UIFlow* flow() const { return flow_; }

  // Advances every animating view by the frame's unscaled time (the canvases call it once a
  // frame). A view does not advance in the frame its animation began.
  static void AdvanceAll();

 protected:
  // After onHidden: popups go away here.
  virtual void AfterHidden() {}
  void OnDestroy() override;

 private:
  friend class UIFlow;
  // Shared, so that a firing holds the call alive without copying it (a copy of a call that
  // carries more than a pointer or two takes memory).
  using EventCall = std::shared_ptr<const std::function<void()>>;
  struct TimedEvent {
    float at;
    EventCall fn;
  };
  void Advance(float dt);
  void FinishShow();
  void FinishHide();
  static void FireEvents(const std::vector<TimedEvent>& events, float from, float to);
  void StartAnimating();
  void StopAnimating();
  void ApplyTargetScale();
  void SetFlow(UIFlow* flow) { flow_ = flow; }

  State state_ = State::Hidden;
  bool stateKnown_ = false;  // before the first Show/Hide the state follows the object's activity
  float t_ = 1.f;
  long startFrame_ = -1;
  UIFlow* flow_ = nullptr;
  std::vector<TimedEvent> showEvents_, hideEvents_;
};

}  // namespace zuno
