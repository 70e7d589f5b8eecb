#pragma once
#include <string_view>

#include "game/save/StoredKeys.h"

namespace zuno {

// The seen-flags of the guided tutorials, booleans in the key-value save file. The tutorials
// themselves are not part of the game yet; the screens read the two flags that gate features.
namespace TutorialFlags {

inline constexpr std::string_view FirstLaunchKey = keys::FirstLaunch.name;
inline constexpr std::string_view FirstSkinKey = keys::FirstGachapon.name;

// True only if the save file holds the key and its stored boolean is true.
bool HasSeenTutorial(std::string_view tutorialKey);
void SetSeen(std::string_view tutorialKey);

}  // namespace TutorialFlags
}  // namespace zuno
