#include "engine/ui/UIView.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/ui/UIFlow.h"

namespace zuno {
namespace {

std::vector<UIView*>& Animating() {
  static std::vector<UIView*> views;
  return views;
}

constexpr float kDoneEpsilon = 1e-4f;

}  // namespace

UIView::~UIView() {
  StopAnimating();
  if (flow_) flow_->Forget(this);
}

void UIView::OnDestroy() {
  StopAnimating();
  if (flow_) flow_->Forget(this);
  flow_ = nullptr;
}

UIView::State UIView::state() const {
  if (stateKnown_) return state_;
  return gameObject().activeSelf() ? State::Shown : State::Hidden;
}

void UIView::AddShowEvent(float at, std::function<void()> fn) { showEvents_.push_back({at, std::move(fn)}); }
void UIView::AddHideEvent(float at, std::function<void()> fn) { hideEvents_.push_back({at, std::move(fn)}); }

void UIView::StartAnimating() {
  startFrame_ = Time::frameCount();
  auto& list = Animating();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void UIView::StopAnimating() {
  auto& list = Animating();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void UIView::FireEvents(const std::vector<TimedEvent>& events, float from, float to) {
  // A copy: a call may add events or destroy the view.
  std::vector<std::function<void()>> due;
  for (const TimedEvent& e : events)
    if ((e.at > from && e.at <= to) || (from < 0.f && e.at <= 0.f)) due.push_back(e.fn);
  for (auto& fn : due)
    if (fn) fn();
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
  gameObject().SetActive(true);
  onShowStarted.Raise();
  if (state_ != State::Showing) return;  // a receiver changed its mind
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
  StopAnimating();
  const float from = t_;
  t_ = 1.f;
  state_ = State::Shown;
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
  FireEvents(hideEvents_, from, 1.f);
  if (state_ != State::Hidden) return;
  gameObject().SetActive(false);
  onHidden.Raise();
  if (state_ == State::Hidden) AfterHidden();
}

void UIView::Advance(float dt) {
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
  FireEvents(showing ? showEvents_ : hideEvents_, from, to);
}

void UIView::AdvanceAll() {
  const float dt = Time::unscaledDeltaTime();
  // A snapshot: callbacks show, hide and destroy views.
  std::vector<UIView*> views = Animating();
  for (UIView* v : views) {
    auto& live = Animating();
    if (std::find(live.begin(), live.end(), v) == live.end()) continue;
    v->Advance(dt);
  }
}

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

float UIView::animationScale() const {
  if (state_ == State::Showing) {
    const float e = EaseValue(showAnimation.ease, t_);
    return showAnimation.scale + (1.f - showAnimation.scale) * e;
  }
  if (state_ == State::Hiding) {
    const float e = EaseValue(hideAnimation.ease, t_);
    return 1.f + (hideAnimation.scale - 1.f) * e;
  }
  return 1.f;
}

}  // namespace zuno
