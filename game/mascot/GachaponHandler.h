#pragma once
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"

namespace zuno {

class SkinStoreHandler;
class SpineHandler;
class UIButton;
class UIImage;
class UIPopup;
class UILabel;

// The capsule machine on the skin view: 200 stars (the first draw free, always skin 2) win one
// of the locked skins at random and open the new-skin popup.
class GachaponHandler : public Component, public PlainInstance<GachaponHandler>, public Linked {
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
  // The capsule's opening (scene values, optional): its dome, which lifts off; its mark, which
  // fades; and the figure that comes out wearing the skin won.
  Transform* capsuleTop = nullptr;
  UIButton* btn_back = nullptr;  // the view's way out waits for the capsule to open
  UILabel* lbl_mark = nullptr;
  Transform* revealFigure = nullptr;
  SpineHandler* revealSpine = nullptr;

  // A draw opens the capsule before the new-skin popup shows: it wobbles, opens and the skin
  // comes out. Presses while it opens buy nothing more. "Reduce motion": no wobble, no lift,
  // the skin fades in, and the popup comes sooner.
  static constexpr float kWobbleSeconds = 0.55f;
  static constexpr float kOpenSeconds = 0.25f;
  static constexpr float kAppearSeconds = 0.3f;
  static constexpr float kRevealSeconds = kWobbleSeconds + kOpenSeconds + kAppearSeconds;  // 1.1 s
  static constexpr float kGentleRevealSeconds = 0.6f;

  int lastUnlockedSkin = -1;
  float floatStepDuration = 3.f;
  Sequence m_floatSequence;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  void GUI_BuyGachapon();
  int GetLastUnlockedSkin() const { return lastUnlockedSkin; }
  void PlayFloatSequence();
  void PlayPopSequence();
  void UnlockSkin(const std::vector<int>& lockedSkins, int newSkin);
  // The button tells what a press does now: free, the price, or the price out of reach.
  void RefreshPrice();

  bool IsRevealing() const { return revealing_; }
  // Puts the capsule back closed, the figure away.
  void CloseCapsule();

  // Observation.
  int Draws() const { return draws_; }
  bool Exhausted() const { return exhausted_; }

 private:
  Sequence BuildFloat();
  Routine Reveal(UIPopup* popup, int skin);
  void PoseReveal(float t, bool gentle);
  void ShowRevealSkin(int skin);
  bool revealing_ = false;
  RoutineHandle revealRoutine_;
  float topRestY_ = 0.f;
  bool topKnown_ = false;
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
