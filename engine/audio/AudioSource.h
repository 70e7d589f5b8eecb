#pragma once
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace zuno {

// Plays clips from its object. The source has its own clip, which Play (re)starts, and any number of
// one-shots layered over it. Sounds stop when the object is deactivated or destroyed.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  const AudioClipPtr& clip() const { return clip_; }
  // A new clip stops the one playing.
  void SetClip(AudioClipPtr clip);
  float volume() const { return volume_; }
  // 0..1; applies to what is playing too.
  void SetVolume(float volume);
  float pitch() const { return pitch_; }
  // -3..3; applies to sounds started afterwards.
  void SetPitch(float pitch);
  bool loop = false;
  bool playOnAwake = false;

  // Starts the source's clip from the beginning (restarting it if it plays).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays a clip over whatever the source plays; overlapping one-shots are allowed.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f);
  // True while the clip or any one-shot sounds.
  bool isPlaying() const;
  // Seconds into the source's clip; 0 when it is not playing.
  float time() const;
  // The clips sounding now, the source's own first.
  std::vector<const AudioClip*> PlayingClips() const;
  int oneShotsPlaying() const;
  // Device handles of what sounds now, the source's own clip first.
  std::vector<VoiceId> Voices() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Prune() const;
  AudioClipPtr clip_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  VoiceId voice_ = 0;
  struct OneShot {
    VoiceId id;
    float scale;
  };
  mutable std::vector<OneShot> oneShots_;
};

}  // namespace zuno
