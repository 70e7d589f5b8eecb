#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace zuno {

class Skeleton;

// Builds one combined skin out of a base skin and accessory skins.
class ZunoAccessoryMixer {
 public:
  static ZunoAccessoryMixer& Instance();

  // "skinWithAccessories": the attachments of `selectedSkin`, then of each accessory in order,
  // looked up by name in the skeleton's data (an unknown name adds nothing).
  SkinPtr GetMixedSkinWithAccessories(const Skeleton* skeleton, std::string_view selectedSkin,
                                      const std::vector<std::string>& accessories) const;
};

}  // namespace zuno
