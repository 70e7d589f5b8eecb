/*
 * Plays effects on one source, streaks on a second and music on a third, all ruled by the stored
 * audio preference. Announcing sounds go into a queue that Update empties one clip a frame; quick
 * sounds play directly, and apart from the button click they are dropped while that queue holds
 * anything. Update also keeps the music in step with the preference, so switching audio needs no
 * call to the music source. Start needs the links set, because it may start the music straight
 * away.
 */
#include "game/presentation/SFX_Handler.h"

#include <algorithm>
#include <cmath>

#include <spdlog/fmt/fmt.h>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/UIButton.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {

void SFX_Handler::Awake() { RegisterInstance(this); }

void SFX_Handler::OnDestroy() {
  // The main mixer is shared and outlives this component, so the headroom set in Start is taken
  // off again.
  AudioMixer::Main().SetHeadroom(std::nullopt);
  UnregisterInstance(this);
}

void SFX_Handler::DeclareLinks(Links& links) {
  links.Reference("SFX_Handler.masterGroup", masterGroup);
  links.Reference("SFX_Handler.audioSource", audioSource);
  links.Reference("SFX_Handler.musicSource", musicSource);
  links.Reference("SFX_Handler.streakSource", streakSource);
  links.Reference("SFX_Handler.SFX_ShootBubble", SFX_ShootBubble);
  links.Reference("SFX_Handler.SFX_Collision", SFX_Collision);
  links.Reference("SFX_Handler.SFX_ChallengeWin", SFX_ChallengeWin);
  links.Reference("SFX_Handler.SFX_LevelFailed", SFX_LevelFailed);
  links.Reference("SFX_Handler.SFX_Checkpoint", SFX_Checkpoint);
  links.Reference("SFX_Handler.SFX_Mine", SFX_Mine);
  links.Reference("SFX_Handler.SFX_Cheer", SFX_Cheer);
  links.Reference("SFX_Handler.SFX_Laser", SFX_Laser);
  links.Reference("SFX_Handler.SFX_Bounce", SFX_Bounce);
  links.Reference("SFX_Handler.SFX_Split", SFX_Split);
  links.Reference("SFX_Handler.SFX_Spring", SFX_Spring);
  links.Reference("SFX_Handler.SFX_StarPicked", SFX_StarPicked);
  links.Reference("SFX_Handler.SFX_StarBonus", SFX_StarBonus);
  links.Reference("SFX_Handler.SFX_Click", SFX_Click);
  links.Reference("SFX_Handler.SFX_Streak", SFX_Streak);
  links.Reference("SFX_Handler.SFX_NewBest", SFX_NewBest);
  links.Reference("SFX_Handler.SFX_Capsule", SFX_Capsule);
}

void SFX_Handler::Start() {
  ResolveLinks();
  // "On" is the loudest the mix gets: voices keep their own balance (music under the effects)
  // and a volley of hits is turned down together instead of clipping.
  AudioMixer::Main().SetHeadroom(kVolumeOn);
  SetMasterVolume(IsAudioEnabled() ? kVolumeOn : kVolumeOff);
  AudioClipQueue.clear();
  if (IsAudioEnabled()) musicSource->Play();
}

void SFX_Handler::OnEnable() {
  // Subscribed on each enable, since WhileEnabled holds the subscription only until the component
  // is disabled.
  WhileEnabled(UIButton::onAnyPressed().Listen([this] { PlayClickSFX(); }));
}

void SFX_Handler::Update() {
  if (IsAudioEnabled()) {
    // Restarts the music whenever it has ended, and after audio is switched back on.
    if (!musicSource->isPlaying()) musicSource->Play();
    // TakeFront must not meet an empty queue, hence the check. The queue waits for frames, not for
    // a clip to end: three clips queued together start on three successive frames.
    if (!AudioClipQueue.empty()) audioSource->PlayOneShot(AudioClipQueue.TakeFront());
  } else {
    // Dropped rather than held, so that old announcements do not sound when audio comes back on.
    AudioClipQueue.clear();
    if (musicSource->isPlaying()) musicSource->Stop();
  }
}

bool SFX_Handler::IsAudioEnabled() const { return PlayerPrefsManager::IsAudioEnabled(); }

