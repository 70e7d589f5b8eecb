#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Notification.h"
#include "engine/devpanel/DevPanel.h"

namespace zuno {

// The game's page of test actions in the developer panel, all in the category "Cheats".
class DebugOptions {
 public:
  static constexpr const char* kCategory = "Cheats";
  static constexpr const char* kContainer = "DebugOptions";

  static DebugOptions* Current() { return current_.get(); }
  // Creates the shared page and registers it with the panel (when there is one).
  static void OnStartup();
  static void Shutdown();

  // For the panel to refresh shown values (sender, property name); no action raises it.
  Notification<DebugOptions*, const std::string&> PropertyChanged;

  // Every action, in declaration order.
  std::vector<DebugAction> Actions();

  void ClearPlayerPrefs();
  void Get100Stars();
  void RemoveStars();
  void UnlockAllSkins();
  void LockAllSkins();
  void UnlockChallenge2();
  void UnlockChallenge3();
  void Unlock12Challenges();
  void Unlock120Challenges();
  void Set200Ammo();
  void SetNormalAmmo();
  void ToggleLang();
  void TestThousandsFlowAmmo();
  void ToggleTimeScale();
  void ClearChallengeProgress();
  void ToggleInterstitials();
  void Add10MatchStars();

 private:
  static inline std::unique_ptr<DebugOptions> current_;
};

}  // namespace zuno
