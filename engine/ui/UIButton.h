#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/render/Sprite.h"

namespace zuno {

class UIGraphic;
class UIGroup;
class UIImage;

// A pressable widget with a stable id. Its box is its object's RectTransform. A click (press
// and release over it, or UIFlow::PressButton) raises onClick, where the game binds its GUI_
// operation, then raises `eventName` in the UI flow if one is set (navigation without game
// code). The target graphic shows the normal, pressed or disabled look: a colour multiplied
// into its own (so colour tweens on it still work) and optionally another sprite.
class UIButton : public Component {
 public:
  UIButton() = default;
  explicit UIButton(std::string buttonId) : id(std::move(buttonId)) {}
  ~UIButton() override;

  std::string id;
  bool interactable = true;
  UIGraphic* targetGraphic = nullptr;  // nullptr: the first UIGraphic on this object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  SpritePtr pressedSprite;  // images only; nothing keeps the image's own sprite
  SpritePtr disabledSprite;
  std::string eventName;
  float pressedScale = 0.94f;  // what it shrinks to while held, springing back on release; 1 keeps it still
  // A group (usually on the button's own object) faded to `disabledAlpha` with the look while
  // the button cannot be pressed, so that its icon and caption fade with its face.
  UIGroup* disabledFade = nullptr;
  float disabledAlpha = 0.45f;

  Notification<> onClick;
  // Any button of the current engine, the moment a press lands on it (a pointer press, or a
  // press by id): the click sound listens here.
  static Notification<>& onAnyPressed();

  void SetInteractable(bool value) { interactable = value; }
  // Interactable, enabled and not under a UIGroup that switches input off.
  bool IsInteractable() const;
  // Held over it by the press that began on it.
  bool isPressed() const;

  // What a completed press does; nothing unless interactable.
  virtual void Click();

  UIGraphic* target() const;
  // Puts the current look on the target graphic (the layout pass does it every frame).
  virtual void ApplyLook();
  // Layout internals: what the pass found above and on the button (whether every group above
  // lets it be pressed, its object's first graphic), so that its look needs no search.
  // Trusted for the frame it was set in (looks applied later in that frame, after the pass).
  void SetLayoutContext(bool groupsInteractable, UIGraphic* firstGraphic);

  // The press animation's scale now, which the layout puts on the button about its pivot.
  float pressScale() const { return pressScale_; }
  // Advances every button whose press animation runs by the frame's unscaled time (the
  // canvases call it once a frame).
  static void AdvancePresses();

 protected:
  // Interactable, and not in a view on its way out: a press that began before the view started
  // to go does not click it.
  bool CanClick() const;

 private:
  void FollowPress(bool pressed);
  float pressScale_ = 1.f;
  float pressFrom_ = 1.f, pressTo_ = 1.f, pressT_ = 1.f;
  bool groupsInteractable_ = true;
  UIGraphic* firstGraphic_ = nullptr;
  long contextFrame_ = -1;
};

}  // namespace zuno
