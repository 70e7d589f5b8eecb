#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonRenderers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

namespace zuno::test {
namespace {

// Two bones (an arm on a body), three slots, a base skin with the eye looks, two colour skins
// and a hat skin; "wave" turns the arm (linear, then stepped, then eased), "move" slides and
// scales the body and tints a slot, "blink" switches the eye, "still" keys the arm at 0.
constexpr const char* kSkeleton = R"({
  "name": "Tester",
  "frame": {"x": -1, "y": -1, "width": 2, "height": 2},
  "baseSkin": "base",
  "bones": [
    {"name": "body", "x": 0.5, "y": 0.25},
    {"name": "arm", "parent": "body", "x": 1, "rotation": 10, "scale": [2, 1]}
  ],
  "slots": [
    {"name": "torso", "bone": "body", "attachment": "torso"},
    {"name": "eye", "bone": "body", "attachment": "open", "color": "#FFFFFF"},
    {"name": "hat", "bone": "arm", "attachment": "hat"}
  ],
  "attachments": {
    "red disc": {"shapes": [{"type": "circle", "radius": 0.5, "color": "#FF0000"}]}
  },
  "skins": {
    "base": {"eye": {"open": {"shapes": [{"type": "circle", "radius": 0.1}]},
                     "shut": {"shapes": [{"type": "line", "points": [[-0.1, 0], [0.1, 0]]}]}}},
    "red": {"torso": {"torso": "red disc"}},
    "blue": {"torso": {"torso": {"shapes": [{"type": "rect", "size": [1, 1], "color": "#0000FF"}]}}},
    "hat": {"hat": {"hat": {"y": 0.3, "shapes": [{"type": "triangle", "points": [[0,0],[1,0],[0,1]]}]}},
            "torso": {"torso": {"shapes": [{"type": "circle", "radius": 0.2, "color": "#00FF00"}]}}}
  },
  "defaultMix": 0,
  "mixes": [{"from": "wave", "to": "still", "duration": 0.4}],
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [
      {"time": 0, "angle": 0}, {"time": 1, "angle": 90, "curve": "stepped"},
      {"time": 2, "angle": 0, "curve": "outQuad"}, {"time": 3, "angle": 40}]}}},
    "move": {"duration": 2, "bones": {"body": {
        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 2, "y": -1}],
        "scale": [{"time": 0, "x": 1, "y": 1, "curve": [0.5, 0, 0.5, 1]}, {"time": 1, "x": 3, "y": 2}]}},
      "slots": {"eye": {"color": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#00000000"}]}}},
    "blink": {"duration": 1, "slots": {"eye": {"attachment": [{"time": 0, "name": "open"},
                                                              {"time": 0.5, "name": "shut"}]}}},
    "still": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}]}}}
  }
})";

SkeletonDataPtr Load() {
  auto data = SkeletonData::LoadJson(kSkeleton, "test");
  EXPECT_NE(data, nullptr);
  return data;
}

struct Posed {
  explicit Posed(SkeletonDataPtr d) : skeleton(d), state(d) {}
  void Step(float seconds, int steps = 1) {
    for (int i = 0; i < steps; ++i) state.Update(seconds / static_cast<float>(steps));
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
  }
  float Arm() { return skeleton.FindBone("arm")->rotation; }
  Skeleton skeleton;
  AnimationState state;
};

TEST(SkeletonData, ReadsBonesSlotsSkinsAndAnimations) {
  auto data = Load();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->bones().size(), 2u);
  EXPECT_EQ(data->bones()[1].parent, 0);
  EXPECT_EQ(data->slots()[1].attachment, data->FindKey("open"));
  ASSERT_NE(data->FindAnimation("wave"), nullptr);
  EXPECT_FLOAT_EQ(data->FindAnimation("wave")->duration, 3.f);  // the last key
  EXPECT_FLOAT_EQ(data->FindAnimation("move")->duration, 2.f);  // given
  EXPECT_FLOAT_EQ(data->MixDuration(data->FindAnimation("wave"), data->FindAnimation("still")), 0.4f);
  EXPECT_FLOAT_EQ(data->MixDuration(data->FindAnimation("still"), data->FindAnimation("wave")), 0.f);
  EXPECT_NE(data->FindSkin("hat"), nullptr);
  EXPECT_EQ(data->FindSkin("none"), nullptr);
}

