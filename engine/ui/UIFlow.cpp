/*
 * Moves between views along a table of named events and keeps popups on a layer above them.
 * RaiseEvent looks for a transition from the current view, then for one from any view, and GoTo
 * hides the old view and shows the new one. An event without a transition waits, is dropped or is
 * reported, according to the rules added. Waiting events are tried again when the current view
 * reports itself through OnViewShown. The flow keeps plain pointers to its views and popups, so
 * one that goes away must be taken out with Forget.
 */
#include "engine/ui/UIFlow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIView.h"

namespace zuno {
namespace {

// The enabled flows, the latest enabled last. Being local to the function, the list exists from
// its first use on.
std::vector<UIFlow*>& Flows() {
  static std::vector<UIFlow*> flows;
  return flows;
}

// Compares as pointers to U, so a UIView can be looked for in a list of popups. A value that is
// not in the list changes nothing.
template <typename T, typename U>
void EraseValue(std::vector<T*>& v, const U* p) {
  v.erase(std::remove_if(v.begin(), v.end(), [p](const T* x) { return static_cast<const U*>(x) == p; }), v.end());
}

// Popups draw over every view of the canvas.
constexpr int kPopupLayerOrder = 1 << 20;

}  // namespace

UIFlow::~UIFlow() {
  EraseValue<UIFlow, UIFlow>(Flows(), this);
  for (UIView* v : views_) v->SetFlow(nullptr);
  // Views and popups point back to the flow, so they are told before it is gone. The open popups
  // need no loop of their own, as ShowPopup puts each into made_ too.
  for (UIPopup* p : made_) p->SetFlow(nullptr);
}

UIFlow* UIFlow::Current() {
  auto& flows = Flows();
  // Searched from the back, so the flow enabled last wins.
  for (auto it = flows.rbegin(); it != flows.rend(); ++it)
    if ((*it)->isActiveAndEnabled()) return *it;
  return nullptr;
}

void UIFlow::Start() { EnsureStarted(); }

void UIFlow::OnEnable() {
  // Taken out first, so that a flow enabled again moves to the end and is never listed twice.
  EraseValue<UIFlow, UIFlow>(Flows(), this);
  Flows().push_back(this);
}

void UIFlow::OnDisable() { EraseValue<UIFlow, UIFlow>(Flows(), this); }

void UIFlow::EnsureStarted() {
  if (started_) return;
  // Set before the start view is shown, because showing it can raise an event, and RaiseEvent
  // calls this method again.
  started_ = true;
  if (!startView_.empty())
    if (UIView* v = FindView(startView_)) GoTo(v, true);
}

void UIFlow::AddView(UIView& view) {
  if (std::find(views_.begin(), views_.end(), &view) != views_.end()) return;
  views_.push_back(&view);
  view.SetFlow(this);
  if (&view == current_) return;
  // Set up hidden, quietly: no view events for screens that were never shown.
  view.stateKnown_ = true;
  // The state is written directly, not through Hide, and before the object is switched off, so
  // that SetActive already finds the view hidden.
  view.state_ = UIView::State::Hidden;
  view.StopAnimating();
  view.gameObject().SetActive(false);
}

UIView* UIFlow::FindView(std::string_view id) const {
  // Views come first, so a view hides a popup with the same id. Only popups already made are
  // found, not mere templates.
  for (UIView* v : views_)
    if (v->id == id) return v;
  for (UIPopup* p : made_)
    if (p->id == id) return p;
  return nullptr;
}

void UIFlow::SetStartView(std::string id) {
  startView_ = std::move(id);
  // After the start this shows the view at once; before it, the id simply waits for EnsureStarted.
  if (started_) ShowView(startView_, true);
}

void UIFlow::AddTransition(std::string_view fromView, std::string_view eventName, std::string_view toView) {
  // One target for each pair of view and event: adding the pair again replaces the target.
  transitions_[{std::string(fromView), std::string(eventName)}] = std::string(toView);
}

void UIFlow::AddDeferral(std::string_view fromView, std::string_view eventName) {
  deferrals_.emplace(std::string(fromView), std::string(eventName));
}

void UIFlow::AddRefusal(std::string_view fromView, std::string_view eventName) {
  refusals_.emplace(std::string(fromView), std::string(eventName));
}

bool UIFlow::HasRule(const std::set<std::pair<std::string, std::string>, std::less<>>& rules,
                     std::string_view fromView, std::string_view eventName) const {
  return rules.count({std::string(fromView), std::string(eventName)}) > 0 ||
         rules.count({std::string(kAnyView), std::string(eventName)}) > 0;
}

UIFlow::Disposition UIFlow::DispositionOf(std::string_view fromView, std::string_view eventName) const {
  const std::string event(eventName);
  // A transition beats the other rules, even one from any view: if "back" is routed from any view,
  // a deferral of "back" in one view has no effect. Routed does not promise that the target view
  // is in the flow.
  if (transitions_.count({std::string(fromView), event}) || transitions_.count({std::string(kAnyView), event}))
    return Disposition::Routed;
  if (HasRule(deferrals_, fromView, eventName)) return Disposition::Deferred;
  if (HasRule(refusals_, fromView, eventName)) return Disposition::Refused;
  return Disposition::Unrouted;
}

// Before the start the start view's id stands in for the current view, so rules can be asked for
// early. After it, no current view means an empty id.
std::string UIFlow::FromViewId() const { return current_ ? current_->id : (started_ ? std::string() : startView_); }

const std::string* UIFlow::TransitionFor(std::string_view eventName) const {
  // The current view's own transition goes before the one for any view. The result points into the
  // table, so it must not be kept across changes to it.
  auto it = transitions_.find({FromViewId(), std::string(eventName)});
  if (it == transitions_.end()) it = transitions_.find({std::string(kAnyView), std::string(eventName)});
  return it == transitions_.end() ? nullptr : &it->second;
}

UIView* UIFlow::TargetOf(std::string_view eventName) const {
  const std::string* to = TransitionFor(eventName);
  if (!to) return nullptr;
  // Only views can be targets. A transition that names a popup finds nothing here, and RaiseEvent
  // reports it.
  for (UIView* v : views_)
    if (v->id == *to) return v;
  return nullptr;
}

void UIFlow::RaiseEvent(std::string_view eventName) {
  EnsureStarted();
  const std::string name(eventName);
  // Listeners hear every event, also one that will wait or be dropped. They run before the target
  // is looked up, so a view change they make decides where the event leads.
  onEvent.Raise(name);
  if (UIView* target = TargetOf(name)) {
    GoTo(target, false);
    return;
  }
  if (const std::string* to = TransitionFor(name)) {
    WarnUnrouted(name, "event " + name + " leads to view " + *to + ", which the flow does not have");
    return;
  }
  const std::string from = FromViewId();
  switch (DispositionOf(from, name)) {
    case Disposition::Deferred:
      // Once is enough: the same event raised again while it waits would land twice.
      if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) {
        pending_.push_back(name);
        Log::Info("[UIFlow] event " + name + " waits in view " + from);
      }
      return;
    case Disposition::Refused: return;
    default:
      WarnUnrouted(name, "no transition takes event " + name + " from view " + (from.empty() ? "(none)" : from));
  }
}

