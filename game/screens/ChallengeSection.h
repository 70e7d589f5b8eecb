#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "game/save/ChallengeEntry.h"
#include "game/screens/ChallengeSections.h"

namespace zuno {

class ChallengeButton;
class UILabel;
class UILayoutElement;
class UIScrollView;

// One difficulty section of the catalogue: a title over its own vertical list of buttons.
class ChallengeSection : public Component {
 public:
  // The reference height of the UI canvas: a section is one screen width wide in canvas units.
  static constexpr float baseHeight = 1170.0f;

  // Scene references.
  DIFFICULTY sectionDifficulty = DIFFICULTY::INTRO;
  UILabel* lbl_title = nullptr;
  UILayoutElement* layoutElement = nullptr;
  UIScrollView* sectionScrollRect = nullptr;
  Transform* contentPanel = nullptr;
  int ChallengeStart = 1;
  int ChallengeEnd = 120;
  std::vector<ChallengeButton*> challengeButtons;

  void Start() override;
  void InitializeSection(const std::vector<ChallengeEntry>& challenges);
  // Sets up again the button of challenge `number` alone, as InitializeSection would: the entry
  // of one challenge changed.
  void RefreshChallenge(const std::vector<ChallengeEntry>& challenges, int number);

 private:
  // Whether button j shows an entry of the list, challenge ChallengeStart + j.
  bool Shows(size_t j, const std::vector<ChallengeEntry>& challenges) const;
};

}  // namespace zuno