// World matrices chain parent to child: the arm sits one unit right of the body, turned 10
// degrees and stretched twice along its own x.
TEST(SkeletonPose, SetupPoseChainsBoneMatrices) {
  Skeleton sk(Load());
  const glm::mat3& arm = sk.FindBone("arm")->world;
  EXPECT_NEAR(arm[2][0], 1.5f, 1e-5f);
  EXPECT_NEAR(arm[2][1], 0.25f, 1e-5f);
  EXPECT_NEAR(arm[0][0], 2.f * std::cos(glm::radians(10.f)), 1e-5f);
  sk.scale = {-1.f, 1.f};  // mirrored
  sk.UpdateWorldTransform();
  EXPECT_NEAR(sk.FindBone("arm")->world[2][0], -1.5f, 1e-5f);
}

TEST(SkeletonPose, KeysInterpolateByTheirCurves) {
  struct Case {
    const char* animation;
    float time;
    float armRotation;  // setup 10 plus the key value
  };
  const float outQuadAt25 = 1.f - (1.f - 0.25f) * (1.f - 0.25f);
  const Case cases[] = {
      {"wave", 0.5f, 10.f + 45.f},                 // linear halfway
      {"wave", 1.5f, 10.f + 90.f},                 // stepped holds the key
      {"wave", 2.25f, 10.f + 40.f * outQuadAt25},  // eased
      {"wave", 5.f, 10.f + 40.f},                  // once: holds the last key
  };
  for (const Case& c : cases) {
    Posed p(Load());
    p.state.SetAnimation(0, c.animation, false);
    p.Step(c.time, 7);
    EXPECT_NEAR(p.Arm(), c.armRotation, 1e-3f) << c.animation << " at " << c.time;
  }
  // Moves add to the setup pose, scales multiply it, a bezier with symmetric handles passes
  // its midpoint at the middle, colours replace the slot's.
  Posed p(Load());
  p.state.SetAnimation(0, "move", true);
  p.Step(0.5f);
  Bone* body = p.skeleton.FindBone("body");
  EXPECT_NEAR(body->position.x, 1.5f, 1e-4f);
  EXPECT_NEAR(body->position.y, -0.25f, 1e-4f);
  EXPECT_NEAR(body->scale.x, 2.f, 1e-3f);
  EXPECT_NEAR(body->scale.y, 1.5f, 1e-3f);
  EXPECT_NEAR(p.skeleton.FindSlot("eye")->color.a, 0.5f, 1e-4f);
  p.Step(2.f);  // looping: 2.5 s is 0.5 s into the second pass
  EXPECT_NEAR(body->position.x, 1.5f, 1e-4f);
}

TEST(SkeletonPose, AttachmentKeysSwitchThroughTheSkin) {
  Posed p(Load());
  const Slot& eye = *p.skeleton.FindSlot("eye");
  p.state.SetAnimation(0, "blink", true);
  p.Step(0.25f);
  ASSERT_NE(p.skeleton.AttachmentOf(eye), nullptr);
  EXPECT_EQ(p.skeleton.AttachmentOf(eye)->shapes.at(0).kind, Shape::Kind::Circle);  // from the base skin
  p.Step(0.5f);
  EXPECT_EQ(p.skeleton.AttachmentOf(eye)->shapes.at(0).kind, Shape::Kind::Line);
  p.Step(0.5f);  // 1.25: the loop starts again
  EXPECT_EQ(p.skeleton.AttachmentOf(eye)->shapes.at(0).kind, Shape::Kind::Circle);
}

