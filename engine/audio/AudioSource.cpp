/*
 * Plays clips for one scene component through AudioDevice: a main voice in voice_ plus overlapping
 * one-shots. It holds only voice ids, and the device may end a voice on its own, so the one-shot
 * list is pruned before it is reported or added to. Id 0 means no voice, and the device ignores
 * it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace zuno {

AudioSource::~AudioSource() {
  AudioDevice::Stop(voice_);
  for (const OneShot& s : oneShots_) AudioDevice::Stop(s.id);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  // Setting the same clip again leaves it playing.
  if (clip == clip_) return;
  AudioDevice::Stop(voice_);
  voice_ = 0;
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.f, 1.f);
  AudioDevice::SetVolume(voice_, volume_);
  // Each one-shot keeps its own scale, so volume 0.5 with scale 0.8 gives 0.4.
  for (const OneShot& s : oneShots_) AudioDevice::SetVolume(s.id, volume_ * s.scale);
}

// Applies from the next Play or PlayOneShot; voices already started keep their pitch.
void AudioSource::SetPitch(float pitch) { pitch_ = std::clamp(pitch, -3.f, 3.f); }

void AudioSource::Play() {
  AudioDevice::Stop(voice_);
  voice_ = 0;
  // An inactive source stays silent, as it would in the scene.
  if (!clip_ || !isActiveAndEnabled()) return;
  voice_ = AudioDevice::Play(clip_, volume_, pitch_, loop);
}

void AudioSource::Stop() {
  AudioDevice::Stop(voice_);
  voice_ = 0;
  for (const OneShot& s : oneShots_) AudioDevice::Stop(s.id);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  Prune();
  // Room for every voice the device can play at once, so play never grows it.
  if (oneShots_.capacity() == 0) oneShots_.reserve(AudioDevice::kMaxVoices);
  const float scale = std::max(0.f, volumeScale);
  // An id of 0 means nothing was started, so it is not recorded.
  if (const VoiceId id = AudioDevice::Play(clip, volume_ * scale, pitch_, false)) oneShots_.push_back({id, scale});
}

// Const because the queries below call it. Asking IsPlaying also makes the device free the slot of
// an ended voice.
void AudioSource::Prune() const {
  std::erase_if(oneShots_, [](const OneShot& s) { return !AudioDevice::IsPlaying(s.id); });
}

bool AudioSource::isPlaying() const {
  if (AudioDevice::IsPlaying(voice_)) return true;
  Prune();
  return !oneShots_.empty();
}

float AudioSource::time() const { return AudioDevice::Position(voice_); }

// The pointers are borrowed: the list does not keep the clips alive.
std::vector<const AudioClip*> AudioSource::PlayingClips() const {
  std::vector<const AudioClip*> out;
  if (const AudioClip* c = AudioDevice::ClipOf(voice_)) out.push_back(c);
  Prune();
  for (const OneShot& s : oneShots_)
    if (const AudioClip* c = AudioDevice::ClipOf(s.id)) out.push_back(c);
  return out;
}

std::vector<VoiceId> AudioSource::Voices() const {
  std::vector<VoiceId> out;
  if (AudioDevice::IsPlaying(voice_)) out.push_back(voice_);
  Prune();
  for (const OneShot& s : oneShots_) out.push_back(s.id);
  return out;
}

int AudioSource::oneShotsPlaying() const {
  Prune();
  return static_cast<int>(oneShots_.size());
}

// Runs on each enabling, and since OnDisable stopped everything, the clip starts from its
// beginning.
void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace zuno
