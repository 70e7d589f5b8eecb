#pragma once
#include <memory>

#include "engine/GameObject.h"

namespace zuno {

class UILabel;
class UIButton;

// The controller inside the "Out Of Tries Popup": one more try for a rewarded advert, or the
// loss of the challenge. A new instance comes with every popup.
class NoMovesPopupHandler : public Component {
 public:
  // Scene references.
  UILabel* lbl_title = nullptr;
  UILabel* lbl_description = nullptr;
  // The advert button: it never looks pressable while no advert can be shown.
  UIButton* btn_ads = nullptr;

  void Start() override;
  void LateUpdate() override;

  void GUI_ShowRewardedAd();
  void GUI_Decline();
  // The "OutOfMoves" advert has paid out.
  void OnRewarded();

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // expires with the popup
};

}  // namespace zuno
