/*
 * Drives tweens by running a set number of frames and comparing positions, scales, colours and
 * plain floats with values worked out by hand. Tweens made through the Tweens functions advance as
 * the fixture runs frames, while calls on their handles, such as Kill, Complete and Restart, are
 * checked for their effect at once. Frame counts rest on a default frame of 1/60 s, so 30 frames
 * are 0.5 s, and expected values rest on out-quad easing unless a test sets another. The order of
 * calls matters, since a tween records its start value when it starts and not when it is made. The
 * last test samples the ease curves without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

// Gives the tests a component with a colour to fade; Draw is empty because they read the colour
// and not a picture.
struct Sprite : Renderer {
  void Draw(RenderContext&) override {}
};

using TweenTest = EngineTest;

// The expected curve, written out here so that the tests do not check EaseValue against itself. At
// t 0.5 it gives 1 - 0.25 = 0.75, the factor used in many of the checks below.
float OutQuad(float t) { return 1.f - (1.f - t) * (1.f - t); }

TEST_F(TweenTest, MoveEndsExactlyOnItsTargetEasedOutQuadAndCompletesOnce) {
  GameObject& o = scene().CreateObject("square");
  o.transform().SetPosition({0.5f, 2.f, 0.f});
  const glm::vec3 target{0.5f + 0.835f, 2.f - 0.835f, 0.f};
  int completions = 0;
  Tween move = Tweens::Move(o.transform(), target, 0.5f).OnComplete([&] { ++completions; });

  Frames(15);
  // 15 frames are 0.25 s, half the move, so x should be 0.5 + 0.835 * 0.75 = 1.12625.
  const glm::vec3 mid = o.transform().position();
  EXPECT_NEAR(mid.x, 0.5f + 0.835f * OutQuad(0.5f), 1e-4f);
  EXPECT_NEAR(mid.y, 2.f - 0.835f * OutQuad(0.5f), 1e-4f);
  EXPECT_NEAR(move.Elapsed(), 0.25f, 1e-5f);

  // Frame 29 must still fall short and frame 30 must land on the target, which pins the length of
  // the move to the frame.
  Frames(14);
  EXPECT_NE(o.transform().position(), target);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(o.transform().position(), target) << "exactly, not nearly";
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(move.IsActive());
  // More frames after the end show that a finished tween does not call OnComplete again.
  Frames(30);
  EXPECT_EQ(completions, 1);
}

// One 0.5 s move under different clocks: how many frames of 1/60 s it takes.
TEST_F(TweenTest, GameTimeDrivesTweensUnlessTheyAreUnscaled) {
  struct Case {
    float timeScale;
    bool unscaled;
    int frames;
  };
  // At time scale 3, 0.5 s of game time passes in 10 frames, and at 0.5 in 60. The unscaled moves
  // take 30 frames whatever the scale, even 0.
  for (const Case& c : {Case{3.f, false, 10}, Case{0.5f, false, 60}, Case{3.f, true, 30}, Case{0.f, true, 30}}) {
    SCOPED_TRACE(testing::Message() << "timeScale " << c.timeScale << " unscaled " << c.unscaled);
    GameObject& o = scene().CreateObject("o");
    bool done = false;
    Time::SetTimeScale(c.timeScale);
    Tweens::MoveX(o.transform(), 1.f, 0.5f).SetUpdate(c.unscaled).OnComplete([&] { done = true; });
    // Stopping one frame short and then running one more checks the exact frame of the finish, not
    // just that it came.
    Frames(c.frames - 1);
    EXPECT_FALSE(done);
    EXPECT_LT(o.transform().position().x, 1.f);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(o.transform().position().x, 1.f);
  }
  Time::SetTimeScale(0.f);
  GameObject& frozen = scene().CreateObject("frozen");
  Tween paused = Tweens::MoveX(frozen.transform(), 1.f, 0.5f);
  Frames(60);
  EXPECT_EQ(frozen.transform().position().x, 0.f) << "game time stands still at time scale 0";
  // Time scale 0 holds the tween without pausing it, so it still counts as playing.
  EXPECT_TRUE(paused.IsPlaying());
}

// Each property ends on its target, leaves what it does not animate alone, and is eased out-quad.
TEST_F(TweenTest, EveryPropertyReachesItsTarget) {
  using Make = std::function<Tween(GameObject&, Sprite&)>;
  using Read = std::function<glm::vec4(GameObject&, Sprite&)>;
  const Read world = [](GameObject& o, Sprite&) { return glm::vec4(o.transform().position(), 0.f); };
  const Read local = [](GameObject& o, Sprite&) { return glm::vec4(o.transform().localPosition(), 0.f); };
  const Read scale = [](GameObject& o, Sprite&) { return glm::vec4(o.transform().localScale(), 0.f); };
  const Read color = [](GameObject&, Sprite& s) {
    return glm::vec4(s.color().r, s.color().g, s.color().b, s.color().a);
  };
  const Read angle = [](GameObject& o, Sprite&) { return glm::vec4(o.transform().localEulerZ(), 0.f, 0.f, 0.f); };
  struct Case {
    const char* name;
    Make make;
    Read read;
    glm::vec4 expected;
  };
  // Shared by reference with the To case, so it has to outlive the lambdas, and it is set back to
  // 2 before each case.
  float value = 2.f;
  // World targets are written for a child at world (12, 7): the parent's (10, 5) plus the local
  // (1, 1) scaled by 2. That is why MoveX expects y 7 and MoveY expects x 12, while the local
  // moves expect the other axis to stay at 1.
  const std::vector<Case> cases = {
      {"Move",
       [](GameObject& o, Sprite&) {
         return Tweens::Move(o.transform(), {1.f, 2.f, 0.f}, 1.f);
       },
       world,
       {1.f, 2.f, 0.f, 0.f}},
      {"MoveLocal",
       [](GameObject& o, Sprite&) {
         return Tweens::MoveLocal(o.transform(), {3.f, 4.f, 0.f}, 1.f);
       },
       local,
       {3.f, 4.f, 0.f, 0.f}},
      {"MoveX",
       [](GameObject& o, Sprite&) { return Tweens::MoveX(o.transform(), 1.f, 1.f); },
       world,
       {1.f, 7.f, 0.f, 0.f}},
      {"MoveY",
       [](GameObject& o, Sprite&) { return Tweens::MoveY(o.transform(), 2.f, 1.f); },
       world,
       {12.f, 2.f, 0.f, 0.f}},
      {"MoveLocalX",
       [](GameObject& o, Sprite&) { return Tweens::MoveLocalX(o.transform(), 3.f, 1.f); },
       local,
       {3.f, 1.f, 0.f, 0.f}},
      {"MoveLocalY",
       [](GameObject& o, Sprite&) { return Tweens::MoveLocalY(o.transform(), 4.f, 1.f); },
       local,
       {1.f, 4.f, 0.f, 0.f}},
      {"Scale",
       [](GameObject& o, Sprite&) {
         return Tweens::Scale(o.transform(), {2.f, 3.f, 1.f}, 1.f);
       },
       scale,
       {2.f, 3.f, 1.f, 0.f}},
      {"ScaleUniform",
       [](GameObject& o, Sprite&) { return Tweens::Scale(o.transform(), 0.f, 1.f); },
       scale,
       {0.f, 0.f, 0.f, 0.f}},
      {"ScaleX",
       [](GameObject& o, Sprite&) { return Tweens::ScaleX(o.transform(), 0.5f, 1.f); },
       scale,
       {0.5f, 1.f, 1.f, 0.f}},
      {"ScaleY",
       [](GameObject& o, Sprite&) { return Tweens::ScaleY(o.transform(), 5.f, 1.f); },
       scale,
       {1.f, 5.f, 1.f, 0.f}},
      {"Fade", [](GameObject&, Sprite& s) { return Tweens::Fade(s, 0.25f, 1.f); }, color, {1.f, 1.f, 1.f, 0.25f}},
      {"Color",
       [](GameObject&, Sprite& s) { return Tweens::Color(s, Color(1.f, 0.f, 0.5f, 0.3f), 1.f); },
       color,
       {1.f, 0.f, 0.5f, 0.3f}},
      {"RotateZ",
       [](GameObject& o, Sprite&) { return Tweens::RotateZ(o.transform(), 90.f, 1.f); },
       angle,
       {90.f, 0.f, 0.f, 0.f}},
      {"To",
       [&](GameObject&, Sprite&) { return Tweens::To([&] { return value; }, [&](float v) { value = v; }, -3.f, 1.f); },
       [&](GameObject&, Sprite&) { return glm::vec4(value, 0.f, 0.f, 0.f); },
       {-3.f, 0.f, 0.f, 0.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    value = 2.f;
    GameObject& parent = scene().CreateObject("parent");
    parent.transform().SetPosition({10.f, 5.f, 0.f});
    parent.transform().SetLocalScale(glm::vec3(2.f));
    GameObject& o = scene().CreateObject("o", &parent);
    o.transform().SetLocalPosition({1.f, 1.f, 0.f});
    Sprite& sprite = o.AddComponent<Sprite>();
    const glm::vec4 start = c.read(o, sprite);
    c.make(o, sprite);
    Frames(30);
    const glm::vec4 mid = c.read(o, sprite);
    // Half the duration is 0.75 of the way by out-quad: MoveX reads 12 + (1 - 12) * 0.75 = 3.75. A
    // component that is not animated has its start equal to its expected value, so the same check
    // makes sure it holds still.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mid[i], start[i] + (c.expected[i] - start[i]) * 0.75f, 1e-3f) << i;
    Frames(30);
    const glm::vec4 end = c.read(o, sprite);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(end[i], c.expected[i], 1e-3f) << i;
    // The objects are removed after their case, and the extra frame lets the destruction take
    // place.
    GameObject::Destroy(&parent);
    Frames(1);
  }
}

TEST_F(TweenTest, StartValuesAreCapturedWhenTheTweenStarts) {
  GameObject& o = scene().CreateObject("ball");
  Tween delayed = Tweens::MoveX(o.transform(), 2.f, 0.5f).SetDelay(0.5f);
  Frames(15);
  EXPECT_EQ(o.transform().position().x, 0.f) << "nothing moves during the delay";
  // Elapsed leaves out the delay: 0.25 s have passed, yet it reads 0.
  EXPECT_EQ(delayed.Elapsed(), 0.f);
  o.transform().SetPosition({1.f, 0.f, 0.f});  // moved by someone else before the tween starts
  Frames(30);
  // At 0.75 s the move has run for 0.25 s from the x of 1 it found at its start: 1 + (2 - 1) *
  // 0.75 = 1.75. Had it recorded 0 when it was made, this would be 1.5.
  EXPECT_NEAR(o.transform().position().x, 1.f + OutQuad(0.5f), 1e-3f);
  Frames(15);
  EXPECT_EQ(o.transform().position().x, 2.f);
  EXPECT_FALSE(delayed.IsActive());

  // A move queued behind another starts from where the first one ended.
  Tweens::Sequence()
      .Append(Tweens::MoveX(o.transform(), 4.f, 0.5f))
      .Append(Tweens::MoveX(o.transform(), 0.f, 0.5f).SetEase(Ease::Linear));
  // 45 frames are the whole first move, 2 to 4, and half of the second, where 4 to 0 at a linear
  // 0.5 gives 2. A start of 2 recorded when the sequence was built would give 1 instead.
  Frames(45);
  EXPECT_NEAR(o.transform().position().x, 2.f, 1e-3f) << "halfway from 4 back to 0";

  // A relative move adds its offset to the start value.
  o.transform().SetPosition({0.f, 1.f, 0.f});
  // Lets the second move of the sequence run out before the next tween begins.
  Frames(30);
  Tweens::MoveY(o.transform(), 0.25f, 2.f).SetRelative().SetDelay(0.1f);
  // Set after the tween is made but before its 0.1 s delay has passed, so the target becomes 3 +
  // 0.25 and not 1 + 0.25.
  o.transform().SetPosition({0.f, 3.f, 0.f});
  Seconds(2.2f);
  EXPECT_FLOAT_EQ(o.transform().position().y, 3.25f);
}

TEST_F(TweenTest, KillLeavesTheValueAndKillCompletingJumpsToTheEnd) {
  GameObject& o = scene().CreateObject("o");
  int kept = 0;
  int completed = 0;
  Tween a = Tweens::MoveX(o.transform(), 1.f, 1.f).OnComplete([&] { ++kept; });
  Frames(30);
  // The value at the kill, about 0.75 after half the move, must survive the 60 frames that would
  // otherwise have finished it.
  const float x = o.transform().position().x;
  ASSERT_GT(x, 0.f);
  a.Kill();
  EXPECT_FALSE(a.IsActive());
  Frames(60);
  EXPECT_EQ(o.transform().position().x, x);
  EXPECT_EQ(kept, 0);

  Tween b = Tweens::MoveY(o.transform(), 3.f, 1.f).OnComplete([&] { ++completed; });
  Frames(10);
  // The jump and the callback happen inside the call: no frame runs before the checks.
  b.Kill(true);
  EXPECT_EQ(o.transform().position().y, 3.f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(b.IsActive());

  // Complete on a kept tween leaves it alive at its end; a tween that never started gets there too.
  Tween c = Tweens::MoveY(o.transform(), -1.f, 1.f).SetDelay(5.f).SetAutoKill(false).OnComplete([&] { ++completed; });
  // Does not wait for the 5 s delay, and the frames run later must not complete the tween a second
  // time.
  c.Complete();
  EXPECT_EQ(o.transform().position().y, -1.f);
  EXPECT_EQ(completed, 2);
  EXPECT_TRUE(c.IsActive());
  EXPECT_TRUE(c.IsComplete());
  EXPECT_FALSE(c.IsPlaying());
  Frames(10);
  EXPECT_EQ(completed, 2);

  // A kept tween restarted replays from the start value it recorded, not from wherever it is now.
  o.transform().SetPosition({0.f, 0.f, 0.f});
  Tween d = Tweens::MoveX(o.transform(), 1.f, 0.5f).SetAutoKill(false);
  Frames(30);
  EXPECT_EQ(o.transform().position().x, 1.f);
  d.Restart();
  EXPECT_EQ(o.transform().position().x, 0.f);
  // This position is overwritten by the next step. From the recorded 0 the tween reads 0.75 after
  // 15 frames; starting from 5 it would read 5 - 4 * 0.75 = 2.
  o.transform().SetPosition({5.f, 0.f, 0.f});
  Frames(15);
  EXPECT_NEAR(o.transform().position().x, OutQuad(0.5f), 1e-3f);
  Frames(15);
  EXPECT_EQ(o.transform().position().x, 1.f);
  EXPECT_TRUE(d.IsActive());
}

TEST_F(TweenTest, ABlinkSequenceBuiltPausedCyclesOnceRestarted) {
  GameObject& o = scene().CreateObject("alert");
  Sprite& sprite = o.AddComponent<Sprite>();
  sprite.SetAlpha(0.f);
  // With -1 the sequence loops without end, and its duration is that of one loop: 1 s + 1 s.
  // Paused while being built, it must leave the alpha alone until it is played.
  Sequence blink = Tweens::Sequence()
                       .Append(Tweens::Fade(sprite, 0.9f, 1.f))
                       .Append(Tweens::Fade(sprite, 0.f, 1.f))
                       .SetLoops(-1)
                       .Pause();
  EXPECT_FLOAT_EQ(blink.Duration(), 2.f);
  Seconds(1.f);
  EXPECT_EQ(sprite.color().a, 0.f);
  EXPECT_TRUE(blink.IsActive());
  EXPECT_FALSE(blink.IsPlaying());

  // Play lifts the pause and Restart goes back to time 0, so the samples below are counted from a
  // known point.
  blink.Play().Restart();
  // Two loops sampled every half second: both loops show the same values.
  const float expected[] = {0.9f * OutQuad(0.5f), 0.9f, 0.9f * (1.f - OutQuad(0.5f)), 0.f};
  // The samples are 0.675, 0.9, 0.225 and 0. The fourth falls on the end of the loop, where the
  // end value of one loop and the start value of the next are both 0.
  for (int loop = 0; loop < 2; ++loop)
    for (int i = 0; i < 4; ++i) {
      Frames(30);
      EXPECT_NEAR(sprite.color().a, expected[i], 2e-3f) << "loop " << loop << " sample " << i;
    }
  EXPECT_EQ(blink.CompletedLoops(), 2);

  // Switched off in its second half: paused and faded out; switched on again it replays its
  // recorded start values (the later fade's start must not win).
  Frames(90);
  EXPECT_NEAR(sprite.color().a, expected[2], 2e-3f);
  blink.Pause();
  // This fade begins at 0.225, where the blink was paused. If its start value replaced the
  // recorded one, the restart below would put back 0.225 instead of 0.
  Tweens::Fade(sprite, 0.f, 0.2f);
  Seconds(1.f);
  EXPECT_EQ(sprite.color().a, 0.f);
  sprite.SetAlpha(0.5f);
  blink.Play().Restart();
  EXPECT_EQ(sprite.color().a, 0.f) << "restart puts back the start value recorded on the first play";
  Frames(30);
  EXPECT_NEAR(sprite.color().a, expected[0], 2e-3f);
  EXPECT_TRUE(blink.IsPlaying());
}

TEST_F(TweenTest, SequenceTimelineJoinInsertIntervalAndCallbacks) {
  GameObject& o = scene().CreateObject("star");
  Sprite& sprite = o.AddComponent<Sprite>();
  std::vector<std::string> log;
  // The timeline in seconds: begin at 0, move and scale from 0 to 1, interval from 1 to 1.5, its
  // callback at 1.5. The inserted fade runs from 0.25 to 0.75 and the inserted callback sits at
  // 1.2; both lie inside the timeline, so the length stays 1.5.
  Sequence seq = Tweens::Sequence()
                     .AppendCallback([&] { log.push_back("begin"); })
                     .Append(Tweens::MoveX(o.transform(), 2.f, 1.f))
                     .Join(Tweens::Scale(o.transform(), 3.f, 1.f))
                     .AppendInterval(0.5f)
                     .AppendCallback([&] { log.push_back("after interval"); })
                     .Insert(0.25f, Tweens::Fade(sprite, 0.f, 0.5f).SetEase(Ease::Linear))
                     .InsertCallback(1.2f, [&] { log.push_back("at 1.2"); })
                     .OnComplete([&] { log.push_back("complete"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);

  Frames(12);  // 0.2 s
  EXPECT_EQ(sprite.color().a, 1.f) << "the inserted fade has not begun";
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  Frames(18);  // 0.5 s
  // At 0.5 s x is 2 * 0.75 = 1.5, the scale is 1 + 2 * 0.75 = 2.5, and the linear fade is (0.5 -
  // 0.25) / 0.5 = half done.
  EXPECT_NEAR(o.transform().position().x, 2.f * OutQuad(0.5f), 1e-3f);
  EXPECT_NEAR(o.transform().localScale().x, 1.f + 2.f * OutQuad(0.5f), 1e-3f) << "the joined scale runs alongside";
  EXPECT_NEAR(sprite.color().a, 0.5f, 1e-3f);
  Frames(42);  // 1.2 s
  EXPECT_EQ(o.transform().position().x, 2.f);
  EXPECT_EQ(sprite.color().a, 0.f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "at 1.2"}));
  // Frame 89 is just short of the end. Frame 90 fires the callback that sits on the end of the
  // timeline, and after it the completion.
  Frames(17);
  EXPECT_EQ(log.size(), 2u);
  Frames(1);  // 1.5 s
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "at 1.2", "after interval", "complete"}));
  EXPECT_FALSE(seq.IsActive());

  // Prepending shifts the timeline; a delay on an appended tween becomes time in the sequence.
  float v = 0.f;
  // 0.25 s prepended, 0.25 s of delay and a tween of 0.5 s make 1 s.
  Sequence late = Tweens::Sequence()
                      .Append(Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f).SetDelay(0.25f))
                      .PrependInterval(0.25f);
  EXPECT_FLOAT_EQ(late.Duration(), 1.f);
  // 29 frames are 0.483 s, just before the tween begins at 0.5 s; 31 more make up the full second.
  Frames(29);
  EXPECT_EQ(v, 0.f);
  Frames(31);
  EXPECT_EQ(v, 1.f);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndCountEachLoop) {
  // An interval-only endless sequence is a timer: one step per 0.25 s.
  int flips = 0;
  Sequence lights = Tweens::Sequence().AppendInterval(0.25f).SetLoops(-1).OnStepComplete([&] { ++flips; });
  Seconds(1.f);
  EXPECT_EQ(flips, 4);
  lights.Kill();
  Seconds(1.f);
  EXPECT_EQ(flips, 4);

  // Callbacks at the start of a looping timeline, its own or a nested one's, fire every loop.
  int outerStarts = 0;
  int innerStarts = 0;
  // The handle is dropped, yet the sequence plays on: 3 loops of 0.25 s end well within the second
  // run below.
  Tweens::Sequence()
      .AppendCallback([&] { ++outerStarts; })
      .Append(Tweens::Sequence().AppendCallback([&] { ++innerStarts; }).AppendInterval(0.25f))
      .SetLoops(3);
  Seconds(1.f);
  EXPECT_EQ(outerStarts, 3);
  EXPECT_EQ(innerStarts, 3);

  struct Case {
    LoopType type;
    bool inSequence;
    float mid;  // value at 1.5 s
    float end;  // value after both loops
  };
  // Both loop types pass through 0.5 at 1.5 s, Restart on its way up again and Yoyo on its way
  // down, so the end value is what tells them apart.
  for (const Case& c : {Case{LoopType::Restart, false, 0.5f, 1.f}, Case{LoopType::Yoyo, false, 0.5f, 0.f},
                        Case{LoopType::Restart, true, 0.5f, 1.f}, Case{LoopType::Yoyo, true, 0.5f, 0.f}}) {
    SCOPED_TRACE(testing::Message() << (c.type == LoopType::Restart ? "restart" : "yoyo")
                                    << (c.inSequence ? " sequence" : " tween"));
    float v = 0.f;
    int steps = 0;
    int done = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f).SetEase(Ease::Linear);
    // From here t names the sequence, so the loops and callbacks set next belong to it and not to
    // the tween inside.
    if (c.inSequence) t = Tweens::Sequence().Append(t);
    t.SetLoops(2, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++done; });
    // 90 frames are one full loop and half of the next, so one step has been counted.
    Frames(90);
    EXPECT_NEAR(v, c.mid, 1e-4f);
    EXPECT_EQ(steps, 1);
    Frames(30);
    EXPECT_EQ(v, c.end);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(done, 1);
  }

  // The aiming demonstration: x to 2 and back to -2 in 2 s each, endlessly, killed where it stands.
  GameObject& target = scene().CreateObject("target");
  target.transform().SetPosition({-2.f, 1.f, 0.f});
  Sequence aim = Tweens::Sequence()
                     .Append(Tweens::MoveX(target.transform(), 2.f, 2.f))
                     .Append(Tweens::MoveX(target.transform(), -2.f, 2.f))
                     .SetLoops(-1);
  // 6 s are one loop of 4 s plus the 2 s move to the right, so x is back at 2. One second later it
  // is at 2 - 4 * 0.75 = -1, and the kill holds it there.
  Seconds(6.f);
  EXPECT_NEAR(target.transform().position().x, 2.f, 1e-3f);
  Seconds(1.f);
  const float x = target.transform().position().x;
  aim.Kill();
  Seconds(1.f);
  EXPECT_EQ(target.transform().position().x, x);
}

TEST_F(TweenTest, PunchOscillatesAndReturnsToItsStart) {
  struct Case {
    const char* name;
    std::function<Tween(Transform&)> make;
    std::function<glm::vec3(Transform&)> read;
  };
  const std::vector<Case> cases = {
      {"scale",
       [](Transform& t) {
         return Tweens::PunchScale(t, {1.75f, 1.75f, 0.f}, 1.f, 10, 0.5f);
       },
       [](Transform& t) { return t.localScale(); }},
      {"position",
       [](Transform& t) {
         return Tweens::PunchPosition(t, {0.f, 0.5f, 0.f}, 0.5f, 4, 1.f);
       },
       [](Transform& t) { return t.localPosition(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = scene().CreateObject("bubble");
    o.transform().SetLocalPosition({0.3f, -1.f, 0.f});
    o.transform().SetLocalScale({1.2f, 1.2f, 1.f});
    // Read after position and scale are set and before the punch is made, because the offsets and
    // the exact comparison at the end are measured from it.
    const glm::vec3 start = c.read(o.transform());
    Tween punch = c.make(o.transform());
    float highest = 0.f;
    float lowest = 0.f;
    int crossings = 0;
    float previous = 0.f;
    // Runs until the punch is over, in steps a quarter of the usual frame so that short swings are
    // not skipped.
    while (punch.IsActive()) {
      Frames(1, 1.f / 240.f);
      const glm::vec3 d = c.read(o.transform()) - start;
      // Follows the axis with the larger offset: the position case punches y alone, and the scale
      // case punches x and y by the same amount.
      const float offset = std::abs(d.x) > std::abs(d.y) ? d.x : d.y;
      EXPECT_EQ(d.z, 0.f);
      highest = std::max(highest, offset);
      lowest = std::min(lowest, offset);
      // Counts a change of sign between neighbouring samples. A sample of exactly 0 goes into
      // previous and hides that crossing, so the count may come out low but not high.
      if ((previous > 0.f && offset < 0.f) || (previous < 0.f && offset > 0.f)) ++crossings;
      previous = offset;
    }
    EXPECT_EQ(c.read(o.transform()), start) << "back exactly where it began";
    EXPECT_GT(highest, 0.f);
    EXPECT_LT(lowest, 0.f) << "it swings back past the start";
    EXPECT_GE(crossings, 5);
  }
  // Elasticity bounds the swing back: at 0.5 it stays within half the punch.
  GameObject& o = scene().CreateObject("brick");
  Tweens::PunchScale(o.transform(), {1.f, 1.f, 0.f}, 1.f, 10, 0.5f);
  // Both begin at the resting scale of 1 and so record how far the punch goes to either side of
  // it: up past 1.8, and down to between 0.5 and 0.7.
  float lowest = 1.f;
  float highest = 1.f;
  for (int i = 0; i < 240; ++i) {
    Frames(1, 1.f / 240.f);
    lowest = std::min(lowest, o.transform().localScale().x);
    highest = std::max(highest, o.transform().localScale().x);
  }
  EXPECT_GT(highest, 1.8f);
  EXPECT_GE(lowest, 0.5f);
  EXPECT_LT(lowest, 0.7f);
}

TEST_F(TweenTest, DestroyingATargetKillsItsTweensWithoutCallbacks) {
  GameObject& o = scene().CreateObject("square");
  Sprite& sprite = o.AddComponent<Sprite>();
  GameObject& bystander = scene().CreateObject("label");
  int callbacks = 0;
  float linked = 0.f;
  // Relinking a transform tween elsewhere must not cut it loose from the object it moves.
  Tween move = Tweens::Move(o.transform(), {1.f, 1.f, 0.f}, 1.f).SetTarget(&bystander).OnComplete([&] { ++callbacks; });
  Tween fade = Tweens::Fade(sprite, 0.f, 1.f).OnUpdate([&] { ++callbacks; });
  // Made from a getter and a setter, this tween names no object, so SetTarget is what ties its
  // life to o.
  Tween generic = Tweens::To([&] { return linked; }, [&](float v) { linked = v; }, 1.f, 1.f).SetTarget(&o);
  // A sequence with one of the object's tweens dies with it, along with the rest of its content.
  Sequence seq = Tweens::Sequence()
                     .Append(Tweens::MoveX(bystander.transform(), 5.f, 0.5f))
                     .Append(Tweens::Scale(o.transform(), 2.f, 0.5f))
                     .AppendCallback([&] { ++callbacks; });
  // Moves the same bystander as the sequence but stands outside it, so it must reach 3 after its
  // 60 frames while x stays where the sequence left it.
  Tweens::MoveY(bystander.transform(), 3.f, 1.f);
  Frames(10);
  GameObject::Destroy(&o);
  Frames(1);  // destroyed at the end of this frame
  const float frozen = linked;
  const float bystanderX = bystander.transform().position().x;
  // Cleared because the fade's OnUpdate has counted the frames before the destruction; from here
  // on nothing may count.
  callbacks = 0;
  Frames(90);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(generic.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(linked, frozen);
  EXPECT_EQ(bystander.transform().position().x, bystanderX) << "the sequence stopped where it stood";
  EXPECT_EQ(bystander.transform().position().y, 3.f) << "unrelated tweens play on";
  move.Kill(true);  // a dead handle: nothing to complete, nothing touched
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(engine->tweens().ActiveCount(), 0u);

  GameObject& other = scene().CreateObject("other");
  Tweens::MoveX(other.transform(), 1.f, 1.f);
  Tweens::ScaleX(other.transform(), 2.f, 1.f);
  // Returns the number of tweens killed, and with true brings both to their end values without a
  // frame being run.
  EXPECT_EQ(Tweens::Kill(other, true), 2);
  EXPECT_EQ(other.transform().position().x, 1.f);
  EXPECT_EQ(other.transform().localScale().x, 2.f);
}

TEST_F(TweenTest, HandlesOfFinishedTweensAreInertAndRecordsAreReused) {
  float a = 0.f;
  float b = 0.f;
  int aDone = 0;
  int bDone = 0;
  Tween old = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 0.1f).OnComplete([&] { ++aDone; });
  // 0.1 s is 6 frames, after which the record behind old is free for the next tween.
  Frames(6);
  ASSERT_EQ(aDone, 1);
  ASSERT_FALSE(old.IsActive());
  const size_t pool = engine->tweens().PoolSize();

  Tween fresh = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 0.5f).OnComplete([&] { ++bDone; });
  EXPECT_EQ(engine->tweens().PoolSize(), pool) << "the finished tween's record is reused";
  // The pool has not grown, yet the two handles differ, so old cannot be taken for the tween that
  // followed it.
  EXPECT_NE(old, fresh);
  // The calls on old must miss fresh. A hit would show below: Kill or Complete would end fresh
  // before its 30 frames, and the new callback would add 100 to aDone.
  old.Pause();
  old.SetEase(Ease::InBack).SetLoops(5).OnComplete([&] { aDone += 100; });
  old.Restart();
  old.Kill();
  old.Complete();
  EXPECT_FALSE(old.IsActive());
  EXPECT_FALSE(old.IsPlaying());
  EXPECT_EQ(old.Elapsed(), 0.f);
  EXPECT_TRUE(fresh.IsPlaying());
  Frames(30);
  EXPECT_EQ(b, 1.f);
  EXPECT_EQ(bDone, 1);
  EXPECT_EQ(aDone, 1);
  EXPECT_EQ(a, 1.f);

  // Each tween lasts 0.05 s, or 3 frames, so it is finished before the next is made and its record
  // can serve again.
  for (int i = 0; i < 50; ++i) {
    Tweens::To([&] { return a; }, [&](float v) { a = v; }, static_cast<float>(i), 0.05f);
    Frames(3);
  }
  EXPECT_LE(engine->tweens().PoolSize(), pool + 1) << "steady play does not grow the pool";

  Tween none;  // never made
  none.Kill(true);
  EXPECT_FALSE(none.IsActive());
  StopEngine();
  old.Kill();  // no engine at all
  // Without an engine, making a tween yields an inactive handle instead of failing.
  EXPECT_FALSE(Tweens::To([] { return 0.f; }, [](float) {}, 1.f, 1.f).IsActive());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringUpdate) {
  float a = 0.f;
  float b = 0.f;
  float c = 0.f;
  float d = 0.f;
  // Declared before the lambdas, which capture the handles by reference: ta's callbacks use ta and
  // tb, and both are assigned by the time a frame runs.
  Tween tb;
  Tween ta;
  Tween tc;
  int dLoops = 0;
  ta = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 0.5f)
           .OnUpdate([&] {
             // a passes 0.5 in frame 9, where t is 9 / 30 = 0.3 and the curve gives 1 - 0.49 =
             // 0.51. So b is stopped well before its 60 frames are up, from within the update of
             // another tween.
             if (a > 0.5f) tb.Kill();
           })
           .OnComplete([&] {
             ta.Kill();  // itself, while completing
             tc = Tweens::To([&] { return c; }, [&](float v) { c = v; }, 1.f, 0.5f);
           });
  tb = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1.f);
  Tween td = Tweens::To([&] { return d; }, [&](float v) { d = v; }, 1.f, 0.5f);
  td.OnComplete([&] {
    // Restarts from its own completion twice; at the third the count is 3 and the tween is left to
    // end. Three runs of 30 frames fill the 90 frames below.
    if (++dLoops < 3) td.Restart();
  });
  int late = 0;
  Sequence self = Tweens::Sequence();
  // The callback holds its own copy of the handle. Kill(true) at 0.1 s completes the sequence from
  // inside, which reaches the last callback early; it must not fire again at 0.2 s.
  self.AppendInterval(0.1f).AppendCallback([self] { self.Kill(true); }).AppendInterval(0.1f).AppendCallback([&] {
    ++late;
  });

  Frames(30);
  EXPECT_EQ(a, 1.f);
  EXPECT_GT(b, 0.f);
  EXPECT_LT(b, 1.f);
  EXPECT_FALSE(tb.IsActive());
  EXPECT_TRUE(tc.IsActive());
  EXPECT_EQ(c, 0.f) << "a tween made in a callback starts with the next frame";
  EXPECT_EQ(late, 1) << "completing from inside its own callback runs the rest of the sequence once";
  const float bStopped = b;
  Frames(30);
  EXPECT_EQ(c, 1.f);
  EXPECT_EQ(b, bStopped);
  Frames(30);
  EXPECT_EQ(dLoops, 3);
  EXPECT_FALSE(td.IsActive());
  EXPECT_EQ(engine->tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, ATweenInsideASequenceIsDrivenOnlyByIt) {
  LogCapture logs;
  float x = 0.f;
  float y = 0.f;
  Tween running = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.f, 0.5f);
  // One frame is enough to start the tween, and Append refuses one that is already running.
  Frames(1);
  Sequence seq = Tweens::Sequence().Append(running);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Tween not added to the sequence"));
  Tween inner = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.f, 0.5f).SetEase(Ease::Linear);
  seq.Append(inner);
  // A Pause that got through would leave y at 0, and a Kill would leave inner inactive. Instead y
  // is halfway after 15 of its 30 frames.
  inner.Pause();
  inner.Kill();
  inner.Restart();
  Frames(15);
  EXPECT_TRUE(inner.IsActive());
  EXPECT_NEAR(y, 0.5f, 1e-3f) << "its own controls do nothing";
  seq.Pause();
  EXPECT_FALSE(inner.IsPlaying());
  Frames(15);
  EXPECT_NEAR(y, 0.5f, 1e-3f);
  // By now running has had 1 + 15 + 15 = 31 frames, one more than its 0.5 s needs.
  EXPECT_EQ(x, 1.f) << "the refused tween played on its own";

  seq.Play();
  Frames(1);
  logs.Clear();
  // The sequence is under way, so the interval is refused and the duration stays that of inner,
  // 0.5 s.
  seq.AppendInterval(1.f);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "already started"));
  EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
  seq.Kill();
  // Killing the sequence takes the tween inside it along, although inner's own Kill had no effect.
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, RotationCountsWholeTurnsAndIntAndTextTweensStepThroughValues) {
  GameObject& star = scene().CreateObject("star");
  // The target is 751.42 degrees, a quarter of which is 187.855; a turn by the shortest way would
  // be at 7.855 by then. The end reads 31.42 because the angle comes back without the two full
  // turns.
  Tweens::RotateZ(star.transform(), 720.f + 31.42f, 1.f).SetEase(Ease::Linear);
  Frames(15);  // a quarter: 187.855 degrees, past half a turn
  EXPECT_NEAR(star.transform().localEulerZ(), 187.855f, 1e-2f);
  Frames(45);
  EXPECT_NEAR(star.transform().localEulerZ(), 31.42f, 1e-2f);

  int count = 10;
  std::vector<int> seen;
  Tweens::ToInt([&] { return count; },
                [&](int v) {
                  count = v;
                  seen.push_back(v);
                },
                14, 0.4f)
      .SetEase(Ease::Linear);
  Seconds(0.4f);
  EXPECT_EQ(count, 14);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // The first of 24 frames is at 10 + 4 / 24 = 10.17, which must still be passed on as 10.
  EXPECT_EQ(seen.front(), 10);

  std::string text = "old";
  std::vector<std::string> shown;
  // The target has three visible characters, é, 4 and x. The tags do not count, and é is one
  // character although it takes two bytes in UTF-8.
  Tweens::Text([&] { return text; },
               [&](const std::string& s) {
                 text = s;
                 shown.push_back(s);
               },
               "<size=60%>é4</size>x", 1.f)
      .SetEase(Ease::Linear);
  Seconds(1.f);
  EXPECT_EQ(text, "<size=60%>é4</size>x");
  ASSERT_EQ(shown.size(), 60u);
  // At frame 15, 0.25 * 3 = 0.75 shows as one new character, followed by the old text from its
  // second character on. At frame 45, 2.25 shows as two, which leaves the d.
  EXPECT_EQ(shown[14], "<size=60%>éld") << "the old text is typed over";
  EXPECT_EQ(shown[44], "<size=60%>é4</size>d") << "tags appear whole";
}

TEST(EaseTest, CurvesPinTheirEndsAndMatchKnownValues) {
  // Walks the enum by number, so a curve declared between Linear and InOutBounce is covered
  // without being listed here.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.f), 0.f);
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.f), 1.f);
    // Continuous: no jumps between close samples.
    float previous = 0.f;
    for (int i = 1; i <= 1000; ++i) {
      const float v = EaseValue(static_cast<Ease>(e), i / 1000.f);
      // Samples are 0.001 apart, so a step of 0.05 would mean a slope of 50, which points to a
      // break in the curve.
      EXPECT_LT(std::abs(v - previous), 0.05f) << i;
      previous = v;
    }
  }
  struct Known {
    Ease ease;
    float t;
    float value;
  };
  // The values follow from the usual formulas: InOutCubic at 0.25 is 4 * 0.015625 = 0.0625,
  // OutSine at 1/3 is the sine of 30 degrees, OutExpo at 0.1 is 1 - 1/2, and OutBounce first
  // touches 1 at 1/2.75.
  for (const Known& k :
       {Known{Ease::Linear, 0.3f, 0.3f}, Known{Ease::InQuad, 0.5f, 0.25f}, Known{Ease::OutQuad, 0.5f, 0.75f},
        Known{Ease::InOutQuad, 0.25f, 0.125f}, Known{Ease::InOutQuad, 0.75f, 0.875f},
        Known{Ease::InCubic, 0.5f, 0.125f}, Known{Ease::OutCubic, 0.5f, 0.875f},
        Known{Ease::InOutCubic, 0.25f, 0.0625f}, Known{Ease::InOutSine, 0.5f, 0.5f},
        Known{Ease::OutSine, 1.f / 3.f, 0.5f}, Known{Ease::OutBounce, 1.f / 2.75f, 1.f},
        Known{Ease::InOutQuart, 0.5f, 0.5f}, Known{Ease::OutExpo, 0.1f, 0.5f}}) {
    EXPECT_NEAR(EaseValue(k.ease, k.t), k.value, 1e-5f) << static_cast<int>(k.ease) << " at " << k.t;
  }
  float backMax = 0.f;
  float backMin = 0.f;
  for (int i = 0; i <= 100; ++i) {
    // The peak is taken from samples 0.01 apart and may fall between two of them, hence the
    // tolerance below.
    backMax = std::max(backMax, EaseValue(Ease::OutBack, i / 100.f));
    backMin = std::min(backMin, EaseValue(Ease::InBack, i / 100.f));
  }
  EXPECT_NEAR(backMax, 1.1f, 0.01f) << "out-back overshoots by about a tenth";
  EXPECT_NEAR(backMin, -0.1f, 0.01f);
  // The elastic curve is already past its target a tenth of the way in.
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.f);
}

}  // namespace
}  // namespace zuno::test
