/*
 * Assembles the shared widgets in layers: Node and Full create a child with its rectangle, Box,
 * Icon and Text put one graphic on a Node, and Panel and MakeButton stack several Boxes from back
 * to front. Looks that change while a view is up belong to small components that poll a condition
 * in Update and write the result to the widget, so callers raise no change event. Button only
 * holds plain pointers into the built objects, so copies of it refer to the same widget.
 */
#include "app/views/Widgets.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIView.h"
#include "game/services/AdsHandler.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

class FollowsRewardedAdvert : public Component {
 public:
  UIButton* button = nullptr;
  std::function<bool()> offered;
  void Update() override {
    // Asked again every frame, so a press state set elsewhere is overwritten by the next Update.
    // An empty `offered` counts as yes, and it is not called while no advert is ready.
    if (button) button->SetInteractable(AdsHandler::IsRewardedAdReady() && (!offered || offered()));
  }
};

}  // namespace

GameObject& Node(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.AddComponent<RectTransform>().Place(anchor, offset, size);
  return o;
}

GameObject& Full(GameObject& parent, const std::string& name, float bleed) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  // Negative insets push the edges outwards: a bleed of 4 makes the child 8 units wider and taller
  // than its parent.
  o.AddComponent<RectTransform>().Stretch(-bleed, -bleed, -bleed, -bleed);
  return o;
}

UIImage& Box(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
             Color color, float radius) {
  auto& image = Node(parent, name, anchor, offset, size).AddComponent<UIImage>(color);
  image.cornerRadius = radius;
  return image;
}

UIImage& Icon(GameObject& parent, const std::string& name, const SpritePtr& sprite, glm::vec2 offset, float size,
              Color color) {
  auto& image = Node(parent, name, kCentre, offset, {size, size}).AddComponent<UIImage>(sprite);
  image.keepSquare = true;
  image.SetColor(color);
  return image;
}

UILabel& Text(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
              float fontSize, Color color, bool bold, TextAlignment align, bool wrap) {
  auto& label = Node(parent, name, anchor, offset, size).AddComponent<UILabel>("", fontSize);
  label.SetColor(color);
  label.bold = bold;
  label.alignment = align;
  label.wrap = wrap;
  // A one-line caption shrinks to stay inside its box in every language (the layout fits it).
  if (!wrap) label.fitMaxSize = fontSize;
  return label;
}

GameObject& Panel(GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size, Color color,
                  float radius) {
  // Shadow, rim and panel are siblings, created back to front. The rim is 6 units larger in both
  // directions, so 3 show on each side, and its radius grows by the same 3 to keep the corners
  // parallel. Only the front box is returned, so content added to it lies above the other two.
  Box(parent, name + " Shadow", kCentre, offset + glm::vec2(0.f, 10.f), size + glm::vec2(6.f), pal::Shadow,
      radius + 4.f);
  Box(parent, name + " Rim", kCentre, offset, size + glm::vec2(6.f), pal::PanelEdge, radius + 3.f);
  return Box(parent, name, kCentre, offset, size, color, radius).gameObject();
}

void KeepLookWhenDisabled(Button& button) {
  if (!button.root) return;
  // The colour is copied now, so a later change of normalColor needs another call. Without
  // clearing disabledFade as well, the icon and caption would still dim.
  if (button.button) button.button->disabledColor = button.button->normalColor;
  if (button.button) button.button->disabledFade = nullptr;
}

namespace {

// Changes the face only when the icon does, so a shown toggle costs one comparison a frame.
class IconFace : public Component {
 public:
  UIImage* face = nullptr;
  UIImage* icon = nullptr;
  SpritePtr offIcon;
  Color on, off;
  void Update() override {
    const bool isOff = icon && icon->sprite == offIcon;
    // `shownOff_` starts false, so a toggle that starts on is left untouched: its face already has
    // the `on` colour.
    if (isOff == shownOff_) return;
    shownOff_ = isOff;
    if (face) face->SetColor(isOff ? off : on);
  }

 private:
  bool shownOff_ = false;
};

// The look of a switch, changed only when its answer does.
class SwitchLook : public Component {
 public:
  UIImage* face = nullptr;
  Transform* knob = nullptr;
  std::function<bool()> isOn;
  float travel = 0.f;
  void Update() override {
    const int on = isOn && isOn() ? 1 : 0;
    if (on == shown_) return;
    shown_ = on;
    if (face) face->SetColor(on ? uipalette::Blue : uipalette::Slate);
    if (knob) knob->SetLocalPosition({on ? travel : -travel, knob->localPosition().y, 0.f});
  }

 private:
  // Neither 0 nor 1, so the first Update sets the face and knob whatever the answer is.
  int shown_ = -1;
};

}  // namespace

Button MakeSwitch(GameObject& parent, const char* id, glm::vec2 anchor, glm::vec2 offset, std::function<bool()> isOn) {
  const glm::vec2 size{112.f, 64.f};
  // Font size 0 leaves out the caption, and the default radius gives the pill its round ends.
  Button b = MakeButton(parent, id, anchor, offset, size, uipalette::Blue, uipalette::SlateLip, 0.f);
  UIImage& knob = Box(b.face->gameObject(), "Knob", kCentre, {0.f, 0.f}, {48.f, 48.f}, uipalette::Text, 24.f);
  auto& look = b.root->AddComponent<SwitchLook>();
  look.face = b.face;
  look.knob = &knob.transform();
  // (112 - 48) / 2 - 8 = 24: the knob's centre moves 24 units to either side and stops 8 short of
  // the face's edge.
  look.travel = (size.x - 48.f) * 0.5f - 8.f;
  look.isOn = std::move(isOn);
  // Applied at once, so the switch does not first appear with its knob in the middle.
  look.Update();
  return b;
}

