/*
 * Keeps the skin list, the unlock table and the selection in step with the stored player data.
 * LoadSkins fills everything from storage at Start; after that each accepted lock, unlock or
 * selection redraws the items concerned, updates the memory copy and writes the change to storage.
 * A new selection is also passed on to the mascot. The two free functions at the end do the same
 * work when no store exists, by writing to storage alone.
 */
#include "game/mascot/SkinStoreHandler.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/ui/UILabel.h"
#include "game/core/GameConstants.h"
#include "game/mascot/SkinProduct.h"
#include "game/mascot/ZunoHandler.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ScreenText.h"

namespace zuno {

void SkinStoreHandler::Awake() { RegisterInstance(this); }

void SkinStoreHandler::Start() { LoadSkins(); }

void SkinStoreHandler::OnDestroy() { UnregisterInstance(this); }

void SkinStoreHandler::DeclareLinks(Links& links) {
  links.Reference("SkinStoreHandler.lbl_unlockedSkins", lbl_unlockedSkins);
  // The rule holds when there is exactly one non-null item per skin. The second function breaks it
  // by clearing the last item and returns the function that puts that item back.
  links.Rule(
      "SkinStoreHandler.skinProducts",
      [this] {
        return skinProducts.size() == static_cast<size_t>(GameConstants::SkinCount) &&
               std::none_of(skinProducts.begin(), skinProducts.end(), [](auto* p) { return p == nullptr; });
      },
      [this] {
        auto* kept = skinProducts.back();
        skinProducts.back() = nullptr;
        return std::function<void()>([this, kept] { skinProducts.back() = kept; });
      });
}

// Callers index both the unlock table and the item list after this check, so the index must lie
// inside both and its item must not be null.
bool SkinStoreHandler::Known(int index) const {
  return index >= 0 && static_cast<size_t>(index) < skinUnlockStatus.size() &&
         static_cast<size_t>(index) < skinProducts.size() && skinProducts[static_cast<size_t>(index)];
}

void SkinStoreHandler::LoadSkins() {
  unlockedSkins = 0;
  selectedSkin = PlayerPrefsManager::GetSelectedSkinIndex();
  skinUnlockStatus = PlayerPrefsManager::GetUnlockedSkins();
  // A shorter stored list is filled up with 0, which is locked; a longer one is cut to the skin
  // count.
  skinUnlockStatus.resize(static_cast<size_t>(GameConstants::SkinCount), 0);
  for (size_t i = 0; i < skinProducts.size(); ++i) {
    const bool owned = i < skinUnlockStatus.size() && skinUnlockStatus[i] == 1;
    if (owned) ++unlockedSkins;
    if (skinProducts[i]) skinProducts[i]->Init(static_cast<int>(i), owned, static_cast<int>(i) == selectedSkin);
  }
  RefreshCount();
}

void SkinStoreHandler::RefreshCount() {
  if (lbl_unlockedSkins)
    lbl_unlockedSkins->SetText(FormatText(skinsUnlockedTemplate, unlockedSkins, GameConstants::SkinCount));
}

void SkinStoreHandler::UnlockSkinByIndex(int index) {
  // Only an entry of 0 is unlocked, so a repeated call neither counts the skin twice nor writes it
  // again.
  if (!Known(index) || skinUnlockStatus[static_cast<size_t>(index)] != 0) return;
  skinProducts[static_cast<size_t>(index)]->Init(index, true, false);
  skinUnlockStatus[static_cast<size_t>(index)] = 1;
  ++unlockedSkins;
  PlayerPrefsManager::UnlockSkinByIndex(index);
  RefreshCount();
}

void SkinStoreHandler::LockSkinByIndex(int index) {
  // Skin 0 can never be locked here, which is why the count below does not fall under 1.
  if (index <= 0 || !Known(index) || skinUnlockStatus[static_cast<size_t>(index)] != 1) return;
  skinProducts[static_cast<size_t>(index)]->Init(index, false, false);
  skinUnlockStatus[static_cast<size_t>(index)] = 0;
  unlockedSkins = std::max(unlockedSkins - 1, 1);
  PlayerPrefsManager::LockSkinByIndex(index);
  RefreshCount();
}

void SkinStoreHandler::LockAllSkins() {
  for (int i = 1; i < GameConstants::SkinCount; ++i) LockSkinByIndex(i);
}

void SkinStoreHandler::OnNewSkinSelected(int newSkinIndex) {
  if (newSkinIndex == selectedSkin) {
    Log::Error("Error selecting skin with index " + std::to_string(newSkinIndex));
    return;
  }
  if (!Known(newSkinIndex)) return;
  // The old item is redrawn while selectedSkin still names it. Going from 2 to 5 calls Init(2,
  // true, false), then Init(5, true, true), and only then stores 5.
  if (Known(selectedSkin)) skinProducts[static_cast<size_t>(selectedSkin)]->Init(selectedSkin, true, false);
  skinProducts[static_cast<size_t>(newSkinIndex)]->Init(newSkinIndex, true, true);
  selectedSkin = newSkinIndex;
  PlayerPrefsManager::SetSelectedSkin(newSkinIndex);
  if (ZunoHandler* zuno = ZunoHandler::Required()) zuno->ChangeSkin(newSkinIndex);
}

void UnlockSkinFromTools(int index) {
  if (SkinStoreHandler* store = SkinStoreHandler::Instance)
    store->UnlockSkinByIndex(index);
  else
    PlayerPrefsManager::UnlockSkinByIndex(index);
}

void LockSkinFromTools(int index) {
  if (SkinStoreHandler* store = SkinStoreHandler::Instance)
    store->LockSkinByIndex(index);
  else if (index > 0)
    PlayerPrefsManager::LockSkinByIndex(index);
}

}  // namespace zuno
