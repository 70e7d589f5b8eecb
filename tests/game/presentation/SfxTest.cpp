/*
 * Tests the game's sound in three parts: the SFX_Handler desk that queues and plays the game's
 * effects and music, the SFXHandler kit with its SFX entries, and the SoundBank clips. The desk
 * and kit tests build their objects in a scene, call a play method, run frames and then read back
 * what the sources hold or play. The desk's queue, its music and its audio switch move on in
 * frames, so most checks depend on how many frames ran before them. The audio preference and the
 * main mixer are shared state that the desk tests set and read.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIView.h"
#include "game/presentation/SFX.h"
#include "game/presentation/SFXClip.h"
#include "game/presentation/SFXHandler.h"
#include "game/presentation/SFX_Handler.h"
#include "game/presentation/SoundBank.h"
#include "game/save/PlayerPrefsManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

// Makes a mono clip of constant 0.1 samples, which is enough where just the name and length
// matter. At 1000 samples a second, 0.05 s becomes 50 samples.
AudioClipPtr Clip(const std::string& name, float seconds = 1.f) {
  constexpr int kRate = 1000;
  return std::make_shared<AudioClip>(name, std::vector<float>(static_cast<size_t>(seconds * kRate), 0.1f), kRate, 1);
}

// Silent audio, a fresh preference store, and the main mixer back at 0 dB.
class AudioGameTest : public EngineTest {
 protected:
  // The store lives in a folder owned by the fixture, and gtest builds a new fixture for each
  // test, so a toggle made in one test is not read by the next.
  RuntimeOptions Options() override {
    RuntimeOptions o;
    o.persistentDataPath = dir_.path();
    return o;
  }
  TempFolder dir_{"zuno-sfx"};
  // The preference is changed through a toggle, so the current value is compared first; toggling
  // blindly would turn sound off when it was already on.
  static void SetAudio(bool on) {
    if (PlayerPrefsManager::IsAudioEnabled() != on) PlayerPrefsManager::ToggleAudio();
  }
  // If GetFloat writes nothing, 999 comes back, which matches none of the levels the tests expect.
  // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value.
  static float MasterVolume() {
    float v = 999.f;
    EXPECT_TRUE(AudioMixer::Main().GetFloat("masterVolume", v));
    return v;
  }
};

// Holds a desk with three sources on one object: effects, music and streak. The scene owns them
// all, so these pointers are stale once a test destroys the object, until Build sets them again.
class SoundDesk : public AudioGameTest {
 protected:
  // The sound desk as the scene wires it; Start runs in the first frame.
  void Build(bool audioOn = true, float musicSeconds = 5.f) {
    // Set before the object is activated, because the desk takes its starting volume and music
    // from the preference.
    SetAudio(audioOn);
    // Created inactive so that the sources, mixer group and clips are in place before the desk
    // wakes; SetActive comes after the last of them.
    GameObject& o = scene().CreateInactiveObject("SFX");
    fx = &o.AddComponent<AudioSource>();
    music = &o.AddComponent<AudioSource>();
    streak = &o.AddComponent<AudioSource>();
    desk = &o.AddComponent<SFX_Handler>();
    desk->streakSource = streak;
    desk->masterGroup = &AudioMixer::Main().masterGroup();
    desk->audioSource = fx;
    desk->musicSource = music;
    music->SetClip(Clip("music", musicSeconds));
    desk->SFX_ShootBubble = Clip("shoot");
    desk->SFX_Collision = Clip("collision");
    desk->SFX_ChallengeWin = Clip("win");
    desk->SFX_LevelFailed = Clip("fail");
    desk->SFX_Checkpoint = Clip("checkpoint");
    desk->SFX_Mine = Clip("mine");
    desk->SFX_Cheer = Clip("cheer");
    desk->SFX_Laser = Clip("laser");
    desk->SFX_Bounce = Clip("bounce");
    desk->SFX_Split = Clip("split");
    desk->SFX_Spring = Clip("spring");
    desk->SFX_StarPicked = Clip("star");
    desk->SFX_StarBonus = Clip("starBonus");
    // The click lasts 0.05 s, longer than the two frames (about 0.033 s) between the press and the
    // last count in the click test, so the first click is still there to be counted.
    desk->SFX_Click = Clip("click", 0.05f);
    desk->SFX_Streak = Clip("streak");
    desk->SFX_NewBest = Clip("newBest");
    desk->SFX_Capsule = Clip("capsule");
    o.SetActive(true);
    Frames(1);
  }
  // Names of what the effect source plays, its own clip first.
  std::vector<std::string> Playing() const {
    std::vector<std::string> names;
    for (const AudioClip* c : fx->PlayingClips()) names.push_back(c->name());
    return names;
  }
  using Names = std::vector<std::string>;
  // The source's own clip is listed first and one-shots after it, so the order depends on how a
  // sound was played. Sorting lets one expectation serve both kinds.
  static Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  SFX_Handler* desk = nullptr;
  AudioSource* fx = nullptr;
  AudioSource* music = nullptr;
  AudioSource* streak = nullptr;
};

// Sound on gives a master volume of 10 dB and running music; sound off gives -80 dB and no music.
// Both desks are built in one test, so the second must register after the first has gone.
TEST_F(SoundDesk, RegistersWhenItWakesAndStartsFromThePreference) {
  Build(true);
  EXPECT_EQ(SFX_Handler::Instance, desk);
  EXPECT_EQ(MasterVolume(), 10.f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(desk->IsAudioEnabled());

  GameObject::Destroy(&desk->gameObject());
  Frames(1);
  EXPECT_EQ(SFX_Handler::Instance, nullptr) << "a destroyed desk leaves no dangling instance";

  Build(false);
  EXPECT_EQ(SFX_Handler::Instance, desk);
  EXPECT_EQ(MasterVolume(), -80.f);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(desk->IsAudioEnabled());
}

TEST_F(SoundDesk, APressedButtonClicksAtOnceWhileSoundIsOnAndNeverWhileOff) {
  Screen::SetSize(540, 1170);
  GameObject& ui = scene().CreateObject("UI");
  ui.AddComponent<UICanvas>();
  UIFlow& flow = ui.AddComponent<UIFlow>();
  GameObject& hud = scene().CreateObject("Hud", &ui);
  hud.AddComponent<RectTransform>().Stretch();
  flow.AddView(hud.AddComponent<UIView>("Hud"));
  flow.SetStartView("Hud");
  GameObject& b = scene().CreateObject("btn_pause", &hud);
  b.AddComponent<RectTransform>().Place({0.f, 0.f}, {100.f, 100.f}, {200.f, 100.f}, {0.f, 0.f});
  b.AddComponent<UIImage>();
  b.AddComponent<UIButton>("btn_pause");
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "sound on" : "sound off");
    Build(on);
    desk->PlayCheckpointSFX();  // a busy queue does not hold a click back
    Input::PointerDown({200.f, 150.f});
    Frames(1);
    // Counts clicks by name instead of comparing the whole list, because the queued checkpoint
    // sound also starts during these frames.
    const auto clicks = [this] {
      const Names now = Playing();
      return std::count(now.begin(), now.end(), "click");
    };
    EXPECT_EQ(clicks(), on ? 1 : 0) << "on the press, before the release";
    Input::PointerUp({200.f, 150.f});
    Frames(1);
    EXPECT_EQ(clicks(), on ? 1 : 0) << "one click a press";
    // No frame runs between this press and the count, so the click has to start inside the call.
    // With sound on, the click from the pointer is still playing and the two are counted together.
    EXPECT_TRUE(flow.PressButton("btn_pause"));
    EXPECT_EQ(clicks(), on ? 2 : 0) << "a press by id too";
    // The next desk is the only one that hears the presses: this one's listening ends with it.
    GameObject::Destroy(&desk->gameObject());
    Frames(1);
  }
}

// The clips last 1 s and the whole test runs six frames, about 0.1 s. Nothing ends on the way, so
// the list of playing names also records the order in which they started.
TEST_F(SoundDesk, QueuedSoundsStartOnePerFrameInOrder) {
  Build();
  desk->PlayCheckpointSFX();
  desk->PlayCheerSFX();
  desk->PlayMineSFX();
  desk->PlayStarPicked();
  desk->PlayStarBonus();
  EXPECT_TRUE(Playing().empty()) << "queued sounds wait for the frame";
  Frames(1);
  EXPECT_EQ(Playing(), (Names{"checkpoint"}));
  Frames(1);
  EXPECT_EQ(Playing(), (Names{"checkpoint", "cheer"}));
  Frames(3);
  EXPECT_EQ(Playing(), (Names{"checkpoint", "cheer", "mine", "star", "starBonus"}));
  EXPECT_TRUE(desk->AudioClipQueue.empty());

  // The two held sounds play nothing.
  desk->PlayShootBubbleSFX();
  desk->PlayCollisionSFX();
  // Gives a sound that was queued after all the frame it needs to start; it would then show as a
  // sixth name.
  Frames(1);
  EXPECT_EQ(Playing().size(), 5u);
}

TEST_F(SoundDesk, AtOnceSoundsPlayImmediatelyButGiveWayToABusyQueue) {
  struct Case {
    const char* name;
    // std::function accepts a pointer to a member function and takes the object as its first
    // argument, so c.play(*desk) calls that method on the desk.
    std::function<void(SFX_Handler&)> play;
  };
  const Case cases[] = {{"laser", &SFX_Handler::PlayLaserSFX},
                        {"bounce", &SFX_Handler::PlayBounceSFX},
                        {"split", &SFX_Handler::PlaySplitSFX},
                        {"spring", &SFX_Handler::PlaySpringSFX}};
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A clip of the row before lasts 1 s and would still be listed, so the source is silenced
    // first.
    fx->Stop();
    desk->PlayStarPicked();
    c.play(*desk);
    EXPECT_TRUE(Playing().empty()) << "dropped while the star waits in the queue";
    // This frame takes the star out of the queue, which leaves it empty for the second call of the
    // same sound below.
    Frames(1);
    EXPECT_EQ(Playing(), (Names{"star"}));
    c.play(*desk);
    EXPECT_EQ(Sorted(Playing()), Sorted({c.name, "star"})) << "with the queue empty it plays at once";
    Frames(1);
    EXPECT_EQ(Sorted(Playing()), Sorted({c.name, "star"})) << "and is not played again";
  }
  // Spring sounds as the effect source's clip; the other three are one-shots that overlap.
  // The loop above ended on spring, so it is the source's own (first) clip.
  EXPECT_EQ(fx->clip(), desk->SFX_Spring);
  fx->Stop();
  desk->PlayLaserSFX();
  desk->PlayLaserSFX();
  EXPECT_EQ(Playing(), (Names{"laser", "laser"}));
  desk->PlaySpringSFX();
  // Half a second in, the spring's position is near 0.5, so a time under 0.01 afterwards can come
  // only from a restart. The 1 s lasers still have about half their length left.
  Seconds(0.5f);
  desk->PlaySpringSFX();
  // Spring is listed first although it started last, because it is the source's own clip and the
  // lasers are one-shots.
  EXPECT_EQ(Playing(), (Names{"spring", "laser", "laser"})) << "a second spring restarts the first";
  EXPECT_LT(fx->time(), 0.01f);
}

// Failure and win are tried on the same desk, each against three sounds already waiting in the
// queue.
TEST_F(SoundDesk, WinAndFailureEmptyTheQueueFirst) {
  struct Case {
    const char* name;
    std::function<void(SFX_Handler&)> play;
  };
  const Case cases[] = {{"fail", &SFX_Handler::PlayChallengeFailedSFX}, {"win", &SFX_Handler::PlayChallengeWinSFX}};
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx->Stop();
    desk->PlayCheckpointSFX();
    desk->PlayCheerSFX();
    desk->PlayStarBonus();
    c.play(*desk);
    // The queue starts one sound a frame, so four frames would be enough for the three waiting
    // sounds and the final one. If any had stayed in the queue, it would be in the list by now.
    Frames(4);
    EXPECT_EQ(Playing(), (Names{c.name})) << "only the final sound plays";
  }
  // With audio off, the queue is still emptied and nothing is queued.
  SetAudio(false);
  // Pushed in directly, so the queue holds a clip whatever the desk does with play calls while
  // audio is off.
  desk->AudioClipQueue.push_back(Clip("left over"));
  desk->PlayChallengeFailedSFX();
  // An empty queue shows two things here: the old clip was removed, and the failure sound was not
  // added in its place.
  EXPECT_TRUE(desk->AudioClipQueue.empty());
}

TEST_F(SoundDesk, SwitchingOffEmptiesTheQueueAndStopsTheMusicWithinAFrame) {
  Build();
  ASSERT_TRUE(music->isPlaying());
  desk->PlayCheckpointSFX();
  desk->PlayCheerSFX();
  desk->PlayStarPicked();
  desk->ToggleAudio();
  EXPECT_FALSE(PlayerPrefsManager::IsAudioEnabled());
  // The toggle itself is not checked for silence; the queue and the music have one frame to follow
  // the changed preference.
  Frames(1);
  EXPECT_TRUE(desk->AudioClipQueue.empty());
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(Playing().empty());

  // Nothing plays while audio is off.
  desk->PlayStarPicked();
  // Together these calls cover the ways a sound is played: queued (star), one-shot (laser), the
  // source's own clip (spring) and the final sound that empties the queue (win).
  desk->PlayLaserSFX();
  desk->PlaySpringSFX();
  desk->PlayChallengeWinSFX();
  // Three frames, so that a sound which had slipped into the queue would have started before the
  // check.
  Frames(3);
  EXPECT_TRUE(Playing().empty());
  EXPECT_FALSE(music->isPlaying());

  desk->ToggleAudio();
  Frames(1);
  EXPECT_TRUE(music->isPlaying()) << "the music comes back with the sound";
  desk->PlayStarPicked();
  Frames(1);
  EXPECT_EQ(Playing(), (Names{"star"}));
}

TEST_F(SoundDesk, MusicStartsAgainInTheFrameAfterItEnds) {
  Build(true, 0.5f);  // started in the first frame, at 1/60 s
  // A running total of started voices. The difference at the end must be 1, which also catches a
  // restart that fires more than once.
  const long long before = AudioDevice::voicesStarted();
  bool restarted = false;
  // Sixty frames are one second, twice the length of the clip, so the loop ends even if the music
  // never starts again.
  for (int frame = 0; frame < 60 && !restarted; ++frame) {
    const float position = music->time();
    Frames(1);
    EXPECT_TRUE(music->isPlaying()) << "frame " << frame;
    // A playing clip only moves forward here, so a position lower than the one before the frame
    // means it began again.
    if (music->time() < position) {
      restarted = true;
      EXPECT_LT(music->time(), 1.f / 60.f + 1e-4f) << "it starts from the beginning in that frame";
      // The music started at 1/60 s and lasts 0.5 s, so it cannot end before about 0.517 s. The
      // 1e-4 allows for rounding.
      EXPECT_GT(Time::time(), 0.5 + 1.0 / 60.0 - 1e-4) << "once 0.5 s have passed";
    }
  }
  EXPECT_TRUE(restarted);
  EXPECT_EQ(AudioDevice::voicesStarted() - before, 1);
}

// The mix as the output would sum it: every voice's samples at the level it is mixed at.
float MixPeak(const std::vector<VoiceId>& voices) {
  // Lines all clips up at their first sample, whatever position a voice has reached, and adds them
  // index by index. That fits voices started together from clips of one sample rate. Two voices at
  // level 0.5 with samples 0.4 and 0.6 add 0.2 and 0.3, a peak of 0.5.
  std::vector<float> mix;
  for (VoiceId id : voices) {
    const AudioClip* clip = AudioDevice::ClipOf(id);
    if (!clip) continue;
    const float level = AudioDevice::OutputVolume(id);
    const std::vector<float>& d = clip->data();
    // The mix grows to the longest clip; a shorter one adds nothing past its own end.
    if (mix.size() < d.size()) mix.resize(d.size(), 0.f);
    for (size_t k = 0; k < d.size(); ++k) mix[k] += level * d[k];
  }
  float peak = 0.f;
  for (float v : mix) peak = std::max(peak, std::abs(v));
  return peak;
}

TEST_F(SoundDesk, WithAudioOnTheMusicSitsUnderTheHitsAndAVolleyNeverClips) {
  Build(true);
  music->Stop();
  // The game's own clips replace the flat test clip, since the peak of the mix depends on the real
  // samples.
  music->SetClip(SoundBank::Music());
  music->SetVolume(0.45f);  // as the scene sets it
  music->Play();
  ASSERT_EQ(MasterVolume(), SFX_Handler::kVolumeOn);
  ASSERT_EQ(music->Voices().size(), 1u);
  const VoiceId tune = music->Voices()[0];
  fx->PlayOneShot(SoundBank::Hit());
  ASSERT_EQ(fx->Voices().size(), 1u);
  // 10 dB is a gain of about 3.16, which would lift the music's 0.45 to about 1.42. Held at full
  // scale beside a hit it would be just as loud, and this ratio would fail.
  EXPECT_LT(AudioDevice::OutputVolume(tune), 0.7f * AudioDevice::OutputVolume(fx->Voices()[0]))
      << "the balance the volumes set is kept, not flattened at full scale";

  // A volley: a hit for every free voice, all in the same instant, on top of the music.
  for (int i = 1; i < AudioDevice::kMaxVoices - 1; ++i) fx->PlayOneShot(SoundBank::Hit());
  // One hit before the loop, kMaxVoices - 2 inside it and the tune add up to kMaxVoices. If that
  // were 8, it would be 1 + 6 + 1.
  std::vector<VoiceId> all = fx->Voices();
  all.push_back(tune);
  ASSERT_EQ(all.size(), static_cast<size_t>(AudioDevice::kMaxVoices));
  EXPECT_LE(MixPeak(all), 1.f) << "the summed mix stays under full scale";
  EXPECT_GT(MixPeak(all), 0.1f) << "and is still heard";

  // Without the headroom the same volley clips: the check above is a real one.
  AudioMixer::Main().SetHeadroom(std::nullopt);
  // MixPeak asks for each voice's level again on every call, so the same voices can be measured
  // with and without the headroom.
  EXPECT_GT(MixPeak(all), 1.f);
  // Put back at once, because the levels compared below rely on it.
  AudioMixer::Main().SetHeadroom(SFX_Handler::kVolumeOn);

  // Once the volley is over the music comes back to its own level.
  const float ducked = AudioDevice::OutputVolume(tune);
  for (VoiceId id : fx->Voices()) AudioDevice::Stop(id);
  EXPECT_GT(AudioDevice::OutputVolume(tune), ducked);
  // The headroom equals the master's 10 dB and cancels it, so music playing alone is mixed at its
  // source volume.
  EXPECT_NEAR(AudioDevice::OutputVolume(tune), 0.45f, 1e-3f);
}

TEST_F(SoundDesk, ToggleAudioFlipsTheMixerFromItsOwnValueAndLogsBoth) {
  Build();
  LogCapture log;
  desk->ToggleAudio();
  desk->ToggleAudio();
  std::vector<std::string> lines;
  for (const auto& e : log.Entries()) lines.push_back(e.message);
  // A toggle logs two lines, the volume it read and then the volume it set, so two toggles from 10
  // give 10, -80, -80, 10.
  EXPECT_EQ(lines, (std::vector<std::string>{"Volume 10", "Volume 2 -80", "Volume -80", "Volume 2 10"}));
  EXPECT_TRUE(PlayerPrefsManager::IsAudioEnabled());
  EXPECT_EQ(MasterVolume(), 10.f);

  // The mixer flips on its own value: anything above -10 dB goes to -80.
  struct Case {
    float from, to;
  };
  // The limit itself counts as off: -10 goes up to 10, while -9.99 is just above it and goes down
  // to -80.
  for (const Case c : {Case{-5.f, -80.f}, Case{-10.f, 10.f}, Case{-9.99f, -80.f}, Case{-30.f, 10.f}}) {
    AudioMixer::Main().SetFloat("masterVolume", c.from);
    // The preference flips on its own value whatever the mixer held, so it is compared with its
    // state before the toggle and not with the new volume.
    const bool wasOn = PlayerPrefsManager::IsAudioEnabled();
    desk->ToggleAudio();
    EXPECT_EQ(MasterVolume(), c.to) << "from " << c.from;
    EXPECT_NE(PlayerPrefsManager::IsAudioEnabled(), wasOn);
  }

  // Without a mixer the value read is 0.
  desk->masterGroup = nullptr;
  log.Clear();
  desk->ToggleAudio();
  lines.clear();
  for (const auto& e : log.Entries()) lines.push_back(e.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"Volume 0", "Volume 2 -80"}));
}

// --- the secondary kit ---------------------------------------------------------------------

class SoundKit : public AudioGameTest {
 protected:
  // The object is active, so the handler wakes as it is added and becomes the instance. The static
  // PlaySFX falls back on that instance's default source, which AddAudioSource provides.
  SFXHandler& Handler(const char* name = "kit") {
    GameObject& o = scene().CreateObject(name);
    SFXHandler& h = o.AddComponent<SFXHandler>();
    h.AddAudioSource();
    return h;
  }
};

TEST_F(SoundKit, PlaySFXVariesVolumeAndPitchWithinTheirBounds) {
  AudioSource& src = scene().CreateObject("src").AddComponent<AudioSource>();
  // Volume 0.5 varied by 0.2 gives 0.3 to 0.7, and pitch 1 varied by 0.2 gives 0.8 to 1.2.
  SFXClip sfx{Clip("click", 0.1f), 0.5f, 0.2f, 1.f, 0.2f};
  float vMin = 1e9f, vMax = -1e9f, pMin = 1e9f, pMax = -1e9f;
  // The outer 0.005 checked below is 1/80 of a 0.4 range, so evenly spread draws would land there
  // about 50 times in 4000. A miss by chance is next to impossible.
  for (int i = 0; i < 4000; ++i) {
    SFXHandler::PlaySFX(&sfx, false, &src);
    vMin = std::min(vMin, src.volume());
    vMax = std::max(vMax, src.volume());
    pMin = std::min(pMin, src.pitch());
    pMax = std::max(pMax, src.pitch());
  }
  EXPECT_EQ(src.clip(), sfx.clip);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_GE(vMin, 0.3f - 1e-6f);
  EXPECT_LE(vMax, 0.7f + 1e-6f);
  EXPECT_GE(pMin, 0.8f - 1e-6f);
  EXPECT_LE(pMax, 1.2f + 1e-6f);
  // The whole range is used, up to both ends.
  EXPECT_LT(vMin, 0.305f);
  EXPECT_GT(vMax, 0.695f);
  EXPECT_LT(pMin, 0.805f);
  EXPECT_GT(pMax, 1.195f);

  // No variation: exactly the set values.
  SFXClip steady{Clip("steady"), 0.25f, 0.f, 1.5f, 0.f};
  SFXHandler::PlaySFX(&steady, false, &src);
  EXPECT_EQ(src.volume(), 0.25f);
  EXPECT_EQ(src.pitch(), 1.5f);
}

TEST_F(SoundKit, WaitToFinishLeavesAPlayingSourceAlone) {
  SFXHandler& h = Handler();
  SFXClip first{Clip("first")};
  SFXClip second{Clip("second")};
  SFXHandler::PlaySFX(&first, true);
  ASSERT_EQ(h.defaultAudioSource->clip(), first.clip) << "no source given: the handler's default";
  SFXHandler::PlaySFX(&second, true);
  EXPECT_EQ(h.defaultAudioSource->clip(), first.clip) << "still playing: nothing new";
  // Without the wait flag the call takes over a source that is still playing.
  SFXHandler::PlaySFX(&second, false);
  EXPECT_EQ(h.defaultAudioSource->clip(), second.clip);
  // Longer than the 1 s clip, so the source has finished and the wait flag no longer holds the
  // next call back.
  Seconds(1.1f);
  SFXHandler::PlaySFX(&first, true);
  EXPECT_EQ(h.defaultAudioSource->clip(), first.clip) << "finished: plays again";
}

TEST_F(SoundKit, MissingSourceOrClipIsLoggedAndNothingPlays) {
  LogCapture log;
  SFXClip sfx{Clip("x")};
  SFXHandler::PlaySFX(&sfx, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Default audio source not set in editor.")) << "no handler at all";

  // Built by hand, because the Handler helper would also add the source whose absence is tested.
  SFXHandler& h = scene().CreateObject("bare").AddComponent<SFXHandler>();
  log.Clear();
  SFXHandler::PlaySFX(&sfx, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Default audio source not set in editor.")) << "a handler without a source";

  SFX entry;
  log.Clear();
  entry.PlaySFX();
  EXPECT_TRUE(log.Contains("sfxToplay has not been set"));
  // Covers all three calls above: no handler, a handler without a source, and an entry without a
  // clip.
  EXPECT_EQ(AudioDevice::activeVoices(), 0);

  // AddAudioSource adds one source, and reuses it the next time.
  h.AddAudioSource();
  AudioSource* added = h.defaultAudioSource;
  ASSERT_NE(added, nullptr);
  h.AddAudioSource();
  EXPECT_EQ(h.defaultAudioSource, added);
}

TEST_F(SoundKit, EntriesPlayOnTheirOwnSourceOnlyWhenNotUsingTheDefault) {
  SFXHandler& h = Handler();
  AudioSource& own = scene().CreateObject("own").AddComponent<AudioSource>();
  struct Case {
    bool useDefault;
    AudioSource* source;
    AudioSource* expected;
  };
  // The own source is used in just one case, when the default is switched off and a source is
  // given. With the default off and no source, the entry still falls back to the handler's.
  const Case cases[] = {{true, nullptr, h.defaultAudioSource},
                        {true, &own, h.defaultAudioSource},
                        {false, nullptr, h.defaultAudioSource},
                        {false, &own, &own}};
  for (const Case& c : cases) {
    // Both sources are stopped between rows. An entry waits for a playing source by default, so a
    // clip left over from the last row would keep the new one from starting.
    h.defaultAudioSource->Stop();
    own.Stop();
    SFX entry;
    entry.sfxToPlay = std::make_shared<SFXClip>(SFXClip{Clip("entry")});
    entry.useDefault = c.useDefault;
    entry.audioSource = c.source;
    entry.PlaySFX();
    EXPECT_TRUE(c.expected->isPlaying()) << c.useDefault << " " << (c.source != nullptr);
    EXPECT_EQ(c.expected->clip(), entry.sfxToPlay->clip);
    AudioSource* other = c.expected == &own ? h.defaultAudioSource : &own;
    EXPECT_FALSE(other->isPlaying());
  }
}

TEST_F(SoundKit, EntriesNameTheirTypeAndOfferItsClips) {
  SFXHandler& h = Handler();
  h.uiSFX = {std::make_shared<SFXClip>(), std::make_shared<SFXClip>()};
  h.gameplaySFX = {std::make_shared<SFXClip>()};
  SFX entry;
  EXPECT_EQ(entry.sfxType, SFXHandler::SFXType::Gameplay);
  EXPECT_EQ(entry.sfxLabel, "SFX");
  EXPECT_TRUE(entry.waitToPlay);
  EXPECT_TRUE(entry.useDefault);
  // The entry holds no list of its own; SFXType hands back the handler's list for the type that is
  // set.
  EXPECT_EQ(entry.SFXType(), h.gameplaySFX);
  entry.sfxToPlay = h.gameplaySFX[0];
  entry.SFXChange();
  EXPECT_EQ(entry.sfxLabel, "GameplaySFX");
  EXPECT_EQ(entry._sfxBase, entry.sfxToPlay);

  entry.sfxType = SFXHandler::SFXType::UI;
  // Run again after the type has changed, so that the label follows it.
  entry.SFXChange();
  EXPECT_EQ(entry.sfxLabel, "UISFX");
  EXPECT_EQ(entry.SFXType(), h.uiSFX);
  // Pins the numeric values, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(SFXHandler::SFXType::UI), 0);
  EXPECT_EQ(static_cast<int>(SFXHandler::SFXType::Gameplay), 1);
}

TEST_F(SoundKit, TheInstanceIsFoundInTheSceneWhenNoneIsRegistered) {
  SFXHandler& first = Handler("first");
  SFXHandler& second = Handler("second");
  EXPECT_EQ(SFXHandler::instance(), &second) << "the last to wake";
  // The second handler took the registration from the first when it woke. Once it is destroyed
  // nothing is registered, so the first can be found only by looking through the scene.
  GameObject::Destroy(&second.gameObject());
  Frames(1);
  EXPECT_EQ(SFXHandler::instance(), &first) << "searched for once the registered one is gone";
  GameObject::Destroy(&first.gameObject());
  Frames(1);
  EXPECT_EQ(SFXHandler::instance(), nullptr);
}

// --- the synthesised sounds ----------------------------------------------------------------

TEST(SoundBank, EverySoundIsCleanAndTheMusicLoopsWithoutASeam) {
  for (size_t i = 0; i < SoundBank::kCount; ++i) {
    const auto id = static_cast<SoundBank::Id>(i);
    const std::string name = SoundBank::Name(id);
    SCOPED_TRACE(name);
    const AudioClipPtr& clip = SoundBank::Get(id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), name);
    // Comparing addresses shows that both calls return the same stored pointer, not merely equal
    // clips.
    EXPECT_EQ(&SoundBank::Get(id), &clip) << "made once, then kept";
    ASSERT_GT(clip->samples(), 0u);
    EXPECT_EQ(clip->channels(), 1);
    // Its length is known before its samples are made, and is what making them gives.
    const AudioClipPtr made = SoundBank::Synthesise(id);
    EXPECT_EQ(clip->samples(), made->samples());
    EXPECT_EQ(clip->frequency(), made->frequency());
    const std::vector<float>& d = clip->data();
    EXPECT_TRUE(clip->ready());
    float peak = 0.f;
    float step = 0.f;
    for (size_t k = 0; k < d.size(); ++k) {
      peak = std::max(peak, std::abs(d[k]));
      // Keeps the largest jump between neighbouring samples as the measure for the loop seam
      // below; the first sample has no neighbour before it.
      if (k) step = std::max(step, std::abs(d[k] - d[k - 1]));
    }
    EXPECT_GT(peak, 0.2f) << "audible";
    EXPECT_LE(peak, 0.5f) << "moderate, with headroom for overlapping sounds";
    if (id == SoundBank::Id::Music) {
      EXPECT_GE(clip->length(), 60.f) << "a minute before it comes round again";
      // On a loop the last sample is followed by the first, so that jump is audible as a click if
      // it is larger than those within the tune.
      EXPECT_LE(std::abs(d.back() - d.front()), step) << "the jump from the end to the start is like any step inside";
    } else {
      EXPECT_LT(std::abs(d.front()), 1e-3f) << "no click at the start";
      EXPECT_LT(std::abs(d.back()), 1e-3f) << "no click at the end";
      EXPECT_LE(clip->length(), 2.f) << "effects are short";
    }
  }
  // The ball's hit sound is short enough to be heard again at the next brick.
  EXPECT_LE(SoundBank::Hit()->length(), 0.12f);
  // The same sounds every time, noise included.
  for (SoundBank::Id id : {SoundBank::Id::Cheer, SoundBank::Id::Mine, SoundBank::Id::Star}) {
    // This line compares the samples and the next one the pointers: equal sound, held in separate
    // clips.
    EXPECT_EQ(SoundBank::Synthesise(id)->data(), SoundBank::Get(id)->data()) << SoundBank::Name(id);
    EXPECT_NE(SoundBank::Synthesise(id), SoundBank::Get(id)) << "a fresh copy";
  }
}

}  // namespace
}  // namespace zuno::test
