#pragma once
#include <cstddef>
#include <vector>

#include "engine/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"

namespace zuno {

class AudioMixerGroup;
class AudioSource;

// Clips waiting their turn, oldest first. Its memory stays once grown: a queue refilled every
// few frames in play takes none (a deque gives its blocks back and asks again as it moves).
class ClipQueue {
 public:
  bool empty() const { return head_ == clips_.size(); }
  void push_back(const AudioClipPtr& clip) { clips_.push_back(clip); }
  // The oldest clip, taken out of the queue. Not to be called on an empty queue.
  AudioClipPtr TakeFront() {
    AudioClipPtr clip = std::move(clips_[head_++]);
    if (head_ == clips_.size()) clear();
    return clip;
  }
  void clear() {
    clips_.clear();
    head_ = 0;
  }

 private:
  std::vector<AudioClipPtr> clips_;
  size_t head_ = 0;
};

// The game's sound desk: background music, the sound effects, and the audio switch.
// Announcing sounds wait in a queue that releases one clip per frame; quick gameplay sounds
// play at once but give way while the queue is busy. Everything follows the stored audio
// preference within a frame.
class SFX_Handler : public Component, public PlainInstance<SFX_Handler>, public Linked {
 public:
  static constexpr float kVolumeOn = 10.f;
  static constexpr float kVolumeOff = -80.f;

  // Set by the scene.
  AudioMixerGroup* masterGroup = nullptr;  // its mixer exposes "masterVolume"
  AudioSource* audioSource = nullptr;
  AudioSource* musicSource = nullptr;
  AudioClipPtr SFX_ShootBubble;
  AudioClipPtr SFX_Collision;
  AudioClipPtr SFX_ChallengeWin;
  AudioClipPtr SFX_LevelFailed;
  AudioClipPtr SFX_Checkpoint;
  AudioClipPtr SFX_Mine;
  AudioClipPtr SFX_Cheer;
  AudioClipPtr SFX_Laser;
  AudioClipPtr SFX_Bounce;
  AudioClipPtr SFX_Split;
  AudioClipPtr SFX_Spring;
  AudioClipPtr SFX_StarPicked;
  AudioClipPtr SFX_StarBonus;
  AudioClipPtr SFX_Click;  // any button pressed
  AudioClipPtr SFX_Streak;   // a brick more in a streak, on `streakSource`
  AudioClipPtr SFX_NewBest;  // a new best level in a run
  AudioClipPtr SFX_Capsule;  // the capsule opening
  // Plays the streak at its own pitch, so the other effects keep theirs.
  AudioSource* streakSource = nullptr;

  // A semitone higher at each step of a streak, up to an octave.
  static constexpr int kStreakTopStep = 12;
  static float StreakPitch(int step);

  // Waiting effects, oldest first.
  ClipQueue AudioClipQueue;

  void DeclareLinks(Links& links) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // Only read the preference: these two sounds are held but not played.
  void PlayShootBubbleSFX();
  void PlayCollisionSFX();
  // Queued, after emptying the queue.
  void PlayChallengeWinSFX();
  void PlayChallengeFailedSFX();
  // Queued.
  void PlayCheckpointSFX();
  void PlayCheerSFX();
  void PlayMineSFX();
  void PlayStarPicked();
  void PlayStarBonus();
  // At once, as one-shots, unless the queue is busy.
  void PlayLaserSFX();
  void PlayBounceSFX();
  void PlaySplitSFX();
  // At once as the effect source's own clip, so a new spring restarts it.
  void PlaySpringSFX();
  // At once, whatever waits in the queue: the press of any button.
  void PlayClickSFX();
  // At once unless the queue is busy, `step` semitones above the clip (0 to kStreakTopStep).
  void PlayStreakSFX(int step);
  // Queued.
  void PlayNewBestSFX();
  void PlayCapsuleSFX();

  bool IsAudioEnabled() const;
  // Flips the stored preference and the mixer's "masterVolume" (logged before and after).
  void ToggleAudio();

 private:
  void Enqueue(const AudioClipPtr& clip);
  void PlayNow(const AudioClipPtr& clip);
  void SetMasterVolume(float decibels);
};

}  // namespace zuno
