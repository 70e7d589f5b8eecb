/*
 * Runtime is tested as a scope around process-wide state: constructing it resets time, input,
 * screen, quit flag, volume and random seed, and destroying it puts things back, even when
 * runtimes are nested. The frame loop is then run inside such a scope, with a presenter and hooks
 * that log into one list so that their order can be compared. Because the state is shared by the
 * whole process, each loop case builds its own Runtime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "tests/support/TempFolder.h"

namespace zuno::test {
namespace {

// Leaves every facility the way a previous run might: time on, a finger down, a quit asked.
void Dirty() {
  Time::BeginFrame(0.5f);
  Time::SetTimeScale(3.f);
  Input::PointerDown({10.f, 20.f});
  Input::KeyDown(42);
  Screen::SetSize(1, 2);
  Application::Quit();
  AudioMixer::Main().SetFloat(AudioMixer::kMasterVolume, -30.f);
  Random::InitState(99);
}

// The odd starting value makes a failed lookup visible: if GetFloat wrote nothing, 999 would come
// back and not match the expected 0.
float MasterVolume() {
  float v = 999.f;
  AudioMixer::Main().GetFloat(AudioMixer::kMasterVolume, v);
  return v;
}

TEST(Runtime, StartsEveryFacilityFreshAndLeavesNoTraceOfTheRunBefore) {
  Dirty();
  RuntimeOptions o;
  o.seed = 5;
  o.screenWidth = 300;
  o.screenHeight = 650;
  // The reference draw is taken with the same seed as the options. The Dirty call that follows
  // reseeds with 99, so a matching draw later can only come from the runtime seeding the generator
  // itself.
  Random::InitState(5);
  const int firstDraw = Random::Range(0, 1 << 30);
  Dirty();
  {
    Runtime runtime(o);
    runtime.StartAudio();
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(42));
    EXPECT_EQ(Screen::width(), 300);
    EXPECT_EQ(Screen::height(), 650);
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_EQ(MasterVolume(), 0.f);
    EXPECT_EQ(Random::Range(0, 1 << 30), firstDraw) << "seeded with the runtime's seed";
    // Dirtied again while the runtime is alive, so the checks after the block exercise its
    // destructor and not its constructor.
    Dirty();
  }
  // Torn down: nothing of the run is left for whatever comes next.
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(MasterVolume(), 0.f);
  EXPECT_EQ(Runtime::Current(), nullptr);
}

TEST(Runtime, TearsDownInReverseAndGivesBackTheFoldersAndTheRuntimeBefore) {
  TempFolder data("zuno-rt-data"), assets("zuno-rt-assets");
  // Read before any runtime exists, as the baseline that the paths must return to.
  const auto defaultData = Application::persistentDataPath();
  const auto defaultAssets = Application::streamingAssetsPath();
  // Declared outside both runtimes because the teardown callbacks write to it while the inner one
  // is being destroyed.
  std::vector<std::string> order;
  {
    Runtime outer(RuntimeOptions{});
    RuntimeOptions o;
    o.persistentDataPath = data.path();
    o.streamingAssetsPath = assets.path();
    {
      Runtime inner(o);
      EXPECT_EQ(Runtime::Current(), &inner);
      EXPECT_EQ(Application::persistentDataPath(), data.path());
      EXPECT_EQ(Application::streamingAssetsPath(), assets.path());
      inner.OnTeardown([&] { order.push_back("first"); });
      Engine& engine = inner.StartEngine();
      EXPECT_EQ(Engine::Current(), &engine);
      // The engine is looked up when the callback runs, not when it is registered. Callbacks added
      // after StartEngine run before the engine goes away, so they may still use it; the one added
      // before it runs last.
      inner.OnTeardown([&] { order.push_back(Engine::Current() ? "second, engine up" : "second, no engine"); });
      inner.OnTeardown([&] { order.push_back("third"); });
    }
    EXPECT_EQ(order, (std::vector<std::string>{"third", "second, engine up", "first"}));
    EXPECT_EQ(Engine::Current(), nullptr);
    EXPECT_EQ(Runtime::Current(), &outer);
    EXPECT_EQ(Application::persistentDataPath(), defaultData);
  }
  EXPECT_EQ(Application::streamingAssetsPath(), defaultAssets);
  EXPECT_EQ(Runtime::Current(), nullptr);
}

// Counts what the loop asked of it; leaves after `framesAllowed` frames.
class CountingPresenter final : public FramePresenter {
 public:
  explicit CountingPresenter(std::vector<std::string>& log, int framesAllowed = 1000)
      : log_(log), left_(framesAllowed) {}
  bool BeginFrame() override {
    log_.push_back("events");
    // The old value is tested, so 4 allowed frames give true four times and false on the fifth
    // call. That last call still logs "events", with no frame behind it.
    return left_-- > 0;
  }
  void Present(Engine&) override { log_.push_back("present"); }

 private:
  std::vector<std::string>& log_;
  int left_;
};

TEST(FrameLoop, RunsEachFrameInOrderOnTheClockUntilTheRuleTheQuitOrThePresenterEndsIt) {
  // Each case leaves one ending within reach: 1000 presenter frames and a done rule of 100 are too
  // far off to interfere. A quit asked for during frame 2 lets that frame finish, hence 2 expected
  // frames.
  struct Case {
    const char* what;
    int presenterFrames;  // the player leaves after so many
    long stopAt;          // the done rule
    long quitAt;          // Application::Quit() during that frame, or -1
    long expectedFrames;
  } cases[] = {
      {"the done rule", 1000, 3, -1, 3},
      {"a quit request", 1000, 100, 2, 2},
      {"the player leaves", 4, 100, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh runtime per case clears the clock and the quit request; otherwise the quit of the
    // second case would carry over into the third.
    Runtime runtime(RuntimeOptions{});
    Engine& engine = runtime.StartEngine();
    engine.scenes().Register(1, "Loop", [](Scene&) {});
    engine.scenes().LoadScene(1);
    std::vector<std::string> log;
    CountingPresenter presenter(log, c.presenterFrames);
    // A quarter second is exact in binary, so the summed time has no rounding error: 3 frames give
    // exactly 0.75.
    FixedClock clock(0.25f);
    long framesSeen = 0;
    FrameHooks hooks;
    // The two hooks bracket the clock's advance: in the first frame this one reads 0 and the one
    // after reads 0.25.
    hooks.before = [&] { log.push_back("before t=" + std::to_string(Time::time())); };
    hooks.after = [&] {
      log.push_back("after t=" + std::to_string(Time::time()));
      if (++framesSeen == c.quitAt) Application::Quit();
    };
    hooks.done = [&](long frames) { return frames >= c.stopAt; };
    EXPECT_EQ(RunFrameLoop(engine, clock, presenter, hooks), c.expectedFrames);
    EXPECT_EQ(Time::frameCount(), c.expectedFrames);
    EXPECT_DOUBLE_EQ(Time::time(), 0.25 * static_cast<double>(c.expectedFrames));
    // Fatal on purpose: with fewer than four entries, the range built below would run past the end
    // of the log.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
              (std::vector<std::string>{"events", "before t=" + std::to_string(0.0), "after t=" + std::to_string(0.25),
                                        "present"}))
        << "events, the player's input, the frame, the work on it, the picture";
  }
}

}  // namespace
}  // namespace zuno::test