void UIFlow::WarnUnrouted(const std::string& eventName, const std::string& why) {
  ++unrouted_;
  // Every unrouted event is counted, but each name is logged only once, whichever view it was
  // raised from.
  if (!warnedEvents_.insert(eventName).second) return;
  Log::Warning("[UIFlow] " + why);
  if (strictRouting_) {
    std::fprintf(stderr, "[UIFlow] %s\n", why.c_str());
    std::abort();
  }
}

void UIFlow::RaisePending() {
  // Raising an event below can show a view, and OnViewShown then calls this method again. The flag
  // turns that inner call away.
  if (pending_.empty() || raisingPending_) return;
  raisingPending_ = true;
  // Each is raised as if new: one that the shown view takes moves on, one that still has to
  // wait is queued again.
  std::vector<std::string> waiting;
  // Emptied by a swap, so that events which start to wait during the loop go into a fresh list and
  // do not disturb it.
  waiting.swap(pending_);
  for (const std::string& name : waiting) {
    // Asked anew for each event, since the one before may have changed the view. One that still
    // waits goes back without RaiseEvent, so listeners do not hear it again.
    if (DispositionOf(FromViewId(), name) == Disposition::Deferred) {
      pending_.push_back(name);
      continue;
    }
    RaiseEvent(name);
  }
  raisingPending_ = false;
}

