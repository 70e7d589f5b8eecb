/*
 * Runs tutorials against a small game UI and checks how stages advance, stop, shade the screen,
 * draw and place their text box. The fixture parses kTutorials, hands the result to a
 * TutorialManager and routes the stage hooks, the play button's clicks and the end signal into two
 * string lists, so a test reads back the order in which things happened. Tests start a tutorial,
 * feed it taps, time or named events, and then look at the result. The box placing function and
 * the parser are also tested directly, without a scene.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "tests/support/EngineFixture.h"

namespace zuno::test {
namespace {

// Two tutorials: one with every way of advancing, one short; a game UI with a play button.
constexpr const char* kTutorials = R"({"tutorials": [
  {"name": "Long", "stages": [
    {"text": "T_FIRST", "button": "T_OK", "onStart": ["lock"], "onButton": ["pressed"], "onEnd": ["unlock"],
     "pointers": [{"kind": "arrow", "position": [100, 200], "angle": 90}, {"kind": "hand", "position": [100, 350]}]},
    {"text": "T_PRESS_PLAY", "overlay": true, "holeButton": "btnPlay", "advanceButton": "btnPlay",
     "pointers": [{"kind": "hand", "button": "btnPlay", "position": [0, 40]}]},
    {"text": "T_WAIT", "timeout": 2},
    {"event": "Shot", "overlay": true, "hole": [0, 800, 540, 370]}
  ]},
  {"name": "Short", "stages": [{"text": "T_ONLY", "button": "T_OK"}]}
]})";

class TutorialTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(540, 1170);
    GameObject& ui = scene().CreateObject("UI");
    ui.AddComponent<UICanvas>();
    flow = &ui.AddComponent<UIFlow>();
    GameObject& hud = scene().CreateObject("Hud", &ui);
    hud.AddComponent<RectTransform>().Stretch();
    flow->AddView(hud.AddComponent<UIView>("Hud"));
    flow->SetStartView("Hud");
    GameObject& play = scene().CreateObject("btnPlay", &hud);
    // Anchored and pivoted at the top left, the button covers x 200 to 340 and y 500 to 580,
    // centre (270, 540). The taps, hole bounds and pixel positions in the tests are worked out
    // from these numbers.
    play.AddComponent<RectTransform>().Place({0.f, 0.f}, {200.f, 500.f}, {140.f, 80.f}, {0.f, 0.f});
    play.AddComponent<UIImage>(Color{0.2f, 0.4f, 0.9f, 1.f});
    playButton = &play.AddComponent<UIButton>("btnPlay");
    playButton->onClick.Subscribe([this] { calls.push_back("play clicked"); });

    // Created inactive so that the data, the text source and the bindings are in place before
    // SetActive below brings the manager to life.
    GameObject& t = scene().CreateInactiveObject("Tutorials");
    manager = &t.AddComponent<TutorialManager>();
    auto parsed = ParseTutorials(kTutorials);
    ASSERT_TRUE(parsed.has_value());
    manager->tutorials = *parsed;
    // Gives a text as its key and language index, so T_FIRST in language 2 reads T_FIRST@2 and one
    // comparison checks both.
    manager->textSource = [](std::string& out, std::string_view key, int language, InputKind) {
      out.append(key).append("@").append(std::to_string(language));
    };
    for (const char* name : {"lock", "pressed", "unlock"}) manager->Bind(name, [this, name] { calls.push_back(name); });
    manager->onTutorialEnded.Subscribe([this](int index, bool completed) {
      ended.push_back(std::to_string(index) + (completed ? " completed" : " stopped"));
    });
    t.SetActive(true);
    Frames(1);
  }
  // Press and release fall in separate frames, so the UI sees the pointer held before it sees it
  // let go.
  void Tap(glm::vec2 p) {
    Input::PointerDown(p);
    Frames(1);
    Input::PointerUp(p);
    Frames(1);
  }

  UIFlow* flow = nullptr;
  UIButton* playButton = nullptr;
  TutorialManager* manager = nullptr;
  std::vector<std::string> calls, ended;
};

// Walks the Long tutorial through its four stages, each left by a different means. The ASSERTs on
// the stage index stop the test at the first stage that fails to advance, since the steps after it
// would act on the wrong one.
TEST_F(TutorialTest, StagesAdvanceOnTheirButtonAGameButtonATimeoutAndAnEvent) {
  EXPECT_FALSE(manager->IsPlaying());
  manager->SetLanguage(2);
  manager->StartTutorial(0);
  Frames(1);
  ASSERT_TRUE(manager->IsPlaying());
  EXPECT_EQ(manager->activeStageIndex(), 0);
  EXPECT_EQ(manager->CurrentText(), "T_FIRST@2") << "texts come in the language set by index";
  EXPECT_EQ(manager->CurrentButtonText(), "T_OK@2");
  EXPECT_EQ(calls, std::vector<std::string>{"lock"});

  // The text box's button, pressed with the pointer where it is drawn.
  UIButton* next = manager->stageButton();
  ASSERT_NE(next, nullptr);
  const Rect2 r = next->GetComponent<RectTransform>()->canvasRect();
  Tap((r.min + r.max) * 0.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"lock", "pressed", "unlock"})) << "start, button, end";
  ASSERT_EQ(manager->activeStageIndex(), 1);

  // Stage 1 waits for the game's play button, and its hole lets a press reach it.
  const auto hole = manager->CurrentHole();
  ASSERT_TRUE(hole.has_value());
  EXPECT_LE(hole->min.x, 200.f);
  EXPECT_GE(hole->max.x, 340.f);
  // This hand is placed relative to the button: the centre (270, 540) plus the offset (0, 40)
  // makes (270, 580).
  const glm::vec2 pointer = manager->PointerPosition(manager->CurrentStage()->pointers[0]);
  EXPECT_NEAR(pointer.x, 270.f, 0.5f) << "the pointer follows the button";
  EXPECT_NEAR(pointer.y, 580.f, 0.5f);
  Tap({30.f, 100.f});
  EXPECT_EQ(manager->activeStageIndex(), 1) << "a press on the shade does nothing";
  // One tap does two jobs: it goes through the hole to the button's own click handler and, as
  // btnPlay is the stage's advanceButton, moves the tutorial on.
  Tap({270.f, 540.f});
  EXPECT_EQ(calls.back(), "play clicked") << "the game's own binding runs";
  ASSERT_EQ(manager->activeStageIndex(), 2);

  // Stage 2 ends after two seconds of unscaled time; a paused game does not hold it.
  Time::SetTimeScale(0.f);
  // 1.9 s stays short of the 2 s timeout, and the further 0.2 s makes 2.1 s, which passes it with
  // room for the frame step.
  Seconds(1.9f);
  EXPECT_EQ(manager->activeStageIndex(), 2);
  Seconds(0.2f);
  Time::SetTimeScale(1.f);
  ASSERT_EQ(manager->activeStageIndex(), 3);

  // Stage 3 waits for a game event; other events do nothing.
  manager->RaiseEvent("Landing");
  EXPECT_TRUE(manager->IsPlaying());
  // Shot is the event that stage 3 names. It is the last stage, so leaving it ends the tutorial as
  // completed.
  manager->RaiseEvent("Shot");
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_EQ(ended, std::vector<std::string>{"0 completed"});
}

TEST_F(TutorialTest, StopAndAdvanceWithNothingPlayingDoNothingAndAStopEndsTheStage) {
  manager->StopTutorial();
  manager->NextStage();
  manager->RaiseEvent("Shot");
  EXPECT_FALSE(manager->PressStageButton());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(ended.empty());

  manager->StartTutorial(0);
  manager->StopTutorial();
  // The list holds no "pressed": stopping runs the end hook without the button's.
  EXPECT_EQ(calls, (std::vector<std::string>{"lock", "unlock"})) << "a stopped stage still ends";
  EXPECT_EQ(ended, std::vector<std::string>{"0 stopped"});

  // Starting one while another plays stops the first.
  manager->StartTutorial(0);
  manager->StartTutorial(1);
  EXPECT_EQ(manager->activeTutorialIndex(), 1);
  EXPECT_EQ(ended.back(), "0 stopped");
  // Short has a single stage, so one step on finishes it, and that counts as completed rather than
  // stopped.
  manager->NextStage();
  EXPECT_EQ(ended.back(), "1 completed");

  LogCapture log;
  manager->StartTutorial(7);
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "there is no tutorial 7"));
}

// Stage 3's hole is x 0 to 540 and y 800 to 1170. The point at y 300 lies in the shade above it,
// those at 900 and 1160 lie inside. The stage has no text and no button, so the shade decides the
// outcome.
TEST_F(TutorialTest, TheShadeBlocksTheGameExceptThroughItsHole) {
  manager->StartTutorial(0);
  manager->NextStage();
  manager->NextStage();
  manager->NextStage();  // the stage with a fixed hole over the lower screen
  Frames(1);
  struct Case {
    glm::vec2 point;
    bool blocked;
  };
  for (const Case& c : std::vector<Case>{{{270.f, 300.f}, true}, {{270.f, 900.f}, false}, {{10.f, 1160.f}, false}}) {
    SCOPED_TRACE(c.point.y);
    EXPECT_EQ(UIInput::IsPointerOverUI(c.point), c.blocked);
  }
  manager->StopTutorial();
  Frames(1);
  EXPECT_FALSE(UIInput::IsPointerOverUI({270.f, 300.f})) << "nothing is left over the game";
}

TEST_F(TutorialTest, TheStageIsDrawnOverTheGame) {
  auto device = RenderDevice::CreateOffscreen(540, 1170);
  ASSERT_NE(device, nullptr);
  RenderSystem system(*device);
  // Copies four bytes out of the row, whose length in bytes is the pitch, and lets SDL split them
  // by the surface's own format, so the channel order does not matter.
  auto pixel = [](SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return std::array<int, 3>{r, g, b};
  };
  system.Render(engine->scenes());
  SurfacePtr before = device->ReadPixels();
  const auto playBefore = pixel(before.get(), 210, 510);

  manager->StartTutorial(0);
  manager->NextStage();  // shade with a hole over the play button, a hand under it, a text box
  Frames(1);
  system.Render(engine->scenes());
  SurfacePtr after = device->ReadPixels();
  EXPECT_EQ(pixel(after.get(), 210, 510), playBefore) << "the hole shows the button as it is";
  const auto textBox = pixel(after.get(), 60, 700);
  EXPECT_GT(textBox[0], 230) << "the light text box";
  // The hand points at (270, 580), so (280, 640) falls on the part drawn below that. High red
  // together with low blue makes it yellow and not merely light.
  const auto hand = pixel(after.get(), 280, 640);
  EXPECT_GT(hand[0], 200) << "the yellow hand below the button";
  EXPECT_LT(hand[2], 120);
}

// The 480 by 200 box reaches 100 above and below its centre, and centred at x 270 it overlaps each
// obstacle sideways, so a vertical move is what clears it.
TEST(TutorialBoxPlace, TheBoxMovesUpOrDownAsLittleAsItCanToClearWhatItMustNotCover) {
  const glm::vec2 canvas{540.f, 1170.f}, size{480.f, 200.f};
  const Rect2 score{{170.f, 250.f}, {370.f, 390.f}};   // the subject
  const Rect2 button{{260.f, 820.f}, {480.f, 930.f}};  // the target
  struct Case {
    const char* what;
    glm::vec2 preferred;
    std::vector<Rect2> obstacles;
    float expectedY;
  };
  // Over the subject at 330: going up means 250 - 100 = 150, a move of 180, while going down means
  // 390 + 100 = 490, a move of 160, so down wins. Between the two, a box at 760 reaches 860 and
  // runs into the button at 820, so it rises to 720.
  const Case cases[] = {
      {"nothing in the way: where it would best be", {270.f, 600.f}, {score, button}, 600.f},
      {"over the subject: the nearer side, just clear of it", {270.f, 330.f}, {score, button}, 492.f},
      {"near the top: down, since up leaves the canvas", {270.f, 150.f}, {{{170.f, 60.f}, {370.f, 390.f}}}, 492.f},
      {"between the two: in the gap", {270.f, 760.f}, {score, button}, 720.f},
      {"no room anywhere: the least covered place", {270.f, 585.f}, {{{0.f, 0.f}, {540.f, 1170.f}}}, 585.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::vec2 at = PlaceTextBox(c.preferred, size, canvas, c.obstacles);
    EXPECT_EQ(at.x, c.preferred.x);
    EXPECT_NEAR(at.y, c.expectedY, 4.f);
    EXPECT_GE(at.y - size.y * 0.5f, 0.f);
    EXPECT_LE(at.y + size.y * 0.5f, canvas.y);
  }
}

// A text longer than its box grows the box, which still keeps clear of the pointers, the hole and
// the subjects the stage names.
TEST_F(TutorialTest, ALongTextGrowsItsBoxWhichKeepsClearOfItsSubjectAndPointers) {
  // Score covers x 170 to 370 and y 250 to 390, and the stage below asks for its box at (270,
  // 330), right on top of it, so the box has to move.
  GameObject& hud = flow->FindView("Hud")->gameObject();
  GameObject& score = scene().CreateObject("Score", &hud);
  score.AddComponent<RectTransform>().Place({0.f, 0.f}, {170.f, 250.f}, {200.f, 140.f}, {0.f, 0.f});
  auto parsed = ParseTutorials(R"({"tutorials": [{"name": "Fit", "stages": [
    {"text": "LONG", "button": "T_OK", "box": [270, 330], "boxSize": [480, 120], "avoid": ["Hud/Score"],
     "overlay": true, "holeButton": "btnPlay", "pointers": [{"kind": "hand", "button": "btnPlay", "position": [0, 20]}]}
  ]}]})");
  ASSERT_TRUE(parsed.has_value());
  manager->tutorials = *parsed;
  manager->textSource = [](std::string& out, std::string_view, int, InputKind) {
    for (int i = 0; i < 40; ++i) out.append(i % 5 == 4 ? "words " : "many ");
  };
  manager->StartTutorial(0);
  Frames(2);
  const Rect2 box = manager->TextBoxRect();
  EXPECT_GT(box.size().y, 120.f) << "it grew to its text";
  const auto* label = manager->gameObject().GetComponentInChildren<UILabel>(true);
  ASSERT_NE(label, nullptr);
  // Measures the text again at the width left inside the box, then adds the inset and the button's
  // band. Half a pixel is allowed for rounding.
  EXPECT_LE(label->PreferredHeight(box.size().x - 48.f) + TutorialManager::kTextInset + TutorialManager::kButtonBand,
            box.size().y + 0.5f)
      << "the whole text fits above its button";
  // Strict comparisons: boxes that merely share an edge do not overlap.
  const auto overlaps = [](const Rect2& a, const Rect2& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  const auto subject = manager->SubjectRect("Hud/Score");
  ASSERT_TRUE(subject.has_value());
  EXPECT_FALSE(overlaps(box, *subject)) << "the subject stays in sight";
  const auto hole = manager->CurrentHole();
  ASSERT_TRUE(hole.has_value());
  EXPECT_FALSE(overlaps(box, *hole)) << "so does the target";
  // The hand is tied to a button, so its bounds are taken at the position worked out for it and
  // not at the raw offset in the data.
  const TutorialPointer& hand = manager->CurrentStage()->pointers[0];
  EXPECT_FALSE(overlaps(box, PointerBounds(hand, manager->PointerPosition(hand))));
}

// A broken document must give no value and log an error that contains the reason. The fixture's
// own kTutorials then has to parse, which shows that the parser does not refuse everything.
TEST(TutorialData, MalformedDataIsRefusedWithItsReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // A stage with text alone is refused because it has no button, event, timeout or advanceButton
  // to leave it by, and a hole of three numbers because it takes four.
  const std::vector<Case> cases = {
      {"{", "parse"},
      {R"({"tutorials": [{"name": "A", "stages": []}]})", "has no stages"},
      {R"({"tutorials": [{"name": "A", "stages": [{"text": "X"}]}]})", "a way to advance"},
      {R"({"tutorials": [{"stages": [{"button": "OK", "pointers": [{"kind": "star"}]}]}]})", "unknown pointer kind"},
      {R"({"tutorials": [{"stages": [{"timeout": 1, "hole": [1, 2, 3]}]}]})", "hole must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LogCapture log;
    EXPECT_FALSE(ParseTutorials(c.json).has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason));
  }
  const auto ok = ParseTutorials(kTutorials);
  ASSERT_TRUE(ok.has_value());
  ASSERT_EQ(ok->size(), 2u);
  const TutorialStage& first = (*ok)[0].stages[0];
  ASSERT_EQ(first.pointers.size(), 2u);
  EXPECT_EQ(first.pointers[1].kind, PointerKind::Hand);
  EXPECT_EQ(first.pointers[1].customPosition, glm::vec2(100.f, 350.f));
  // The hole is given as x, y, width and height, so [0, 800, 540, 370] ends at 0 + 540 and 800 +
  // 370.
  EXPECT_EQ((*ok)[0].stages[3].hole->max, glm::vec2(540.f, 1170.f));
}

}  // namespace
}  // namespace zuno::test
