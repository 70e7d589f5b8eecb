#pragma once
#include <string>
#include <vector>

#include "game/presentation/SFXClip.h"
#include "game/presentation/SFXHandler.h"

namespace zuno {

class AudioSource;

// A sound entry other components carry: which clip, how to play it, and on which source.
struct SFX {
  SFXHandler::SFXType sfxType = SFXHandler::SFXType::Gameplay;
  SFXClipPtr sfxToPlay;
  std::string sfxLabel = "SFX";
  bool showSettings = false;
  bool editSetting = false;
  SFXClipPtr _sfxBase;
  bool waitToPlay = true;
  bool useDefault = true;
  AudioSource* audioSource = nullptr;

  void PlaySFX();
  // After the type or clip changed: the label names the type, the base follows the clip.
  void SFXChange();
  // The clips of this entry's type, offered as choices.
  std::vector<SFXClipPtr> SFXType() const;
  void SelectSFX();
};

}  // namespace zuno
