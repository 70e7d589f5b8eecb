/*
 * Runs a Dear ImGui overlay on top of the game. SDL events enter through HandleEvent, which
 * returns true for those the panel takes; Frame turns the collected input into one ImGui frame by
 * running the layers and the options window, and Draw paints the finished frame on a renderer.
 * Pointer state and key presses are gathered between frames and used up by Frame. Draw shows
 * nothing until a Frame has completed, and one frame can be drawn on several renderers.
 */
#include "engine/devpanel/DevPanel.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/devpanel/ImGuiRenderer.h"
#include "engine/platform/BoundedRead.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"

namespace zuno {
namespace {

DevPanel* g_current = nullptr;
// Draw commands name the font atlas by this id; each renderer has its own texture for it.
ImTextureID const kAtlasId = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1));

bool IsKeyEvent(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; }

}  // namespace

DevPanel* DevPanel::Current() { return g_current; }

DevPanel::DevPanel(SDL_Window* window) : DevPanel(window, Options{}) {}

DevPanel::DevPanel(SDL_Window* window, const Options& options) : window_(window) {
  if (g_current) Log::Warning("DevPanel: a second panel replaces the first");
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  g_current = this;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the program
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();

  // The main size goes first because fonts_.front() becomes the default font below.
  std::vector<float> sizes{options.fontSize};
  sizes.insert(sizes.end(), options.extraFontSizes.begin(), options.extraFontSizes.end());
  constexpr size_t kMaxFontBytes = size_t{32} << 20;
  std::string why;
  const bool haveFile = ReadWholeFileInto(options.fontPath, kMaxFontBytes, fontBytes_, &why) && !fontBytes_.empty();
  if (!haveFile)
    Log::Warning("DevPanel: no font (" + (why.empty() ? options.fontPath + " is empty" : why) +
                 "), using the built-in one");
  for (float px : sizes) {
    ImFont* font = nullptr;
    if (haveFile) {
      ImFontConfig config;
      // The atlas only points at fontBytes_, which all sizes share, so that buffer must stay in
      // place as long as the context. If the atlas owned it, ImGui would free memory that belongs
      // to the vector.
      config.FontDataOwnedByAtlas = false;
      font = io.Fonts->AddFontFromMemoryTTF(fontBytes_.data(), static_cast<int>(fontBytes_.size()), px, &config);
    }
    // Also taken when the file's font comes back null, so each requested size gets an entry in
    // fonts_.
    if (!font) {
      ImFontConfig config;
      config.SizePixels = px;
      font = io.Fonts->AddFontDefault(&config);
    }
    fonts_.emplace_back(px, font);
  }
  io.Fonts->Build();
  io.Fonts->SetTexID(kAtlasId);
  io.FontDefault = fonts_.front().second;

  // The backend needs a window; while platform_ is false, Frame reads the pointer from Input
  // instead.
  if (window_) platform_ = ImGui_ImplSDL2_InitForSDLRenderer(window_);
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

DevPanel::~DevPanel() {
  // Destroys the cached font texture, so the panel must go before its main renderer does, unless
  // the renderer was already unset.
  SetMainRenderer(nullptr);
  // Still open if a layer threw out of Frame. The frame is ended and the backend shut down while
  // the context exists.
  if (frameOpen_) ImGui::EndFrame();
  if (platform_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  if (g_current == this) g_current = nullptr;
}

// Keeps one font texture ready for the renderer that is drawn to regularly; for others Draw makes
// one per call. A texture belongs to its renderer, so pass null before destroying the current one.
// Passing the same renderer again does nothing.
void DevPanel::SetMainRenderer(SDL_Renderer* renderer) {
  if (renderer == cachedRenderer_) return;
  if (cachedTexture_) SDL_DestroyTexture(cachedTexture_);
  cachedTexture_ = nullptr;
  cachedRenderer_ = renderer;
  if (renderer) cachedTexture_ = CreateImGuiFontTexture(renderer);
}

bool DevPanel::HandleEvent(const SDL_Event& e) {
  // Noted before any filtering, so KeyWentDown also sees pass keys and keys typed into a text
  // field. Auto-repeat is left out.
  if (e.type == SDL_KEYDOWN && !e.key.repeat) keysDown_.push_back(e.key.keysym.sym);
  // Pass keys go to ImGui and the game alike, even while a text field is active.
  if (IsKeyEvent(e) && std::find(passKeys.begin(), passKeys.end(), e.key.keysym.sym) != passKeys.end()) {
    if (platform_) ImGui_ImplSDL2_ProcessEvent(&e);
    return false;
  }
  // The pointer is tracked here in logical pixels (SDL has mapped the event already); the
  // backend's own reading is in window pixels.
  switch (e.type) {
    case SDL_MOUSEMOTION: mouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}; return false;
    case SDL_MOUSEBUTTONDOWN:
      // Other buttons leave the switch for the backend below and are never taken from the game.
      if (e.button.button != SDL_BUTTON_LEFT) break;
      mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      if (IsOverWindow(mouse_)) {
        mousePressed_ = mouseHeld_ = true;
        return true;
      }
      return false;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      mouseHeld_ = false;
      return false;  // the game sees every release, so its own press always ends
    case SDL_FINGERDOWN: {
      // Touches reach the panel as their mouse echoes; the game must not take one that lands on it.
      int w = 0, h = 0;
      SDL_Renderer* r = window_ ? SDL_GetRenderer(window_) : nullptr;
      if (r) SDL_RenderGetLogicalSize(r, &w, &h);
      // Finger coordinates run from 0 to 1, so they are scaled to logical pixels: x 0.5 at a
      // logical width of 1280 is tested at 640.
      return IsOverWindow({e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)});
    }
    default: break;
  }
  if (!platform_) return false;
  if (e.type == SDL_TEXTINPUT) {
    if (!WantsTextInput()) return false;
    std::string text(e.text.text);
    // The console's own key does not type itself.
    text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
    if (!text.empty()) ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
    // Taken even when only the backtick was typed and nothing reached ImGui.
    return true;
  }
  if (e.type == SDL_MOUSEWHEEL) {
    if (!WantsPointer()) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    return true;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
  // The backend hears of the remaining events, but only keys are taken, and only while a text
  // field wants them.
  return IsKeyEvent(e) && WantsTextInput();
}

void DevPanel::Frame(float unscaledDelta) {
  ImGuiIO& io = ImGui::GetIO();
  if (platform_) ImGui_ImplSDL2_NewFrame();
  // Replaces the window size set by the backend, so that layout and pointer share logical pixels.
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
  // ImGui needs a positive time step, so a paused or first frame counts as 1/60 s.
  io.DeltaTime = unscaledDelta > 0.f ? unscaledDelta : 1.f / 60.f;
  if (platform_) {
    // Set after the backend's NewFrame so that the logical position is the one ImGui uses.
    io.MousePos = ImVec2(mouse_.x, mouse_.y);
    // mousePressed_ saves a click whose press and release both arrive between two frames: the
    // button reads down in this frame and up in the next.
    io.MouseDown[0] = mousePressed_ || mouseHeld_;
    mousePressed_ = false;
  } else {
    const glm::vec2 p = Input::mousePosition();
    io.MousePos = ImVec2(p.x, p.y);
    io.MouseDown[0] = Input::GetMouseButton() || Input::GetMouseButtonDown();
  }
  ImGui::NewFrame();
  frameOpen_ = true;
  // A layer may remove layers: run over a copy.
  const auto layers = layers_;
  // A layer removed by an earlier one still runs this time, and one added now waits for the next
  // frame.
  for (const auto& [id, layer] : layers)
    if (layer) layer();
  if (showOptions && !actions_.empty()) DrawOptions();
  ImGui::Render();
  frameOpen_ = false;
  // Cleared after the layers have run, so each press is visible to them in exactly one frame.
  keysDown_.clear();
  ++framesBuilt_;
}

void DevPanel::DrawOptions() {
  constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  ImGui::SetNextWindowPos(ImVec2(optionsPosition.x, optionsPosition.y));
  ImGui::Begin("##debugPanelToggle", nullptr, kFixed);
  if (ImGui::Button(optionsOpen_ ? "Close the debug panel" : "Debug panel")) optionsOpen_ = !optionsOpen_;
  ImGui::End();
  if (!optionsOpen_) return;
  // Above its button, growing upwards.
  ImGui::SetNextWindowPos(ImVec2(optionsPosition.x, optionsPosition.y - 6.f), ImGuiCond_Always, ImVec2(0.f, 1.f));
  // Keeps the top edge on screen: with the button at y 600 the bottom edge is at 594 and the
  // height at most 580, so the top is at 14 or lower.
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.f, 0.f), ImVec2(FLT_MAX, optionsPosition.y - 20.f));
  if (!ImGui::Begin("Debug panel", &optionsOpen_,
                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove)) {
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
    return;
  }
  std::vector<std::string> categories;
  for (const DebugAction& a : actions_)
    if (std::find(categories.begin(), categories.end(), a.category) == categories.end())
      categories.push_back(a.category);
  for (const std::string& category : categories) {
    if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
    for (size_t i = 0; i < actions_.size(); ++i) {
      const DebugAction& a = actions_[i];
      if (a.category != category) continue;
      // The index keeps buttons with equal names apart, as ImGui derives ids from labels.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Button(a.name.c_str()) && a.run) {
        // Run a copy: an action may register or drop options.
        const auto run = a.run;
        // The action may have changed actions_, leaving `a` dangling, so nothing after this reads
        // it and the loop checks the size again.
        run();
      }
      ImGui::PopID();
    }
  }
  ImGui::End();
}

