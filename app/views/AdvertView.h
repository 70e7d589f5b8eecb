#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/Instances.h"

namespace zuno {
class HouseAdvertising;
class UIView;
class UIButton;
class UIImage;
class UILabel;
}  // namespace zuno

namespace zuno::app {

namespace ui {
inline constexpr const char* kAdvertClose = "advert_close";
}

// The texts of the house adverts in the four languages (data/HouseAdverts.json).
struct HouseAdvertTexts {
  struct Labels {
    std::string advert, rewardIn, rewarded, close, banner;
  };
  struct Creative {
    std::string title, body;
  };
  Labels labels[4];
  std::vector<std::array<Creative, 4>> creatives;
  static HouseAdvertTexts Load(const std::filesystem::path& file);
};

// Draws what the house network shows: a full-screen interstitial whose close button appears
// after a few seconds, a rewarded advert with a countdown that pays only when it runs out (a
// close before that forfeits the reward), and the banner at the bottom of the main menu. Times
// are real seconds: fast-forward does not shorten an advert.
class AdvertOverlay : public Component, public PlainInstance<AdvertOverlay> {
 public:
  static constexpr float kInterstitialCloseDelay = 3.f;
  static constexpr float kRewardedSeconds = 10.f;

  HouseAdvertising* house = nullptr;
  HouseAdvertTexts texts;
  GameObject* screen = nullptr;
  UIView* screenView = nullptr;  // the screen's own view: its card pops in and out
  GameObject* banner = nullptr;
  UILabel* badge = nullptr;
  UILabel* title = nullptr;
  UILabel* body = nullptr;
  UILabel* countdown = nullptr;
  UILabel* bannerText = nullptr;
  UIImage* art = nullptr;
  UIButton* close = nullptr;
  UILabel* closeLabel = nullptr;

  void Awake() override { RegisterInstance(this); }
  void OnDestroy() override { UnregisterInstance(this); }
  void Update() override;
  // The player's close button.
  void Close();
  // Presses the close button as a player would; false while it cannot be pressed.
  bool PressClose();
  bool showing() const { return shown_; }
  float remaining() const;  // seconds until a rewarded advert pays, 0 otherwise

 private:
  int Language() const;
  bool shown_ = false;
  bool rewarded_ = false;
  bool paid_ = false;
  float elapsed_ = 0.f;
  int shownSeconds_ = -1;  // the countdown's number on screen
};

namespace views {
struct ViewContext;
}
// Over every view of the game scene, on the main canvas.
AdvertOverlay& BuildAdvertOverlay(views::ViewContext& c, HouseAdvertising& house, const std::filesystem::path& texts);

}  // namespace zuno::app
