/*
 * Tests the UI layer from the outside: the graph of views and events, animations, popups, buttons
 * and pointer input, layout, scroll views and the pixels finally drawn. UiTest puts a canvas and a
 * flow in the scene and supplies small builders for views, widgets and buttons. Presses enter
 * through Input, are matched against the canvas's laid-out nodes, and are read back as click
 * counts or as a flag that the UI took them. Derived fixtures add a fixed graph, a dialog, a
 * scroll view or an offscreen device. Timings are often counted in frames of a sixtieth of a
 * second.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/geometric.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIView.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

// Stands for the game's aiming: it starts an aim on a press the UI did not take.
class AimProbe : public Component {
 public:
  int aims = 0;
  void Update() override {
    // The UI has to settle the press before components update, or the flag would still be unset
    // here and a tap on a button would also count as an aim.
    if (Input::GetMouseButtonDown() && !UIInput::ConsumedThisFrame()) ++aims;
  }
};

// A template's controller, read before the popup is shown.
class PopupController : public Component {
 public:
  // Set by Awake, which waits until the object is first active, so it tells a popup that has
  // merely been made from one that has been shown.
  bool awake = false;
  void Awake() override { awake = true; }
};

// Counts a view's four events. The callbacks hold `this`, so a watched log must stay where it is.
// A copy is a plain snapshot of the numbers that counts no further, which the tests use for
// before-and-after comparisons.
struct ViewLog {
  int showStarted = 0, shown = 0, hideStarted = 0, hidden = 0;
  void Watch(UIView& v) {
    v.onShowStarted.Subscribe([this] { ++showStarted; });
    v.onShown.Subscribe([this] { ++shown; });
    v.onHideStarted.Subscribe([this] { ++hideStarted; });
    v.onHidden.Subscribe([this] { ++hidden; });
  }
};

// A canvas at the reference size (one canvas pixel per screen pixel) with a flow on it.
class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(540, 1170);
    GameObject& root = scene().CreateObject("UI");
    canvas = &root.AddComponent<UICanvas>();
    flow = &root.AddComponent<UIFlow>();
  }
  // Anchor and pivot both sit at the top left, so topLeft is the offset from the parent's top left
  // corner and the box runs from there to topLeft + size.
  RectTransform& Widget(GameObject& parent, const std::string& name, glm::vec2 topLeft, glm::vec2 size) {
    GameObject& o = scene().CreateObject(name, &parent);
    return o.AddComponent<RectTransform>().Place({0.f, 0.f}, topLeft, size, {0.f, 0.f});
  }
  // Fills its parent and joins the flow. Joining does not show it: a view that is neither the
  // start view nor navigated to stays hidden.
  UIView& View(const std::string& id) {
    GameObject& o = scene().CreateObject(id, &canvas->gameObject());
    o.AddComponent<RectTransform>().Stretch();
    UIView& v = o.AddComponent<UIView>(id);
    flow->AddView(v);
    return v;
  }
  // The image gives the button a graphic to tint. The id serves both as the object's name and as
  // the key for FindButton and PressButton.
  UIButton& Button(GameObject& parent, const std::string& id, glm::vec2 topLeft, glm::vec2 size = {100.f, 60.f}) {
    RectTransform& rt = Widget(parent, id, topLeft, size);
    rt.gameObject().AddComponent<UIImage>(Color{0.2f, 0.4f, 0.9f, 1.f});
    return rt.gameObject().AddComponent<UIButton>(id);
  }
  // One frame with the pointer going down, staying or coming up at a point.
  void Down(glm::vec2 p) {
    // The input is set before the frame that handles it, so by the time Down returns the UI has
    // already reacted.
    Input::PointerDown(p);
    Frames(1);
  }
  void Move(glm::vec2 p) {
    Input::SetPointer(p);
    Frames(1);
  }
  void Up(glm::vec2 p) {
    Input::PointerUp(p);
    Frames(1);
  }
  // A frame that is drawn: drawing lays the canvas out first (a headless frame lays it out only
  // for a hit test), which puts the buttons' looks on.
  void DrawnFrame() {
    Frames(1);
    canvas->UpdateLayout();
  }
  // Starts counting a button's clicks and returns a handle for Count. The counter is shared by the
  // callback and the list, so it stays put when the list grows. Handles are indices: the first
  // call gives 0, the second 1.
  int Clicks(UIButton& b) {
    auto counter = std::make_shared<int>(0);
    b.onClick.Subscribe([counter] { ++*counter; });
    counters.push_back(counter);
    return static_cast<int>(counters.size()) - 1;
  }
  int Count(int handle) const { return *counters[static_cast<size_t>(handle)]; }

  UICanvas* canvas = nullptr;
  UIFlow* flow = nullptr;
  std::vector<std::shared_ptr<int>> counters;
};

// --- the transition graph ---------------------------------------------------------------------

class UiFlowGraph : public UiTest {
 protected:
  // Builds the graph the tests walk: Menu leads to Gameplay and Settings, Gameplay to Continue,
  // Continue back to Gameplay or on to Results, and OnNoSave leads to Menu from anywhere. The logs
  // are attached before the first frame runs, so tests compare differences rather than totals.
  void SetUp() override {
    UiTest::SetUp();
    for (const char* id : {"Menu", "Gameplay", "Continue", "Results", "Settings"}) {
      UIView& v = View(id);
      logs[id].Watch(v);
    }
    flow->SetStartView("Menu");
    flow->AddTransition("Menu", "OnSaveExists", "Gameplay");
    flow->AddTransition("Menu", "OnSettings", "Settings");
    flow->AddTransition("Settings", "OnBack", "Menu");
    flow->AddTransition(std::string(UIFlow::kAnyView), "OnNoSave", "Menu");
    flow->AddTransition("Gameplay", "OnContinue", "Continue");
    flow->AddTransition("Continue", "OnRetry", "Gameplay");
    flow->AddTransition("Continue", "OnGameOver", "Results");
    Frames(1);
  }
  // Compares the flow's own idea of what shows with the objects' active flags. A view on its way
  // out is still active, so this is called after the animations have had time to finish.
  void ExpectOnlyShowing(const std::string& id) {
    for (UIView* v : flow->views()) {
      const bool want = v->id == id;
      EXPECT_EQ(flow->IsShowing(v->id), want) << v->id;
      EXPECT_EQ(v->gameObject().activeSelf(), want) << v->id;
    }
  }
  // A map keeps its elements in place as others are added, which the callbacks in ViewLog rely on.
  std::map<std::string, ViewLog> logs;
};

// A case raises its events from the menu and names the view it ends in. For example OnSaveExists,
// OnContinue, OnNoSave goes Menu, Gameplay, Continue and then, by the any-view transition, back to
// Menu.
TEST_F(UiFlowGraph, EventsMoveAlongTheGraphAndOthersChangeNothing) {
  struct Case {
    std::vector<std::string> events;
    std::string lands;
  };
  const std::vector<Case> cases = {
      {{}, "Menu"},
      {{"OnSaveExists"}, "Gameplay"},
      {{"OnSaveExists", "OnContinue", "OnRetry"}, "Gameplay"},
      {{"OnSaveExists", "OnContinue", "OnGameOver"}, "Results"},
      {{"OnContinue"}, "Menu"},                              // no transition from the menu
      {{"NoSuchEvent"}, "Menu"},                             // unknown everywhere
      {{"OnSaveExists", "OnSettings"}, "Gameplay"},          // known, but not from here
      {{"OnSaveExists", "OnContinue", "OnNoSave"}, "Menu"},  // from any view
      {{"OnSettings", "OnBack", "OnSettings"}, "Settings"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& e : c.events) trace += e + " ";
    SCOPED_TRACE(trace);
    // An instant show puts the flow back on the menu, whatever the case before left behind.
    flow->ShowView("Menu", true);
    Frames(1);
    for (const auto& e : c.events) {
      flow->RaiseEvent(e);
      Frames(2);  // mid-animation between events
    }
    // The current view is right without waiting for the animations. The objects' active flags
    // catch up when those end, which is why they are checked half a second later.
    EXPECT_EQ(flow->CurrentViewId(), c.lands);
    Seconds(0.5f);
    ExpectOnlyShowing(c.lands);
  }
}

TEST_F(UiFlowGraph, AnEventWithoutTransitionRaisesNoViewEvents) {
  flow->RaiseEvent("OnSaveExists");
  // Lets the move to Gameplay finish before the snapshot, otherwise its late hidden event would be
  // counted against the events raised below.
  Seconds(0.5f);
  std::map<std::string, ViewLog> before = logs;
  // OnRetry, OnGameOver and OnBack are in the graph but leave from Continue and Settings, so from
  // Gameplay they go nowhere. OnNoSave is not in the list because it would work from here too.
  for (const char* e : {"NoSuchEvent", "OnRetry", "OnGameOver", "OnBack", ""}) flow->RaiseEvent(e);
  Seconds(0.5f);
  for (const auto& [id, log] : logs) {
    SCOPED_TRACE(id);
    EXPECT_EQ(log.showStarted, before[id].showStarted);
    EXPECT_EQ(log.hideStarted, before[id].hideStarted);
    EXPECT_EQ(log.hidden, before[id].hidden);
  }
  EXPECT_EQ(flow->CurrentViewId(), "Gameplay");
  ExpectOnlyShowing("Gameplay");
}

TEST_F(UiFlowGraph, GameOverRaisedTwiceInAFrameLandsOnResultsOnceAndStays) {
  // The graph outlives a round of the loop, so the second round repeats the first with a
  // self-transition added. Even then, raising the event from Results must not show the view again.
  for (const bool selfTransition : {false, true}) {
    SCOPED_TRACE(selfTransition ? "with a self-transition" : "without a transition from the results");
    if (selfTransition) flow->AddTransition("Results", "OnGameOver", "Results");
    flow->ShowView("Continue", true);
    Frames(1);
    // Taken after the reset to Continue, so the differences below belong to this round alone.
    const ViewLog results = logs["Results"];
    // The decline raises it, then the results screen raises it again once its labels are filled.
    flow->RaiseEvent("OnGameOver");
    flow->RaiseEvent("OnGameOver");
    EXPECT_EQ(flow->CurrentViewId(), "Results");
    Seconds(1.f);
    // This one comes with Results fully shown, whereas the two above fell within one frame, while
    // it was still appearing.
    flow->RaiseEvent("OnGameOver");
    Seconds(1.f);
    EXPECT_EQ(logs["Results"].showStarted - results.showStarted, 1);
    EXPECT_EQ(logs["Results"].shown - results.shown, 1);
    EXPECT_EQ(logs["Results"].hideStarted - results.hideStarted, 0);
    ExpectOnlyShowing("Results");
  }
}

// A misrouted event is otherwise silent: the game waits for a screen that never comes.
TEST_F(UiFlowGraph, AnEventThatGoesNowhereIsLoggedOncePerName) {
  struct Case {
    std::string name;
    std::vector<std::string> events;  // raised in turn from the menu
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"routed events", {"OnSettings", "OnBack", "OnNoSave", "OnSaveExists"}, {}},
      {"no transition from the view", {"OnContinue"}, {"[UIFlow] no transition takes event OnContinue from view Menu"}},
      {"once per name, whatever the view",
       {"OnRetry", "OnRetry", "OnSettings", "OnRetry", "OnBack", "OnRetry"},
       {"[UIFlow] no transition takes event OnRetry from view Menu"}},
      {"each name once",
       {"OnGameOver", "NoSuchEvent", "OnGameOver", "NoSuchEvent"},
       {"[UIFlow] no transition takes event OnGameOver from view Menu",
        "[UIFlow] no transition takes event NoSuchEvent from view Menu"}},
      {"a known event, from the wrong view",
       {"OnSaveExists", "OnSettings"},
       {"[UIFlow] no transition takes event OnSettings from view Gameplay"}},
      {"a transition to a view that is missing",
       {"OnSaveExists", "OnPause"},
       {"[UIFlow] event OnPause leads to view Pause, which the flow does not have"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A flow of its own each time: the names already warned about belong to the flow.
    GameObject& other = scene().CreateObject("Other UI", &canvas->gameObject());
    UIFlow& f = other.AddComponent<UIFlow>();
    for (const char* id : {"Menu", "Gameplay", "Settings"}) {
      GameObject& o = scene().CreateObject(id, &other);
      o.AddComponent<RectTransform>().Stretch();
      f.AddView(o.AddComponent<UIView>(id));
    }
    f.SetStartView("Menu");
    f.AddTransition("Menu", "OnSaveExists", "Gameplay");
    f.AddTransition("Menu", "OnSettings", "Settings");
    f.AddTransition("Settings", "OnBack", "Menu");
    f.AddTransition(std::string(UIFlow::kAnyView), "OnNoSave", "Menu");
    f.AddTransition("Gameplay", "OnPause", "Pause");  // a view this flow does not have
    Frames(1);
    // Begins after the flow is built and has run a frame, so the list gathers what the events
    // themselves cause.
    LogCapture log;
    // Raised back to back with no frame between. The current view changes at once, so in
    // OnSaveExists, OnSettings the second is judged from Gameplay and not from Menu.
    for (const auto& e : c.events) f.RaiseEvent(e);
    std::vector<std::string> warnings;
    for (const auto& entry : log.Entries())
      if (entry.level == LogLevel::Warning) warnings.push_back(entry.message);
    // Comparing whole lists also catches a repeated or surplus warning, which a search for one
    // message would miss.
    EXPECT_EQ(warnings, c.warnings);
    // The next case builds a flow with views of the same names, so this one is cleared away first.
    GameObject::Destroy(&other);
    Frames(1);
  }
}

TEST_F(UiFlowGraph, ViewEventsComeInOrderAndOpenedIsReportedOnceShown) {
  std::vector<std::string> order;
  for (UIView* v : flow->views()) {
    const std::string id = v->id;
    v->onShowStarted.Subscribe([&order, id] { order.push_back(id + " show"); });
    v->onShown.Subscribe([&order, id] { order.push_back(id + " shown"); });
    v->onHideStarted.Subscribe([&order, id] { order.push_back(id + " hide"); });
    v->onHidden.Subscribe([&order, id] { order.push_back(id + " hidden"); });
  }
  std::vector<std::string> opened;
  flow->onOpened.Subscribe([&opened](const std::string& id) { opened.push_back(id); });
  flow->RaiseEvent("OnSaveExists");
  // Both start events come from inside RaiseEvent, the leaving view's first. The end events need
  // time, and with these animations the menu's hide is over before Gameplay's show.
  EXPECT_EQ(order, (std::vector<std::string>{"Menu hide", "Gameplay show"}));
  EXPECT_TRUE(opened.empty());
  Seconds(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"Menu hide", "Gameplay show", "Menu hidden", "Gameplay shown"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"Gameplay"}));
}

// At 60 frames a second 0.25 s is 15 frames and 0.2 s is 12. Half of 0.25 s is 7.5 frames, so the
// event at 0.5 fires on the 8th. The counts must be the same at time scales 1, 0 and 3.
TEST_F(UiTest, ShowAndHideAnimationsRunOnUnscaledTime) {
  UIView& a = View("A");
  UIView& b = View("B");
  a.showAnimation.duration = 0.25f;
  b.hideAnimation.duration = 0.2f;
  // Declared outside the loop because the show event is added once and goes on using both
  // variables in the later rounds.
  int halfwayAt = -1, frameNow = 0;
  a.AddShowEvent(0.5f, [&] { halfwayAt = frameNow; });  // an animation event, as the game's ANIM_ calls
  flow->AddTransition("B", "Go", "A");
  flow->AddTransition("A", "Back", "B");
  for (const float scale : {1.f, 0.f, 3.f}) {
    SCOPED_TRACE("time scale " + std::to_string(scale));
    flow->ShowView("B", true);
    Frames(1);
    Time::SetTimeScale(scale);
    int shownAfter = -1, hiddenAfter = -1, frame = 0;
    // These two callbacks write to variables of this round, so they are unsubscribed before it
    // ends. Left in place they would write to dead locals in the next round.
    auto s1 = a.onShown.Subscribe([&] { shownAfter = frame; });
    auto s2 = b.onHidden.Subscribe([&] { hiddenAfter = frame; });
    flow->RaiseEvent("Go");
    float midAlpha = -1.f;
    for (frame = 1; frame <= 30; ++frame) {
      frameNow = frame;
      Frames(1);
      // Frame 7 of 15 is just short of halfway, so the alpha must lie clearly between its two
      // ends.
      if (frame == 7) midAlpha = a.animationAlpha();
    }
    EXPECT_EQ(shownAfter, 15) << "0.25 s at 60 frames a second";
    EXPECT_EQ(hiddenAfter, 12) << "0.2 s";
    EXPECT_EQ(halfwayAt, 8) << "the first frame past half of 0.25 s";
    EXPECT_GT(midAlpha, 0.2f);
    EXPECT_LT(midAlpha, 0.95f);
    a.onShown.Unsubscribe(s1);
    b.onHidden.Unsubscribe(s2);
    Time::SetTimeScale(1.f);
  }
}

TEST_F(UiTest, ViewEventsFireOncePerPassInTheirOrderHoweverManyAreDue) {
  // More events due at once than a firing holds on the stack, each carrying more than fits in a
  // call's own room; one of them adds an event, which waits for the next pass.
  UIView& a = View("A");  // hidden: it is not the start view
  std::vector<std::string> fired;
  // Points are fractions of the show: 0 is its start and 1 its end. The list mixes them, so the
  // order of firing cannot be mistaken for the order of adding.
  const struct {
    float at;
    const char* name;
  } events[] = {{0.f, "start-1"}, {0.3f, "early-1"}, {0.f, "start-2"}, {0.6f, "late-1"},
                {1.f, "end-1"},   {0.3f, "early-2"}, {0.f, "start-3"}, {0.6f, "late-2"},
                {1.f, "end-2"},   {0.3f, "early-3"}, {0.f, "start-4"}, {1.f, "end-3"}};
  for (const auto& e : events) {
    // The long label is what the callback carries. It records the part before the first space, so
    // "early-1 of view A, with a long tail" is logged as early-1.
    const std::string label = std::string(e.name) + " of view A, with a long tail";
    a.AddShowEvent(e.at, [&fired, label] { fired.push_back(label.substr(0, label.find(' '))); });
  }
  bool added = false;
  // The flag keeps it to one added event, since this callback runs again on the second show at the
  // end of the test.
  a.AddShowEvent(0.3f, [&] {
    if (added) return;
    added = true;
    a.AddShowEvent(0.f, [&fired] { fired.push_back("added"); });
  });
  a.showAnimation.duration = 0.25f;
  a.Show();
  EXPECT_EQ(fired, (std::vector<std::string>{"start-1", "start-2", "start-3", "start-4"}))
      << "the events at 0 fire as the show starts, in the order they were added";
  fired.clear();
  Seconds(0.5f);
  // In a show of 0.25 s the points 0.3, 0.6 and 1 fall at 0.075, 0.15 and 0.25 s, in different
  // frames. Events therefore come grouped by point, and within a group in the order they were
  // added.
  EXPECT_EQ(fired,
            (std::vector<std::string>{"early-1", "early-2", "early-3", "late-1", "late-2", "end-1", "end-2", "end-3"}))
      << "the rest as the show passes their points, each once; the added one is at 0, already passed";
  fired.clear();
  a.Hide(true);
  a.Show(true);
  // Without frames in between nothing sorts the later points: after those at 0 come early-1,
  // late-1, end-1, early-2 and so on, just as they stand in the list above.
  EXPECT_EQ(fired, (std::vector<std::string>{"start-1", "start-2", "start-3", "start-4", "added", "early-1", "late-1",
                                             "end-1", "early-2", "late-2", "end-2", "early-3", "end-3"}))
      << "an instant show fires those at 0, the added one among them, then the rest in the order they were added";
}

// --- popups -------------------------------------------------------------------------------------

TEST_F(UiTest, PopupsByNameAreFreshInstancesThatStackAndCloseThemselves) {
  UIView& game = View("Game");
  UIButton& below = Button(game.gameObject(), "btn_below", {200.f, 500.f});
  flow->SetStartView("Game");
  int madeCount = 0;
  // The factory returns an inactive root, so its components do not awake until the popup is shown.
  // It adds no UIPopup itself: GetPopup returns one that sits on this root, with the registered
  // name as its id and not the object's name, NoMoves.
  flow->RegisterPopup("Out Of Tries Popup", [&madeCount](Scene& s) -> GameObject& {
    ++madeCount;
    GameObject& root = s.CreateInactiveObject("NoMoves");
    root.AddComponent<RectTransform>().Stretch();
    root.AddComponent<PopupController>();
    GameObject& panel = s.CreateObject("Panel", &root);
    // Centred on the 540 by 1170 screen, the panel covers x 70 to 470 and y 435 to 735, and its
    // button covers x 210 to 330 and y 555 to 615.
    panel.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0.f, 0.f}, {400.f, 300.f});
    panel.AddComponent<UIImage>(Color::White());
    GameObject& close = s.CreateObject("btn_decline", &panel);
    close.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0.f, 0.f}, {120.f, 60.f});
    close.AddComponent<UIImage>(Color::Black());
    close.AddComponent<UIButton>("btn_decline");
    return root;
  });
  Frames(1);

  LogCapture log;
  const size_t objectsBefore = scene().objects().size();
  // An unknown name yields null and a warning that contains it, and leaves no half-made object in
  // the scene.
  EXPECT_EQ(flow->GetPopup("No Such Popup"), nullptr);
  EXPECT_EQ(scene().objects().size(), objectsBefore);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No Such Popup"));

  UIPopup* first = flow->GetPopup("Out Of Tries Popup");
  UIPopup* second = flow->GetPopup("Out Of Tries Popup");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(&first->gameObject(), &second->gameObject());
  EXPECT_EQ(madeCount, 2);
  EXPECT_EQ(first->id, "Out Of Tries Popup");
  // Inactive until shown, but its controller can already be read.
  EXPECT_FALSE(first->gameObject().activeInHierarchy());
  PopupController* controller = first->GetComponent<PopupController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_FALSE(controller->awake);
  EXPECT_FALSE(flow->IsShowing("Out Of Tries Popup"));

  std::vector<std::string> opened;
  flow->onOpened.Subscribe([&opened](const std::string& id) { opened.push_back(id); });
  // Counting starts before the popup opens, so a press that leaked through to the view would show
  // up.
  const int clicksBelow = Clicks(below);
  flow->ShowPopup(first);
  EXPECT_TRUE(controller->awake);
  EXPECT_TRUE(flow->IsShowing("Out Of Tries Popup"));
  EXPECT_TRUE(opened.empty()) << "reported once its show animation has run";
  Seconds(0.5f);
  EXPECT_EQ(opened, (std::vector<std::string>{"Out Of Tries Popup"}));

  // Modal: the view's button beneath cannot be pressed, by id or by pointer.
  EXPECT_FALSE(flow->PressButton("btn_below"));
  // This point is over btn_below (x 200 to 300, y 500 to 560) and over the panel, but above the
  // panel's own button. The press is therefore taken by the UI and clicks nothing.
  Down({250.f, 530.f});
  EXPECT_TRUE(UIInput::ConsumedThisFrame());
  Up({250.f, 530.f});
  EXPECT_EQ(Count(clicksBelow), 0);

  flow->ShowPopup(second);
  Seconds(0.5f);
  EXPECT_EQ(flow->TopPopup(), second);
  EXPECT_EQ(flow->popups().size(), 2u);
  // The decline buttons overlap: the later popup's is on top.
  const int firstClicks = Clicks(*first->gameObject().GetComponentInChildren<UIButton>());
  // Both popups come from the same factory, so their buttons lie at the same place. Separate
  // counters tell which of them got the press.
  const int secondClicks = Clicks(*second->gameObject().GetComponentInChildren<UIButton>());
  Down({270.f, 585.f});
  Up({270.f, 585.f});
  EXPECT_EQ(Count(firstClicks), 0);
  EXPECT_EQ(Count(secondClicks), 1);

  second->Close();
  // Closing takes the popup off the top at once. The check that it has left the list waits for its
  // hide animation.
  EXPECT_EQ(flow->TopPopup(), first);
  Seconds(0.5f);
  EXPECT_EQ(flow->popups().size(), 1u);
  EXPECT_EQ(flow->FindView("Out Of Tries Popup"), first) << "the closed one is gone";
  // Both popups had a button with this id. With the second popup gone, the id reaches the first
  // one's.
  EXPECT_TRUE(flow->PressButton("btn_decline")) << "the first popup's button is on top again";
  EXPECT_EQ(Count(firstClicks), 1);

  // With true the popup closes without its animation, so one frame is enough for it to be gone and
  // for the view's button to be within reach again.
  first->Close(true);
  Frames(1);
  EXPECT_EQ(flow->popups().size(), 0u);
  EXPECT_EQ(flow->FindView("Out Of Tries Popup"), nullptr);
  EXPECT_TRUE(flow->PressButton("btn_below"));
  EXPECT_EQ(Count(clicksBelow), 1);
}

// --- buttons and pointer input ------------------------------------------------------------------

TEST_F(UiTest, PointerClicksAButtonOnlyOnPressAndReleaseInsideIt) {
  UIView& hud = View("Hud");
  flow->SetStartView("Hud");
  // This button covers x 400 to 500 and y 40 to 120, and the disabled one x 40 to 140 at the same
  // height. The points below are their centres, a spot one pixel inside a corner, and a place well
  // away from both.
  UIButton& pause = Button(hud.gameObject(), "btn_pause", {400.f, 40.f}, {100.f, 80.f});
  UIButton& off = Button(hud.gameObject(), "btn_off", {40.f, 40.f}, {100.f, 80.f});
  off.interactable = false;
  AimProbe& aim = scene().CreateObject("aim").AddComponent<AimProbe>();
  const int pauseClicks = Clicks(pause);
  const int offClicks = Clicks(off);
  Frames(1);

  const glm::vec2 inPause{450.f, 80.f}, inOff{90.f, 80.f}, outside{270.f, 700.f}, edgeOfPause{401.f, 41.f};
  struct Case {
    const char* name;
    glm::vec2 down, up;
    bool sameFrame;
    int pause, off, aims;
  };
  // The last three numbers are clicks on each button and presses that got through to the game. The
  // disabled button clicks nothing yet lets no aim through either: it still takes the press.
  const std::vector<Case> cases = {
      {"down and up inside", inPause, inPause, false, 1, 0, 0},
      {"a tap within one frame", inPause, inPause, true, 1, 0, 0},
      {"inside at the corner", edgeOfPause, edgeOfPause, false, 1, 0, 0},
      {"down inside, up outside", inPause, outside, false, 0, 0, 0},
      {"down outside, up inside", outside, inPause, false, 0, 0, 1},
      {"outside altogether", outside, outside, false, 0, 0, 1},
      {"a disabled button", inOff, inOff, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Totals run on from case to case, so a case is judged by the difference.
    const int p0 = Count(pauseClicks), o0 = Count(offClicks), a0 = aim.aims;
    if (c.sameFrame) {
      // Down and up both arrive before the frame runs, so the click must come from a frame at
      // whose end the pointer is already up.
      Input::PointerDown(c.down);
      Input::PointerUp(c.up);
      Frames(1);
    } else {
      Down(c.down);
      // Who owns the press is settled where it goes down. From inPause to outside, the midpoint
      // (360, 390) is off the button, yet the press still belongs to the UI.
      const bool onUi = c.down == inPause || c.down == inOff || c.down == edgeOfPause;
      EXPECT_EQ(UIInput::ConsumedThisFrame(), onUi);
      Move((c.down + c.up) * 0.5f);
      EXPECT_EQ(UIInput::ConsumedThisFrame(), onUi) << "held: still the UI's";
      Up(c.up);
      EXPECT_EQ(UIInput::ConsumedThisFrame(), onUi) << "released: still the UI's";
    }
    EXPECT_EQ(Count(pauseClicks) - p0, c.pause);
    EXPECT_EQ(Count(offClicks) - o0, c.off);
    EXPECT_EQ(aim.aims - a0, c.aims);
    // The flag outlasts the release by no more than the frame that handles it.
    Frames(1);
    EXPECT_FALSE(UIInput::ConsumedThisFrame()) << "nothing pressed now";
  }
}

// The layout keeps each widget's components from pass to pass: what changes under it must still
// be seen, and nested sort orders must come out in order.
TEST_F(UiTest, TheLayoutSeesComponentsAddedOrObjectsReplacedAfterItsLastPass) {
  UIView& hud = View("Hud");
  flow->SetStartView("Hud");
  GameObject& plain = Widget(hud.gameObject(), "plain", {40.f, 40.f}, {100.f, 80.f}).gameObject();
  plain.AddComponent<UIImage>(Color::White());
  UIButton& old = Button(hud.gameObject(), "old", {300.f, 40.f});
  Frames(2);
  // Looks an object up in an up-to-date layout. The result points into the canvas's own node
  // array, so it is fetched afresh after anything that may lay the canvas out again.
  auto nodeOf = [&](const GameObject& o) -> const UINode* {
    canvas->EnsureLaidOut();
    for (const UINode& n : canvas->nodes())
      if (n.object == &o) return &n;
    return nullptr;
  };
  ASSERT_TRUE(nodeOf(plain));
  // An image alone is no press target here. The button added below makes the same widget one.
  EXPECT_FALSE(nodeOf(plain)->target);

  // A button added to a widget already laid out takes presses at once.
  UIButton& late = plain.AddComponent<UIButton>("late");
  const int lateClicks = Clicks(late);
  Down({90.f, 80.f});
  Up({90.f, 80.f});
  EXPECT_EQ(Count(lateClicks), 1);
  EXPECT_EQ(nodeOf(plain)->button, &late);

  // A widget destroyed and made again in the same place in the tree, with the same components:
  // the new one's components, never the old one's.
  GameObject::Destroy(&old.gameObject());
  // Gives the destroyed object a frame to go before its replacement takes the same place at (300,
  // 40).
  Frames(1);
  UIButton& fresh = Button(hud.gameObject(), "fresh", {300.f, 40.f});
  const int freshClicks = Clicks(fresh);
  Down({350.f, 70.f});
  Up({350.f, 70.f});
  EXPECT_EQ(Count(freshClicks), 1);
  ASSERT_TRUE(nodeOf(fresh.gameObject()));
  EXPECT_EQ(nodeOf(fresh.gameObject())->button, &fresh);

  // Sort orders at two levels: siblings by order (ties keep child order), children under their
  // parent, whatever the order of the parent's siblings.
  GameObject& panel = Widget(canvas->gameObject(), "panel", {0.f, 600.f}, {540.f, 400.f}).gameObject();
  // These children share one position and size and differ in sortOrder, so the order of the nodes
  // comes from that and from the order of creation.
  auto child = [&](GameObject& parent, const char* name, int order) -> GameObject& {
    RectTransform& r = Widget(parent, name, {0.f, 0.f}, {10.f, 10.f});
    r.sortOrder = order;
    return r.gameObject();
  };
  GameObject& a = child(panel, "a", 2);
  child(panel, "b", -1);
  GameObject& c = child(panel, "c", 2);
  child(a, "a1", 5);
  child(a, "a2", 0);
  child(c, "c1", 0);
  child(c, "c2", -3);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first pass" : "from kept components");
    canvas->UpdateLayout();
    std::vector<std::string> order;
    const UINode* p = nodeOf(panel);
    ASSERT_TRUE(p);
    // Nodes are stored with a parent before its children, and end is one past a node's last
    // descendant, so the indices after the panel's own and below p->end are its subtree.
    for (int i = static_cast<int>(p - canvas->nodes().data()) + 1; i < p->end; ++i)
      order.push_back(canvas->nodes()[static_cast<size_t>(i)].object->name());
    // b has order -1 and comes first. a and c tie at 2 and keep child order. Inside their own
    // parents, a2 (0) goes before a1 (5) and c2 (-3) before c1 (0).
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a2", "a1", "c", "c2", "c1"}));
  }
}

TEST_F(UiTest, PressedLookFollowsThePointerWhileHeld) {
  UIView& hud = View("Hud");
  flow->SetStartView("Hud");
  UIButton& b = Button(hud.gameObject(), "btn", {100.f, 100.f}, {200.f, 100.f});
  b.pressedColor = Color{0.5f, 0.5f, 0.5f, 1.f};
  b.disabledColor = Color{1.f, 1.f, 1.f, 0.25f};
  auto* image = b.GetComponent<UIImage>();
  const SpritePtr pressedSprite = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f)});
  b.pressedSprite = pressedSprite;
  DrawnFrame();
  EXPECT_EQ(image->stateTint(), b.normalColor);

  Down({150.f, 150.f});
  EXPECT_TRUE(b.isPressed());
  EXPECT_EQ(image->stateTint(), b.pressedColor);
  EXPECT_EQ(image->activeSprite(), pressedSprite);
  // The button spans x 100 to 300, so 600 is off it with the press still held. Leaving takes the
  // look away but does not end the press: coming back restores it.
  Move({600.f, 150.f});
  EXPECT_FALSE(b.isPressed()) << "dragged off it";
  EXPECT_EQ(image->stateTint(), b.normalColor);
  Move({250.f, 180.f});
  EXPECT_TRUE(b.isPressed()) << "back over it";
  Up({250.f, 180.f});
  EXPECT_FALSE(b.isPressed());
  // The image has no sprite of its own, so once the pressed one is taken off there is none.
  EXPECT_EQ(image->activeSprite(), nullptr);

  b.SetInteractable(false);
  DrawnFrame();
  EXPECT_EQ(image->stateTint(), b.disabledColor);
  // A colour tween of the image itself is untouched by the looks.
  image->SetColor(Color{1.f, 0.f, 0.f, 1.f});
  Frames(1);
  EXPECT_EQ(image->color(), (Color{1.f, 0.f, 0.f, 1.f}));
  // The drawn colour is the image's own colour times the state tint: (1, 0, 0, 1) by (1, 1, 1,
  // 0.25) gives red at alpha 0.25.
  EXPECT_EQ(image->DrawColor(1.f), (Color{1.f, 0.f, 0.f, 0.25f}));
}

TEST_F(UiTest, FindButtonTakesTheFirstOfAnIdInTreeOrderAndPassesOverDestroyedOnes) {
  UIView& menu = View("Menu");
  UIView& settings = View("Settings");
  flow->SetStartView("Menu");
  GameObject& group = Widget(menu.gameObject(), "group", {0.f, 700.f}, {540.f, 200.f}).gameObject();
  UIButton& deep = Button(group, "btn_twin", {10.f, 10.f});
  // An inactive parent does not hide a button from FindButton, which goes by the tree and not by
  // what can be pressed.
  group.SetActive(false);
  UIButton& later = Button(settings.gameObject(), "btn_twin", {100.f, 100.f});
  UIButton& other = Button(menu.gameObject(), "btn_other", {100.f, 300.f});
  Frames(1);
  EXPECT_EQ(flow->FindButton("btn_twin"), &deep) << "the first in the tree, though inactive";
  EXPECT_EQ(flow->FindButton("btn_other"), &other) << "a later sibling of the first's parent";
  EXPECT_EQ(flow->FindButton("btn_"), nullptr) << "the whole id, not a part of it";
  // No frame runs between this and the next lookup, so the search itself has to pass over an
  // object already marked as destroyed.
  GameObject::Destroy(&deep.gameObject());
  EXPECT_EQ(flow->FindButton("btn_twin"), &later) << "a destroyed button is passed over";
  Frames(1);
  EXPECT_EQ(flow->FindButton("btn_twin"), &later);
}

TEST_F(UiTest, PressButtonByIdReachesOnlyWhatAPlayerCouldPress) {
  UIView& menu = View("Menu");
  UIView& settings = View("Settings");
  flow->SetStartView("Menu");
  flow->AddTransition("Menu", "OnSettings", "Settings");
  UIButton& play = Button(menu.gameObject(), "btn_play", {100.f, 100.f});
  UIButton& nav = Button(menu.gameObject(), "btn_settings", {100.f, 300.f});
  // Pressing this button raises OnSettings in the flow, which is how the test leaves the menu
  // further down.
  nav.eventName = "OnSettings";
  UIButton& audio = Button(settings.gameObject(), "btn_audio", {100.f, 100.f});
  UIButton& locked = Button(menu.gameObject(), "btn_locked", {100.f, 500.f});
  locked.interactable = false;
  GameObject& grouped = Widget(menu.gameObject(), "group", {0.f, 700.f}, {540.f, 200.f}).gameObject();
  UIGroup& group = grouped.AddComponent<UIGroup>();
  Button(grouped, "btn_grouped", {10.f, 10.f});
  const int playClicks = Clicks(play), audioClicks = Clicks(audio);
  Frames(1);

  EXPECT_EQ(flow->FindButton("btn_audio"), &audio) << "found while its view is hidden";
  EXPECT_EQ(flow->FindButton("nope"), nullptr);
  EXPECT_FALSE(flow->PressButton("btn_audio")) << "its view is hidden";
  EXPECT_FALSE(flow->PressButton("nope"));
  EXPECT_FALSE(flow->PressButton("btn_locked"));
  EXPECT_TRUE(flow->PressButton("btn_grouped"));
  // The group's switch covers the buttons beneath it: btn_grouped itself is still interactable
  // when the press is refused.
  group.interactable = false;
  EXPECT_FALSE(flow->PressButton("btn_grouped"));
  EXPECT_TRUE(flow->PressButton("btn_play"));
  EXPECT_EQ(Count(playClicks), 1);
  EXPECT_EQ(Count(audioClicks), 0);

  // After this press the menu is hiding and the settings are showing, and no frame has run yet.
  // What can be reached depends on which way a view is going, not on how far its animation has
  // got.
  EXPECT_TRUE(flow->PressButton("btn_settings"));
  EXPECT_EQ(flow->CurrentViewId(), "Settings") << "a button's event drives the graph";
  EXPECT_FALSE(flow->PressButton("btn_play")) << "its view is on its way out";
  EXPECT_TRUE(flow->PressButton("btn_audio")) << "a showing view takes presses before its animation ends";
  EXPECT_EQ(Count(audioClicks), 1);
  EXPECT_EQ(Count(playClicks), 1);
}

TEST_F(UiTest, HiddenAndHidingViewsTakeNoPointerInput) {
  UIView& a = View("A");
  UIView& b = View("B");
  flow->SetStartView("A");
  flow->AddTransition("A", "Go", "B");
  flow->AddTransition("B", "Back", "A");
  // The same spot on both screens; B's button is elsewhere.
  UIButton& onA = Button(a.gameObject(), "btn_a", {100.f, 100.f}, {200.f, 200.f});
  UIButton& onB = Button(b.gameObject(), "btn_b", {100.f, 600.f}, {200.f, 200.f});
  AimProbe& aim = scene().CreateObject("aim").AddComponent<AimProbe>();
  const int aClicks = Clicks(onA), bClicks = Clicks(onB);
  Frames(1);
  const glm::vec2 spotA{200.f, 200.f}, spotB{200.f, 700.f};
  EXPECT_TRUE(UIInput::IsPointerOverUI(spotA));
  EXPECT_FALSE(UIInput::IsPointerOverUI(spotB));

  flow->RaiseEvent("Go");  // A fades out over the next frames
  Frames(1);
  // The checks that follow mean something only while A is still on its way out, hence the ASSERT.
  ASSERT_EQ(a.state(), UIView::State::Hiding);
  EXPECT_FALSE(UIInput::IsPointerOverUI(spotA));
  Down(spotA);
  EXPECT_FALSE(UIInput::ConsumedThisFrame());
  Up(spotA);
  EXPECT_EQ(Count(aClicks), 0);
  EXPECT_EQ(aim.aims, 1) << "a press through a hiding view reaches the world";

  Seconds(0.5f);
  EXPECT_FALSE(a.gameObject().activeSelf());
  Down(spotA);
  Up(spotA);
  Down(spotB);
  Up(spotB);
  EXPECT_EQ(Count(aClicks), 0);
  EXPECT_EQ(Count(bClicks), 1);
  // One more than before: the press at A's old spot meets no button and reaches the game, while
  // the one on B's button is taken by the UI.
  EXPECT_EQ(aim.aims, 2);
}

TEST_F(UiTest, TogglesFlipAndSwapTheirImage) {
  UIView& settings = View("Settings");
  flow->SetStartView("Settings");
  RectTransform& rt = Widget(settings.gameObject(), "audio", {0.f, 0.f}, {80.f, 80.f});
  auto& image = rt.gameObject().AddComponent<UIImage>();
  auto& toggle = rt.gameObject().AddComponent<UIToggle>("btn_audio", true);
  toggle.onSprite = MakeSprite({Shape::Rect({0.f, 0.f}, {1.f, 1.f})}, "on");
  toggle.offSprite = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f)}, "off");
  std::vector<bool> values;
  toggle.onValueChanged.Subscribe([&values](bool on) { values.push_back(on); });
  DrawnFrame();
  EXPECT_EQ(image.sprite, toggle.onSprite);
  EXPECT_TRUE(flow->PressButton("btn_audio"));
  EXPECT_FALSE(toggle.isOn());
  EXPECT_EQ(image.sprite, toggle.offSprite);
  // Setting the value it already has raises nothing, and false as the second argument changes the
  // value without raising. The list therefore holds just the false from the press.
  toggle.SetIsOn(false);
  toggle.SetIsOn(true, false);
  EXPECT_EQ(image.sprite, toggle.onSprite);
  EXPECT_EQ(values, (std::vector<bool>{false}));
}

// --- dialogs and presses ----------------------------------------------------------------------

// A dialog as the game builds one: a veil over the screen and a panel with a button, the panel
// popping in and out in the view's place.
class UiDialog : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    View("Game");
    dialog = &View("Pause");
    Widget(dialog->gameObject(), "veil", {0.f, 0.f}, {540.f, 1170.f}).gameObject().AddComponent<UIImage>();
    panel = &Widget(dialog->gameObject(), "panel", {70.f, 300.f}, {400.f, 500.f}).gameObject();
    // The panel starts at (70, 300) and the button lies 100 by 300 further in, so it covers x 170
    // to 370 and y 600 to 700. onResume is its centre.
    resume = &Button(*panel, "btn_resume", {100.f, 300.f}, {200.f, 100.f});
    dialog->showAnimation = PopInAnimation();
    dialog->hideAnimation = PopOutAnimation();
    dialog->scaleTarget = panel;
    flow->SetStartView("Game");
    flow->AddTransition("Game", "OnPause", "Pause");
    flow->AddTransition("Pause", "OnResume", "Game");
    clicks = Clicks(*resume);
    // Held by a shared pointer that the callback copies, so the list lives as long as either of
    // them.
    opened = std::make_shared<std::vector<std::string>>();
    flow->onOpened.Subscribe([o = opened](const std::string& id) { o->push_back(id); });
    Frames(1);
  }
  float PanelScale() const { return panel->transform().localScale().x; }
  // The widget's scale on the canvas as the last layout drew it.
  float DrawnScale(const GameObject& o) const {
    // The first column of the matrix is where the widget's x axis ends up, and its length is the
    // scale along it, with the parents' scales included. -1 means that the last layout has no such
    // widget.
    for (const UINode& n : canvas->nodes())
      if (n.object == &o) return glm::length(glm::vec2(n.matrix[0][0], n.matrix[0][1]));
    return -1.f;
  }
  UIView* dialog = nullptr;
  GameObject* panel = nullptr;
  UIButton* resume = nullptr;
  int clicks = -1;
  std::shared_ptr<std::vector<std::string>> opened;
  const glm::vec2 onResume{270.f, 650.f};
};

TEST_F(UiDialog, PopsInWithAnOvershootAndRestsOpaqueAtFullSizeWhenOpened) {
  opened->clear();
  flow->RaiseEvent("OnPause");
  ASSERT_EQ(dialog->state(), UIView::State::Showing);
  EXPECT_NEAR(PanelScale(), 0.85f, 1e-3f);
  EXPECT_NEAR(dialog->animationAlpha(), 0.f, 1e-3f);
  float peak = 0.f, lastAlpha = 0.f;
  int frames = 0;
  // Bounded at 60 frames, so a view that did not finish would fail the count below instead of
  // hanging the test.
  while (dialog->state() == UIView::State::Showing && frames < 60) {
    Frames(1);
    ++frames;
    peak = std::max(peak, PanelScale());
    EXPECT_EQ(dialog->animationScale(), 1.f) << "the veil stays put; only the panel grows";
    EXPECT_GE(dialog->animationAlpha(), lastAlpha) << "the fade only rises";
    lastAlpha = dialog->animationAlpha();
  }
  // 0.22 s is 13.2 frames, so the animation ends on the 14th.
  EXPECT_EQ(frames, 14) << "0.22 s at 60 frames a second";
  EXPECT_NEAR(peak, 1.05f, 0.006f) << "past full size on the way";
  // Compared exactly, unlike the values on the way: the end state has to be 1 itself and not a
  // step close to it.
  EXPECT_EQ(PanelScale(), 1.f);
  EXPECT_EQ(dialog->animationAlpha(), 1.f);
  EXPECT_EQ(*opened, (std::vector<std::string>{"Pause"})) << "opened, where shots are taken, only once at rest";
  DrawnFrame();
  EXPECT_NEAR(DrawnScale(*panel), 1.f, 1e-5f);
  EXPECT_NEAR(DrawnScale(dialog->gameObject()), 1.f, 1e-5f);

  // Out: it shrinks and fades, and is gone in 0.15 s with the panel back at rest.
  flow->RaiseEvent("OnResume");
  // 0.15 s is 9 frames: the first 4 land in the middle of the way out and the 5 further down
  // finish it.
  Frames(4);
  ASSERT_EQ(dialog->state(), UIView::State::Hiding);
  EXPECT_LT(PanelScale(), 1.f);
  EXPECT_GT(PanelScale(), 0.9f);
  EXPECT_LT(dialog->animationAlpha(), 1.f);
  Frames(5);
  EXPECT_EQ(dialog->state(), UIView::State::Hidden);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_EQ(PanelScale(), 1.f);
}

TEST_F(UiDialog, ADialogReopenedOrClosedMidAnimationEndsWhereItWasLastSent) {
  struct Case {
    const char* name;
    int firstFrames;   // into the pop-in before the turn
    int secondFrames;  // into the way out before it is sent back in
    UIView::State end;
  };
  // The pop-in takes 14 frames and the way out 9, so 6 frames is still inside the first, 20 is
  // past it, and 4 is inside the second. With 0, closing and reopening fall in the same frame.
  for (const Case c : {Case{"closed while popping in", 6, 0, UIView::State::Hidden},
                       Case{"reopened while closing", 20, 4, UIView::State::Shown},
                       Case{"closed and reopened in one frame", 20, 0, UIView::State::Shown}}) {
    SCOPED_TRACE(c.name);
    flow->ShowView("Game", true);
    Frames(1);
    opened->clear();
    flow->RaiseEvent("OnPause");
    Frames(c.firstFrames);
    flow->RaiseEvent("OnResume");
    // The cases that should end shown send the dialog back in. The other leaves it closing, so its
    // secondFrames plays no part.
    if (c.end == UIView::State::Shown) {
      Frames(c.secondFrames);
      flow->RaiseEvent("OnPause");
    }
    Seconds(0.5f);
    EXPECT_EQ(dialog->state(), c.end);
    // Scale and alpha come to rest at 1 even when the dialog ends hidden, so an interrupted
    // animation leaves nothing over for the next show.
    EXPECT_EQ(PanelScale(), 1.f);
    EXPECT_EQ(dialog->animationAlpha(), 1.f);
    EXPECT_EQ(dialog->gameObject().activeSelf(), c.end == UIView::State::Shown);
    if (c.end == UIView::State::Shown) {
      EXPECT_EQ(opened->back(), "Pause");
    }
  }
}

TEST_F(UiDialog, AClosingDialogTakesNoInputNotEvenFromAPressThatBeganBefore) {
  flow->RaiseEvent("OnPause");
  Seconds(0.5f);
  ASSERT_EQ(dialog->state(), UIView::State::Shown);
  // The press begins on a fully open dialog, so whatever is refused below is refused because of
  // the closing.
  Down(onResume);
  ASSERT_TRUE(resume->isPressed());
  flow->RaiseEvent("OnResume");  // closed from elsewhere (a key) while the finger is down
  Frames(1);
  EXPECT_FALSE(resume->isPressed());
  Up(onResume);
  EXPECT_EQ(Count(clicks), 0);
  EXPECT_FALSE(flow->PressButton("btn_resume")) << "nor by id";
  resume->Click();
  EXPECT_EQ(Count(clicks), 0) << "nor by a direct call";
  Seconds(0.5f);

  // Open again it takes them all.
  flow->RaiseEvent("OnPause");
  Seconds(0.5f);
  Down(onResume);
  Up(onResume);
  EXPECT_TRUE(flow->PressButton("btn_resume"));
  // One click by pointer and one by id. The refused attempts above have added nothing, not even
  // late.
  EXPECT_EQ(Count(clicks), 2);
}

TEST_F(UiDialog, PopupsFromTheFlowPopInAndOutTheSameWay) {
  flow->RegisterPopup("New Skin Popup", [](Scene& sc) -> GameObject& {
    GameObject& root = sc.CreateInactiveObject("New Skin Popup");
    root.AddComponent<RectTransform>().Stretch();
    return root;
  });
  UIPopup* popup = flow->GetPopup("New Skin Popup");
  ASSERT_NE(popup, nullptr);
  flow->ShowPopup(popup);
  EXPECT_NEAR(popup->animationScale(), 0.85f, 1e-3f) << "without a panel the whole popup grows";
  float peak = 0.f;
  // 13 frames stop just short of the 14 that the pop-in takes, and the single frame after the loop
  // brings it to rest.
  for (int i = 0; i < 13; ++i) {
    Frames(1);
    peak = std::max(peak, popup->animationScale());
  }
  EXPECT_GT(peak, 1.04f);
  Frames(1);
  EXPECT_EQ(popup->state(), UIView::State::Shown);
  EXPECT_EQ(popup->animationScale(), 1.f);
  bool hidden = false;
  popup->onHidden.Subscribe([&hidden] { hidden = true; });
  popup->Close();
  EXPECT_EQ(flow->TopPopup(), nullptr) << "a closing popup is no longer the one on top";
  // One frame short of the 9 that 0.15 s takes, so the popup must not have reported itself hidden
  // yet.
  Frames(8);
  EXPECT_FALSE(hidden);
  Frames(1);
  EXPECT_TRUE(hidden) << "gone after 0.15 s";
}

TEST_F(UiTest, AHeldButtonShrinksKeepsItsPressAtItsEdgeAndSpringsBack) {
  UIView& hud = View("Hud");
  flow->SetStartView("Hud");
  UIButton& b = Button(hud.gameObject(), "btn", {100.f, 100.f}, {200.f, 100.f});
  UIButton& still = Button(hud.gameObject(), "btn_still", {100.f, 400.f}, {200.f, 100.f});
  // A pressed scale of 1 means no shrinking. The last part of the test presses this button to show
  // that it still counts as pressed.
  still.pressedScale = 1.f;
  const int clicks = Clicks(b);
  int presses = 0;
  // The signal is common to all buttons, so presses of either one are counted. The returned handle
  // is held for the rest of the test, as the listener writes to a local.
  auto counting = UIButton::onAnyPressed().Listen([&presses] { ++presses; });
  Frames(1);
  // Just inside the corner: outside the button once it has shrunk to 0.94.
  const glm::vec2 corner{102.f, 102.f};
  // Shrunk to 0.94 about its centre (200, 150), the 200 by 100 button covers x 106 to 294 and y
  // 103 to 197, which leaves (102, 102) out. The hit test must go by the full size, or the press
  // would drop as soon as the button shrinks.
  Down(corner);
  EXPECT_EQ(presses, 1);
  Frames(6);
  EXPECT_NEAR(b.pressScale(), 0.94f, 1e-4f);
  for (const UINode& n : canvas->nodes())
    if (n.object == &b.gameObject()) {
      EXPECT_NEAR(n.matrix[0][0], 0.94f, 1e-4f) << "drawn shrunk";
    }
  EXPECT_TRUE(b.isPressed()) << "the shrunk button still holds the press at its edge";
  EXPECT_TRUE(UIInput::IsPointerOverUI(corner));
  Up(corner);
  EXPECT_EQ(Count(clicks), 1);
  float peak = 0.f;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    peak = std::max(peak, b.pressScale());
  }
  EXPECT_GT(peak, 1.f) << "it springs a little past its size";
  EXPECT_LT(peak, 1.03f);
  EXPECT_EQ(b.pressScale(), 1.f) << "and rests at it";

  // A press by id sounds like one too; a button that keeps still does.
  EXPECT_TRUE(flow->PressButton("btn"));
  EXPECT_EQ(presses, 2);
  Down({200.f, 450.f});
  Frames(3);
  EXPECT_TRUE(still.isPressed());
  EXPECT_EQ(still.pressScale(), 1.f);
  Up({200.f, 450.f});
  EXPECT_EQ(presses, 3);
}

// --- layout -------------------------------------------------------------------------------------

TEST_F(UiTest, RectTransformsPlaceBoxesByAnchorsPivotsAndParents) {
  GameObject& root = canvas->gameObject();
  // The panel covers x 40 to 440 and y 100 to 700, and the expected boxes below are worked out
  // from that.
  GameObject& panel = Widget(root, "panel", {40.f, 100.f}, {400.f, 600.f}).gameObject();
  struct Case {
    const char* name;
    std::function<void(RectTransform&)> place;
    Rect2 expect;  // canvas pixels
  };
  const std::vector<Case> cases = {
      {"centred in the panel",
       [](RectTransform& r) {
         // The panel's centre is (240, 400). Half of 100 by 50 on either side gives x 190 to 290
         // and y 375 to 425.
         r.Place({0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f});
       },
       {{190.f, 375.f}, {290.f, 425.f}}},
      {"bottom right corner, pivot there",
       [](RectTransform& r) {
         // The anchor is the panel's corner (440, 700). Ten pixels in from it, at (430, 690), sits
         // the box's own bottom right corner, since the pivot is there.
         r.Place({1.f, 1.f}, {-10.f, -10.f}, {50.f, 20.f}, {1.f, 1.f});
       },
       {{380.f, 670.f}, {430.f, 690.f}}},
      {"stretched with margins",
       [](RectTransform& r) { r.Stretch(10.f, 20.f, 30.f, 40.f); },
       {{50.f, 120.f}, {410.f, 660.f}}},
      {"stretched across the top",
       [](RectTransform& r) {
         r.anchorMin = {0.f, 0.f};
         r.anchorMax = {1.f, 0.f};
         r.pivot = {0.5f, 0.f};
         // Where the anchors are apart, sizeDelta is added to the span between them, so 0 keeps
         // the panel's width of 400. Where they coincide, as they do along y, it is the size
         // itself, 80.
         r.sizeDelta = {0.f, 80.f};
         r.SetAnchoredPosition({0.f, 5.f});
       },
       {{40.f, 105.f}, {440.f, 185.f}}},
      {"scaled about its pivot",
       [](RectTransform& r) {
         r.Place({0.5f, 0.f}, {0.f, 100.f}, {100.f, 100.f});
         // Scaling works about the pivot at (240, 200): 100 by 100 becomes 200 by 50 around that
         // point.
         r.transform().SetLocalScale({2.f, 0.5f, 1.f});
       },
       {{140.f, 175.f}, {340.f, 225.f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = scene().CreateObject(c.name, &panel);
    RectTransform& r = o.AddComponent<RectTransform>();
    c.place(r);
    canvas->UpdateLayout();
    const Rect2 got = r.canvasRect();
    EXPECT_NEAR(got.min.x, c.expect.min.x, 0.01f);
    EXPECT_NEAR(got.min.y, c.expect.min.y, 0.01f);
    EXPECT_NEAR(got.max.x, c.expect.max.x, 0.01f);
    EXPECT_NEAR(got.max.y, c.expect.max.y, 0.01f);
    // The Transform holds the pivot, so world positions are canvas pixels.
    const glm::vec2 pivotAt = got.min + (got.max - got.min) * r.pivot;
    // The pivot is a fraction of the box, so in the scaled case it is the middle, (240, 200), and
    // the scale has not moved it.
    EXPECT_NEAR(r.transform().position().x, pivotAt.x, 0.01f);
    EXPECT_NEAR(r.transform().position().y, pivotAt.y, 0.01f);
    o.SetActive(false);
  }
}

TEST_F(UiTest, TransformMovesAreKeptAsTheWidgetsPosition) {
  GameObject& panel = Widget(canvas->gameObject(), "panel", {0.f, 0.f}, {540.f, 1170.f}).gameObject();
  RectTransform& star = Widget(panel, "star", {10.f, 10.f}, {20.f, 20.f});
  RectTransform& target = Widget(panel, "target", {400.f, 900.f}, {40.f, 40.f});
  Frames(1);
  // The tween moves the plain Transform and knows nothing of anchors. The layout has to take the
  // move over into the anchored position, or it would put the star back at (10, 10).
  Tweens::Move(star.transform(), target.transform().position(), 0.25f);
  Seconds(0.5f);
  canvas->UpdateLayout();
  EXPECT_NEAR(star.canvasPosition().x, 400.f, 0.01f);
  EXPECT_NEAR(star.canvasPosition().y, 900.f, 0.01f);
  // The parent resizes: the moved widget keeps its anchored place.
  RectTransform& panelRt = *panel.GetComponent<RectTransform>();
  const glm::vec2 anchored = star.anchoredPosition();
  // Pivot and position change together so that the panel still covers the same area: 270 - 270 = 0
  // and 585 - 585 = 0. The star should therefore stay where it is.
  panelRt.pivot = {0.5f, 0.5f};
  panelRt.SetAnchoredPosition({270.f, 585.f});
  canvas->UpdateLayout();
  EXPECT_EQ(star.anchoredPosition(), anchored);
  EXPECT_NEAR(star.canvasPosition().x, 400.f, 0.01f);
}

TEST_F(UiTest, LayoutGroupsLineUpChildrenAndFitTheirContent) {
  RectTransform& column = Widget(canvas->gameObject(), "column", {20.f, 50.f}, {300.f, 10.f});
  auto& group = column.gameObject().AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Vertical, 10.f);
  // The order is left, top, right, bottom. With expandChildren the children take the width that is
  // left, 300 - 5 - 5 = 290, from x 25 to 315.
  group.padding = {5.f, 8.f, 5.f, 12.f};
  group.expandChildren = true;
  group.fitToContent = true;
  RectTransform& a = Widget(column.gameObject(), "a", {0.f, 0.f}, {50.f, 40.f});
  RectTransform& b = Widget(column.gameObject(), "b", {0.f, 0.f}, {50.f, 60.f});
  // The minimum beats b's own height of 60, so it is laid out 70 high.
  b.gameObject().AddComponent<UILayoutElement>().minHeight = 70.f;
  RectTransform& hidden = Widget(column.gameObject(), "hidden", {0.f, 0.f}, {50.f, 500.f});
  // An inactive child takes up neither its height nor a gap, so c follows straight after b.
  hidden.gameObject().SetActive(false);
  RectTransform& c = Widget(column.gameObject(), "c", {0.f, 0.f}, {50.f, 30.f});
  canvas->UpdateLayout();

  const Rect2 ra = a.canvasRect(), rb = b.canvasRect(), rc = c.canvasRect();
  // Counted from the column's top at 50: the padding of 8 puts a at 58 to 98, a gap of 10 puts b
  // at 108 to 178, and another puts c at 188.
  EXPECT_NEAR(ra.min.y, 58.f, 0.01f);
  EXPECT_NEAR(rb.min.y, 108.f, 0.01f);
  EXPECT_NEAR(rb.max.y, 178.f, 0.01f);
  EXPECT_NEAR(rc.min.y, 188.f, 0.01f);
  for (const Rect2& r : {ra, rb, rc}) {
    EXPECT_NEAR(r.min.x, 25.f, 0.01f);
    EXPECT_NEAR(r.max.x, 315.f, 0.01f);
  }
  // Fitted to its content, the column drops its given height of 10 for the sum of padding,
  // children and gaps, which is 180.
  EXPECT_NEAR(column.size().y, 8.f + 40.f + 10.f + 70.f + 10.f + 30.f + 12.f, 0.01f);

  // A row centres its children across it.
  RectTransform& row = Widget(canvas->gameObject(), "row", {0.f, 600.f}, {540.f, 100.f});
  auto& rowGroup = row.gameObject().AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Horizontal, 20.f);
  rowGroup.childAlignment = UILayoutGroup::Align::Center;
  rowGroup.lineAlignment = UILayoutGroup::Align::Center;
  RectTransform& left = Widget(row.gameObject(), "left", {0.f, 0.f}, {100.f, 40.f});
  RectTransform& right = Widget(row.gameObject(), "right", {0.f, 0.f}, {100.f, 80.f});
  canvas->UpdateLayout();
  // The two children and the gap make 220, so (540 - 220) / 2 = 160 is left on either side and the
  // second starts at 160 + 100 + 20 = 280. Across the row they sit (100 - 40) / 2 = 30 and (100 -
  // 80) / 2 = 10 below its top at 600.
  EXPECT_NEAR(left.canvasRect().min.x, 160.f, 0.01f);
  EXPECT_NEAR(right.canvasRect().min.x, 280.f, 0.01f);
  EXPECT_NEAR(left.canvasRect().min.y, 630.f, 0.01f);
  EXPECT_NEAR(right.canvasRect().min.y, 610.f, 0.01f);
}

// What a pass leaves behind, to compare a skipped pass with a full one.
struct LaidOut {
  std::vector<const GameObject*> objects;
  std::vector<glm::mat3> matrices;
  std::vector<Rect2> boxes, clips;
  std::vector<float> alphas;
  std::vector<int> flags;  // input, target, clipped, parent, end
  // Copies the values out, since the next pass may rewrite the canvas's nodes.
  explicit LaidOut(const UICanvas& canvas) {
    for (const UINode& n : canvas.nodes()) {
      objects.push_back(n.object);
      matrices.push_back(n.matrix);
      boxes.push_back(n.box);
      clips.push_back(n.clip);
      alphas.push_back(n.alpha);
      // Five numbers for a node, in a fixed order, so one vector comparison covers them together.
      for (int f : {int(n.input), int(n.target), int(n.clipped), n.parent, n.end}) flags.push_back(f);
    }
  }
  // Exact equality of floats fits here: both passes put the same inputs through the same
  // arithmetic, so a difference means that a change was not noticed.
  bool operator==(const LaidOut& o) const {
    auto sameRects = [](const std::vector<Rect2>& a, const std::vector<Rect2>& b) {
      // Checked before indexing, since the two layouts may hold different numbers of nodes.
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i].min != b[i].min || a[i].max != b[i].max) return false;
      return true;
    };
    return objects == o.objects && matrices == o.matrices && sameRects(boxes, o.boxes) && sameRects(clips, o.clips) &&
           alphas == o.alphas && flags == o.flags;
  }
};

// The layout runs only when something it reads has changed, and whatever changed, the result
// is the one a full pass gives: a change it failed to notice would leave the old layout up.
TEST_F(UiTest, TheLayoutIsRebuiltOnlyWhenSomethingItReadsChanged) {
  RectTransform& column = Widget(canvas->gameObject(), "column", {20.f, 50.f}, {300.f, 10.f});
  auto& group = column.gameObject().AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Vertical, 10.f);
  group.expandChildren = true;
  group.fitToContent = true;
  RectTransform& a = Widget(column.gameObject(), "a", {0.f, 0.f}, {50.f, 40.f});
  auto& element = a.gameObject().AddComponent<UILayoutElement>();
  RectTransform& text = Widget(column.gameObject(), "text", {0.f, 0.f}, {50.f, 10.f});
  auto& label = text.gameObject().AddComponent<UILabel>("Two words", 28.f);
  // With fitHeight the text decides the label's height, so a change of text or font size has to
  // reach the column that stacks it as well.
  label.fitHeight = true;
  RectTransform& hidden = Widget(column.gameObject(), "hidden", {0.f, 0.f}, {50.f, 300.f});
  hidden.gameObject().SetActive(false);
  RectTransform& panel = Widget(canvas->gameObject(), "panel", {0.f, 500.f}, {540.f, 300.f});
  auto& fade = panel.gameObject().AddComponent<UIGroup>();
  RectTransform& inner = Widget(panel.gameObject(), "inner", {10.f, 10.f}, {200.f, 100.f});
  inner.anchorMax = {1.f, 0.f};
  auto& image = inner.gameObject().AddComponent<UIImage>(Color::White());
  UIButton& press = Button(panel.gameObject(), "press", {300.f, 20.f});
  RectTransform& side = Widget(panel.gameObject(), "side", {10.f, 150.f}, {80.f, 80.f});

  struct Change {
    const char* what;
    std::function<void()> apply;
    // False for the one case that changes nothing.
    bool laysOut = true;
  };
  // The changes pile up on the same tree in this order, so a later one meets what the earlier ones
  // left: side hangs under the column by the time it gets an image, and hidden has been shown
  // before it is destroyed.
  const std::vector<Change> changes = {
      {"nothing", [] {}, false},
      {"a size",
       [&] {
         a.sizeDelta = {50.f, 65.f};
       }},
      {"anchors",
       [&] {
         inner.anchorMin = {0.2f, 0.f};
       }},
      {"a pivot",
       [&] {
         inner.pivot = {0.f, 1.f};
       }},
      {"an anchored position",
       [&] {
         side.SetAnchoredPosition({30.f, 170.f});
       }},
      {"a Transform moved",
       [&] {
         side.transform().SetLocalPosition({120.f, 40.f, 0.f});
       }},
      {"a Transform scaled",
       [&] {
         panel.transform().SetLocalScale({0.5f, 0.5f, 1.f});
       }},
      {"a sort order", [&] { inner.sortOrder = 2; }},
      {"a fitted label's text", [&] { label.SetText("Many more words than fit on one line of this box"); }},
      {"a fitted label's size", [&] { label.fontSize = 40.f; }},
      {"a layout's spacing", [&] { group.spacing = 25.f; }},
      {"a layout's padding", [&] { group.padding.top = 30.f; }},
      {"a layout element", [&] { element.preferredHeight = 90.f; }},
      {"a widget out of the layout", [&] { element.ignoreLayout = true; }},
      {"a child shown", [&] { hidden.gameObject().SetActive(true); }},
      {"a child hidden", [&] { text.gameObject().SetActive(false); }},
      {"a child added",
       [&] {
         Widget(column.gameObject(), "added", {0.f, 0.f}, {50.f, 33.f});
       }},
      {"a child moved elsewhere", [&] { side.transform().SetParent(&column.transform(), false); }},
      // A button's switch: its look and its fade group follow it.
      {"a button off", [&] { press.interactable = false; }},
      {"a group's fade", [&] { fade.alpha = 0.5f; }},
      {"a group's switch", [&] { fade.interactable = false; }},
      {"a graphic's switch", [&] { image.raycastTarget = true; }},
      {"a graphic off", [&] { image.SetEnabled(false); }},
      {"a component added", [&] { side.gameObject().AddComponent<UIImage>(Color::White()).raycastTarget = true; }},
      {"the screen size", [&] { Screen::SetSize(600, 1170); }},
      {"a child destroyed", [&] { GameObject::Destroy(&hidden.gameObject()); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Settled: a frame's passes (before input, before drawing) change nothing more.
    for (int i = 0; i < 4; ++i) canvas->UpdateLayout();
    // A pass can write what the next one reads, such as a fitted height, which is why several run
    // before the count is taken.
    const long settled = canvas->layoutPasses();
    canvas->UpdateLayout();
    EXPECT_EQ(canvas->layoutPasses(), settled) << "nothing changed, nothing is laid out again";
    change.apply();
    canvas->UpdateLayout();
    canvas->UpdateLayout();
    // Compared as text, since == on two char pointers would compare addresses.
    if (std::string_view(change.what) == "a button off") {
      EXPECT_EQ(press.gameObject().GetComponent<UIImage>()->stateTint(), press.disabledColor);
    }
    // Taken with skipping on. The pass below runs with it off, and so in full, and the two results
    // must agree. The switch is static, shared beyond this canvas, so it is put back before the
    // check.
    const LaidOut skipping(*canvas);
    UICanvas::SetLayoutSkipping(false);
    canvas->UpdateLayout();
    UICanvas::SetLayoutSkipping(true);
    EXPECT_TRUE(skipping == LaidOut(*canvas)) << "the layout missed the change";
    if (change.laysOut) {
      // If settled is 10, the reference pass alone makes 11, so a count above 11 shows that the
      // change itself was laid out.
      EXPECT_GT(canvas->layoutPasses(), settled + 1);
    } else {
      EXPECT_EQ(canvas->layoutPasses(), settled + 1) << "only the reference pass";
    }
  }
}

// Headless play reads the layout only where a hit test needs it: frames without a press lay
// nothing out, however much changes, and the press that comes finds the button where it is now.
TEST_F(UiTest, FramesWithoutAPressLayNothingOutAndAPressFindsTheButtonWhereItIsNow) {
  // b starts at x 20 to 120 and y 20 to 80, and the lines below move it to x 300 to 420 and y 600
  // to 680.
  UIButton& b = Button(canvas->gameObject(), "b", {20.f, 20.f});
  const int clicks = Clicks(b);
  Frames(2);
  const long before = canvas->layoutPasses();
  b.GetComponent<RectTransform>()->SetAnchoredPosition({300.f, 600.f});
  b.GetComponent<RectTransform>()->sizeDelta = {120.f, 80.f};
  Frames(30);
  EXPECT_EQ(canvas->layoutPasses(), before) << "no press, no hit test, no layout";

  // Where the button was: nothing there now.
  Down({40.f, 40.f});
  Up({40.f, 40.f});
  EXPECT_EQ(Count(clicks), 0);
  EXPECT_GT(canvas->layoutPasses(), before);
  // Near the new far corner, which a layout left at the old size would not reach.
  Down({410.f, 670.f});
  // At the old size of 100 by 60 the box would end at (400, 660), short of (410, 670), so this
  // click also proves that the new size was read.
  Up({410.f, 670.f});
  EXPECT_EQ(Count(clicks), 1);

  // A change that the pass does not feed back into what it reads (no fit, no layout group, no
  // fade) costs one pass, not a second one to settle: a view that animates is laid out once.
  const long beforeMove = canvas->layoutPasses();
  b.GetComponent<RectTransform>()->SetAnchoredPosition({100.f, 600.f});
  canvas->UpdateLayout();
  EXPECT_EQ(canvas->layoutPasses(), beforeMove + 1);
  // Nothing has changed since the call before, so this one runs no pass and the count stands.
  canvas->UpdateLayout();
  EXPECT_EQ(canvas->layoutPasses(), beforeMove + 1);
}

// A pass does the widgets' own fitting: a one-line caption shrinks to its box as the box
// narrows, and a button's fade group follows its switch, settled within the same call.
TEST_F(UiTest, ALayoutPassFitsShrinkingCaptionsAndFadesButtonsThatCannotBePressed) {
  RectTransform& box = Widget(canvas->gameObject(), "caption", {20.f, 20.f}, {500.f, 60.f});
  auto& caption = box.gameObject().AddComponent<UILabel>("", 32.f);
  caption.wrap = false;
  // The caption may shrink to stay on its one line, and this is the size it may grow back to when
  // the box widens again.
  caption.fitMaxSize = 32.f;
  caption.SetText("A caption of a good many words");
  UIButton& b = Button(canvas->gameObject(), "b", {20.f, 200.f});
  auto& fade = b.gameObject().AddComponent<UIGroup>();
  b.disabledFade = &fade;
  canvas->UpdateLayout();
  ASSERT_EQ(caption.fontSize, 32.f) << "the caption fits its first box";
  // Reads the alpha from the laid-out nodes, which is what drawing goes by, rather than from the
  // group. -1 means that no node has the button.
  const auto alphaOf = [&](const UIButton& button) {
    for (const UINode& n : canvas->nodes())
      if (n.button == &button) return n.alpha;
    return -1.f;
  };
  EXPECT_EQ(alphaOf(b), 1.f);

  box.sizeDelta.x = 300.f;
  b.interactable = false;
  canvas->UpdateLayout();
  EXPECT_LT(caption.fontSize, 32.f);
  EXPECT_LE(caption.PreferredWidth(), 300.f);
  EXPECT_EQ(fade.alpha, b.disabledAlpha);
  EXPECT_EQ(alphaOf(b), b.disabledAlpha) << "the pass that faded it is followed by one that draws it faded";

  // Both changes are undone, because fitting has to work upwards as well: a caption that could
  // only shrink would stay small.
  box.sizeDelta.x = 500.f;
  b.interactable = true;
  canvas->UpdateLayout();
  EXPECT_EQ(caption.fontSize, 32.f);
  EXPECT_EQ(alphaOf(b), 1.f);
}

// --- scroll views -------------------------------------------------------------------------------

class UiScroll : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    UIView& v = View("Credits");
    flow->SetStartView("Credits");
    // The viewport covers x 70 to 470 and y 200 to 600. The content hangs from its top edge, as
    // wide as the viewport and 1000 high, which leaves 1000 - 400 = 600 to scroll.
    RectTransform& viewport = Widget(v.gameObject(), "viewport", {70.f, 200.f}, {400.f, 400.f});
    scroll = &viewport.gameObject().AddComponent<UIScrollView>();
    content = &scene().CreateObject("content", &viewport.gameObject()).AddComponent<RectTransform>();
    content->anchorMin = {0.f, 0.f};
    content->anchorMax = {1.f, 0.f};
    content->pivot = {0.5f, 0.f};
    content->sizeDelta = {0.f, 1000.f};
    content->SetAnchoredPosition({0.f, 0.f});
    scroll->content = content;
    // Unscrolled, the item shows at x 170 to 370 and y 250 to 350.
    item = &Button(content->gameObject(), "btn_item", {100.f, 50.f}, {200.f, 100.f});
    Frames(1);
  }
  UIScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  UIButton* item = nullptr;
};

TEST_F(UiScroll, PositionIsClampedToTheContent) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
  EXPECT_EQ(scroll->scrollRange(), glm::vec2(0.f, 600.f));
  struct Case {
    float set, normalized, offset;
  };
  // The normalized position runs from 1 at the top to 0 at the end, so the offset is (1 - n) * 600
  // and 0.5 gives 300. Values outside 0 to 1 are clamped: -1 lands at the end and 2 at the top.
  for (const Case& c : std::vector<Case>{{0.5f, 0.5f, 300.f}, {-1.f, 0.f, 600.f}, {2.f, 1.f, 0.f}, {0.f, 0.f, 600.f}}) {
    SCOPED_TRACE(c.set);
    scroll->SetVerticalNormalizedPosition(c.set);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), c.normalized);
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, c.offset);
    canvas->UpdateLayout();
    // Scrolling towards the end moves the content up: at offset 300 its top is at 200 - 300 =
    // -100.
    EXPECT_FLOAT_EQ(content->canvasRect().min.y, 200.f - c.offset);
  }
  scroll->SetScrollOffset({50.f, 5000.f});
  EXPECT_EQ(scroll->scrollOffset(), glm::vec2(0.f, 600.f)) << "only the vertical axis scrolls";

  // A steady velocity (the credits) runs to the end and stops there.
  scroll->SetVerticalNormalizedPosition(1.f);
  // With inertia off, the test sets the velocity again before each frame. 1200 a second is 20 a
  // frame and 1200 over 60 frames, twice the range, so the scroll has to stop at 600.
  scroll->inertia = false;
  for (int i = 0; i < 60; ++i) {
    scroll->velocity = {0.f, 1200.f};
    Frames(1);
  }
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.f);
  EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 600.f);
  // Six frames are 0.1 s, so -100 a second takes back 10 of the 600.
  for (int i = 0; i < 6; ++i) {
    scroll->velocity = {0.f, -100.f};
    Frames(1);
  }
  EXPECT_NEAR(scroll->scrollOffset().y, 590.f, 0.01f) << "100 px a second, unscaled";

  // Content that shrinks is pulled back into range; content that fits does not scroll.
  content->sizeDelta.y = 300.f;
  // 300 fits inside the viewport's 400, so the range becomes 0 and the position reads as the top.
  Frames(1);
  EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0.f);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
}

TEST_F(UiScroll, TheWheelScrollsTheViewUnderThePointer) {
  // A turn starts from the offset that the one before it left. Two lines towards the end and one
  // back leave one line, the turn below the viewport keeps that, and forty lines either way run
  // into the ends.
  const struct {
    glm::vec2 pointer;
    float lines, offset;
  } turns[] = {
      {{270.f, 300.f}, -2.f, 2.f * UIInput::wheelLinePixels},  // over a button inside: towards the end
      {{270.f, 300.f}, 1.f, UIInput::wheelLinePixels},
      {{270.f, 700.f}, -3.f, UIInput::wheelLinePixels},  // below the viewport: nothing scrolls
      {{270.f, 250.f}, 40.f, 0.f},                       // no further than the start
      {{270.f, 250.f}, -40.f, 600.f},                    // nor than the end
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.lines);
    Input::SetPointer(t.pointer);
    Input::AddWheel(t.lines);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, t.offset);
  }
}

TEST_F(UiScroll, DragsScrollAndCancelThePressUnderThem) {
  const int clicks = Clicks(*item);
  AimProbe& aim = scene().CreateObject("aim").AddComponent<AimProbe>();
  // A press on the item inside the viewport, then a drag upwards.
  Down({270.f, 300.f});
  EXPECT_TRUE(item->isPressed());
  // The press starts out as the item's. 5 pixels of movement leave it so, and the next move, 20
  // pixels from the start, turns it into a drag that the scroll view takes over.
  Move({270.f, 295.f});
  EXPECT_TRUE(item->isPressed()) << "within the drag threshold";
  EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0.f);
  Move({270.f, 280.f});
  EXPECT_FALSE(item->isPressed());
  EXPECT_TRUE(scroll->isDragging());
  // Scrolling counts from 280, where the drag was recognised, and not from the press at 300: 280 -
  // 180 = 100.
  Move({270.f, 180.f});
  EXPECT_NEAR(scroll->scrollOffset().y, 100.f, 0.01f);
  Up({270.f, 180.f});
  EXPECT_EQ(Count(clicks), 0);
  EXPECT_EQ(aim.aims, 0);
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_GT(scroll->velocity.y, 0.f) << "flung onwards";
  // With the finger up, the velocity left over carries the content on, but not past the end of its
  // range.
  const float flungFrom = scroll->scrollOffset().y;
  Seconds(3.f);
  EXPECT_GT(scroll->scrollOffset().y, flungFrom);
  EXPECT_LE(scroll->scrollOffset().y, 600.f);

  // Dragging far past the end stays at the end.
  Down({270.f, 500.f});
  for (int y = 480; y > -3000; y -= 200) Move({270.f, static_cast<float>(y)});
  Up({270.f, -3000.f});
  EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 600.f);

  // A press on the item's part that is scrolled out of the viewport hits nothing.
  scroll->SetVerticalNormalizedPosition(1.f);
  // Without this the velocity left from the last drag could shift the offset that is set next.
  scroll->StopMovement();
  Frames(1);
  scroll->SetScrollOffset({0.f, 120.f});  // the item now spans y 130..230, the viewport starts at 200
  Frames(1);
  EXPECT_FALSE(UIInput::IsPointerOverUI({270.f, 180.f})) << "the item's part above the viewport is cut off";
  Down({270.f, 210.f});
  Up({270.f, 210.f});
  EXPECT_EQ(Count(clicks), 1) << "its visible part still clicks";
}

// --- drawing ------------------------------------------------------------------------------------

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

Rgba PixelOf(SDL_Surface* s, int x, int y) {
  Rgba p;
  // A missing surface or a point off it gives zeros, which IsBackground counts as background, so a
  // check for colour there fails instead of reading out of bounds.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return p;
  Uint32 v = 0;
  // Rows are pitch bytes apart, which can be more than the width times four. memcpy reads the
  // 32-bit pixel without assuming alignment, and SDL splits it by the surface's format.
  std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

// Black within a small tolerance. Alpha is not looked at.
bool IsBackground(const Rgba& p) { return p.r < 8 && p.g < 8 && p.b < 8; }

// Pixels that differ from the black background inside and outside a box of the screen.
struct Coverage {
  int inside = 0, outside = 0;
};
Coverage Ink(SDL_Surface* s, const SDL_Rect& box) {
  Coverage c;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      if (IsBackground(PixelOf(s, x, y))) continue;
      // The right and bottom edges do not belong to the box: with x 120 and a width of 300, column
      // 419 is in and 420 is out.
      const bool in = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      (in ? c.inside : c.outside)++;
    }
  return c;
}

class UiDraw : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    device = RenderDevice::CreateOffscreen(540, 1170);
    ASSERT_NE(device, nullptr);
    system = std::make_unique<RenderSystem>(*device);
  }
  // The render system was built on the device, so it goes first, and both go before the base class
  // takes its own things down.
  void TearDown() override {
    system.reset();
    device.reset();
    UiTest::TearDown();
  }
  // Renders the scenes as they stand without stepping a frame, so a change made just before the
  // call shows in the result.
  SurfacePtr Draw() {
    system->Render(engine->scenes());
    return device->ReadPixels();
  }
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderSystem> system;
};

TEST_F(UiDraw, LabelsDrawTheirTextInsideTheirBox) {
  UIView& hud = View("Hud");
  flow->SetStartView("Hud");
  struct Case {
    const char* name;
    TextAlignment align;
    VerticalAlignment valign;
    bool wrap;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"centred", TextAlignment::Center, VerticalAlignment::Middle, true, "Level 12"},
      {"left, top", TextAlignment::Left, VerticalAlignment::Top, false, "Best 40"},
      {"right, bottom", TextAlignment::Right, VerticalAlignment::Bottom, false, "7"},
      {"wrapped", TextAlignment::Left, VerticalAlignment::Middle, true, "several words that wrap inside"},
      {"rich text", TextAlignment::Center, VerticalAlignment::Middle, true, "<size=60%>3</size> <b>stars</b>"},
  };
  // The same numbers as the widget's box below, which works because a canvas pixel is a screen
  // pixel at this size.
  const SDL_Rect box{120, 300, 300, 160};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& rt = Widget(hud.gameObject(), c.name, {120.f, 300.f}, {300.f, 160.f});
    UILabel& label = rt.gameObject().AddComponent<UILabel>(c.text, 40.f);
    label.alignment = c.align;
    label.verticalAlignment = c.valign;
    label.wrap = c.wrap;
    Frames(1);
    SurfacePtr frame = Draw();
    ASSERT_NE(frame, nullptr);
    const Coverage cov = Ink(frame.get(), box);
    // The floor on the ink inside keeps an empty drawing from passing. Outside the box not one
    // pixel is allowed.
    EXPECT_GT(cov.inside, 80);
    EXPECT_EQ(cov.outside, 0);
    // The alignment decides which part of the box the ink sits in.
    int inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x)
        if (!IsBackground(PixelOf(frame.get(), x, y))) {
          (x < box.x + box.w / 2 ? inkLeft : inkRight)++;
          (y < box.y + box.h / 2 ? inkTop : inkBottom)++;
        }
    // The text in this case is short enough for half of the box, so ink in the left half means
    // that the alignment was not followed.
    if (c.align == TextAlignment::Right) {
      EXPECT_EQ(inkLeft, 0);
    }
    // Wrapped text can fill both halves, so the comparison is kept to the single line.
    if (c.align == TextAlignment::Left && !c.wrap) {
      EXPECT_GT(inkLeft, inkRight);
    }
    if (c.valign == VerticalAlignment::Top) {
      EXPECT_EQ(inkBottom, 0);
    }
    if (c.valign == VerticalAlignment::Bottom) {
      EXPECT_EQ(inkTop, 0);
    }

    label.SetEnabled(false);
    frame = Draw();
    EXPECT_EQ(Ink(frame.get(), box).inside, 0) << "a disabled label draws nothing";
    // Hidden before the next case, whose label takes the same place.
    rt.gameObject().SetActive(false);
  }
}

TEST_F(UiDraw, HiddenViewsFadesFillsAndScrollClipsShowInThePixels) {
  UIView& a = View("A");
  UIView& b = View("B");
  flow->SetStartView("A");
  flow->AddTransition("A", "Go", "B");
  // Red on A and green on B cover the same square, so the one pixel at (50, 50) tells which view
  // shows and how far the fade has got.
  Widget(a.gameObject(), "red", {0.f, 0.f}, {100.f, 100.f}).gameObject().AddComponent<UIImage>(Color{1.f, 0.f, 0.f});
  Widget(b.gameObject(), "green", {0.f, 0.f}, {100.f, 100.f}).gameObject().AddComponent<UIImage>(Color{0.f, 1.f, 0.f});
  // A half-filled bar and a tall image inside a scroll viewport.
  UIImage& bar = Widget(b.gameObject(), "bar", {100.f, 300.f}, {200.f, 40.f})
                     .gameObject()
                     .AddComponent<UIImage>(Color{1.f, 1.f, 1.f});
  // The bar runs from x 100 to 300. Half filled, it is white up to 200 and empty beyond, which the
  // pixels at x 150 and 250 check.
  bar.fillMethod = UIImage::FillMethod::Horizontal;
  bar.SetFillAmount(0.5f);
  RectTransform& viewport = Widget(b.gameObject(), "viewport", {100.f, 600.f}, {200.f, 200.f});
  auto& scroll = viewport.gameObject().AddComponent<UIScrollView>();
  // The content spans y 500 to 1100 and the viewport y 600 to 800, so without clipping the pixels
  // at y 590 and 810 would be blue.
  RectTransform& content = Widget(viewport.gameObject(), "content", {0.f, -100.f}, {200.f, 600.f});
  content.gameObject().AddComponent<UIImage>(Color{0.f, 0.f, 1.f});
  scroll.content = &content;
  Frames(1);

  SurfacePtr frame = Draw();
  EXPECT_GT(PixelOf(frame.get(), 50, 50).r, 240);
  EXPECT_TRUE(IsBackground(PixelOf(frame.get(), 150, 320))) << "B is hidden";

  flow->RaiseEvent("Go");
  // Six frames are 0.1 s, which leaves both views part of the way through their fades.
  Frames(6);
  frame = Draw();
  const Rgba mid = PixelOf(frame.get(), 50, 50);
  EXPECT_GT(mid.g, 20) << "B fading in";
  EXPECT_LT(mid.g, 240);
  EXPECT_GT(mid.r, 0) << "A fading out";

  Seconds(0.5f);
  frame = Draw();
  const Rgba done = PixelOf(frame.get(), 50, 50);
  EXPECT_EQ(done.r, 0);
  EXPECT_GT(done.g, 240);
  EXPECT_GT(PixelOf(frame.get(), 150, 320).r, 240) << "filled half";
  EXPECT_TRUE(IsBackground(PixelOf(frame.get(), 250, 320))) << "empty half";
  EXPECT_GT(PixelOf(frame.get(), 200, 700).b, 240);
  EXPECT_TRUE(IsBackground(PixelOf(frame.get(), 200, 590))) << "content above the viewport is cut";
  EXPECT_TRUE(IsBackground(PixelOf(frame.get(), 200, 810))) << "content below the viewport is cut";
}

TEST_F(UiDraw, CanvasScalesToAScreenOfAnotherSize) {
  // Twice the reference in both directions: one canvas pixel is two screen pixels.
  Screen::SetSize(1080, 2340);
  device = RenderDevice::CreateOffscreen(1080, 2340);
  system = std::make_unique<RenderSystem>(*device);
  UIView& v = View("V");
  flow->SetStartView("V");
  // On this screen the button covers 200 to 400 both ways. (390, 390) lies inside that, while
  // (190, 190) would lie inside only if the canvas were drawn unscaled.
  UIButton& b = Button(v.gameObject(), "btn", {100.f, 100.f}, {100.f, 100.f});
  b.GetComponent<UIImage>()->SetColor(Color{1.f, 0.f, 0.f});
  const int clicks = Clicks(b);
  Frames(1);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  EXPECT_EQ(canvas->size(), glm::vec2(540.f, 1170.f));
  SurfacePtr frame = Draw();
  EXPECT_GT(PixelOf(frame.get(), 390, 390).r, 240);
  EXPECT_TRUE(IsBackground(PixelOf(frame.get(), 190, 190)));
  // The pointer is given in screen pixels, so the click counts only if the hit test scales in the
  // same way as the drawing.
  Down({390.f, 390.f});
  Up({390.f, 390.f});
  EXPECT_EQ(Count(clicks), 1);
}

}  // namespace
}  // namespace zuno::test