void FaceFollowsIcon(Button& button, SpritePtr offIcon, Color off) {
  auto& f = button.root->AddComponent<IconFace>();
  f.face = button.face;
  f.icon = button.icon;
  f.offIcon = std::move(offIcon);
  // The lit colour is read from the face here, so any recolouring has to come before this call.
  // The button must have a face.
  f.on = button.face->color();
  f.off = off;
}

Button MakeButton(GameObject& parent, const char* id, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, Color face,
                  Color lip, float fontSize, Color textColor, const SpritePtr& icon, float radius) {
  Button b;
  // A negative radius asks for fully rounded ends: a face 64 high gets 32.
  const float r = radius < 0.f ? size.y * 0.5f : radius;
  // The root is taller than the face by the lip. Face and lip have the same size but sit half a
  // lip above and below the centre, so 7 units of lip stay visible under the face.
  GameObject& root = Node(parent, id, anchor, offset, size + glm::vec2(0.f, kLip));
  b.root = &root;
  Box(root, "Lip", kCentre, {0.f, kLip * 0.5f}, size, lip, r);
  b.face = &Box(root, "Face", kCentre, {0.f, -kLip * 0.5f}, size, face, r);
  // A soft highlight on the upper half of the face.
  const float light = 0.3f * face.r + 0.55f * face.g + 0.15f * face.b;
  // The weights of `light` add up to 1, so the highlight's alpha runs from 0.04 on a black face to
  // 0.14 on a white one.
  Box(b.face->gameObject(), "Shine", kTop, {0.f, size.y * 0.22f}, {size.x - r, size.y * 0.3f},
      Color{1.f, 1.f, 1.f, 0.04f + 0.1f * light}, size.y * 0.15f);
  b.button = &root.AddComponent<UIButton>(id);
  b.button->targetGraphic = b.face;
  GameObject& content = b.face->gameObject();
  if (icon) {
    // With no caption the icon is centred. On a 200 x 64 face with a caption its centre lies at
    // -100 + 35.2 = -64.8.
    const float x = fontSize > 0.f ? -size.x * 0.5f + size.y * 0.55f : 0.f;
    b.icon = &Icon(content, "Icon", icon, {x, 0.f}, size.y * 0.56f, textColor);
  }
  if (fontSize > 0.f) {
    // Beside an icon the caption takes the rest of the face, else the face less its rounding.
    const glm::vec2 box = icon ? glm::vec2(size.x - 1.25f * size.y, size.y) : glm::vec2(size.x - 0.6f * size.y, size.y);
    // On the same 200 x 64 face the caption box is 120 wide and centred at 17.6, so it starts at
    // -42.4, just right of the icon's edge at about -46.9.
    b.label = &Text(content, "Label", kCentre, {icon ? 0.275f * size.y : 0.f, 0.f}, box, fontSize, textColor, true);
  }
  // Its icon and caption fade with the face while it cannot be pressed.
  b.button->disabledFade = &root.AddComponent<UIGroup>();
  return b;
}

void FollowRewardedAdvert(const Button& b, std::function<bool()> offered) {
  auto& follow = b.root->AddComponent<FollowsRewardedAdvert>();
  follow.button = b.button;
  follow.offered = std::move(offered);
}

UIView& AddView(UIFlow& flow, GameObject& canvas, const char* id) {
  GameObject& o = Full(canvas, std::string("View ") + id);
  UIView& view = o.AddComponent<UIView>(id);
  flow.AddView(view);
  return view;
}

void Dialog(UIView& view, GameObject& panel) {
  view.showAnimation = PopInAnimation();
  view.hideAnimation = PopOutAnimation();
  view.scaleTarget = &panel;
}

UIView& LooseDialog(GameObject& root, GameObject& panel) {
  // The view takes the root's name as its id and is not added to a flow, so its owner has to drive
  // it, for instance through ShowWhile.
  UIView& view = root.AddComponent<UIView>(root.name());
  Dialog(view, panel);
  return view;
}

void ShowWhile(UIView& view, bool on) {
  // Acts only when `on` and the view's visibility differ, so an owner can pass its state every
  // frame.
  if (on && !view.isVisible())
    view.Show();
  else if (!on && view.isVisible())
    view.Hide();
}

void Veil(GameObject& view, Color color) {
  // A little past the edges: shapes are feathered there, and the world must not show through.
  auto& image = Full(view, "Veil", 4.f).AddComponent<UIImage>(color);
  image.raycastTarget = true;
}

void Backdrop(GameObject& view, const UiArt& art) {
  // Bleeds past the edges for the same reason as the veil.
  auto& image = Full(view, "Backdrop", 4.f).AddComponent<UIImage>(art.backdrop);
  image.raycastTarget = true;
}

}  // namespace zuno::app::views
