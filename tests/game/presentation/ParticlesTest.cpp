#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/Color.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/ParticleBurst.h"
#include "game/core/Playfield.h"
#include "game/presentation/ParticlePool.h"
#include "game/presentation/PopParticle.h"
#include "game/presentation/PopParticlePool.h"
#include "game/presentation/Spin.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

// The pop player as a scene holds it: the burst pool and the player on one object.
class PopTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject& holder = scene().CreateObject("PopParticlePool");
    pool = &holder.AddComponent<ParticlePool>();
    pool->SetPrefab(MakePopParticle);
    player = &holder.AddComponent<PopParticlePool>();
  }
  std::vector<PopParticle*> Playing() {
    std::vector<PopParticle*> out;
    for (const auto& o : scene().objects())
      if (auto* p = o->GetComponent<PopParticle>(); p && o->activeSelf()) out.push_back(p);
    return out;
  }
  // Requests a pop and returns the burst that came out of the pool for it.
  PopParticle* Pop(glm::vec3 at, SQUARE_TYPE type) {
    const std::vector<PopParticle*> before = Playing();
    PopParticlePool::Instance->EnablePopParticle(at, type);
    for (PopParticle* p : Playing())
      if (std::find(before.begin(), before.end(), p) == before.end()) return p;
    return nullptr;
  }

  ParticlePool* pool = nullptr;
  PopParticlePool* player = nullptr;
};

TEST_F(PopTest, BurstColourFollowsTheSquareType) {
  const Color yellow{1.f, 243.f / 255.f, 1.f / 255.f, 1.f};
  const Color lightBlue{109.f / 255.f, 229.f / 255.f, 254.f / 255.f, 1.f};
  struct Case {
    SQUARE_TYPE type;
    Color color;
    bool logged;
  };
  const Case cases[] = {
      {SQUARE_TYPE::BRICK, yellow, false},       {SQUARE_TYPE::BONUS, lightBlue, false},
      {SQUARE_TYPE::STAR, Color::White(), true}, {SQUARE_TYPE::ABILITY, Color::White(), true},
      {SQUARE_TYPE::NONE, Color::White(), true},
  };
  EXPECT_EQ(PopParticlePool::Instance, player);
  EXPECT_EQ(player->particlePool, pool) << "the pool is found on the same object";
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    LogCapture log;
    const glm::vec3 at{1.5f, -2.f, 0.f};
    PopParticle* burst = Pop(at, c.type);
    ASSERT_NE(burst, nullptr) << "a burst plays for every type";
    ASSERT_NE(burst->particles, nullptr);
    EXPECT_EQ(burst->transform().position(), at);
    EXPECT_TRUE(burst->particles->IsPlaying());
    ASSERT_EQ(burst->particles->palette.size(), 1u) << "every particle takes the one colour";
    const Color got = burst->particles->palette.front();
    EXPECT_NEAR(got.r, c.color.r, 1e-4f);
    EXPECT_NEAR(got.g, c.color.g, 1e-4f);
    EXPECT_NEAR(got.b, c.color.b, 1e-4f);
    EXPECT_NEAR(got.a, c.color.a, 1e-4f);
    EXPECT_EQ(log.Contains("Invalid pop color. This should not happen"), c.logged);
    Seconds(1.f);  // back in the pool before the next case
    EXPECT_FALSE(burst->gameObject().activeSelf());
  }
  EXPECT_EQ(pool->CreatedCount(), 1u) << "one burst at a time needs one object";
}

TEST_F(PopTest, BurstsOfOneFrameReturnToThePoolAfterThreeQuartersOfASecond) {
  PopParticle* brick = Pop({-1.f, 0.f, 0.f}, SQUARE_TYPE::BRICK);
  PopParticle* bonus = Pop({1.f, 0.f, 0.f}, SQUARE_TYPE::BONUS);
  ASSERT_NE(brick, nullptr);
  ASSERT_NE(bonus, nullptr);
  ASSERT_NE(brick, bonus) << "two squares at once play side by side";
  EXPECT_NE(brick->particles->palette.front(), bonus->particles->palette.front());
  EXPECT_EQ(pool->CreatedCount(), 2u);
  EXPECT_EQ(pool->ParkedCount(), 0u);

  Frames(44);  // 0.733 s
  for (PopParticle* p : {brick, bonus}) {
    EXPECT_TRUE(p->gameObject().activeSelf()) << "still out before 0.75 s";
    EXPECT_FALSE(p->particles->IsPlaying()) << "the burst is over before its object is parked";
  }
  Frames(3);  // 0.783 s
  for (PopParticle* p : {brick, bonus}) EXPECT_FALSE(p->gameObject().activeSelf());
  EXPECT_EQ(pool->ParkedCount(), 2u);
  EXPECT_FALSE(brick->gameObject().destroyed());

  // Game time, not frames: at triple speed the burst is back after a quarter of a real second.
  Time::SetTimeScale(3.f);
  PopParticle* fast = Pop({0.f, 0.f, 0.f}, SQUARE_TYPE::BRICK);
  ASSERT_NE(fast, nullptr);
  Frames(13);  // 0.217 s real, 0.65 s of game time
  EXPECT_TRUE(fast->gameObject().activeSelf());
  Frames(3);  // 0.8 s of game time
  EXPECT_FALSE(fast->gameObject().activeSelf());
  EXPECT_EQ(pool->CreatedCount(), 2u);
}

