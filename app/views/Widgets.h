#pragma once
#include <functional>
#include <glm/vec2.hpp>
#include <string>

#include "app/UiArt.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UILabel.h"

namespace zuno {
class UIButton;
class UIFlow;
class UIImage;
class UIView;
}  // namespace zuno

// The building blocks every view is made of: boxes, icons, captions, panels and raised buttons
// on the 540 x 1170 reference canvas, so that all screens share one look.
namespace zuno::app::views {

// Anchors.
inline constexpr glm::vec2 kTopLeft{0.f, 0.f};
inline constexpr glm::vec2 kTop{0.5f, 0.f};
inline constexpr glm::vec2 kTopRight{1.f, 0.f};
inline constexpr glm::vec2 kCentre{0.5f, 0.5f};
inline constexpr glm::vec2 kBottom{0.5f, 1.f};

inline constexpr float kLip = 7.f;  // the darker edge under a button face

// An empty widget placed in its parent.
GameObject& Node(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
// An empty widget over the whole parent, `bleed` past its edges.
GameObject& Full(GameObject& parent, const std::string& name, float bleed = 0.f);

UIImage& Box(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
             Color color, float radius = 0.f);
UIImage& Icon(GameObject& parent, const std::string& name, const SpritePtr& sprite, glm::vec2 offset, float size,
              Color color = Color::White());
// A caption; one that does not wrap shrinks to stay inside its box in every language.
UILabel& Text(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
              float fontSize, Color color, bool bold = false, TextAlignment align = TextAlignment::Center,
              bool wrap = false);

// A rounded panel with a soft shadow and a lighter rim.
GameObject& Panel(GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size, Color color,
                  float radius = 34.f);

struct Button {
  UIButton* button = nullptr;
  UIImage* face = nullptr;
  UILabel* label = nullptr;
  UIImage* icon = nullptr;
  GameObject* root = nullptr;
};

// Gives a toggle button two faces: `off` while its icon shows `offIcon`, its own colour
// otherwise (the sound switch: blue when on, slate when off).
void FaceFollowsIcon(Button& button, SpritePtr offIcon, Color off);

// An on/off switch: a pill whose knob sits right and whose face is lit while `isOn` answers
// true, left and slate otherwise. It follows the answer by itself (a press that flips it, a
// change made elsewhere); the press itself is the caller's to bind.
Button MakeSwitch(GameObject& parent, const char* id, glm::vec2 anchor, glm::vec2 offset, std::function<bool()> isOn);

// A raised button: a face over a darker lip. With an icon the caption sits to its right. It
// fades as a whole while it cannot be pressed.
Button MakeButton(GameObject& parent, const char* id, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, Color face,
                  Color lip, float fontSize = 0.f, Color textColor = uipalette::Text, const SpritePtr& icon = nullptr,
                  float radius = -1.f);

// A button that keeps its full look while it cannot be pressed (a "selected" state, not an
// unavailable one).
void KeepLookWhenDisabled(Button& button);
// Keeps an advert button pressable only while a rewarded advert is ready (and `offered`, when
// set, holds); otherwise it looks disabled. Readiness changes while a view is up.
void FollowRewardedAdvert(const Button& b, std::function<bool()> offered = nullptr);

// A view of the flow: an object over the whole canvas.
UIView& AddView(UIFlow& flow, GameObject& canvas, const char* id);
// Makes the view a dialog: `panel` pops in and out with the view's fade while the rest (its
// veil) only fades.
void Dialog(UIView& view, GameObject& panel);
// A dialog that its owner shows and hides by its own state rather than through the flow (the
// consent panels, the advert): `root` gets a view of its own, outside the flow, whose `panel`
// pops as for Dialog. ShowWhile shows or hides it when `on` changes.
UIView& LooseDialog(GameObject& root, GameObject& panel);
void ShowWhile(UIView& view, bool on);
// The dark veil that takes every press over the world beneath an overlay view.
void Veil(GameObject& view, Color color = uipalette::Veil);
// The menus' full-screen gradient, which takes every press too.
void Backdrop(GameObject& view, const UiArt& art);

}  // namespace zuno::app::views
