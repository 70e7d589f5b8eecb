#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zuno {

class AudioClip;

// Handle of one playing sound. 0 is no sound; handles are never reused.
using VoiceId = uint64_t;

// The sound output. Two backends share one voice table:
//  - SDL_mixer, when an audio device can be opened: one mixer channel per voice;
//  - silent, when there is no device or it is not wanted (headless runs, tests, CI): nothing is
//    heard, but voices start, report playing and end on game time exactly as long as their clips
//    last (divided by their pitch), so the game behaves the same.
// Until Init is called the silent backend is in use.
class AudioDevice {
 public:
  enum class Backend { Auto, Silent };
  static constexpr int kMaxVoices = 32;

  // Auto opens the default audio device through SDL_mixer and falls back to silent.
  static void Init(Backend backend = Backend::Auto);
  // Stops every voice and closes the device; the silent backend takes over.
  static void Shutdown();
  static bool isSilent();
  static std::string backendName();

  // Starts a voice. Volume 0..1 (scaled by the main mixer's "masterVolume"); pitch scales speed
  // and tone (applied by resampling; its magnitude is kept within [0.05, 3]). With every voice busy
  // the oldest non-looping voice is cut off; if all are looping, the new sound is dropped (0).
  // An empty clip plays nothing (0).
  static VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop);
  // Starts the voices that waited for their clips' samples (the engine calls it every frame).
  static void Update();
  static void Stop(VoiceId id);
  static bool IsPlaying(VoiceId id);
  // Seconds into the clip (wrapping for a loop); 0 once the voice has ended.
  static float Position(VoiceId id);
  static void SetVolume(VoiceId id, float volume);
  // The level the voice is actually mixed at: its volume times the master gain (the gain under
  // the mixer's headroom, turned down with the others when they would clip), at most 1.
  static float OutputVolume(VoiceId id);
  static const AudioClip* ClipOf(VoiceId id);
  // Re-applies the master gain to every voice (the main mixer calls it when "masterVolume" changes).
  static void RefreshVolumes();

  static int activeVoices();
  static long long voicesStarted();
  static long long voicesStolen();
  static long long voicesDropped();
};

}  // namespace zuno
