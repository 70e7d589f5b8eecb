#pragma once
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/Input.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace zuno {

class UIButton;
class UICanvas;

// Playing the menus without a pointer: a focus ring on one button, moved by the arrow keys
// (to the nearest button that way) and by Tab (Shift+Tab back, in reading order), pressed by
// Return or Space. Only buttons a finger could press now are reached: those of the views and
// popups on top, not under a modal popup or another canvas (a tutorial's shade). The first key
// shows the ring where it was (or on the first button); the pointer hides it again. Escape is
// not its business (the program's back key).
//
// One per scene, drawn over everything in screen space. Game controllers reach it as the same
// keys (InputEvents).
class UIFocus : public Renderer {
 public:
  UIFocus();
  ~UIFocus() override;

  // True while the keys belong to play (they aim and shoot): the ring hides and keeps still.
  std::function<bool()> keysForPlay;
  Color ringColor{1.f, 0.85f, 0.25f, 1.f};
  float ringThickness = 4.f;  // logical pixels
  float ringMargin = 6.f;

  static UIFocus* Current();
  UIButton* focused() const { return focused_; }
  bool ringShown() const { return shown_ && focused_ != nullptr; }
  // The focus ring's keys are in use now (a menu, not play).
  bool TakesKeys() const;

  void Update() override;
  void Draw(RenderContext& context) override;

  // A button the ring can reach: its box on screen (logical pixels).
  struct Target {
    UIButton* button = nullptr;
    Rect2 screen;
    glm::vec2 centre() const { return (screen.min + screen.max) * 0.5f; }
  };
  // Every button a finger could press now, topmost canvas first.
  static void Reachable(std::vector<Target>& out);

 private:
  void OnDisable() override;
  const Target* Find(const UIButton* button) const;
  UIButton* Towards(glm::vec2 direction) const;
  UIButton* InReadingOrder(int step) const;

  std::vector<Target> targets_;
  UIButton* focused_ = nullptr;
  bool shown_ = false;
  glm::vec2 pointer_{0.f, 0.f};
};

}  // namespace zuno