TEST(SkeletonSkins, CombinedSkinsAddAttachmentsInOrderAndLaterOnesWin) {
  auto data = Load();
  Skeleton sk(data);
  const Slot& torso = *sk.FindSlot("torso");
  const Slot& hat = *sk.FindSlot("hat");
  EXPECT_EQ(sk.AttachmentOf(torso), nullptr);  // no skin: only the base skin's eye
  ASSERT_TRUE(sk.SetSkin("red"));
  EXPECT_EQ(sk.AttachmentOf(torso)->name, "red disc");
  EXPECT_EQ(sk.AttachmentOf(hat), nullptr);

  auto combined = std::make_shared<Skin>("combined");
  combined->AddSkin(*data->FindSkin("red"));
  combined->AddSkin(*data->FindSkin("hat"));
  sk.SetSkin(combined);
  ASSERT_NE(sk.AttachmentOf(hat), nullptr);
  EXPECT_EQ(sk.AttachmentOf(torso)->shapes.at(0).color, (Color{0.f, 1.f, 0.f, 1.f}));  // the hat skin's torso
  EXPECT_EQ(combined->size(), 2u);

  auto other = std::make_shared<Skin>("other order");
  other->AddSkin(*data->FindSkin("hat"));
  other->AddSkin(*data->FindSkin("blue"));
  sk.SetSkin(other);
  EXPECT_EQ(sk.AttachmentOf(torso)->shapes.at(0).kind, Shape::Kind::Rect);
  EXPECT_NE(sk.AttachmentOf(hat), nullptr);
}

TEST(AnimationQueue, AnEntryQueuedWithADelayStartsAfterThePreviousEndsPlusTheDelay) {
  Posed p(Load());
  p.state.SetAnimation(0, "still", false);  // 1 s, once
  ASSERT_NE(p.state.AddAnimation(0, "wave", true, 0.5f), nullptr);
  p.Step(1.4f, 14);
  EXPECT_EQ(p.state.GetCurrent(0)->name(), "still");
  EXPECT_TRUE(p.state.GetCurrent(0)->IsComplete());
  EXPECT_EQ(p.state.QueuedCount(0), 1u);
  p.Step(0.2f, 2);  // 1.6 s: wave has played 0.1 s
  ASSERT_EQ(p.state.GetCurrent(0)->name(), "wave");
  EXPECT_NEAR(p.state.GetCurrent(0)->trackTime, 0.1f, 1e-3f);
  EXPECT_NEAR(p.Arm(), 10.f + 9.f, 0.05f);
  EXPECT_FALSE(p.state.GetCurrent(0)->IsComplete());

  // After a looping entry the queued one waits for the end of the pass in progress.
  Posed q(Load());
  q.state.SetAnimation(0, "blink", true);
  q.Step(1.3f, 13);
  q.state.AddAnimation(0, "still", false, 0.f);
  q.Step(0.6f, 6);  // 1.9 s
  EXPECT_EQ(q.state.GetCurrent(0)->name(), "blink");
  q.Step(0.2f, 2);  // 2.1 s
  EXPECT_EQ(q.state.GetCurrent(0)->name(), "still");

  // Set replaces the current entry and drops what was queued.
  q.state.AddAnimation(0, "wave", false, 0.f);
  q.state.SetAnimation(0, "blink", true);
  EXPECT_EQ(q.state.QueuedCount(0), 0u);
}

TEST(AnimationMix, ReplacingBlendsFromTheOldPoseAndTheEmptyAnimationFadesToSetup) {
  Posed p(Load());
  p.state.SetAnimation(0, "wave", false);
  p.Step(1.5f, 15);                         // arm at 10 + 90 (stepped)
  p.state.SetAnimation(0, "still", false);  // the table gives 0.4 s
  p.Step(0.2f, 2);
  EXPECT_NEAR(p.Arm(), 10.f + 45.f, 0.5f);  // halfway from 90 to 0
  p.Step(0.3f, 3);
  EXPECT_NEAR(p.Arm(), 10.f, 1e-3f);

  Posed q(Load());
  q.state.SetAnimation(0, "move", true);
  q.Step(1.f, 10);                          // translate at (2, -1)
  q.state.AddEmptyAnimation(0, 0.5f, 0.f);  // after the 2 s pass in progress
  q.Step(1.f, 10);
  ASSERT_EQ(q.state.GetCurrent(0)->animation, nullptr);
  q.Step(0.25f, 5);
  // At the switch the loop had wrapped to 0 (translate 0); what fades is "move" 0.25 s in.
  EXPECT_NEAR(q.skeleton.FindBone("body")->position.x, 0.5f + 0.5f * 0.5f, 0.02f);
  q.Step(0.3f, 3);
  EXPECT_NEAR(q.skeleton.FindBone("body")->position.x, 0.5f, 1e-4f);
  EXPECT_NEAR(q.skeleton.FindBone("body")->scale.x, 1.f, 1e-4f);

  // Without a mix the new animation shows at once.
  Posed r(Load());
  r.state.SetAnimation(0, "still", false);
  r.Step(0.1f);
  r.state.SetAnimation(0, "wave", false);
  r.Step(0.5f);
  EXPECT_NEAR(r.Arm(), 55.f, 1e-3f);
}

