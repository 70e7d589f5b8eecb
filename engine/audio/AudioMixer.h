#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zuno {

class AudioMixer;

// A named output group of a mixer; sources and scene fields refer to the mixer through it.
class AudioMixerGroup {
 public:
  AudioMixerGroup(AudioMixer& mixer, std::string name) : audioMixer_(&mixer), name_(std::move(name)) {}
  AudioMixer* audioMixer() const { return audioMixer_; }
  const std::string& name() const { return name_; }

 private:
  AudioMixer* audioMixer_;
  std::string name_;
};

// A mixer with exposed parameters, each a value in decibels addressed by name.
// The main mixer's "masterVolume" scales everything the game plays.
class AudioMixer {
 public:
  static constexpr const char* kMasterVolume = "masterVolume";

  explicit AudioMixer(std::string name);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The mixer all output passes through. It exposes "masterVolume", 0 dB to begin with.
  static AudioMixer& Main();

  const std::string& name() const { return name_; }
  AudioMixerGroup& masterGroup() { return master_; }

  void ExposeParameter(std::string name, float decibels);
  // False (and `value` untouched) when no parameter of that name is exposed.
  bool GetFloat(std::string_view name, float& value) const;
  // False when no parameter of that name is exposed; the value is kept in [-80, 20] dB.
  bool SetFloat(std::string_view name, float value);

  // Linear gain of "masterVolume" (1 when it is not exposed); -80 dB and below is silence.
  float MasterGain() const { return masterGain_; }
  static float DecibelsToGain(float decibels);

  // Headroom: "masterVolume" at `unityDb` plays every voice at its own volume (louder settings
  // are cut back to it), and when the voices together would pass full scale all of them are
  // turned down alike, so the sum never clips. Off (nullopt) to begin with.
  void SetHeadroom(std::optional<float> unityDb);
  const std::optional<float>& headroom() const { return headroom_; }
  // The gain each voice's volume is mixed at before the bus's own turning down. Kept since
  // the last change of "masterVolume" or the headroom: every ball's hit asks for it.
  float VoiceGain() const { return voiceGain_; }

 private:
  void UpdateGains();

  std::string name_;
  AudioMixerGroup master_;
  std::map<std::string, float, std::less<>> parameters_;
  std::optional<float> headroom_;
  float masterGain_ = 1.f, voiceGain_ = 1.f;
};

}  // namespace zuno