TEST_F(PopTest, SteadyPlayReusesTheBurstsItHas) {
  // Turn after turn of three bricks breaking together, plus one overlapping a turn boundary.
  for (int turn = 0; turn < 12; ++turn) {
    for (int i = 0; i < 3; ++i)
      PopParticlePool::Instance->EnablePopParticle({static_cast<float>(i), 0.f, 0.f}, SQUARE_TYPE::BRICK);
    Frames(20);
    PopParticlePool::Instance->EnablePopParticle({0.f, 1.f, 0.f}, SQUARE_TYPE::BONUS);
    Frames(40);
  }
  EXPECT_EQ(pool->CreatedCount(), 4u) << "the pool grows to the most bursts out at once, no further";
  Seconds(1.f);
  EXPECT_EQ(pool->ParkedCount(), 4u);
  size_t bursts = 0;
  for (const auto& o : scene().objects())
    if (o->GetComponent<PopParticle>()) {
      ++bursts;
      EXPECT_FALSE(o->activeSelf());
    }
  EXPECT_EQ(bursts, 4u);
}

TEST_F(PopTest, APreparedPoolPopsAWholeBoardAtOnceWithoutMakingABurst) {
  player->PrepareBursts();
  const size_t ready = PopParticlePool::kMostBurstsAtOnce;
  ASSERT_EQ(pool->CreatedCount(), ready);
  EXPECT_EQ(pool->ParkedCount(), ready);
  player->PrepareBursts();
  EXPECT_EQ(pool->CreatedCount(), ready) << "preparing again makes nothing";
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    // Every cell of a full board breaks in one frame.
    for (int row = 0; row < Playfield::kBoardRows; ++row)
      for (int column = 0; column < kBoardColumns; ++column)
        PopParticlePool::Instance->EnablePopParticle(
            {Playfield::kOrigin.x + Playfield::kCell * static_cast<float>(column),
             Playfield::kOrigin.y - Playfield::kCell * static_cast<float>(row), 0.f},
            SQUARE_TYPE::BRICK);
    const std::vector<PopParticle*> out = Playing();
    EXPECT_EQ(out.size(), ready);
    for (const PopParticle* p : out) EXPECT_EQ(p->particles->AliveCount(), p->particles->count) << "a full burst";
    EXPECT_EQ(pool->CreatedCount(), ready) << "the board's pops all came from the prepared bursts";
    Seconds(1.f);
    EXPECT_EQ(pool->ParkedCount(), ready);
  }
  // The last row of a full board rests above the line that ends the run; one more would not.
  const float lowestRest =
      Playfield::kRowRestY - Playfield::kCell * static_cast<float>(Playfield::kBoardRows - 2);
  EXPECT_GE(lowestRest, Playfield::kBottomY);
  EXPECT_LT(lowestRest - Playfield::kCell, Playfield::kBottomY);
}