TEST(AnimationState, SpeedScalesEveryTrackAndCompletionFollowsPlayedTime) {
  Posed p(Load());
  p.state.timeScale = 5.f;
  p.state.SetAnimation(0, "still", false);
  p.state.SetAnimation(1, "blink", true);
  p.Step(0.1f);
  EXPECT_FALSE(p.state.GetCurrent(0)->IsComplete());
  EXPECT_EQ(p.skeleton.AttachmentOf(*p.skeleton.FindSlot("eye"))->shapes.at(0).kind, Shape::Kind::Line);  // 0.5 s in
  p.Step(0.1f);
  EXPECT_TRUE(p.state.GetCurrent(0)->IsComplete());
  EXPECT_TRUE(p.state.GetCurrent(1)->IsComplete());  // a looping entry after a full pass
  p.state.ClearTrack(1);
  EXPECT_EQ(p.state.GetCurrent(1), nullptr);
  EXPECT_EQ(p.state.GetCurrent(7), nullptr);
}

TEST(AnimationState, AnAnimationWithASampleRatePosesOnlyAtItsOwnPace) {
  Posed p(Load());
  p.state.SetSampleRate("wave", 4.f);  // a pose each quarter of a second
  p.state.SetAnimation(0, "wave", true);
  const struct {
    float step, arm;
  } steps[] = {
      {0.1f, 10.f},          // still the pose of 0 s (the setup's 10 degrees)
      {0.2f, 10.f + 22.5f},  // 0.3 s: the pose of 0.25 s, a quarter of the way to 90
      {0.15f, 10.f + 22.5f},  // 0.45 s: unchanged
      {0.1f, 10.f + 45.f},   // 0.55 s: the pose of 0.5 s
  };
  for (const auto& s : steps) {
    p.Step(s.step);
    EXPECT_NEAR(p.Arm(), s.arm, 1e-3f);
  }
  // Others move every frame.
  Posed q(Load());
  q.state.SetSampleRate("move", 4.f);
  q.state.SetAnimation(0, "wave", true);
  q.Step(0.3f);
  EXPECT_NEAR(q.Arm(), 10.f + 27.f, 1e-3f);
}

TEST(SkeletonErrors, FaultsAreLoggedAndNothingUnknownIsDrawn) {
  LogCapture log;
  const TempFolder folder("zuno-skeleton");
  ASSERT_FALSE(folder.path().empty());
  const auto& dir = folder.path();
  struct Case {
    const char* name;
    std::string json;  // empty: a missing file
    const char* logged;
  };
  const Case failing[] = {
      {"missing file", "", "No such file"},
      {"bad JSON", "{\"bones\": [", "not valid JSON"},
      {"no bones", "{\"bones\": []}", "no bones"},
      {"unknown parent", R"({"bones": [{"name": "a", "parent": "b"}]})", "unknown bone 'b'"},
      {"slot on unknown bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
       "unknown bone 'x'"},
      {"wrong type", R"({"bones": [{"name": "a", "x": "left"}]})", "malformed"},
  };
  for (const Case& c : failing) {
    log.Clear();
    const auto path = dir / (std::string(c.name) + ".json");
    std::filesystem::remove(path);
    if (!c.json.empty()) std::ofstream(path) << c.json;
    EXPECT_EQ(SkeletonData::LoadFile(path.string()), nullptr) << c.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.name;
  }

  // Unknown names inside skins and animations are left out; the rest loads.
  log.Clear();
  auto data = SkeletonData::LoadJson(R"({
    "bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "k"}],
    "skins": {"one": {"s": {"k": "nowhere"}, "ghost": {"k": {"shapes": []}}}},
    "animations": {"go": {"bones": {"b": {"rotate": [{"time": 0, "angle": 1}]}},
                          "slots": {"s": {"wobble": [{"time": 0}]}}}}})",
                                     "partial");
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(log.Contains("unknown attachment 'nowhere'"));
  EXPECT_TRUE(log.Contains("unknown slot 'ghost'"));
  EXPECT_TRUE(log.Contains("unknown bone 'b'"));
  EXPECT_TRUE(log.Contains("unknown timeline 'wobble'"));
  EXPECT_TRUE(data->FindAnimation("go")->timelines.empty());

  Posed p(Load());
  log.Clear();
  EXPECT_EQ(p.state.SetAnimation(0, "dance", true), nullptr);
  EXPECT_EQ(p.state.AddAnimation(0, "dance", true, 0.f), nullptr);
  EXPECT_EQ(p.state.GetCurrent(0), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown animation 'dance'"));
  EXPECT_FALSE(p.skeleton.SetSkin("gold"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown skin 'gold'"));
  EXPECT_EQ(p.skeleton.AttachmentOf(*p.skeleton.FindSlot("torso")), nullptr);
  EXPECT_EQ(p.state.SetAnimation(-1, "wave", true), nullptr);
}

struct Rgb {
  int r, g, b;
};

Rgb Pixel(SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  return {r, g, b};
}

// The world kind draws at its object's transform through the camera; the UI kind fits the
// data's frame into its widget's box. Both follow the pose and the skin.
class SkeletonDrawTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(200, 400);
    device = RenderDevice::CreateOffscreen(200, 400);
    system = std::make_unique<RenderSystem>(*device);
    auto& cam = scene().CreateObject("camera").AddComponent<Camera>();
    cam.orthographicSize = 5.f;  // 40 px per unit, origin at (100, 200)
    cam.backgroundColor = Color::Black();
  }
  void TearDown() override {
    system.reset();
    device.reset();
    EngineTest::TearDown();
  }
  SurfacePtr Draw() {
    system->Render(engine->scenes());
    return device->ReadPixels();
  }
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderSystem> system;
};

