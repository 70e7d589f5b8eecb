#pragma once
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"

namespace zuno {

class SkinProduct;
class UILabel;

// The skin list: one item per skin, the in-memory unlock table, the selection.
class SkinStoreHandler : public Component, public PlainInstance<SkinStoreHandler>, public Linked {
 public:
  UILabel* lbl_unlockedSkins = nullptr;
  std::vector<SkinProduct*> skinProducts;  // index = skin index
  int selectedSkin = 0;
  int unlockedSkins = 1;
  std::vector<int> skinUnlockStatus;
  std::string skinsUnlockedTemplate = "{0}/{1}";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  void LoadSkins();
  void UnlockSkinByIndex(int index);
  void LockSkinByIndex(int index);
  void LockAllSkins();
  void OnNewSkinSelected(int newSkinIndex);

 private:
  bool Known(int index) const;
  void RefreshCount();
};

// For the developer tools, which outlive the game scene: through the store when the scene has
// one (its items and count follow), else straight to the stored skins.
void UnlockSkinFromTools(int index);
void LockSkinFromTools(int index);

}  // namespace zuno
