/*
 * Exercises the containers and instance holders that other game code builds on: the object pool,
 * the ring queue, the singleton that creates itself and the guarded instance that rejects
 * duplicates. The pool and instance tests run in an engine scene, where destruction and scene
 * changes matter; the queue test needs no engine. Log captures are opened just before the step
 * whose message is checked.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/core/GenericObjectPool.h"
#include "game/core/Instances.h"
#include "game/core/RingQueue.h"
#include "game/core/Singleton.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

struct Pooled : Component {};
struct PooledPool : GenericObjectPool<Pooled> {};

struct Checker : Singleton<Checker> {};

using Pools = EngineTest;

// The prefab function keeps a reference to made, so the caller's counter has to outlive every Get
// on the pool. Objects start inactive and are numbered from pooled0.
PooledPool& MakePool(Scene& s, int& made) {
  GameObject& o = s.CreateObject("pool");
  auto& pool = o.AddComponent<PooledPool>();
  pool.SetPrefab([&made](Scene& sc) -> GameObject& {
    GameObject& g = sc.CreateInactiveObject("pooled" + std::to_string(made++));
    g.AddComponent<Pooled>();
    return g;
  });
  return pool;
}

TEST_F(Pools, GrowsOneAtATimeFirstInFirstOutNeverParkedTwice) {
  int made = 0;
  PooledPool& pool = MakePool(scene(), made);
  EXPECT_EQ(GenericObjectPool<Pooled>::Instance, &pool);

  Pooled* a = pool.Get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(made, 1) << "an empty pool makes exactly one object";
  EXPECT_FALSE(a->gameObject().activeSelf()) << "Get hands out an inactive object";
  Pooled* b = pool.Get();
  Pooled* c = pool.Get();
  EXPECT_EQ(made, 3);

  // Activated first, so that the later check shows ReturnToPool switching them off.
  for (Pooled* p : {a, b, c}) p->gameObject().SetActive(true);
  pool.ReturnToPool(c);
  pool.ReturnToPool(a);
  // The queue holds c, then a. If this call parked c again, the count would be 3 and two callers
  // could be handed the same object.
  pool.ReturnToPool(c);  // already parked: stays once
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_EQ(pool.ParkedCount(), 2u);
  EXPECT_EQ(pool.Get(), c);
  EXPECT_EQ(pool.Get(), a);
  EXPECT_EQ(made, 3);
  pool.ReturnToPool(b);
  EXPECT_EQ(pool.Get(), b);
}

TEST(RingQueueTest, MakingRoomKeepsTheQueueInItsOrderWhereverItWrapped) {
  // (entries pushed and popped before, so that the contents wrap round the buffer's end; entries
  // in the queue when room is made; room asked for)
  const struct {
    int churn;
    int held;
    size_t room;
  } cases[] = {{0, 5, 40}, {10, 12, 17}, {13, 16, 100}, {30, 3, 8}, {5, 9, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.churn) + " churned, " + std::to_string(c.held) + " held");
    RingQueue<int> q;
    int next = 0, expected = 0;
    // Moves the queue's start along the buffer. With 10 churned, pushes five to ten each pop one,
    // so 0 to 5 have left and 6 to 9 remain; filling to 12 held then adds 10 to 17.
    for (int i = 0; i < c.churn; ++i) {
      q.push_back(next++);
      if (q.size() > 4) {
        EXPECT_EQ(q.pop_front(), expected++);
      }
    }
    while (q.size() < static_cast<size_t>(c.held)) q.push_back(next++);
    q.reserve(c.room);
    EXPECT_GE(q.capacity(), c.room);
    // The capacity may exceed the room asked for, so the queue is filled to what it really got.
    const size_t capacity = q.capacity();
    while (q.size() < capacity) q.push_back(next++);
    EXPECT_EQ(q.capacity(), capacity) << "filling the room made takes no more";
    while (!q.empty()) ASSERT_EQ(q.pop_front(), expected++);
    // Every number pushed has come out once and in order, so nothing was lost or doubled when room
    // was made.
    EXPECT_EQ(expected, next);
  }
}

TEST_F(Pools, SingletonFindsOrCreatesAndGoesQuietWhenQuitting) {
  GameObject& placed = scene().CreateObject("placed");
  auto& existing = placed.AddComponent<Checker>();
  EXPECT_EQ(Checker::Instance(), &existing) << "an object in the loaded scenes is found first";
  {
    LogCapture log;
    GameObject::Destroy(&placed);
    Frames(1);
    EXPECT_EQ(Checker::Instance(), nullptr) << "the instance has gone";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Singleton] Instance 'Checker' already destroyed. Returning null."));
  }

  // A new engine (the next run of the program) starts without an instance, by itself.
  StopEngine();
  engine = &runtime().StartEngine();
  // The scene is registered empty, so there is no Checker to find and Instance has to create one.
  engine->scenes().Register(1, "Test", [](Scene&) {});
  engine->scenes().LoadScene(1);
  Checker* made = Checker::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().name(), "Checker (Singleton)");
  EXPECT_EQ(&made->gameObject().scene(), &engine->scenes().persistent());
  EXPECT_EQ(Checker::Instance(), made);

  LogCapture log;
  engine->ApplicationQuit();
  EXPECT_EQ(Checker::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Singleton] Instance 'Checker' already destroyed. Returning null."));
}

struct Guarded : Component, GuardedInstance<Guarded> {
  // Runs inside AddComponent, which is why the test sees the duplicate marked as destroyed without
  // a frame in between.
  void Awake() override { RegisterGuarded(this, gameObject(), true, "duplicate Guarded"); }
  void OnDestroy() override { UnregisterInstance(this); }
};

TEST_F(Pools, GuardedRegistrationDestroysTheDuplicate) {
  GameObject& first = scene().CreateObject("first");
  auto& g = first.AddComponent<Guarded>();
  LogCapture log;
  GameObject& second = scene().CreateObject("second");
  second.AddComponent<Guarded>();
  EXPECT_EQ(Guarded::Instance, &g);
  EXPECT_TRUE(second.destroyed());
  EXPECT_TRUE(log.Contains("duplicate Guarded"));
  EXPECT_NE(engine->scenes().persistent().Find("first"), nullptr);
  // Unloading also reaches the persistent scene where the first object lives, and its OnDestroy
  // then clears Instance.
  engine->scenes().UnloadAll();
  EXPECT_EQ(Guarded::Instance, nullptr);
}

}  // namespace
}  // namespace zuno::test