void UIFlow::ShowView(std::string_view id, bool instant) {
  EnsureStarted();
  // Goes straight to the view without asking the transitions. An id that is not among the views
  // changes nothing.
  for (UIView* v : views_)
    if (v->id == id) {
      GoTo(v, instant);
      return;
    }
}

void UIFlow::GoTo(UIView* target, bool instant) {
  if (target == current_) {
    // Already the current view: make sure it is on its way in (it may have been hidden by hand).
    if (target && !target->isVisible()) target->Show(instant);
    return;
  }
  UIView* from = current_;
  // Changed before Hide, so an event raised while the old view hides is routed from the new one,
  // and the test below can see a nested move.
  current_ = target;
  if (from) from->Hide(instant);
  if (current_ != target) return;  // a view event moved the graph on
  if (target) target->Show(instant);
}

const std::string& UIFlow::CurrentViewId() const {
  // The method returns a reference, so the empty id has to outlive the call.
  static const std::string kNone;
  if (current_) return current_->id;
  return started_ ? kNone : startView_;
}

bool UIFlow::IsShowing(std::string_view id) const {
  for (const UIView* v : views_)
    if (v->id == id && v->isVisible()) return true;
  for (const UIPopup* p : made_)
    if (p->id == id && p->isVisible()) return true;
  return false;
}

void UIFlow::RegisterPopup(std::string name, ObjectTemplate factory) {
  popupTemplates_[std::move(name)] = std::move(factory);
}

bool UIFlow::HasPopup(std::string_view name) const { return popupTemplates_.find(name) != popupTemplates_.end(); }

std::vector<std::string> UIFlow::PopupNames() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : popupTemplates_) names.push_back(name);
  return names;
}

UICanvas* UIFlow::canvas() const { return gameObject().GetComponentInParent<UICanvas>(); }

GameObject& UIFlow::popupLayer() {
  // Made on first use, and again once the old layer is marked destroyed.
  if (popupLayer_ && !popupLayer_->destroyed()) return *popupLayer_;
  UICanvas* c = canvas();
  // Below the canvas's object the popups are laid out and drawn with its widgets. A flow without a
  // canvas holds them itself.
  GameObject& host = c ? c->gameObject() : gameObject();
  GameObject& layer = host.scene().CreateObject("Popups", &host);
  auto& rt = layer.AddComponent<RectTransform>();
  rt.Stretch();
  rt.sortOrder = kPopupLayerOrder;
  popupLayer_ = &layer;
  return layer;
}

UIPopup* UIFlow::GetPopup(std::string_view name) {
  auto it = popupTemplates_.find(name);
  if (it == popupTemplates_.end() || !it->second) {
    Log::Warning("UI: no popup named \"" + std::string(name) + "\"");
    return nullptr;
  }
  // Each call builds a new popup; an earlier one of the same name is not reused. It comes back
  // hidden, for ShowPopup to show.
  GameObject& root = it->second(gameObject().scene());
  // Switched off before it joins the layer, so a layout pass skips it until it is shown.
  root.SetActive(false);
  root.transform().SetParent(&popupLayer().transform(), false);
  if (!root.GetComponent<RectTransform>()) root.AddComponent<RectTransform>().Stretch();
  UIPopup* popup = root.GetComponent<UIPopup>();
  if (!popup) popup = &root.AddComponent<UIPopup>();
  // An id set by the template is kept, and FindView and IsShowing then know the popup by that id,
  // not by its registered name.
  if (popup->id.empty()) popup->id = std::string(name);
  popup->stateKnown_ = true;
  popup->state_ = UIView::State::Hidden;
  popup->SetFlow(this);
  made_.push_back(popup);
  return popup;
}

