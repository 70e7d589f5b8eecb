#pragma once
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/save/ChallengeEntry.h"
#include "game/save/StoredKeys.h"

namespace zuno {

class ChallengeSection;
class LevelBuilder;
class UILabel;

// The challenge catalogue: the progress of the 120 challenges, kept in the key-value save file,
// and the view that lists them by section. Challenges open in order: a win unlocks the next one
// and makes the one after it unlockable with a rewarded advert.
class ChallengeLoader : public Component, public PlainInstance<ChallengeLoader>, public Linked {
 public:
  static constexpr int challengesCount = 120;
  static_assert(keys::ChallengeStars.numbers.max == challengesCount, "a score key for every challenge");
  static constexpr std::string_view keyChallengeEntries = keys::ChallengeEntries.name;
  static constexpr std::string_view progressTemplate = "{0}/{1}";

  // Scene references.
  std::vector<ChallengeSection*> challengeSections;
  UILabel* lbl_completedChallenges = nullptr;
  // The message that a challenge's level file could not be read, shown until the catalogue is
  // left.
  UILabel* lbl_loadFailed = nullptr;

  int completed_challenges = 0;
  int total_challenges = 0;
  // Developer builds only: C on the open catalogue erases the whole key-value save file.
  bool developerShortcut = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void DeclareLinks(Links& links) override;

  void MakeChallengeUnlockableByID(int id);
  bool IsChallengeUnlocked(int id) const;
  void SetChallengeCompleted(int challengeId);
  int GetChallengesCount() const { return challengesCount; }
  int GetCompletedChallenges() const;
  const std::vector<ChallengeEntry>& Entries() const { return challengeEntries; }

  // The list as stored, extended to 120 entries (and then saved) when it is shorter.
  void LoadChallenges();
  // Whether the stored progress has challenge `id` unlocked, before any catalogue has started.
  static bool IsStoredUnlocked(int id);
  // Every challenge unlocked at once, for testing; saved and refreshed.
  void UnlockAll();
  void RefreshCatalogue();
  void ShowLevelNotLoaded(int level);
  void HideLevelNotLoaded();
  // Erases the key-value save file and shows the catalogue of a fresh install.
  void ClearSave();

 private:
  LevelBuilder* builder_ = nullptr;
  void SaveChallenges();
  // After a change to challenges `first` ... `last` alone: their buttons and the count, not the
  // whole catalogue, which is set up again whenever it is shown.
  void RefreshChallenges(int first, int last);
  void RefreshCount();
  // The entry of challenge `id` (1 ... 120), or nullptr.
  ChallengeEntry* Entry(int id);

  std::vector<ChallengeEntry> challengeEntries;
};

}  // namespace zuno
