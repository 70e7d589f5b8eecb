/*
 * Passes a sound entry's settings on to SFXHandler and lists the clips that match its type.
 */
#include "game/presentation/SFX.h"

#include "engine/Log.h"

namespace zuno {

void SFX::PlaySFX() {
  if (!sfxToPlay) {
    Log::Info("sfxToplay has not been set");
    return;
  }
  // A null source makes SFXHandler use its default one, so useDefault wins even when the entry has
  // a source of its own.
  SFXHandler::PlaySFX(sfxToPlay.get(), waitToPlay, useDefault || !audioSource ? nullptr : audioSource);
}

void SFX::SFXChange() {
  sfxLabel = std::string(ToString(sfxType)) + "SFX";
  _sfxBase = sfxToPlay;
}

std::vector<SFXClipPtr> SFX::SFXType() const {
  const SFXHandler* handler = SFXHandler::instance();
  if (!handler) return {};
  switch (sfxType) {
    case SFXHandler::SFXType::UI: return handler->uiSFX;
    case SFXHandler::SFXType::Gameplay: return handler->gameplaySFX;
  }
  return {};
}

void SFX::SelectSFX() {}

}  // namespace zuno
