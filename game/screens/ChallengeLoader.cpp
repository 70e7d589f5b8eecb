#include "game/screens/ChallengeLoader.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UILabel.h"
#include "game/board/LevelBuilder.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/DataSerializer.h"
#include "game/screens/ChallengeSection.h"
#include "game/screens/ScreenText.h"
#include "game/screens/UiEvents.h"

namespace zuno {

void ChallengeLoader::Awake() { RegisterInstance(this); }

void ChallengeLoader::OnDestroy() { UnregisterInstance(this); }

void ChallengeLoader::Update() {
  if (!developerShortcut || !Input::GetKeyDown(SDLK_c)) return;
  // Only while the catalogue is on screen, where the developer sees what it does.
  if (challengeSections.empty() || !challengeSections.front() ||
      !challengeSections.front()->gameObject().activeInHierarchy())
    return;
  ClearSave();
}

// The star scores live in the same store and go too. LoadChallenges then finds no list, builds the
// starting one and saves it, so the view matches the emptied store.
void ChallengeLoader::ClearSave() {
  DataSerializer::DeleteAll();
  DataSerializer::SaveFile();
  Log::Info("The save file was erased");
  LoadChallenges();
  RefreshCatalogue();
}

void ChallengeLoader::DeclareLinks(Links& links) { links.Single("ChallengeLoader.builder", builder_); }

void ChallengeLoader::Start() {
  LoadChallenges();
  RefreshCatalogue();
  if (!ResolveLinks()) return;
  // A challenge opened from here (or the command line) whose level cannot be read: the play view
  // already shows, over no board, so the player comes back here and is told why.
  WhileEnabled(builder_->onLevelNotLoaded.Listen([this](int level) {
    if (UIFlow* flow = UIFlow::Current()) flow->RaiseEvent(uiflow::geOnLevelNotLoaded);
    ShowLevelNotLoaded(level);
  }));
}

namespace {

// The stored list with every entry in its place: entry k (from 0) is challenge k + 1. A list in
// order comes back as it is; otherwise it is rebuilt to at least `count` entries: an entry whose
// number is out of range or taken already is dropped, a valid one goes to its place, and a place
// left empty starts as on a fresh install, locked but for the first two. The number of entries
// dropped or moved is put in `repaired`.
std::vector<ChallengeEntry> InPlace(std::vector<ChallengeEntry> stored, int count, int& repaired) {
  repaired = 0;
  const int size = std::max(count, static_cast<int>(stored.size()));
  bool inOrder = true;
  for (int k = 0; k < static_cast<int>(stored.size()); ++k) inOrder = inOrder && stored[static_cast<size_t>(k)].index == k + 1;
  if (inOrder) return stored;
  std::vector<ChallengeEntry> placed(static_cast<size_t>(size));
  std::vector<bool> taken(static_cast<size_t>(size), false);
  for (int k = 0; k < static_cast<int>(stored.size()); ++k) {
    const ChallengeEntry& e = stored[static_cast<size_t>(k)];
    const bool valid = e.index >= 1 && e.index <= size && !taken[static_cast<size_t>(e.index - 1)];
    if (!valid || e.index != k + 1) ++repaired;
    if (!valid) continue;
    placed[static_cast<size_t>(e.index - 1)] = e;
    taken[static_cast<size_t>(e.index - 1)] = true;
  }
  for (int k = 0; k < static_cast<int>(placed.size()); ++k)
    if (!taken[static_cast<size_t>(k)]) placed[static_cast<size_t>(k)] = ChallengeEntry{k + 1, k == 0, k == 1, false};
  return placed;
}

std::vector<ChallengeEntry> StoredList(int count, int& repaired) {
  const std::string key(ChallengeLoader::keyChallengeEntries);
  std::vector<ChallengeEntry> stored;
  if (DataSerializer::HasKey(key)) stored = DataSerializer::Load<std::vector<ChallengeEntry>>(key).value_or(stored);
  return InPlace(std::move(stored), count, repaired);
}

}  // namespace

void ChallengeLoader::LoadChallenges() {
  int repaired = 0;
  std::vector<ChallengeEntry> stored = StoredList(challengesCount, repaired);
  if (repaired > 0)
    Log::Warning("Challenge list: " + std::to_string(repaired) +
                 " stored entries were out of place or out of range; the list was repaired, keeping every valid entry");
  if (repaired == 0 && stored.size() >= static_cast<size_t>(challengesCount)) {
    challengeEntries = std::move(stored);
    return;
  }
  // Positions the stored list lacks start locked, whatever the earlier challenges' state.
  challengeEntries = std::move(stored);
  for (int k = static_cast<int>(challengeEntries.size()); k < challengesCount; ++k)
    challengeEntries.push_back(ChallengeEntry{k + 1, k == 0, k == 1, false});
  SaveChallenges();
}

bool ChallengeLoader::IsStoredUnlocked(int id) {
  if (id < 1 || id > challengesCount) return false;
  int repaired = 0;
  const std::vector<ChallengeEntry> stored = StoredList(challengesCount, repaired);
  if (id <= static_cast<int>(stored.size())) return stored[static_cast<size_t>(id - 1)].isUnlocked;
  return id == 1 && stored.empty();
}

// Completion marks are left alone, so the completed count does not change.
void ChallengeLoader::UnlockAll() {
  for (ChallengeEntry& e : challengeEntries) {
    e.isUnlocked = true;
    e.isUnlockable = false;
  }
  SaveChallenges();
  RefreshCatalogue();
}

void ChallengeLoader::SaveChallenges() {
  static const std::string key(keyChallengeEntries);
  DataSerializer::Save(key, challengeEntries);
}

void ChallengeLoader::RefreshCatalogue() {
  for (ChallengeSection* section : challengeSections)
    if (section) section->InitializeSection(challengeEntries);
  RefreshCount();
}

void ChallengeLoader::RefreshChallenges(int first, int last) {
  for (ChallengeSection* section : challengeSections)
    if (section)
      for (int id = first; id <= last; ++id) section->RefreshChallenge(challengeEntries, id);
  RefreshCount();
}

void ChallengeLoader::RefreshCount() {
  // Counted afresh from the entries, so replaying a completed challenge cannot count it twice.
  completed_challenges = GetCompletedChallenges();
  total_challenges = challengesCount;
  if (lbl_completedChallenges)
    lbl_completedChallenges->SetText(FormatText(progressTemplate, completed_challenges, total_challenges));
}

ChallengeEntry* ChallengeLoader::Entry(int id) {
  if (id < 1 || id > static_cast<int>(challengeEntries.size())) return nullptr;
  // Points into the vector, so it must not be kept across LoadChallenges, which replaces the list.
  return &challengeEntries[static_cast<size_t>(id - 1)];
}

int ChallengeLoader::GetCompletedChallenges() const {
  return static_cast<int>(std::count_if(challengeEntries.begin(), challengeEntries.end(),
                                        [](const ChallengeEntry& e) { return e.wasCompleted; }));
}

bool ChallengeLoader::IsChallengeUnlocked(int id) const {
  if (id > challengesCount || id < 1 || id > static_cast<int>(challengeEntries.size())) return false;
  return challengeEntries[static_cast<size_t>(id - 1)].isUnlocked;
}

// Winning 5 unlocks 6 and makes 7 unlockable, unless 7 is already unlocked or completed. Winning
// 119 unlocks 120 and stops there; winning 120 marks only itself.
void ChallengeLoader::SetChallengeCompleted(int challengeId) {
  ChallengeEntry* won = Entry(challengeId);
  if (!won) return;
  won->isUnlockable = false;
  won->wasCompleted = true;
  if (challengeId <= challengesCount - 1) {
    ChallengeEntry* next = Entry(challengeId + 1);
    if (next && !next->wasCompleted) {
      next->isUnlocked = true;
      next->isUnlockable = false;
    }
  }
  if (challengeId <= challengesCount - 2) {
    ChallengeEntry* after = Entry(challengeId + 2);
    if (after && !after->wasCompleted && !after->isUnlocked) after->isUnlockable = true;
  }
  SaveChallenges();
  RefreshChallenges(challengeId, challengeId + 2);
}

// Unlocks challenge `id` itself and makes the one after it unlockable: for 8, 8 opens and 9 can be
// had for an advert. Both advert rewards, from the catalogue and from the game-over view, end
// here.
void ChallengeLoader::MakeChallengeUnlockableByID(int id) {
  ChallengeEntry* entry = Entry(id);
  if (!entry) return;
  entry->isUnlocked = true;
  entry->isUnlockable = false;
  if (id + 1 <= challengesCount)
    if (ChallengeEntry* next = Entry(id + 1)) next->isUnlockable = true;
  SaveChallenges();
  RefreshChallenges(id, id + 1);
}

void ChallengeLoader::ShowLevelNotLoaded(int level) {
  if (!lbl_loadFailed) return;
  const LocalizationManager* texts = LocalizationManager::Instance;
  lbl_loadFailed->SetText(
      texts ? FormatText(texts->GetText(LocalizationManager::CHALLENGES_LOAD_FAILED), level) : std::string());
  lbl_loadFailed->gameObject().SetActive(true);
}

void ChallengeLoader::HideLevelNotLoaded() {
  if (lbl_loadFailed) lbl_loadFailed->gameObject().SetActive(false);
}

}  // namespace zuno
