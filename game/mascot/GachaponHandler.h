#pragma once
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"

namespace zuno {

class SkinStoreHandler;
class UIButton;
class UIImage;
class UILabel;

// The capsule machine on the skin view: 200 stars (the first draw free, always skin 2) win one
// of the locked skins at random and open the new-skin popup.
class GachaponHandler : public Component, public PlainInstance<GachaponHandler> {
 public:
  static constexpr std::string_view PopupName = "New Skin Popup";
  static constexpr int FirstDrawSkin = 2;

  // Scene references.
  SkinStoreHandler* skinStoreHandler = nullptr;
  UIButton* btn_gachapon = nullptr;
  Transform* bubbleTransform = nullptr;
  Transform* shadowTransform = nullptr;
  // The price on the button, and its face when a draw cannot be paid (scene values).
  UILabel* lbl_price = nullptr;
  UIImage* img_button = nullptr;
  Color affordableColor = Color::White();
  Color unaffordableColor{0.55f, 0.55f, 0.6f, 1.f};
  // How far the bubble floats up from where it rests, in its parent's units.
  float floatHeight = 18.f;

  int lastUnlockedSkin = -1;
  float floatStepDuration = 3.f;
  Sequence m_floatSequence;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::vector<RequiredLink> RequiredLinks() const;

  void GUI_BuyGachapon();
  int GetLastUnlockedSkin() const { return lastUnlockedSkin; }
  void PlayFloatSequence();
  void PlayPopSequence();
  void UnlockSkin(const std::vector<int>& lockedSkins, int newSkin);
  // The button tells what a press does now: free, the price, or the price out of reach.
  void RefreshPrice();

  // Observation.
  int Draws() const { return draws_; }
  bool Exhausted() const { return exhausted_; }

 private:
  Sequence BuildFloat();
  bool floatFresh_ = false;  // m_floatSequence is built and has not played yet
  // Where the bubble rests, taken when the first float is built: a float built again after a
  // pop (stopped anywhere on its way) returns there, so the bubble does not creep upwards.
  float restY_ = 0.f;
  bool restKnown_ = false;
  bool exhausted_ = false;
  int draws_ = 0;
  int shownStock_ = -1;
  int shownState_ = -1;
};

}  // namespace zuno