SDL_Texture* DevPanel::TextureFor(SDL_Renderer* renderer) {
  if (renderer == cachedRenderer_ && cachedTexture_) return cachedTexture_;
  return nullptr;
}

void DevPanel::Draw(RenderContext& context) {
  const ImDrawData* data = ImGui::GetDrawData();
  // There is no valid draw data before the first Render, nor between NewFrame and Render.
  if (!data || !data->Valid) return;
  // The panel draws straight to the SDL renderer, so what the context has queued must go out first
  // to end up beneath it.
  context.Flush();
  SDL_Renderer* renderer = context.device().renderer();
  SDL_Texture* texture = TextureFor(renderer);
  SDL_Texture* temporary = nullptr;
  if (!texture) texture = temporary = CreateImGuiFontTexture(renderer);
  if (!texture) {
    Log::Error(std::string("DevPanel: cannot make the font texture: ") + SDL_GetError());
    return;
  }
  RenderImGuiDrawData(renderer, data, texture);
  if (temporary) SDL_DestroyTexture(temporary);
}

// Layers run in the order they were added. Ids count up, so the id of a removed layer does not
// come to mean a later one.
int DevPanel::AddLayer(Layer layer) {
  const int id = nextLayer_++;
  layers_.emplace_back(id, std::move(layer));
  return id;
}

