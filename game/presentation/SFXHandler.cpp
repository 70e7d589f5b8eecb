/*
 * Plays clips with random variation on a given source or on the scene handler's default one. The
 * static PlaySFX reaches that handler through instance(), which caches what it finds until the
 * handler is destroyed.
 */
#include "game/presentation/SFXHandler.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/audio/AudioSource.h"

namespace zuno {

SFXHandler* SFXHandler::instance() {
  if (!instance_)
    if (Engine* engine = Engine::Current()) instance_ = engine->scenes().FindObjectOfType<SFXHandler>();
  return instance_;
}

void SFXHandler::Awake() { instance_ = this; }

void SFXHandler::OnDestroy() {
  // Another handler may have woken since and taken the slot, so only the current holder clears it.
  if (instance_ == this) instance_ = nullptr;
}

void SFXHandler::PlaySFX(const SFXClip* sfx, bool waitToFinish, AudioSource* audioSource) {
  if (!audioSource) {
    if (SFXHandler* handler = instance()) audioSource = handler->defaultAudioSource;
  }
  if (!audioSource) {
    Log::Error("Default audio source not set in editor.");
    return;
  }
  if (!sfx) return;
  if (audioSource->isPlaying() && waitToFinish) return;
  audioSource->SetClip(sfx->clip);
  // Level and pitch are drawn afresh from the clip's own values, so variations do not add up:
  // pitch 1 with variation 0.05 lands between 0.95 and 1.05.
  audioSource->SetVolume(sfx->volume + Random::Range(-sfx->volumeVariation, sfx->volumeVariation));
  audioSource->SetPitch(sfx->pitch + Random::Range(-sfx->pitchVariation, sfx->pitchVariation));
  audioSource->Play();
}

void SFXHandler::AddAudioSource() {
  defaultAudioSource = GetComponent<AudioSource>();
  if (!defaultAudioSource) defaultAudioSource = &gameObject().AddComponent<AudioSource>();
}

const char* ToString(SFXHandler::SFXType type) {
  switch (type) {
    case SFXHandler::SFXType::UI: return "UI";
    case SFXHandler::SFXType::Gameplay: return "Gameplay";
  }
  return "";
}

}  // namespace zuno
