#pragma once
#include <cstdint>

namespace zuno {

// Progress of one challenge, kept as a list in the key-value save file.
struct ChallengeEntry {
  int32_t index = 0;
  bool isUnlocked = false;
  bool isUnlockable = false;
  bool wasCompleted = false;

  bool operator==(const ChallengeEntry&) const = default;

  template <class Archive>
  void serialize(Archive& ar) {
    ar(index, isUnlocked, isUnlockable, wasCompleted);
  }
};

}  // namespace zuno