void DevPanel::RemoveLayer(int id) {
  layers_.erase(std::remove_if(layers_.begin(), layers_.end(), [id](const auto& l) { return l.first == id; }),
                layers_.end());
}

// Replaces what the container registered before. containers_[i] names the owner of actions_[i], so
// both vectors must always change together.
void DevPanel::RegisterOptions(std::string container, std::vector<DebugAction> actions) {
  UnregisterOptions(container);
  for (DebugAction& a : actions) {
    actions_.push_back(std::move(a));
    containers_.push_back(container);
  }
}

void DevPanel::UnregisterOptions(const std::string& container) {
  // Goes backwards so that erasing an entry does not shift those still to be visited.
  for (size_t i = actions_.size(); i-- > 0;) {
    if (containers_[i] != container) continue;
    actions_.erase(actions_.begin() + static_cast<long>(i));
    containers_.erase(containers_.begin() + static_cast<long>(i));
  }
}

// Runs the first registered action of that name that has a function; false means nothing ran.
bool DevPanel::RunAction(const std::string& name) {
  for (const DebugAction& a : actions_) {
    if (a.name != name || !a.run) continue;
    // Copied because the action may unregister itself, which would destroy the function while it
    // runs.
    const auto run = a.run;
    run();
    return true;
  }
  return false;
}

// Picks the nearest loaded size, the earlier one on a tie: with 16 then 20 loaded, 18 gives 16 and
// 19 gives 20.
ImFont* DevPanel::Font(float px) const {
  ImFont* best = nullptr;
  float bestDistance = 0.f;
  for (const auto& [size, font] : fonts_) {
    const float d = std::fabs(size - px);
    if (!best || d < bestDistance) {
      best = font;
      bestDistance = d;
    }
  }
  return best;
}

bool DevPanel::KeyWentDown(int key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

bool DevPanel::WantsPointer() const { return ImGui::GetIO().WantCaptureMouse; }
bool DevPanel::WantsTextInput() const { return ImGui::GetIO().WantTextInput; }

// Checks the window rectangles directly because WantCaptureMouse is only brought up to date by
// NewFrame, while a press or touch must be settled as its event arrives.
bool DevPanel::IsOverWindow(glm::vec2 point) const {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return false;
  for (const ImGuiWindow* w : g->Windows) {
    // WasActive counts windows from the last frame that are not yet submitted in this one. Child
    // windows are left to their parents.
    if (!(w->Active || w->WasActive) || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    if (w->Rect().Contains(ImVec2(point.x, point.y))) return true;
  }
  return false;
}

}  // namespace zuno
