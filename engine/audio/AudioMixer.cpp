/*
 * Keeps decibel parameters by name and caches two linear gains worked out from "masterVolume".
 * Exposing or setting a parameter and changing the headroom all end in UpdateGains, so reading a
 * gain costs nothing. SetFloat and SetHeadroom also have AudioDevice re-apply the gains to its
 * voices, but only on the main mixer.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"

namespace zuno {

namespace {
constexpr float kMinDb = -80.f;
constexpr float kMaxDb = 20.f;
}  // namespace

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)), master_(*this, "Master") {}

AudioMixer& AudioMixer::Main() {
  static AudioMixer* mixer = [] {
    // Never destroyed: sources may still ask for the gain while statics go away at exit.
    auto* m = new AudioMixer("Main");
    // SetFloat would not do here: it refuses names not yet exposed.
    m->ExposeParameter(kMasterVolume, 0.f);
    return m;
  }();
  return *mixer;
}

void AudioMixer::ExposeParameter(std::string name, float decibels) {
  parameters_[std::move(name)] = std::clamp(decibels, kMinDb, kMaxDb);
  UpdateGains();
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  const auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  value = it->second;
  return true;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  const auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  // std::clamp lets NaN through, and both gains would become NaN.
  if (std::isnan(value)) return false;
  it->second = std::clamp(value, kMinDb, kMaxDb);
  UpdateGains();
  if (this == &Main() && name == kMasterVolume) AudioDevice::RefreshVolumes();
  return true;
}

void AudioMixer::SetHeadroom(std::optional<float> unityDb) {
  headroom_ = unityDb;
  UpdateGains();
  if (this == &Main()) AudioDevice::RefreshVolumes();
}

void AudioMixer::UpdateGains() {
  float db = 0.f;
  if (!GetFloat(kMasterVolume, db)) {
    masterGain_ = voiceGain_ = 1.f;
    return;
  }
  masterGain_ = DecibelsToGain(db);
  // With headroom -6, a setting of -12 gives -6 dB, about 0.5, and 0 gives 1. The floor is tested
  // on db itself, since -80 would come out as -74, not silence.
  if (!headroom_)
    voiceGain_ = masterGain_;
  else
    voiceGain_ = db <= kMinDb ? 0.f : DecibelsToGain(std::min(db, *headroom_) - *headroom_);
}

float AudioMixer::DecibelsToGain(float decibels) {
  if (decibels <= kMinDb) return 0.f;
  return std::pow(10.f, decibels / 20.f);
}

}  // namespace zuno