TEST_F(PopTest, ABrokenBrickThrowsChipsInItsColoursSizedByItsPointsAndLeavesTheGameSequenceAlone) {
  const Color face{1.f, 0.95f, 0.6f, 1.f}, start{0.9f, 0.1f, 0.5f, 1.f};
  int lastCount = 0;
  float lastSize = 0.f;
  for (const int points : {1, 4, 30, 200}) {
    SCOPED_TRACE(points);
    const std::vector<PopParticle*> before = Playing();
    // The chips draw on their own generator: the game's next number is the one it would have been
    // after the pop alone.
    std::mt19937_64 expected = Random::Engine();
    PopParticlePool::Instance->EnablePopParticle({0.f, 0.f, 0.f}, SQUARE_TYPE::BRICK);
    const auto afterPopAlone = Random::Engine()();
    Random::Engine() = expected;
    PopParticlePool::Instance->EnableBrickBreak({1.f, 2.f, 0.f}, face, start, points);
    EXPECT_EQ(Random::Engine()(), afterPopAlone);
    PopParticle* burst = nullptr;
    for (PopParticle* p : Playing())
      if (std::find(before.begin(), before.end(), p) == before.end() && p->transform().position().x == 1.f) burst = p;
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->chips, nullptr);
    EXPECT_EQ(burst->particles->palette.size(), 1u) << "the pop keeps its own yellow";
    EXPECT_EQ(burst->chips->AliveCount(), PopParticle::ChipCount(points));
    ASSERT_EQ(burst->chips->palette.size(), 3u);
    EXPECT_EQ(burst->chips->palette[0], start);
    EXPECT_EQ(burst->chips->palette[1], face);
    EXPECT_GE(burst->chips->AliveCount(), lastCount) << "more points, no fewer chips";
    EXPECT_GE(burst->chips->sizeStart, lastSize);
    EXPECT_LE(burst->chips->AliveCount(), PopParticle::kMostChips);
    lastCount = burst->chips->AliveCount();
    lastSize = burst->chips->sizeStart;
    Frames(44);
    EXPECT_FALSE(burst->chips->IsPlaying()) << "the chips are gone before the burst goes back to its pool";
    Seconds(0.5f);
  }
  EXPECT_GT(PopParticle::ChipCount(200), PopParticle::ChipCount(1));
}

// Spin.

class SpinTest : public EngineTest {
 protected:
  // An object already turned to `degrees`, then given a Spin of `speed`.
  Spin& MakeSpinner(float speed, float degrees = 0.f) {
    GameObject& o = scene().CreateInactiveObject("Spinner");
    o.transform().SetLocalRotationZ(degrees);
    Spin& spin = o.AddComponent<Spin>();
    spin.speed = speed;
    o.SetActive(true);
    return spin;
  }
  static float Degrees(const Spin& s) { return s.transform().eulerZ(); }
};

TEST_F(SpinTest, TurnsAtItsRateOnGameTimeAndWrapsAfterAFullTurn) {
  Frames(1);  // frame time is 1/60 s from here on
  // A full turn from rest: the angle climbs until it passes 360 and starts over near 0.
  GameObject& fresh = scene().CreateObject("Fresh");
  Spin& spin = fresh.AddComponent<Spin>();  // speed 350 as created
  const float start = Degrees(spin);
  int frames = 0;
  float last = start;
  bool wrapped = false;
  while (frames < 120 && !wrapped) {
    Frames(1);
    ++frames;
    const float now = Degrees(spin);
    wrapped = now < last;
    if (!wrapped) last = now;
  }
  ASSERT_TRUE(wrapped);
  // The first step is taken when enabled, so the turn counts from one frame earlier.
  EXPECT_NEAR((frames + 1) / 60.f, 360.f / 350.f, 1.f / 60.f + 1e-4f) << "one turn takes about 1.03 s";
  EXPECT_EQ(spin.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f))
      << "past a full turn the rotation is put back to the one it had when enabled";
  EXPECT_GT(last, 350.f);

  const float before = Degrees(spin);
  Frames(30);
  EXPECT_NEAR(Degrees(spin) - before, 350.f * 0.5f, 0.5f);

  Time::SetTimeScale(0.f);
  Frames(1);
  const float paused = Degrees(spin);
  Frames(10);
  EXPECT_FLOAT_EQ(Degrees(spin), paused) << "no game time, no turning";
  Time::SetTimeScale(2.f);
  Frames(6);
  EXPECT_NEAR(Degrees(spin) - paused, 350.f * 2.f * 0.1f, 0.5f);
}

TEST_F(SpinTest, DisablingRestoresTheRotationItHadWhenEnabled) {
  Frames(1);
  Spin& spin = MakeSpinner(350.f, 30.f);
  Frames(20);
  EXPECT_GT(Degrees(spin), 100.f);
  spin.SetEnabled(false);
  EXPECT_NEAR(Degrees(spin), 30.f, 1e-3f);
  Frames(20);
  EXPECT_NEAR(Degrees(spin), 30.f, 1e-3f) << "a disabled spin stays still";

  // Re-enabled at another angle, that angle becomes the one to return to; deactivating the
  // object counts as disabling.
  spin.transform().SetLocalRotationZ(60.f);
  spin.SetEnabled(true);
  Frames(10);
  EXPECT_GT(Degrees(spin), 100.f);
  spin.gameObject().SetActive(false);
  EXPECT_NEAR(Degrees(spin), 60.f, 1e-3f);
}

TEST_F(SpinTest, NegativeSpeedIsResetEveryFrame) {
  Frames(1);
  Spin& spin = MakeSpinner(-350.f);
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_EQ(spin.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f)) << "frame " << i;
  }
}

}  // namespace
}  // namespace zuno::test
