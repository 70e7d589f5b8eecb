#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "game/presentation/SFXClip.h"

namespace zuno {

class AudioSource;

// A small sound kit: plays SFXClips with a little random variation of level and pitch.
class SFXHandler : public Component {
 public:
  enum class SFXType { UI = 0, Gameplay = 1 };

  // Set by the scene.
  AudioSource* defaultAudioSource = nullptr;
  std::vector<SFXClipPtr> uiSFX;
  std::vector<SFXClipPtr> gameplaySFX;

  // The handler of the scene: the one that woke, else the first one found in the loaded scenes.
  static SFXHandler* instance();

  void Awake() override;
  void OnDestroy() override;

  // Plays on `audioSource`, or on the handler's default source when none is given. With
  // `waitToFinish`, a source that is still playing is left alone.
  static void PlaySFX(const SFXClip* sfx, bool waitToFinish, AudioSource* audioSource = nullptr);
  // The default source becomes the handler's own, added if the object has none.
  void AddAudioSource();

 private:
  static inline SFXHandler* instance_ = nullptr;
};

const char* ToString(SFXHandler::SFXType type);

}  // namespace zuno
