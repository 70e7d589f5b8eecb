/*
 * Exercises the developer panel at two levels. Without a window it builds ImGui frames, draws them
 * to an offscreen surface to compare pixels, and clicks through the simulated pointer of Input.
 * With a hidden window on SDL's dummy driver it pushes real SDL events, which pass the panel's
 * filter on their way to Input, and checks which side gets them. Per-frame input is cleared by
 * Input::EndFrame, so what the game saw has to be read between pumping events and that call.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/devpanel/DevPanel.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SdlEvents.h"

namespace zuno::test {
namespace {

// Reads a surface of four bytes per pixel; x and y must lie inside it. Rows are found through
// pitch, which is in bytes and may include padding, and the surface's format decides where each
// channel sits.
std::array<int, 3> Pixel(SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  return {r, g, b};
}

// A window of one colour at a fixed place, with a scrolled child that clips a tall bar.
void ColouredWindow() {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1.f, 0.f, 0.f, 1.f));
  ImGui::SetNextWindowPos(ImVec2(100.f, 200.f));
  ImGui::SetNextWindowSize(ImVec2(200.f, 100.f));
  ImGui::Begin("##red", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::End();
  // Popped before the second window, so that the red does not reach it and the style stack ends
  // balanced.
  ImGui::PopStyleColor();
  ImGui::SetNextWindowPos(ImVec2(100.f, 600.f));
  ImGui::SetNextWindowSize(ImVec2(200.f, 100.f));
  ImGui::Begin("##clip", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
  // The bar runs from y 500 to 900 but its window only from 600 to 700, so whatever shows outside
  // that band was not clipped.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(100.f, 500.f), ImVec2(300.f, 900.f), IM_COL32(0, 0, 255, 255));
  ImGui::End();
}

TEST(DevPanel, DrawsOnTheOffscreenSoftwareRendererInLogicalPixelsAndClips) {
  // A device at half the pixel size of the logical screen: the panel scales like the game.
  Screen::SetSize(540, 1170);
  DevPanel panel;
  panel.AddLayer(ColouredWindow);
  // Frame runs the layers and builds the geometry that Draw puts on the device afterwards; nothing
  // is drawn without it.
  panel.Frame(1.f / 60.f);
  auto device = RenderDevice::CreateOffscreen(270, 585, 540, 1170);
  ASSERT_NE(device, nullptr);
  device->BeginFrame(Color::Black());
  panel.Draw(device->context());
  device->EndFrame();
  SurfacePtr frame = device->ReadPixels();
  ASSERT_NE(frame, nullptr);
  struct Case {
    int x, y;
    std::array<int, 3> want;
  };
  // Positions are device pixels, half the logical ones. (100, 125) is logical (200, 250), inside
  // the red window at x 100 to 300 and y 200 to 300; row 325 is logical 650, inside the clipping
  // window, while 275 and 375 are 550 and 750, on the bar but outside that window.
  const std::vector<Case> cases = {
      {100, 125, {255, 0, 0}},  // the red window, (200..400, 400..600) logical
      {40, 125, {0, 0, 0}},     // left of it
      {100, 325, {0, 0, 255}},  // the bar inside its window
      {100, 275, {0, 0, 0}},    // the bar above the window is clipped
      {100, 375, {0, 0, 0}},    // and below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const auto p = Pixel(frame.get(), c.x, c.y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[static_cast<size_t>(i)], c.want[static_cast<size_t>(i)], 8);
  }
}

TEST(DevPanel, OptionsAreListedByCategoryInOrderAndRunByName) {
  DevPanel panel;
  std::vector<std::string> ran;
  // The action keeps the name as a bare pointer, which holds because only string literals are
  // passed.
  auto act = [&ran](const char* name, const char* category) {
    return DebugAction{name, category, [&ran, name] { ran.push_back(name); }};
  };
  panel.RegisterOptions("a", {act("One", "Cheats"), act("Two", "Other"), act("Three", "Cheats")});
  panel.RegisterOptions("b", {act("Four", "Cheats")});
  std::vector<std::string> names;
  for (const DebugAction& a : panel.actions()) names.push_back(a.name);
  // actions() keeps the order of registration across containers; "Two" stays in the middle
  // although its category differs from its neighbours'.
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "Three", "Four"}));
  EXPECT_TRUE(panel.RunAction("Three"));
  EXPECT_FALSE(panel.RunAction("Five"));
  EXPECT_EQ(ran, std::vector<std::string>{"Three"});
  // Registering a container again replaces its actions; unregistering drops them.
  panel.RegisterOptions("a", {act("Six", "Cheats")});
  panel.UnregisterOptions("b");
  ASSERT_EQ(panel.actions().size(), 1u);
  EXPECT_EQ(panel.actions()[0].name, "Six");
  panel.Frame(1.f / 60.f);  // a window that fits its content is measured in its first frame
  panel.Frame(1.f / 60.f);
  // A point a little inside the button, measured from its top left corner.
  const glm::vec2 toggle = panel.optionsPosition + glm::vec2(20.f, 14.f);
  EXPECT_TRUE(panel.IsOverWindow(toggle)) << "the panel's button is there";
  EXPECT_FALSE(panel.optionsOpen());
  // Y grows downwards, so subtracting (-20, 60) goes 20 right and 60 up, where nothing may be
  // before the click.
  EXPECT_FALSE(panel.IsOverWindow(panel.optionsPosition - glm::vec2(-20.f, 60.f)));
  // One click on it (headless: the pointer of Input) opens the window of actions above it.
  Input::PointerDown(toggle);
  // Press and release are given separate frames, so the panel sees the button go down and then up,
  // which makes a click.
  panel.Frame(1.f / 60.f);
  Input::EndFrame();
  Input::PointerUp(toggle);
  panel.Frame(1.f / 60.f);
  Input::EndFrame();
  EXPECT_TRUE(panel.optionsOpen());
  panel.Frame(1.f / 60.f);
  panel.Frame(1.f / 60.f);
  EXPECT_TRUE(panel.IsOverWindow(panel.optionsPosition - glm::vec2(-20.f, 40.f))) << "the actions above the button";
}

// SDL's dummy video driver: a real window and the platform backend without a display.
class DevPanelWindow : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Must be set before the window is created, as SDL picks its video driver when video starts.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions o;
    // Half the logical size in both directions, so a mix-up of window pixels and logical units
    // shows up in the tests.
    o.width = 270;
    o.height = 585;
    o.hidden = true;
    window = Window::Create(o);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    panel = std::make_unique<DevPanel>(window->sdl());
    // Keys that still reach the game while a field has the focus, and that type nothing into the
    // field.
    panel->passKeys = {SDLK_BACKQUOTE};
    // Sees every pumped event first; the result tells the window whether the panel claims it,
    // which keeps it from Input.
    window->eventFilter = [this](const SDL_Event& e) { return panel->HandleEvent(e); };
    panel->AddLayer([this] {
      ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
      ImGui::SetNextWindowSize(ImVec2(540.f, 80.f));
      ImGui::Begin("##field", nullptr, ImGuiWindowFlags_NoDecoration);
      // Applies to the next item, so it has to come before InputText. The flag is cleared at once,
      // or the field would grab the focus again each frame.
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      // Rebuilt from the string on every frame; an edit survives only because it is copied back
      // when InputText reports a change.
      char buffer[64];
      std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
      if (ImGui::InputText("##text", buffer, sizeof(buffer))) text = buffer;
      ImGui::End();
    });
    // Drains the events caused by creating the window, then resets Input so that a test starts
    // with none of them.
    window->PumpEvents();
    Input::Reset();
  }
  void TearDown() override {
    // The panel was built on the window's SDL handle, so it has to go first.
    panel.reset();
    window.reset();
    EngineTest::TearDown();
  }
  void Push(SDL_Event e) { test::PushEvent(e); }
  void Key(Uint32 type, SDL_Keycode key, SDL_Scancode code) { test::PushKey(window->sdl(), type, key, code); }
  void Text(const char* s) { test::PushText(window->sdl(), s); }
  void Frame() {
    window->PumpEvents();
    panel->Frame(1.f / 60.f);
    Input::EndFrame();
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<DevPanel> panel;
  bool focus = false;
  std::string text;
};

TEST_F(DevPanelWindow, TypingGoesIntoTheFocusedFieldAndNotToTheGame) {
  Frame();
  Text("a");
  // Pumps without the rest of Frame(), because EndFrame would clear the text before it can be
  // checked.
  window->PumpEvents();
  EXPECT_EQ(Input::inputString(), "a") << "no field has the focus: the game gets the text";
  panel->Frame(1.f / 60.f);
  Input::EndFrame();

  focus = true;
  // The focus is requested in the first frame and takes hold in a later one, hence several.
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_TRUE(panel->WantsTextInput());
  Text("set`_stars");
  Key(SDL_KEYDOWN, SDLK_s, SDL_SCANCODE_S);
  window->PumpEvents();
  EXPECT_EQ(Input::inputString(), "") << "the field takes the text";
  EXPECT_FALSE(Input::GetKeyDown(SDLK_s)) << "and the keys";
  panel->Frame(1.f / 60.f);
  Input::EndFrame();
  Key(SDL_KEYUP, SDLK_s, SDL_SCANCODE_S);
  Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  Frame();
  Key(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  Frame();
  // Typed "set`_stars", minus the back-quote, is "set_stars"; one backspace leaves "set_star".
  EXPECT_EQ(text, "set_star") << "the back-quote does not type itself; backspace edits";

  Key(SDL_KEYUP, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
  window->PumpEvents();
  EXPECT_TRUE(Input::GetKeyUp(SDLK_BACKQUOTE)) << "the console's key always reaches the game";
  Input::EndFrame();
}

TEST_F(DevPanelWindow, APressOnThePanelIsNotTheGamesButOneBesideItIs) {
  Frame();
  // Clicks at a window position and returns whether the game saw the press. The answer is read
  // before EndFrame clears it, and the release follows so that the next click starts with the
  // button up.
  auto press = [this](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // Names the window the event belongs to, as a real mouse event would.
    e.button.windowID = SDL_GetWindowID(window->sdl());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
    window->PumpEvents();
    const bool game = Input::GetMouseButtonDown();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    Push(e);
    window->PumpEvents();
    panel->Frame(1.f / 60.f);
    Input::EndFrame();
    return game;
  };
  // Window y 20 is logical 40, inside the field's 0 to 80; y 300 is logical 600, well below it.
  EXPECT_FALSE(press(100, 20)) << "on the field (window pixels, half the logical size)";
  EXPECT_TRUE(press(100, 300)) << "below it";
}

}  // namespace
}  // namespace zuno::test
