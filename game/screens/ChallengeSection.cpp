/*
 * Maps a range of challenge numbers onto a fixed row of buttons. InitializeSection sets the title
 * and goes through all buttons, hiding those without an entry, while RefreshChallenge redraws a
 * single one. Both ask Shows first, so neither reads outside the list.
 */
#include "game/screens/ChallengeSection.h"

#include "engine/Input.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIScrollView.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/ChallengeButton.h"

namespace zuno {
namespace {

const char* TitleKey(DIFFICULTY d) {
  switch (d) {
    case DIFFICULTY::INTRO: return LocalizationManager::CHALLENGES_DIFF_INTRO;
    case DIFFICULTY::EASY: return LocalizationManager::CHALLENGES_DIFF_EASY;
    case DIFFICULTY::MEDIUM: return LocalizationManager::CHALLENGES_DIFF_MEDIUM;
    case DIFFICULTY::HARD: return LocalizationManager::CHALLENGES_DIFF_HARD;
    case DIFFICULTY::BONUS: return LocalizationManager::CHALLENGES_DIFF_BONUS;
  }
  // Reached for a value outside the listed difficulties; InitializeSection then leaves the title
  // as it is.
  return nullptr;
}

}  // namespace

void ChallengeSection::Start() {
  // One screen width in canvas units: the sections sit side by side, a page each.
  if (layoutElement && Screen::height() > 0)
    layoutElement->minWidth = baseHeight / static_cast<float>(Screen::height()) * static_cast<float>(Screen::width());
  if (sectionScrollRect) sectionScrollRect->SetVerticalNormalizedPosition(1.f);
  if (contentPanel) contentPanel->SetLocalPosition({0.f, 0.f, 0.f});
}

void ChallengeSection::InitializeSection(const std::vector<ChallengeEntry>& challenges) {
  const char* key = TitleKey(sectionDifficulty);
  if (key && lbl_title && LocalizationManager::Instance)
    lbl_title->SetText(LocalizationManager::Instance->GetText(key));
  for (size_t j = 0; j < challengeButtons.size(); ++j) {
    ChallengeButton* button = challengeButtons[j];
    if (!button) continue;
    const bool used = Shows(j, challenges);
    button->gameObject().SetActive(used);
    // With ChallengeStart at 31, button 0 takes position 30 of the list, which is challenge 31.
    if (used) button->Setup(challenges[static_cast<size_t>(ChallengeStart + static_cast<int>(j) - 1)]);
  }
}

bool ChallengeSection::Shows(size_t j, const std::vector<ChallengeEntry>& challenges) const {
  const int number = ChallengeStart + static_cast<int>(j);
  // A section from 31 to 60 has 30 places, so button 29 is the last one used even if the scene
  // holds more. The tests on the number keep the list index in range.
  return static_cast<int>(j) < ChallengeEnd - ChallengeStart + 1 && j < challenges.size() && number >= 1 &&
         number <= static_cast<int>(challenges.size());
}

void ChallengeSection::RefreshChallenge(const std::vector<ChallengeEntry>& challenges, int number) {
  const int j = number - ChallengeStart;
  // A number belonging to another section gives a negative or too large position and is ignored,
  // so the loader can offer each number to every section.
  if (j < 0 || static_cast<size_t>(j) >= challengeButtons.size()) return;
  ChallengeButton* button = challengeButtons[static_cast<size_t>(j)];
  if (button && Shows(static_cast<size_t>(j), challenges)) button->Setup(challenges[static_cast<size_t>(number - 1)]);
}

}  // namespace zuno
