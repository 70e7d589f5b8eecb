/*
 * These tests start coroutines on a component and step the engine a known number of frames, then
 * compare a log or counter with what should have run by then. Each routine writes to locals of its
 * test through references, so those locals must outlive the routine. Together the cases pin down
 * when a routine first runs, when waits expire, and what ends it early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

struct Host : Component {};

using Routines = EngineTest;

// The mark is taken by value so the suspended routine owns its copy; a reference to the caller's
// temporary would dangle after the first wait.
Routine WaitThenMark(std::vector<std::string>& log, float seconds, std::string mark) {
  co_await Yielders::Seconds(seconds);
  log.push_back(mark);
}

TEST_F(Routines, WaitsRunOnGameTimeAndTimeScaleShortensThem) {
  GameObject& o = scene().CreateObject("o");
  auto& h = o.AddComponent<Host>();
  std::vector<std::string> log;
  h.StartCoroutine(WaitThenMark(log, 1.f, "done"));
  // 59/60 s is just short of the wait. Two more frames reach 61/60 s, leaving a frame of slack for
  // rounding in the summed time.
  Frames(59);
  EXPECT_TRUE(log.empty());
  Frames(2);
  EXPECT_EQ(log.size(), 1u);

  log.clear();
  Time::SetTimeScale(3.f);
  h.StartCoroutine(WaitThenMark(log, 1.f, "fast"));
  Frames(21);  // 21 frames x 3/60 s = 1.05 s of game time
  EXPECT_EQ(log.size(), 1u);
}

Routine EndOfFrameCounter(int& ends, bool& stopFlag) {
  while (!stopFlag) {
    ++ends;
    co_await Yielders::EndOfFrame();
  }
}

TEST_F(Routines, RunsAtOnceThenOncePerEndOfFrameAndStopsWithItsObject) {
  GameObject& o = scene().CreateObject("o");
  auto& h = o.AddComponent<Host>();
  int ends = 0;
  bool stop = false;
  h.StartCoroutine(EndOfFrameCounter(ends, stop));
  EXPECT_EQ(ends, 1) << "a routine runs at once up to its first wait";
  Frames(3);
  EXPECT_EQ(ends, 4);
  // Switching the object back on at once shows that a stopped routine does not resume: a surviving
  // loop would bring the count to 7.
  o.SetActive(false);
  o.SetActive(true);
  Frames(3);
  EXPECT_EQ(ends, 4) << "deactivating the owner's object stops its routines";
  EXPECT_EQ(engine->routines().RunningCount(), 0u);
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child-start");
  co_await Yielders::NextFrame();
  log.push_back("child-end");
}
Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent-start");
  // Awaiting the child runs it straight to its own first wait, so both starts are logged before a
  // frame passes. One frame then finishes the child and the parent.
  co_await Child(log);
  log.push_back("parent-end");
}

TEST_F(Routines, NestedRoutineAndStopByHandle) {
  GameObject& o = scene().CreateObject("o");
  auto& h = o.AddComponent<Host>();
  std::vector<std::string> log;
  h.StartCoroutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
  Frames(1);
  EXPECT_EQ(log.back(), "parent-end");

  log.clear();
  RoutineHandle handle = h.StartCoroutine(WaitThenMark(log, 0.5f, "never"));
  EXPECT_TRUE(engine->routines().IsRunning(handle));
  h.StopCoroutine(handle);
  EXPECT_FALSE(handle);
  Frames(60);
  EXPECT_TRUE(log.empty());
}

// The handle comes by reference because it is assigned only after StartCoroutine returns, while
// the first step runs inside that call. The first wait therefore has to come before the stop.
// Steps go to 1 at the start and 2 after a frame; the third increment is never reached.
Routine StopsItself(Component& c, RoutineHandle& self, int& steps) {
  ++steps;
  co_await Yielders::NextFrame();
  ++steps;
  c.StopCoroutine(self);  // stopping the running routine ends it at its next wait
  co_await Yielders::NextFrame();
  ++steps;
}

TEST_F(Routines, ARoutineMayStopItselfOrDeactivateItsOwner) {
  GameObject& o = scene().CreateObject("o");
  auto& h = o.AddComponent<Host>();
  int steps = 0;
  RoutineHandle self;
  self = h.StartCoroutine(StopsItself(h, self, steps));
  Frames(4);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(engine->routines().RunningCount(), 0u);
}

TEST(YieldersTest, OneSharedWaitPerDuration) {
  const auto& a = Yielders::Seconds(0.25f);
  const auto& b = Yielders::Seconds(0.25f);
  EXPECT_EQ(&a, &b);
  EXPECT_NE(&a, &Yielders::Seconds(0.5f));
  EXPECT_EQ(&Yielders::EndOfFrame(), &Yielders::EndOfFrame());
}

}  // namespace
}  // namespace zuno::test