void SFX_Handler::Enqueue(const AudioClipPtr& clip) {
  if (IsAudioEnabled()) AudioClipQueue.push_back(clip);
}

void SFX_Handler::PlayNow(const AudioClipPtr& clip) {
  // A quick sound that finds the queue busy is lost, not delayed; played late it would no longer
  // match what happened.
  if (IsAudioEnabled() && AudioClipQueue.empty()) audioSource->PlayOneShot(clip);
}

void SFX_Handler::PlayShootBubbleSFX() { (void)IsAudioEnabled(); }
void SFX_Handler::PlayCollisionSFX() { (void)IsAudioEnabled(); }

void SFX_Handler::PlayChallengeWinSFX() {
  // Whatever still waits is thrown away, so the result of the challenge is the next clip Update
  // releases.
  AudioClipQueue.clear();
  Enqueue(SFX_ChallengeWin);
}

void SFX_Handler::PlayChallengeFailedSFX() {
  AudioClipQueue.clear();
  Enqueue(SFX_LevelFailed);
}

void SFX_Handler::PlayCheckpointSFX() { Enqueue(SFX_Checkpoint); }
void SFX_Handler::PlayCheerSFX() { Enqueue(SFX_Cheer); }
void SFX_Handler::PlayMineSFX() { Enqueue(SFX_Mine); }
void SFX_Handler::PlayStarPicked() { Enqueue(SFX_StarPicked); }
void SFX_Handler::PlayStarBonus() { Enqueue(SFX_StarBonus); }

void SFX_Handler::PlayLaserSFX() { PlayNow(SFX_Laser); }
void SFX_Handler::PlayBounceSFX() { PlayNow(SFX_Bounce); }
void SFX_Handler::PlaySplitSFX() { PlayNow(SFX_Split); }

void SFX_Handler::PlaySpringSFX() {
  if (!IsAudioEnabled() || !AudioClipQueue.empty()) return;
  audioSource->SetClip(SFX_Spring);
  audioSource->Play();
}

void SFX_Handler::PlayClickSFX() {
  if (IsAudioEnabled()) audioSource->PlayOneShot(SFX_Click);
}

float SFX_Handler::StreakPitch(int step) {
  // Each semitone multiplies the pitch by the twelfth root of two: step 0 gives 1, step 7 about
  // 1.5, and step 12 or more gives 2. Negative steps count as 0.
  return std::pow(2.f, static_cast<float>(std::clamp(step, 0, kStreakTopStep)) / 12.f);
}

void SFX_Handler::PlayStreakSFX(int step) {
  if (!IsAudioEnabled() || !AudioClipQueue.empty()) return;
  streakSource->SetPitch(StreakPitch(step));
  streakSource->PlayOneShot(SFX_Streak);
}

void SFX_Handler::PlayNewBestSFX() { Enqueue(SFX_NewBest); }
void SFX_Handler::PlayCapsuleSFX() { Enqueue(SFX_Capsule); }

void SFX_Handler::SetMasterVolume(float decibels) {
  // Without a group or its mixer the level is left alone, and only the preference silences the
  // desk.
  if (masterGroup && masterGroup->audioMixer())
    masterGroup->audioMixer()->SetFloat(AudioMixer::kMasterVolume, decibels);
}

// Changes the preference and the master level only. The next Update sees the new preference and
// stops or restarts the music.
void SFX_Handler::ToggleAudio() {
  PlayerPrefsManager::ToggleAudio();
  float current = 0.f;
  // A desk without its mixer group reads 0 dB and sets nothing.
  if (!masterGroup || !masterGroup->audioMixer() ||
      !masterGroup->audioMixer()->GetFloat(AudioMixer::kMasterVolume, current))
    current = 0.f;
  Log::Info(fmt::format("Volume {}", current));
  // The limit of -10 lies between the two levels in use: 10 counts as on and goes to -80, and -80
  // goes back to 10.
  const float next = current > -10.f ? kVolumeOff : kVolumeOn;
  SetMasterVolume(next);
  Log::Info(fmt::format("Volume 2 {}", next));
}

}  // namespace zuno
