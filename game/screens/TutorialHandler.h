#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/StoredKeys.h"

namespace zuno {

class TutorialManager;

// Decides when each guided tutorial starts, in which language, where the first-star pointers
// point, and remembers which tutorials have been seen (booleans in the key-value save file).
// The tutorials' stages and texts are data, played by the tutorial manager on the same object.
class TutorialHandler : public Component, public PlainInstance<TutorialHandler>, public Linked {
 public:
  // Positions in the manager's list.
  static constexpr int FirstTutorial = 0;
  static constexpr int HowToPlayTutorial = 1;
  static constexpr int GachaponTutorial = 2;
  static constexpr int ChallengeTutorial = 3;

  static constexpr std::string_view FirstLaunchKey = keys::FirstLaunch.name;
  static constexpr std::string_view FirstSkinKey = keys::FirstGachapon.name;
  static constexpr std::string_view FirstTutorialKey = keys::FirstStarTutorial.name;
  static constexpr std::string_view ChallengeTutorialKey = keys::ChallengesExplained.name;

  // The star pointers: the arrow this far below the star's point on the canvas (its tip then
  // rests just under the star, whose half height is 23 canvas pixels), the hand this much
  // further down. They follow the star while it slides into its row.
  static constexpr float kStarPointerDrop = 24.f;
  static constexpr float kSecondPointerDrop = 150.f;

  TutorialManager* tmManager = nullptr;

  // True only if the save file holds the key and its stored boolean is true.
  static bool HasSeenTutorial(std::string_view tutorialKey);
  bool HasSeenFirstStartTutorial() const;
  bool HasSeenGachaponTutorial() const;
  bool HasSeenChallengeTTutorial() const;
  // A tutorial's shade is up.
  bool IsTutorialPlaying() const;
  // A tutorial waits for the advert on the screen to close before it starts.
  bool IsTutorialWaiting() const { return waiting_ >= 0; }

  void PlayHowToPlayTutorial();
  void PlayFirstStarTutorial(Transform& star);
  void PlayGachaponTutorial();
  void PlayChallengeTutorial();
  void AdvanceTutorial();
  void StopTutorial();
  void GUI_SetHowToPlaySeen();
  void GUI_SetGachaponSeen();

  // The package's language index for a tutorial that starts now.
  static int TutorialLanguage();

  // Game events the stages can wait for, raised into the sequencer as they happen.
  static constexpr const char* kShotEvent = "Shot";
  static constexpr const char* kFirstLandingEvent = "FirstLanding";
  static constexpr const char* kTurnEndedEvent = "TurnEnded";
  static constexpr const char* kBrickDestroyedEvent = "BrickDestroyed";
  static constexpr const char* kCheckpointEvent = "Checkpoint";
  static constexpr const char* kStarsEarnedEvent = "StarsEarned";
  static constexpr const char* kStarsSpentEvent = "StarsSpent";

  // The ending of a text key for the wording that names the keys or a controller's buttons.
  static const char* ControlsSuffix(InputKind controls);
  // Whether `key` has a wording of its own for `controls` in the tutorials' language.
  bool HasWordingFor(std::string_view key, InputKind controls);

  void DeclareLinks(Links& links) override;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Points the star tutorial's two pointers at the star where it is now.
  void PointAtStar();
  Transform* star_ = nullptr;
  // Overlays come one at a time: a tutorial due while an advert shows waits for it to close.
  void StartTutorial(int number);
  // Starts the waiting tutorial once no advert shows (dropped if its views were left meanwhile),
  // and stops the one started here when the flow leaves the views it plays over.
  void KeepToItsViews();
  bool OnItsViews(int number) const;
  int waiting_ = -1;
  long advertGoneAt_ = -1;  // the frame the waiting tutorial first saw no advert
  int started_ = -1;  // the tutorial this handler started last
  // The text of `key` for a player who last used `controls`: its "_KEYS" or "_PAD" wording
  // where the language has one (hints that name what to press), else the key's own.
  void TextInto(std::string& out, std::string_view key, int language, InputKind controls);
  const std::string* FindText(std::string_view key, int language);
  std::unordered_map<int, LocalizationManager::TextTable> tables_;
  std::string variantKey_;  // kept: a tutorial's text is looked up again when the controls change
};

}  // namespace zuno
