#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"

namespace zuno {

class UIButton;
class UICanvas;
class UIPopup;
struct UINode;
class UIView;

// The screens of a UI and the graph between them. One view is current; a named event moves the
// graph along the transition (current view, event) -> target, hiding the current view and
// showing the target. Events are fire-and-forget: one without a transition from the current
// view (or from kAnyView) changes nothing, and one that leads to the current view leaves it
// showing as it is, so the same event twice in a row lands once.
//
// Popups are made by name from registered templates and shown over the views, stacked.
//
// The flow sits on the canvas's object (or below it); views are objects under the canvas.
// Buttons can be pressed by id without a pointer, for tests and scripted play.
class UIFlow : public Component {
 public:
  static constexpr std::string_view kAnyView = "*";

  UIFlow() = default;
  ~UIFlow() override;

  // The flow most recently enabled and still active (the game raises its events here).
  static UIFlow* Current();

  // Views. A view added is hidden at once unless it is the start view.
  void AddView(UIView& view);
  UIView* FindView(std::string_view id) const;
  const std::vector<UIView*>& views() const { return views_; }
  // Shown, without animation, when the flow starts (or at once if it has started).
  void SetStartView(std::string id);

  void AddTransition(std::string_view fromView, std::string_view eventName, std::string_view toView);
  // Raised while `fromView` (or any view, kAnyView) is current and no transition takes it, the
  // event waits and is raised again once another view has been shown.
  void AddDeferral(std::string_view fromView, std::string_view eventName);
  // Raised while `fromView` (or any view) is current and no transition takes it, the event is
  // dropped on purpose.
  void AddRefusal(std::string_view fromView, std::string_view eventName);
  enum class Disposition { Routed, Deferred, Refused, Unrouted };
  // What an event raised while view `fromView` is current comes to.
  Disposition DispositionOf(std::string_view fromView, std::string_view eventName) const;
  // An unrouted event stops the program (after its log line) instead of only being logged.
  void SetStrictRouting(bool strict) { strictRouting_ = strict; }
  // Events raised so far that no rule covered (each is logged the first time only).
  long unroutedEvents() const { return unrouted_; }
  // Events waiting for a view that takes them, oldest first.
  const std::vector<std::string>& pendingEvents() const { return pending_; }
  // The target of an event from the current view, or nullptr.
  UIView* TargetOf(std::string_view eventName) const;
  void RaiseEvent(std::string_view eventName);
  // Jumps to a view outside the graph (hiding the current one).
  void ShowView(std::string_view id, bool instant = false);

  const std::string& CurrentViewId() const;
  UIView* CurrentView() const { return current_; }
  // A view or popup of that id is showing or shown.
  bool IsShowing(std::string_view id) const;

  // Popups.
  void RegisterPopup(std::string name, ObjectTemplate factory);
  bool HasPopup(std::string_view name) const;
  // The names of the registered popups, in name order.
  std::vector<std::string> PopupNames() const;
  // A new instance of the named template, inactive, under the popup layer; nullptr (and a
  // warning) for an unknown name. Its root gets a UIPopup (id = name) if the template made none.
  UIPopup* GetPopup(std::string_view name);
  // Shows it over everything shown so far.
  void ShowPopup(UIPopup* popup, bool instant = false);
  // Popups showing now, oldest first.
  const std::vector<UIPopup*>& popups() const { return popups_; }
  UIPopup* TopPopup() const { return popups_.empty() ? nullptr : popups_.back(); }

  // Presses the button with that id as a player could: it must be reachable (its view showing,
  // nothing modal over it) and interactable. True if it clicked. `Finger` also leaves it alone
  // when another canvas (a tutorial's shade, an advert) lies over its middle, as a finger's press
  // would land there; `ById` presses through such canvases (keys of a test or a tool).
  enum class Reach { ById, Finger };
  bool PressButton(std::string_view id, Reach reach = Reach::ById);
  // Another canvas lies over the middle of the node: a finger's press there goes to it.
  static bool UnderAnotherCanvas(const UICanvas& canvas, const UINode& node);
  // Any button with that id under the canvas, shown or not.
  UIButton* FindButton(std::string_view id) const;

  // A view or popup has finished showing (its id): where screenshots of each screen are taken.
  Notification<const std::string&> onOpened;
  // Every event raised, whether it moved the graph or not (for logs and reports).
  Notification<const std::string&> onEvent;

  UICanvas* canvas() const;
  GameObject& popupLayer();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UIView;
  void EnsureStarted();
  void Forget(UIView* view);
  void OnViewShown(UIView& view);
  void OnViewHiding(UIView& view);
  void GoTo(UIView* target, bool instant);
  // The view id that events are taken from now: the current view, or the start view before it.
  std::string FromViewId() const;
  // The target id of the event's transition from there (or from any view), or nullptr.
  const std::string* TransitionFor(std::string_view eventName) const;
  void WarnUnrouted(const std::string& eventName, const std::string& why);
  bool HasRule(const std::set<std::pair<std::string, std::string>, std::less<>>& rules, std::string_view fromView,
               std::string_view eventName) const;
  void RaisePending();

  std::vector<UIView*> views_;
  std::map<std::pair<std::string, std::string>, std::string> transitions_;
  std::set<std::string, std::less<>> warnedEvents_;
  std::set<std::pair<std::string, std::string>, std::less<>> deferrals_;
  std::set<std::pair<std::string, std::string>, std::less<>> refusals_;
  std::vector<std::string> pending_;
  bool strictRouting_ = false;
  long unrouted_ = 0;
  bool raisingPending_ = false;
  std::map<std::string, ObjectTemplate, std::less<>> popupTemplates_;
  std::vector<UIPopup*> popups_;
  std::vector<UIPopup*> made_;  // every popup instance still alive
  UIView* current_ = nullptr;
  std::string startView_;
  bool started_ = false;
  int popupOrder_ = 0;
  GameObject* popupLayer_ = nullptr;
};

}  // namespace zuno
