/*
 * Looks up a base skin and its accessories by name and merges those it finds into a Skin created
 * anew on each call.
 */
#include "game/mascot/ZunoAccessoryMixer.h"

#include <memory>

#include "engine/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace zuno {

ZunoAccessoryMixer& ZunoAccessoryMixer::Instance() {
  static ZunoAccessoryMixer zunoAccessoryMixerInstance;
  return zunoAccessoryMixerInstance;
}

SkinPtr ZunoAccessoryMixer::GetMixedSkinWithAccessories(const Skeleton* skeleton, std::string_view selectedSkin,
                                                        const std::vector<std::string>& accessories) const {
  auto mixed = std::make_shared<Skin>("skinWithAccessories");
  // Failure never shows up as a null result: a missing skeleton or empty name is logged and gives
  // back an empty skin. An unknown name further down is logged too, but the remaining skins are
  // still merged.
  if (!skeleton || selectedSkin.empty()) {
    Log::Error("skeleton or selectedSkin are not set");
    return mixed;
  }
  const SkeletonData& data = skeleton->data();
  if (SkinPtr s = data.FindSkin(selectedSkin))
    mixed->AddSkin(*s);
  else
    Log::Error("Skeleton " + data.name() + ": unknown skin '" + std::string(selectedSkin) + "'");
  for (const std::string& name : accessories) {
    if (SkinPtr s = data.FindSkin(name))
      mixed->AddSkin(*s);
    else
      Log::Error("Skeleton " + data.name() + ": unknown skin '" + name + "'");
  }
  return mixed;
}

}  // namespace zuno
