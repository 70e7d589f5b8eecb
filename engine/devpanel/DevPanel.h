#pragma once
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct ImFont;

namespace zuno {

class RenderContext;

// One action of the developer panel: a button in its category.
struct DebugAction {
  std::string name;
  std::string category;
  std::function<void()> run;
};

// The developer panel over the game, on Dear ImGui: immediate-mode layers drawn every
// interface pass (the console), and a window that lists the actions of registered option
// containers as buttons, grouped by category in the order they first appear.
//
// In a window it reads keys and text through the SDL2 platform backend (HandleEvent, which
// also says whether the game should not see the event); without one (headless runs) the
// pointer comes from Input and there is no keyboard. Everything is in logical pixels, so it
// draws the same on the window's renderer and on an offscreen software one.
class DevPanel {
 public:
  struct Options {
    float fontSize = 20.f;              // the panel's own text
    std::vector<float> extraFontSizes;  // other sizes the layers ask for (Font())
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  };

  // Only one panel lives at a time (it owns the ImGui context).
  explicit DevPanel(SDL_Window* window = nullptr);
  DevPanel(SDL_Window* window, const Options& options);
  ~DevPanel();
  DevPanel(const DevPanel&) = delete;
  DevPanel& operator=(const DevPanel&) = delete;

  static DevPanel* Current();

  // Feeds an event to the panel; true when the game should not see it (a press on the panel,
  // typing into a focused field). Keys of `passKeys` always reach the game too.
  bool HandleEvent(const SDL_Event& event);
  std::vector<int> passKeys;  // SDL keycodes

  // The interface pass: runs every layer, then the options window, and closes the frame.
  void Frame(float unscaledDelta);
  // Draws the last closed frame with the screen view; any renderer (window or offscreen).
  void Draw(RenderContext& context);
  // The renderer drawn every frame keeps its font texture (until changed or the panel goes);
  // others (screenshots) get one for the draw. nullptr releases it.
  void SetMainRenderer(SDL_Renderer* renderer);

  using Layer = std::function<void()>;
  int AddLayer(Layer layer);
  void RemoveLayer(int id);

  // Option containers: their actions are listed in the order registered.
  void RegisterOptions(std::string container, std::vector<DebugAction> actions);
  void UnregisterOptions(const std::string& container);
  const std::vector<DebugAction>& actions() const { return actions_; }
  // Runs the action as its button would; false if there is none of that name.
  bool RunAction(const std::string& name);
  // The options window opens and closes with a button of its own; the button's top left.
  bool showOptions = true;
  glm::vec2 optionsPosition{8.f, 1130.f};  // bottom left, clear of the HUD and the boxes
  bool optionsOpen() const { return optionsOpen_; }
  void SetOptionsOpen(bool open) { optionsOpen_ = open; }

  // The nearest loaded size; nullptr before any font was loaded.
  ImFont* Font(float px) const;
  // The panel wants the pointer or the keyboard (as of the last pass).
  bool WantsPointer() const;
  bool WantsTextInput() const;
  // True when a point (logical pixels) lies on one of the panel's windows.
  bool IsOverWindow(glm::vec2 point) const;
  long framesBuilt() const { return framesBuilt_; }
  // A key (SDL keycode) went down since the last pass, even if it came up again before it:
  // a quick tap inside one frame never reaches ImGui's key state.
  bool KeyWentDown(int key) const;

 private:
  void DrawOptions();
  SDL_Texture* TextureFor(SDL_Renderer* renderer);

  SDL_Window* window_ = nullptr;
  bool platform_ = false;
  std::vector<std::pair<float, ImFont*>> fonts_;
  std::string fontBytes_;  // the font file, which the atlas reads from while it lives
  std::vector<std::pair<int, Layer>> layers_;
  int nextLayer_ = 1;
  std::vector<DebugAction> actions_;
  std::vector<std::string> containers_;  // container of each action
  SDL_Renderer* cachedRenderer_ = nullptr;
  SDL_Texture* cachedTexture_ = nullptr;
  glm::vec2 mouse_{-1.f, -1.f};
  bool mouseHeld_ = false, mousePressed_ = false;
  long framesBuilt_ = 0;
  bool optionsOpen_ = false;
  std::vector<int> keysDown_;  // this pass's key presses
  bool frameOpen_ = false;
};

}  // namespace zuno
