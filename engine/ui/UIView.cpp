/*
 * Runs a view's way in and out as a small state machine. Show and Hide set the state and put the
 * view on the engine's list of animating views; AdvanceAll then moves t_ from 0 to 1 by unscaled
 * time, and FinishShow or FinishHide settles the end. Timed events and notifications run in
 * between and may show or hide the view again, so the state is set before they run and checked
 * again after them. The alpha, slide and scale getters derive the current pose from the state and
 * t_.
 */
#include "engine/ui/UIView.h"

#include <algorithm>
#include <array>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/UIFlow.h"

namespace zuno {
namespace {

// The destructor comes through here too, by StopAnimating, so views must be destroyed while an
// engine is current.
Engine::Registries& Registries() {
  Engine* engine = Engine::Current();
  if (!engine) Log::Fatal("UIView used outside an engine");
  return engine->registries();
}

std::vector<UIView*>& Animating() { return Registries().animating; }

// Summed steps of dt / duration can land just short of 1; this near, the animation counts as done.
constexpr float kDoneEpsilon = 1e-4f;

// The back constant of an ease-out-back curve whose peak passes 1 by `fraction` of its range:
// the peak is 1 + 4s^3 / (27 (s + 1)^2), which grows with s.
float BackConstantFor(float fraction) {
  // Bisection, which works because the peak grows with s. A fraction of 0.1 gives s of about 1.70;
  // the upper bound of 64 allows peaks up to about 9.2.
  float lo = 0.f, hi = 64.f;
  for (int i = 0; i < 40; ++i) {
    const float s = 0.5f * (lo + hi);
    const float peak = 4.f * s * s * s / (27.f * (s + 1.f) * (s + 1.f));
    (peak < fraction ? lo : hi) = s;
  }
  return 0.5f * (lo + hi);
}

// `overshoot` is in units of scale, not of the range: from 0.85 with 0.05 the range is 0.15, the
// fraction a third, and the peak 1.05. An overshoot replaces the chosen ease; a start scale of 1
// or more has no room for one and would make the division meaningless.
float ShowScale(const UIViewAnimation& a, float t) {
  const float range = 1.f - a.scale;
  if (a.overshoot <= 0.f || range <= 0.f) return a.scale + range * EaseValue(a.ease, t);
  const float s = BackConstantFor(a.overshoot / range);
  const float x = t - 1.f;
  return a.scale + range * (1.f + (s + 1.f) * x * x * x + s * x * x);
}

}  // namespace

UIView::~UIView() {
  StopAnimating();
  if (flow_) flow_->Forget(this);
}

void UIView::OnDestroy() {
  StopAnimating();
  if (flow_) flow_->Forget(this);
  // Cleared so that the destructor does not call Forget a second time.
  flow_ = nullptr;
}

// Until the first Show or Hide, the object's active flag decides.
UIView::State UIView::state() const {
  if (stateKnown_) return state_;
  return gameObject().activeSelf() ? State::Shown : State::Hidden;
}

void UIView::AddShowEvent(float at, std::function<void()> fn) {
  showEvents_.push_back({at, std::make_shared<const std::function<void()>>(std::move(fn))});
}
void UIView::AddHideEvent(float at, std::function<void()> fn) {
  hideEvents_.push_back({at, std::make_shared<const std::function<void()>>(std::move(fn))});
}

void UIView::StartAnimating() {
  startFrame_ = Time::frameCount();
  auto& list = Animating();
  // Listed once at most, as AdvanceAll would step a view listed twice two times a frame.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void UIView::StopAnimating() {
  auto& list = Animating();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void UIView::FireEvents(const std::vector<TimedEvent>& events, float from, float to) {
  // The due calls are held apart first: a call may add events or destroy the view. A view has a
  // handful of events, so they fit on the stack; more go to a list of their own.
  constexpr size_t kOnStack = 8;
  std::array<EventCall, kOnStack> held;
  std::vector<EventCall> more;
  size_t count = 0;
  for (const TimedEvent& e : events) {
    // The window leaves out `from` and takes in `to`, so steps 0 to 0.3 and 0.3 to 0.7 fire an
    // event at 0.3 once. A negative `from` marks a fresh start and takes in events at 0 or before.
    if (!((e.at > from && e.at <= to) || (from < 0.f && e.at <= 0.f))) continue;
    if (count < kOnStack)
      held[count] = e.fn;
    else
      more.push_back(e.fn);
    ++count;
  }
  for (size_t i = 0; i < std::min(count, kOnStack); ++i)
    if (held[i] && *held[i]) (*held[i])();
  for (const EventCall& fn : more)
    if (fn && *fn) (*fn)();
}

void UIView::Show(bool instant) {
  const State s = state();
  stateKnown_ = true;
  if (s == State::Shown) return;
  if (s == State::Showing) {
    if (instant) FinishShow();
    return;
  }
  // Coming back while hiding starts the show from where the hide has got to.
  const float from = s == State::Hiding ? 1.f - t_ : 0.f;
  t_ = from;
  state_ = State::Showing;
  ApplyTargetScale();
  gameObject().SetActive(true);
  onShowStarted.Raise();
  if (state_ != State::Showing) return;  // a receiver changed its mind
  // A resumed show passes an empty window, so events before the point where it picks up do not
  // fire.
  FireEvents(showEvents_, from > 0.f ? from : -1.f, from);
  if (state_ != State::Showing) return;
  if (instant || showAnimation.duration <= 0.f) {
    FinishShow();
    return;
  }
  StartAnimating();
}

void UIView::Hide(bool instant) {
  const State s = state();
  stateKnown_ = true;
  if (s == State::Hidden) {
    state_ = State::Hidden;
    return;
  }
  if (s == State::Hiding) {
    if (instant) FinishHide();
    return;
  }
  const float from = s == State::Showing ? 1.f - t_ : 0.f;
  t_ = from;
  state_ = State::Hiding;
  ApplyTargetScale();
  // The flow hears of the hide before the onHideStarted receivers do. The object stays active
  // until FinishHide, so that the animation can be seen.
  if (flow_) flow_->OnViewHiding(*this);
  onHideStarted.Raise();
  if (state_ != State::Hiding) return;
  FireEvents(hideEvents_, from > 0.f ? from : -1.f, from);
  if (state_ != State::Hiding) return;
  if (instant || hideAnimation.duration <= 0.f) {
    FinishHide();
    return;
  }
  StartAnimating();
}

void UIView::FinishShow() {
  // Comes before the callbacks: a receiver that calls Hide puts the view back on the list, and a
  // later removal would strand that animation.
  StopAnimating();
  const float from = t_;
  t_ = 1.f;
  state_ = State::Shown;
  ApplyTargetScale();
  // Fires what is left up to 1, so an instant show still runs its timed events, all at once.
  FireEvents(showEvents_, from, 1.f);
  if (state_ != State::Shown) return;
  onShown.Raise();
  if (state_ == State::Shown && flow_) flow_->OnViewShown(*this);
}

void UIView::FinishHide() {
  StopAnimating();
  const float from = t_;
  t_ = 1.f;
  state_ = State::Hidden;
  ApplyTargetScale();
  FireEvents(hideEvents_, from, 1.f);
  if (state_ != State::Hidden) return;
  gameObject().SetActive(false);
  onHidden.Raise();
  // Skipped when an onHidden receiver has shown the view again, so a popup reopened there is not
  // closed off.
  if (state_ == State::Hidden) AfterHidden();
}

void UIView::Advance(float dt) {
  // The frame that started the animation does not count, so its dt does not eat into the first
  // step.
  if (startFrame_ == Time::frameCount()) return;
  const bool showing = state_ == State::Showing;
  if (!showing && state_ != State::Hiding) {
    StopAnimating();
    return;
  }
  const float duration = showing ? showAnimation.duration : hideAnimation.duration;
  const float from = t_;
  const float to = duration > 0.f ? std::min(1.f, t_ + dt / duration) : 1.f;
  t_ = to;
  if (to >= 1.f - kDoneEpsilon) {
    t_ = from;  // the finish fires what lies between
    if (showing)
      FinishShow();
    else
      FinishHide();
    return;
  }
  // The scale goes first, so that the event calls find the pose of this step.
  ApplyTargetScale();
  FireEvents(showing ? showEvents_ : hideEvents_, from, to);
}

void UIView::AdvanceAll() {
  const float dt = Time::unscaledDeltaTime();
  // A snapshot: callbacks show, hide and destroy views. Its memory is kept from call to call;
  // a call from inside a callback takes one of its own.
  Engine::Registries& registries = Registries();
  bool& inUse = registries.advancingInUse;
  std::vector<UIView*> own;
  std::vector<UIView*>& views = inUse ? own : registries.advancing;
  // Read before the flag is set: only the outermost call may release the shared buffer.
  const bool owner = !inUse;
  inUse = true;
  views.assign(Animating().begin(), Animating().end());
  for (UIView* v : views) {
    auto& live = Animating();
    // An earlier callback may have stopped or destroyed this view, so its address is looked up in
    // the live list before the pointer is used.
    if (std::find(live.begin(), live.end(), v) == live.end()) continue;
    v->Advance(dt);
  }
  views.clear();
  if (owner) inUse = false;
}

// With an OutQuad show and an InQuad hide, turning round does not jump: a hide at 0.3 has alpha 1
// - 0.09 = 0.91, and so has the show at 0.7.
float UIView::animationAlpha() const {
  if (state_ == State::Showing && showAnimation.fade) return EaseValue(showAnimation.ease, t_);
  if (state_ == State::Hiding && hideAnimation.fade) return 1.f - EaseValue(hideAnimation.ease, t_);
  return 1.f;
}

glm::vec2 UIView::animationSlide() const {
  if (state_ == State::Showing) return showAnimation.slide * (1.f - EaseValue(showAnimation.ease, t_));
  if (state_ == State::Hiding) return hideAnimation.slide * EaseValue(hideAnimation.ease, t_);
  return {0.f, 0.f};
}

// A scale target carries the scale in its own transform, so the view reports 1 lest it be applied
// twice.
float UIView::animationScale() const { return scaleTarget ? 1.f : animationScaleNow(); }

void UIView::ApplyTargetScale() {
  if (!scaleTarget) return;
  const float s = animationScaleNow();
  Transform& t = scaleTarget->transform();
  // Overwrites the target's whole local scale, and only when it differs, to leave a resting
  // transform untouched.
  if (t.localScale() != glm::vec3(s, s, 1.f)) t.SetLocalScale({s, s, 1.f});
}

float UIView::animationScaleNow() const {
  if (state_ == State::Showing) return ShowScale(showAnimation, t_);
  if (state_ == State::Hiding) {
    const float e = EaseValue(hideAnimation.ease, t_);
    return 1.f + (hideAnimation.scale - 1.f) * e;
  }
  return 1.f;
}

}  // namespace zuno