void UIFlow::ShowPopup(UIPopup* popup, bool instant) {
  if (!popup || popup->gameObject().destroyed()) return;
  EnsureStarted();
  GameObject& layer = popupLayer();
  // Also takes in a popup that was made elsewhere, so that its sort order counts among the other
  // popups.
  if (popup->gameObject().parent() != &layer) popup->transform().SetParent(&layer.transform(), false);
  if (std::find(made_.begin(), made_.end(), popup) == made_.end()) {
    made_.push_back(popup);
    popup->SetFlow(this);
  }
  // The counter only rises, so the popup shown last is on top. With two at 1 and 2, showing the
  // first again gives it 3.
  if (auto* rt = popup->GetComponent<RectTransform>()) rt->sortOrder = ++popupOrder_;
  // Leaves one entry for each popup and moves a repeated one to the end.
  EraseValue<UIPopup, UIPopup>(popups_, popup);
  popups_.push_back(popup);
  popup->Show(instant);
}

// Called with plain views as well, for which nothing is erased. The popup stays in made_ and can
// be shown again.
void UIFlow::OnViewHiding(UIView& view) { EraseValue<UIPopup, UIView>(popups_, &view); }

void UIFlow::OnViewShown(UIView& view) {
  onOpened.Raise(view.id);
  // Tested after the listeners ran, as they may have moved the flow on. A popup that opens does
  // not release waiting events.
  if (&view == current_) RaisePending();
}

void UIFlow::Forget(UIView* view) {
  EraseValue<UIView, UIView>(views_, view);
  EraseValue<UIPopup, UIView>(made_, view);
  EraseValue<UIPopup, UIView>(popups_, view);
  // Otherwise the next GoTo would call Hide on a view that has been taken out.
  if (current_ == view) current_ = nullptr;
}

bool UIFlow::UnderAnotherCanvas(const UICanvas& canvas, const UINode& n) {
  // Tests the centre of the button's box only, in screen pixels, which canvases of different
  // scales share. Hitting nothing, or this same canvas, counts as not covered.
  const glm::vec2 centre = Apply2D(n.matrix, (n.box.min + n.box.max) * 0.5f);
  const UIInput::Hit hit = UIInput::HitTest(canvas.CanvasToScreen(centre));
  return hit && hit.canvas != &canvas;
}

bool UIFlow::PressButton(std::string_view id, Reach reach) {
  EnsureStarted();
  UICanvas* c = canvas();
  if (!c) return false;
  // Lays out anew if something changed, even when the frame already has a layout, so a view shown
  // just now can be pressed.
  c->UpdateLayout();
  const auto& nodes = c->nodes();
  // From the last node to the first, as later nodes are drawn on top.
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
    const UINode& n = nodes[static_cast<size_t>(i)];
    // Comes before the modal test, so a modal popup that takes no input does not block what is
    // below it.
    if (!n.input) continue;
    if (n.button && n.button->id == id) {
      // The topmost match decides. When it cannot be pressed, no lower button with the same id is
      // tried.
      if (!n.button->IsInteractable()) return false;
      if (reach == Reach::Finger && UnderAnotherCanvas(*c, n)) return false;
      UIButton::onAnyPressed().Raise();
      n.button->Click();
      return true;
    }
    // A popup's node stands before those of its content, so going backwards its own buttons have
    // been tried by the time its root ends the search.
    if (n.modal) break;  // what lies beneath a modal popup cannot be pressed
  }
  return false;
}

namespace {

// The first button with that id in the tree, in the order the tree lists its objects; found in
// place, without gathering the buttons first.
UIButton* FirstButton(const GameObject& object, std::string_view id) {
  // Activity is not checked, so this can find a button in a hidden view, which PressButton does
  // not reach because such a view has no nodes.
  if (!object.destroyed())
    for (const auto& c : object.components())
      if (auto* b = dynamic_cast<UIButton*>(c.get()); b && b->id == id) return b;
  for (Transform* child : object.transform().children())
    if (UIButton* b = FirstButton(child->gameObject(), id)) return b;
  return nullptr;
}

}  // namespace

UIButton* UIFlow::FindButton(std::string_view id) const {
  // Without a canvas the search covers the flow's own object and what is below it, whereas
  // PressButton gives up.
  UICanvas* c = canvas();
  // The built-in player and the tutorials look buttons up every frame.
  return FirstButton(c ? c->gameObject() : gameObject(), id);
}

}  // namespace zuno
