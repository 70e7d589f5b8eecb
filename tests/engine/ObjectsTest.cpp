/*
 * Tests the object model: component lifecycle, per-frame hooks, scene switches, transforms and
 * notifications. Most tests build objects in the fixture's scene, attach small components that log
 * or count their hooks, run a number of frames and compare the log. Order matters throughout:
 * activation calls hooks at once, while Start, updates and destruction wait for a frame.
 * Components here hold references or pointers to locals of the test, so they have to be gone, or
 * never called again, before those locals end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Notification.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

// Records every hook it receives into a shared journal.
struct Recorder : Component {
  // The journal is kept by reference and must outlive the component, including its OnDestroy call.
  explicit Recorder(std::vector<std::string>& j, std::string n) : journal(j), id(std::move(n)) {}
  std::vector<std::string>& journal;
  std::string id;
  int updates = 0;
  void Awake() override { journal.push_back(id + ".Awake"); }
  void OnEnable() override { journal.push_back(id + ".OnEnable"); }
  void Start() override { journal.push_back(id + ".Start"); }
  // Updates are counted, not journalled, so the number of frames run does not change the expected
  // journals.
  void Update() override { ++updates; }
  void OnDisable() override { journal.push_back(id + ".OnDisable"); }
  void OnDestroy() override { journal.push_back(id + ".OnDestroy"); }
  void OnApplicationQuit() override { journal.push_back(id + ".Quit"); }
};

using Objects = EngineTest;

TEST_F(Objects, LifecycleOfATemplateBuiltInactive) {
  std::vector<std::string> j;
  GameObject& parent = scene().CreateInactiveObject("parent");
  // The child is active itself but sits under an inactive parent, so it is inactive in the
  // hierarchy and its hooks wait for the parent.
  GameObject& child = scene().CreateObject("child", &parent);
  auto& p = parent.AddComponent<Recorder>(j, "p");
  auto& c = child.AddComponent<Recorder>(j, "c");
  EXPECT_FALSE(child.activeInHierarchy());
  Frames(1);
  EXPECT_TRUE(j.empty()) << "nothing runs on an inactive template";

  parent.SetActive(true);
  // Activation runs the hooks inside SetActive, before any frame: the parent's Awake and OnEnable
  // first, then the child's. Start is missing here because it comes with the next frame, ahead of
  // the first Update.
  EXPECT_EQ(j, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
  Frames(1);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(c.updates, 1);
  EXPECT_EQ(j.back(), "c.Start");

  j.clear();
  parent.SetActive(false);
  parent.SetActive(true);
  Frames(2);
  // Awake and Start happen once; enable/disable every time.
  EXPECT_EQ(j, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}));
  // One update from the first frame and two from the last two. Switching off and on between frames
  // costs none.
  EXPECT_EQ(p.updates, 3);

  j.clear();
  child.SetActive(false);
  EXPECT_TRUE(parent.activeInHierarchy());
  EXPECT_FALSE(child.activeInHierarchy());
  engine->ApplicationQuit();
  // The quit hook reaches the child too, although it has just been deactivated.
  EXPECT_EQ(j, (std::vector<std::string>{"c.OnDisable", "p.Quit", "c.Quit"}));

  j.clear();
  GameObject::Destroy(&parent);
  Frames(1);
  // The child gets OnDestroy without OnDisable because it was already disabled; the parent was
  // still enabled and gets both. Destroy is checked after a frame has run.
  EXPECT_EQ(j, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_EQ(scene().Find("parent"), nullptr);
}

// Per-frame hooks reach exactly the components whose class (or a base between it and
// Component) overrides them, in the order they were added, and only while running.
struct Counts {
  // Optional log shared by several components to show the order of their updates; null means
  // counting only.
  std::vector<std::string>* order = nullptr;
  int fixed = 0, updates = 0, lates = 0;
};
struct FixedOnly : Component {
  Counts n;
  void FixedUpdate() override { ++n.fixed; }
};
struct UpdatesInBase : Component {
  Counts n;
  std::string id;
  void Update() override {
    ++n.updates;
    if (n.order) n.order->push_back(id);
  }
};
struct LateInDerived : UpdatesInBase {
  void LateUpdate() override { ++n.lates; }
};
struct NoHooks : Component {};

TEST_F(Objects, EachPerFrameHookReachesTheComponentsThatOverrideIt) {
  std::vector<std::string> order;
  GameObject& o = scene().CreateObject("hooks");
  auto& fixed = o.AddComponent<FixedOnly>();
  auto& base = o.AddComponent<UpdatesInBase>();
  o.AddComponent<NoHooks>();
  auto& derived = o.AddComponent<LateInDerived>();
  base.id = "base";
  derived.id = "derived";
  base.n.order = derived.n.order = &order;
  // How many fixed steps fall into six frames depends on the frame length, so the expected number
  // is measured and not written down.
  const long steps0 = engine->fixedStepCount();
  Frames(6);
  const int steps = static_cast<int>(engine->fixedStepCount() - steps0);
  ASSERT_GT(steps, 0);
  struct Case {
    const char* name;
    // A reference to the component's own counters, valid because the object is still alive while
    // the table is read.
    const Counts& got;
    int fixed, updates, lates;
  };
  const Case cases[] = {{"fixed step only", fixed.n, steps, 0, 0},
                        {"update in its own class", base.n, 0, 6, 0},
                        {"update inherited, late update its own", derived.n, 0, 6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.fixed, c.fixed);
    EXPECT_EQ(c.got.updates, c.updates);
    EXPECT_EQ(c.got.lates, c.lates);
  }
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], "base") << "in the order they were added";
  EXPECT_EQ(order[1], "derived");

  // Disabled, inactive or gone: no calls.
  derived.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(derived.n.updates, 6);
  EXPECT_EQ(base.n.updates, 8);
  derived.SetEnabled(true);
  o.SetActive(false);
  Frames(2);
  EXPECT_EQ(base.n.updates, 8);
  o.SetActive(true);
  Frames(1);
  // Six late updates from the first frames plus one now: the frames spent disabled or under an
  // inactive object added none.
  EXPECT_EQ(derived.n.lates, 7);
  GameObject::Destroy(&o);
  Frames(3);  // a call into a destroyed component would be a use after free
  GameObject& next = scene().CreateObject("next");
  auto& again = next.AddComponent<LateInDerived>();
  Frames(1);
  EXPECT_EQ(again.n.lates, 1) << "lists still work after removals";
}

TEST_F(Objects, ObjectsSurviveASceneSwitchOnlyWhenMarked) {
  std::vector<std::string> j;
  engine->scenes().Register(0, "Loading", [&](Scene& s) { s.CreateObject("fresh"); });
  GameObject& keep = scene().CreateObject("keep");
  keep.AddComponent<Recorder>(j, "keep");
  scene().CreateObject("drop").AddComponent<Recorder>(j, "drop");
  GameObject::DontDestroyOnLoad(&keep);

  auto op = engine->scenes().LoadSceneAsync(0);
  std::vector<float> progress;
  // Progress is sampled once per frame until the load is done. It must never fall, must end at
  // exactly 1 and must take more than two frames, so a load that finished in one go would fail.
  while (!op->isDone) {
    Frames(1);
    progress.push_back(op->progress);
  }
  EXPECT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.f);
  EXPECT_EQ(engine->scenes().active()->buildIndex(), 0);
  EXPECT_NE(engine->scenes().active()->Find("fresh"), nullptr);
  EXPECT_NE(std::find(j.begin(), j.end(), "drop.OnDestroy"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "keep.OnDestroy"), j.end());
  EXPECT_NE(engine->scenes().persistent().Find("keep"), nullptr);
  // The other Recorder was destroyed with its scene, so the search can find only the one that was
  // kept.
  auto* rec = engine->scenes().FindObjectOfType<Recorder>();
  ASSERT_NE(rec, nullptr);
  const int before = rec->updates;
  Frames(1);
  EXPECT_EQ(rec->updates, before + 1) << "persistent objects keep updating";
  // The kept component would otherwise write its OnDestroy into the journal during the fixture's
  // clean-up, after the journal is gone.
  engine->scenes().UnloadAll();  // the journal dies with this test
}

TEST_F(Objects, TransformWorldAndLocal) {
  GameObject& a = scene().CreateObject("a");
  GameObject& b = scene().CreateObject("b", &a);
  a.transform().SetLocalPosition({1.f, 2.f, 0.f});
  a.transform().SetLocalRotationZ(90.f);
  a.transform().SetLocalScale({2.f, 2.f, 1.f});
  b.transform().SetLocalPosition({1.f, 0.f, 0.f});
  // Scale comes first, then rotation, then translation: (1, 0) becomes (2, 0), turned by 90
  // degrees (0, 2), and moved by (1, 2) it ends at (1, 4). The inverse below must lead back to (1,
  // 0).
  const glm::vec3 w = b.transform().position();
  EXPECT_NEAR(w.x, 1.f, 1e-5f);
  EXPECT_NEAR(w.y, 4.f, 1e-5f);
  const glm::vec3 back = a.transform().InverseTransformPoint(w);
  EXPECT_NEAR(back.x, 1.f, 1e-5f);
  EXPECT_NEAR(back.y, 0.f, 1e-5f);
  EXPECT_NEAR(b.transform().eulerZ(), 90.f, 1e-3f);
  EXPECT_NEAR(b.transform().right().y, 1.f, 1e-5f);
  b.transform().SetParent(nullptr);  // world position stays
  EXPECT_NEAR(b.transform().localPosition().y, 4.f, 1e-5f);
}

TEST(NotificationTest, SnapshotOrderAndUnsubscribeDuringRaise) {
  Notification<int> n;
  std::vector<std::string> calls;
  SubscriptionToken second = 0, late = 0;
  n.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    n.Unsubscribe(second);  // removing a later receiver mid-raise skips it
    // Added once, on the first raise. A raise works on the receivers present when it began, so
    // this one is first heard on the second raise. Testing the token for zero relies on real
    // tokens being non-zero.
    if (!late) late = n.Subscribe([&](int) { calls.push_back("late"); });
  });
  second = n.Subscribe([&](int) { calls.push_back("second"); });
  SubscriptionToken self = 0;
  // The token is declared beforehand and captured by reference, because its value is known only
  // after Subscribe has returned.
  self = n.Subscribe([&](int) {
    calls.push_back("self");
    n.Unsubscribe(self);
  });
  n.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "self"}));
  calls.clear();
  n.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first2", "late"}));
  // The first receiver and the late one remain; the second and the self-removing one are gone.
  EXPECT_EQ(n.Count(), 2u);
  n.Unsubscribe(12345);  // unknown tokens are harmless
  EXPECT_EQ(n.Count(), 2u);
}

TEST(NotificationTest, ASubscriptionEndsWithItsHolderAndOutlivesItsNotification) {
  auto n = std::make_unique<Notification<int>>();
  int heard = 0;
  {
    Subscription s = n->Listen([&](int v) { heard += v; });
    n->Raise(1);
    Subscription moved = std::move(s);
    // Reading the moved-from subscription is intended: moving must leave it inactive, or the
    // receiver would be ended twice.
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(moved.Active());
    n->Raise(2);
  }
  n->Raise(4);
  EXPECT_EQ(heard, 3) << "the receiver left with its last holder";
  EXPECT_EQ(n->Count(), 0u);
  Subscription follows = n->Listen([&](int v) { heard += 10 * v; });
  Notification<int> moved = std::move(*n);
  moved.Raise(1);
  follows.Reset();
  moved.Raise(1);
  // The 3 from before plus 10 from the one raise between the move and Reset. Ending the
  // subscription has to work on the notification's new home, not on the object it was made from.
  EXPECT_EQ(heard, 13) << "a moved notification takes its subscriptions along";
  Subscription orphan = n->Listen([&](int) { ++heard; });
  n.reset();
  EXPECT_FALSE(orphan.Active());
  orphan.Reset();  // the notification is gone: nothing to end, nothing touched
}

// A listener kept with WhileEnabled hears only while its component is enabled and active,
// and subscribing again on each enable never doubles it.
struct Listener : Component {
  Notification<>* source = nullptr;
  int heard = 0;
  void OnEnable() override {
    WhileEnabled(source->Listen([this] { ++heard; }));
  }
};

TEST_F(Objects, AWhileEnabledSubscriptionLastsUntilTheComponentIsDisabled) {
  Notification<> n;
  GameObject& o = scene().CreateObject("listener");
  // Deactivated before the component is added, so OnEnable cannot run while source is still null.
  o.SetActive(false);
  Listener& l = o.AddComponent<Listener>();
  l.source = &n;
  struct Step {
    const char* what;
    std::function<void()> act;
    int heardAfterRaise;
  };
  const Step steps[] = {
      {"inactive: not yet subscribed", [] {}, 0},
      {"activated", [&] { o.SetActive(true); }, 1},
      {"component disabled", [&] { l.SetEnabled(false); }, 1},
      {"enabled again", [&] { l.SetEnabled(true); }, 2},
      {"object deactivated", [&] { o.SetActive(false); }, 2},
      {"reactivated", [&] { o.SetActive(true); }, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    n.Raise();
    EXPECT_EQ(l.heard, step.heardAfterRaise);
    // A second subscription left over from an earlier enable would show here at once, even before
    // it was counted twice.
    EXPECT_LE(n.Count(), 1u);
  }
  // The last step left the listener subscribed, so it is the destruction itself that has to end
  // the subscription.
  GameObject::Destroy(&o);
  Frames(1);
  EXPECT_EQ(n.Count(), 0u) << "a destroyed listener leaves nothing behind";
}

}  // namespace
}  // namespace zuno::test