TEST_F(SkeletonDrawTest, WorldSkeletonDrawsItsSkinWhereItsBonesAre) {
  GameObject& o = scene().CreateObject("tester");
  o.transform().SetPosition({-1.f, 1.f, 0.f});
  auto& anim = o.AddComponent<SkeletonAnimation>(Load());
  anim.skeleton()->SetSkin("red");
  anim.state()->SetAnimation(0, "move", true);
  Frames(1, 0.f);
  // The red disc (radius 0.5) sits on the body bone at (0.5, 0.25): world (-0.5, 1.25); the
  // eye covers its centre.
  auto s = Draw();
  Rgb c = Pixel(s.get(), 100 - 32, 200 - 50);
  EXPECT_GT(c.r, 200);
  EXPECT_LT(c.g, 40);
  // Half a second into "move" the body has moved by (1, -0.5) and grown to 2 x 1.5.
  Frames(30, 1.f / 60.f);
  s = Draw();
  c = Pixel(s.get(), 100 + 40, 200 - 30);
  EXPECT_GT(c.r, 200);
  EXPECT_LT(Pixel(s.get(), 100 - 32, 200 - 50).r, 40);  // left the old place
  // An unknown skin draws nothing of the torso.
  anim.skeleton()->SetSkin("gone");
  s = Draw();
  EXPECT_LT(Pixel(s.get(), 100 + 40, 200 - 30).r, 40);
}

TEST_F(SkeletonDrawTest, UiSkeletonIsFittedIntoItsWidgetUpright) {
  GameObject& root = scene().CreateObject("ui");
  auto& canvas = root.AddComponent<UICanvas>();
  canvas.referenceResolution = {200.f, 400.f};
  GameObject& item = scene().CreateObject("item", &root);
  item.AddComponent<RectTransform>().Place({0.f, 0.f}, {0.f, 0.f}, {100.f, 100.f}, {0.f, 0.f});
  auto& graphic = item.AddComponent<SkeletonGraphic>(Load());
  graphic.skeleton()->SetSkin("blue");  // a 1 x 1 square on the body at (0.5, 0.25)
  graphic.UpdateBy(0.f);
  // The frame (-1..1 both ways) fills the 100 px box: 50 px per unit, y up from its centre.
  auto s = Draw();
  const Rgb inside = Pixel(s.get(), 50 + 25, 50 - 12);
  EXPECT_GT(inside.b, 200);
  EXPECT_LT(Pixel(s.get(), 50 + 25, 50 + 12 + 20).b, 40);  // below the square: y is not flipped
}

}  // namespace
}  // namespace zuno::test
