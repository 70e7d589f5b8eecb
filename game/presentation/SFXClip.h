#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"

namespace zuno {

// A clip with its level and pitch and how much each may vary from one play to the next.
struct SFXClip {
  AudioClipPtr clip;
  float volume = 1.f;             // 0 to 1
  float volumeVariation = 0.05f;  // 0 to 0.2
  float pitch = 1.f;              // 0 to 2
  float pitchVariation = 0.05f;   // 0 to 0.2
};

using SFXClipPtr = std::shared_ptr<SFXClip>;

}  // namespace zuno
