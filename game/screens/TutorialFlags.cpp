/*
 * Keeps each tutorial's seen-flag as a boolean under its own key; a missing key or an empty load
 * result counts as not seen.
 */
#include "game/screens/TutorialFlags.h"

#include <string>

#include "game/save/DataSerializer.h"

namespace zuno::TutorialFlags {

bool HasSeenTutorial(std::string_view tutorialKey) {
  const std::string key(tutorialKey);
  if (!DataSerializer::HasKey(key)) return false;
  return DataSerializer::Load<bool>(key).value_or(false);
}

void SetSeen(std::string_view tutorialKey) { DataSerializer::Save(std::string(tutorialKey), true); }

}  // namespace zuno::TutorialFlags
