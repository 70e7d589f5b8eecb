/*
 * Shows one store item in its locked, unlocked or selected look and asks the store to select its
 * skin. The store pushes the item's state in through Init; GUI_ActivateSkin sends skinIndex the
 * other way, and the store answers by calling Init again on the items concerned. Between OnEnable
 * and OnDisable the item also follows language changes.
 */
#include "game/mascot/SkinProduct.h"

#include <vector>

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/mascot/SpineHandler.h"

namespace zuno {
namespace {
// Without a localization manager the labels get empty text.
std::string Text(const char* key) {
  return LocalizationManager::Instance ? LocalizationManager::Instance->GetText(key) : std::string();
}
}  // namespace

void SkinProduct::OnEnable() {
  // The language may have changed while the store was closed.
  OnLanguageChanged();
  if (LocalizationManager::Instance)
    languageToken_ = LocalizationManager::Instance->onLanguageChanged.Subscribe([this] { OnLanguageChanged(); });
}

void SkinProduct::OnDisable() {
  if (LocalizationManager::Instance && languageToken_)
    LocalizationManager::Instance->onLanguageChanged.Unsubscribe(languageToken_);
  // Zero means no subscription, so a second disable does not unsubscribe the same token again.
  languageToken_ = 0;
}

void SkinProduct::Init(int index, bool isUnlocked, bool isSelected) {
  skinIndex = index;
  unlockedShown_ = isUnlocked;
  selectedShown_ = isSelected;
  if (img_locked) img_locked->gameObject().SetActive(!isUnlocked);
  if (img_lockedHint) img_lockedHint->gameObject().SetActive(!isUnlocked);
  if (spineHandler) {
    if (isUnlocked) {
      const std::vector<std::string> accessories{accessory};
      spineHandler->EnableSkin(unlockedSkin, accessory.empty() ? nullptr : &accessories);
    } else {
      spineHandler->EnableSkin(lockedSkin, nullptr);
    }
  }
  if (selectButtonGO) selectButtonGO->SetActive(isUnlocked);
  if (isSelected) {
    if (img_button) img_button->SetSprite(spr_selected);
    if (lbl_select) lbl_select->gameObject().SetActive(false);
    if (lbl_selected) {
      lbl_selected->gameObject().SetActive(true);
      lbl_selected->SetText(Text(LocalizationManager::SKINS_SELECTED));
    }
  } else {
    if (img_button) img_button->SetSprite(spr_select);
    if (lbl_selected) lbl_selected->gameObject().SetActive(false);
    if (lbl_select) {
      lbl_select->gameObject().SetActive(true);
      lbl_select->SetText(Text(LocalizationManager::SKINS_SELECT));
    }
  }
  // The selected item cannot be pressed again: the store logs an error when asked to select the
  // skin that is already selected.
  if (selectButton) selectButton->SetInteractable(!isSelected);
}

void SkinProduct::GUI_ActivateSkin() {
  if (SkinStoreHandler* store = SkinStoreHandler::Required()) store->OnNewSkinSelected(skinIndex);
}

void SkinProduct::OnLanguageChanged() {
  // Both texts are renewed, whichever label is hidden; visibility stays as Init left it.
  if (lbl_select) lbl_select->SetText(Text(LocalizationManager::SKINS_SELECT));
  if (lbl_selected) lbl_selected->SetText(Text(LocalizationManager::SKINS_SELECTED));
}

}  // namespace zuno
