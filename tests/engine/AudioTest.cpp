/*
 * Exercises clip playback, mixing and sample rendering through the public audio classes, nearly
 * all of it without a sound card. A test makes a clip, hands it to a source on a scene object,
 * steps the game clock with the fixture and then asks the source and the device what is still
 * playing. Sources start voices on one shared device, so voice limits, the master volume and
 * shutdown act across sources. The later tests drop below playback to check WAV decoding,
 * resampling and samples made on demand. The last one swaps the silent device for the SDL one and
 * closes it again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/MappedLibraries.h"

namespace zuno::test {
namespace {

// A clip of the given length at a low rate (the silent backend only cares about its length).
AudioClipPtr Tone(float seconds, const std::string& name = "tone") {
  // At 1000 samples a second, 0.3 s gives 300 samples. Rounding, not truncating, keeps a product
  // that lands just under a whole number from losing a sample and shortening the clip.
  constexpr int kRate = 1000;
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * kRate)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
  return std::make_shared<AudioClip>(name, std::move(s), kRate, 1);
}

// The engine fixture's runtime brings the silent device up and the mixer at 0 dB.
class Audio : public EngineTest {
 protected:
  // Each call makes a new scene object with its own source, so two calls give independent sources
  // that share only the device and the mixer.
  AudioSource& Source(const char* name = "source") { return scene().CreateObject(name).AddComponent<AudioSource>(); }
};

TEST_F(Audio, SilentBackendPlaysForTheClipsLengthOnGameTime) {
  AudioSource& src = Source();
  src.SetClip(Tone(0.3f));
  src.Play();
  EXPECT_TRUE(src.isPlaying());
  Seconds(0.25f);
  EXPECT_TRUE(src.isPlaying());
  // The position moves in whole frame steps, so it is compared with a tolerance and not exactly.
  EXPECT_NEAR(src.time(), 0.25f, 0.02f);
  Seconds(0.1f);
  EXPECT_FALSE(src.isPlaying()) << "a 0.3 s clip has ended after 0.35 s";
  // Once ended, the position reads exactly 0, not the clip's length.
  EXPECT_EQ(src.time(), 0.f);

  // Play restarts from the beginning; pitch 2 halves the duration.
  src.SetPitch(2.f);
  // The clip stays set after it ends, so Play alone starts it again. At pitch 2 the 0.3 s clip
  // lasts 0.15 s, and 0.1 s of game time puts the position at 0.2 s. The tolerance is doubled
  // because each frame now covers twice as much of the clip.
  src.Play();
  Seconds(0.1f);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 0.2f, 0.04f);
  Seconds(0.1f);
  EXPECT_FALSE(src.isPlaying());

  // Game time, not frames: the 3x fast-forward ends sounds three times sooner.
  src.SetPitch(1.f);
  // At scale 3 the 0.3 s clip needs only 0.1 s of stepped time. After 0.09 s the position is about
  // 0.27 s and it still plays; after 0.13 s it would be 0.39 s, past the end.
  Time::SetTimeScale(3.f);
  src.Play();
  Seconds(0.09f);
  EXPECT_TRUE(src.isPlaying());
  Seconds(0.04f);
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(Audio, LoopsWrapAndStopDeactivationAndNewClipsSilenceTheSource) {
  AudioSource& src = Source();
  src.SetClip(Tone(0.2f));
  src.loop = true;
  src.Play();
  // Five whole passes of 0.2 s make 1.0 s, which leaves 0.05 s into the sixth.
  Seconds(1.05f);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 0.05f, 0.03f) << "1.05 s into a 0.2 s loop";
  src.Stop();
  EXPECT_FALSE(src.isPlaying());

  src.Play();
  // isPlaying covers one-shots as well as the source's clip, so the check after deactivation
  // passes only if both have stopped.
  src.PlayOneShot(Tone(1.f));
  src.gameObject().SetActive(false);
  EXPECT_FALSE(src.isPlaying()) << "deactivating the object stops clip and one-shots";
  src.Play();
  src.PlayOneShot(Tone(1.f));
  EXPECT_FALSE(src.isPlaying()) << "an inactive source does not start";
  // The object must be active again before the next Play, or the check on changing the clip would
  // pass with nothing ever started.
  src.gameObject().SetActive(true);

  src.Play();
  src.SetClip(Tone(1.f));
  EXPECT_FALSE(src.isPlaying()) << "changing the clip stops the old one";
  // Asks the device itself, so a voice the source had forgotten but not stopped would still show
  // up here.
  EXPECT_EQ(AudioDevice::activeVoices(), 0);
}

TEST_F(Audio, OneShotsOverlapEachOtherAndTheSourcesClip) {
  AudioSource& src = Source();
  AudioClipPtr music = Tone(2.f, "music");
  src.SetClip(music);
  src.Play();
  AudioClipPtr a = Tone(0.2f, "a"), b = Tone(0.5f, "b");
  // The same clip is played twice on purpose: each call gets a voice of its own, so the clip is
  // listed twice.
  src.PlayOneShot(a);
  src.PlayOneShot(a);
  src.PlayOneShot(b);
  EXPECT_EQ(src.oneShotsPlaying(), 3);
  // The expected order is the source's own clip first, then the one-shots in the order they were
  // started.
  std::vector<const AudioClip*> expected{music.get(), a.get(), a.get(), b.get()};
  EXPECT_EQ(src.PlayingClips(), expected);

  // After 0.3 s both 0.2 s shots are over, while the 0.5 s shot and the 2 s clip go on.
  Seconds(0.3f);
  expected = {music.get(), b.get()};
  EXPECT_EQ(src.PlayingClips(), expected) << "short one-shots end on their own, the rest go on";

  // Play restarts the clip but leaves one-shots alone.
  src.Play();
  EXPECT_EQ(src.oneShotsPlaying(), 1);
  EXPECT_NEAR(src.time(), 0.f, 1e-6f);
}

TEST_F(Audio, ManyOneShotsStealTheOldestAndSpareLoops) {
  AudioSource& music = Source("music");
  music.SetClip(Tone(1.f, "music"));
  music.loop = true;
  music.Play();
  AudioSource& fx = Source("fx");
  // The device counts stolen voices over its whole life, so only the difference from this reading
  // belongs to this test.
  const long long stolenBefore = AudioDevice::voicesStolen();
  std::vector<AudioClipPtr> clips;
  for (int i = 0; i < 200; ++i) {
    clips.push_back(Tone(0.5f, "shot" + std::to_string(i)));
    fx.PlayOneShot(clips.back());
  }
  EXPECT_EQ(AudioDevice::activeVoices(), AudioDevice::kMaxVoices);
  // The looping music holds one voice for good, which leaves kMaxVoices - 1 for one-shots; every
  // shot beyond that steals one. Were the limit 32, 31 shots would fit and 200 - 31 = 169 would be
  // stolen.
  EXPECT_EQ(AudioDevice::voicesStolen() - stolenBefore, 200 - (AudioDevice::kMaxVoices - 1));
  EXPECT_TRUE(music.isPlaying()) << "a looping voice is never cut off";
  // Plain pointers that own nothing. They are compared with the clips while the vector still holds
  // them and are not used after it is cleared.
  const std::vector<const AudioClip*> playing = fx.PlayingClips();
  ASSERT_EQ(static_cast<int>(playing.size()), AudioDevice::kMaxVoices - 1);
  // With the oldest stolen first, the survivors are the last kMaxVoices - 1 clips, so the front of
  // the list is the clip at index 200 - (kMaxVoices - 1).
  EXPECT_EQ(playing.front(), clips[200 - (AudioDevice::kMaxVoices - 1)].get()) << "the oldest went first";
  EXPECT_EQ(playing.back(), clips.back().get());

  // Clips released by their owners keep playing until they end.
  clips.clear();
  EXPECT_EQ(fx.oneShotsPlaying(), AudioDevice::kMaxVoices - 1);
  Seconds(0.6f);
  EXPECT_EQ(fx.oneShotsPlaying(), 0);
}

TEST_F(Audio, MixerParametersAreReadAndWrittenByName) {
  AudioMixer mixer("Test");
  mixer.ExposeParameter("masterVolume", -3.f);
  // Starts at a value no parameter has, so the check proves that GetFloat wrote the result.
  float v = 123.f;
  EXPECT_TRUE(mixer.GetFloat("masterVolume", v));
  EXPECT_EQ(v, -3.f);
  EXPECT_TRUE(mixer.SetFloat("masterVolume", 10.f));
  EXPECT_TRUE(mixer.GetFloat("masterVolume", v));
  EXPECT_EQ(v, 10.f);

  // A lookup of an unknown name must report false and leave the caller's variable as it was.
  float untouched = 7.f;
  EXPECT_FALSE(mixer.GetFloat("musicVolume", untouched));
  EXPECT_EQ(untouched, 7.f);
  EXPECT_FALSE(mixer.SetFloat("musicVolume", 1.f)) << "only exposed parameters can be set";
  // The refused SetFloat must not have created the parameter as a side effect.
  EXPECT_FALSE(mixer.GetFloat("musicVolume", untouched));

  // A value below the floor is not refused: the call reports success and stores -80 instead.
  EXPECT_TRUE(mixer.SetFloat("masterVolume", -200.f));
  mixer.GetFloat("masterVolume", v);
  EXPECT_EQ(v, -80.f) << "attenuation stops at -80 dB";
  EXPECT_EQ(mixer.masterGroup().audioMixer(), &mixer);
}

TEST_F(Audio, MasterVolumeScalesEveryVoice) {
  AudioSource& src = Source();
  src.SetClip(Tone(5.f));
  src.SetVolume(0.5f);
  src.Play();
  AudioSource& other = Source("other");
  other.PlayOneShot(Tone(5.f), 0.4f);  // one-shot at 0.4 of the source's volume 1
  // An id of 0 belongs to no voice, and asking for its level gives 0.
  const VoiceId none = 0;
  EXPECT_EQ(AudioDevice::OutputVolume(none), 0.f);

  struct Case {
    float db;
    float clipLevel;
  };
  // The mixed level is volume x gain, never above 1.
  const Case cases[] = {{0.f, 0.5f}, {-6.0206f, 0.25f}, {-80.f, 0.f}, {6.0206f, 1.f}, {10.f, 1.f}};
  // Gain is 10^(dB/20), so -6.0206 dB halves and +6.0206 dB doubles. The clip at 0.5 gives 0.25
  // and 1.0; at 10 dB the product is about 1.58 and is held at 1. The one-shot at 0.4 reaches 0.8
  // at +6.0206 dB and meets the limit only at 10 dB. No frame is stepped in between, so a new
  // volume must reach voices that already play.
  for (const Case& c : cases) {
    ASSERT_TRUE(AudioMixer::Main().SetFloat("masterVolume", c.db));
    EXPECT_TRUE(src.isPlaying());
    // Each source must have exactly one voice before the first element is read below.
    ASSERT_EQ(src.Voices().size(), 1u);
    ASSERT_EQ(other.Voices().size(), 1u);
    const float clipLevel = AudioDevice::OutputVolume(src.Voices()[0]);
    const float shotLevel = AudioDevice::OutputVolume(other.Voices()[0]);
    EXPECT_NEAR(clipLevel, c.clipLevel, 1e-3f) << c.db << " dB";
    EXPECT_NEAR(shotLevel, std::min(1.f, 0.4f * AudioMixer::DecibelsToGain(c.db)), 1e-3f) << c.db << " dB";
  }
}

// A RIFF/WAVE file of 16-bit PCM.
std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm, int rate, int channels) {
  std::vector<uint8_t> b;
  // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own order:
  // 8000 is 0x1F40 and becomes 40 1F 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Chunk names are exactly four characters, written without the string's terminating zero.
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  tag("RIFF");
  // The RIFF size counts everything after this field: 4 bytes for WAVE, 8 + 16 for the format
  // chunk, 8 for the data chunk's header, then the samples.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 8000 Hz stereo with 2-byte samples gives 32000 and 4.
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  tag("data");
  u32(dataBytes);
  // The cast keeps the bit pattern of negative samples: -16384 becomes 0xC000 and is stored as 00
  // C0.
  for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
  return b;
}

TEST_F(Audio, ClipsLoadFromWavAndRejectWhatTheyCannotRead) {
  const std::vector<int16_t> pcm{0, 16384, -16384, 32767, 8192, -8192};  // three stereo frames
  auto clip = AudioClip::LoadMemory("wav", Wav(pcm, 8000, 2));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->channels(), 2);
  // samples() counts per channel, so six interleaved values in stereo are 3, while data() holds
  // all six.
  EXPECT_EQ(clip->samples(), 3u);
  ASSERT_EQ(clip->data().size(), pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) EXPECT_NEAR(clip->data()[i], pcm[i] / 32768.f, 1e-4f) << i;

  // Capturing starts after the good load, so the count of four below is one error for each of the
  // four refusals.
  LogCapture log;
  std::vector<uint8_t> broken = Wav(pcm, 8000, 2);
  // Twenty bytes end right after the format chunk's header, so its contents are missing.
  broken.resize(20);
  EXPECT_FALSE(AudioClip::LoadMemory("cut", broken));
  const std::string notVorbis = "OggS and then nothing a decoder can use";
  EXPECT_FALSE(AudioClip::LoadMemory("ogg", {reinterpret_cast<const uint8_t*>(notVorbis.data()), notVorbis.size()}));
  const std::string text = "hello";
  EXPECT_FALSE(AudioClip::LoadMemory("txt", {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
  EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/sound.ogg"));
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not load audio clip 'ogg'"));
}

TEST_F(Audio, RenderingResamplesForTheDeviceAndThePitch) {
  // A ramp at 1000 Hz: resampled values must lie on the ramp.
  std::vector<float> ramp(100);
  // A straight line survives linear interpolation unchanged, so the right value at any fractional
  // position is known. The ramp peaks at 0.495, well below clipping.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 200.f;
  const AudioClip clip("ramp", ramp, 1000, 1);
  struct Case {
    int rate, channels;
    float pitch;
    size_t frames;
  };
  const Case cases[] = {{1000, 1, 1.f, 100}, {2000, 2, 1.f, 200}, {1000, 1, 2.f, 50}, {4000, 1, 0.5f, 800}};
  for (const Case& c : cases) {
    const auto pcm = clip.Render(c.rate, c.channels, c.pitch);
    ASSERT_EQ(pcm->size(), c.frames * static_cast<size_t>(c.channels)) << c.rate << " " << c.pitch;
    // How far one output frame moves through the clip. At 4000 Hz and pitch 0.5 that is 0.25 * 0.5
    // = 0.125 samples, so 100 samples become 800 frames.
    const double step = 1000.0 / c.rate * c.pitch;
    // Keeps clear of the end, where there is no next sample to follow: of 800 frames, frame 798
    // would fall at position 99.75, past the last sample at 99.
    for (size_t f = 0; f + 2 < c.frames; f += 7) {
      // For example, frame 7 at 2000 Hz lies at 3.5, where the ramp is 0.0175, or about 573 at
      // 16-bit scale. Both stereo channels must carry this same value.
      const double expected = f * step / 200.0 * 32767.0;
      for (int ch = 0; ch < c.channels; ++ch)
        EXPECT_NEAR((*pcm)[f * static_cast<size_t>(c.channels) + static_cast<size_t>(ch)], expected, 2.0)
            << "frame " << f << " at " << c.rate << " Hz, pitch " << c.pitch;
    }
  }
  // Compares the returned pointers, not the samples, so the second call must hand back the very
  // same buffer.
  EXPECT_EQ(clip.Render(2000, 2, 1.f), clip.Render(2000, 2, 1.f)) << "pitch 1 renders once per format";

  // Stereo folds to mono by averaging.
  const AudioClip stereo("lr", {0.5f, -0.5f, 0.25f, 0.75f}, 1000, 2);
  // The frames average to (0.5 - 0.5) / 2 = 0 and (0.25 + 0.75) / 2 = 0.5.
  const auto mono = stereo.Render(1000, 1, 1.f);
  ASSERT_EQ(mono->size(), 2u);
  EXPECT_EQ((*mono)[0], 0);
  EXPECT_NEAR((*mono)[1], 0.5 * 32767, 1.0);
}

// The real SDL_mixer path, on SDL's dummy driver: nothing is heard, but channels, resampled
// buffers and halting run for real.
// A clip made from a generator knows its length at once and makes its samples once, when first
// needed; the silent backend never needs them.
TEST_F(Audio, GeneratedClipsMakeTheirSamplesOnceAndOnlyWhenNeeded) {
  // Shared, because each generator holds its own reference to the counter, and atomic, because
  // generators may run on another thread.
  auto made = std::make_shared<std::atomic<int>>(0);
  // Takes the number of samples to make apart from the length the clip announces, so that the two
  // can disagree further down.
  auto generator = [made](size_t produce) {
    return [made, produce] {
      ++*made;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widens the window for a second asker
      return std::vector<float>(produce, 0.25f);
    };
  };
  auto clip = std::make_shared<AudioClip>("made", 500, 1000, 1, generator(500));
  EXPECT_EQ(clip->samples(), 500u);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_FALSE(clip->ready());

  AudioSource& src = Source();
  src.SetClip(clip);
  src.Play();
  src.PlayOneShot(clip);
  Seconds(0.25f);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 0.25f, 0.02f);
  Seconds(0.35f);
  EXPECT_FALSE(src.isPlaying()) << "over after its length";
  EXPECT_EQ(*made, 0) << "the silent backend read no sample";

  // Two threads ask for the samples at once; both must get the full 500. The join comes before the
  // counter is read, so both askers are done by then.
  std::thread other([&] { EXPECT_EQ(clip->data().size(), 500u); });
  EXPECT_EQ(clip->data().size(), 500u);
  other.join();
  EXPECT_EQ(*made, 1) << "two askers at once, made once";
  EXPECT_TRUE(clip->ready());
  EXPECT_EQ(clip->Render(1000, 1, 1.f)->size(), 500u);
  EXPECT_EQ(*made, 1);

  // A generator that makes the wrong amount is held to the length the clip announced.
  for (size_t produce : {300u, 800u}) {
    SCOPED_TRACE(produce);
    AudioClip odd("odd", 500, 1000, 1, generator(produce));
    ASSERT_EQ(odd.data().size(), 500u);
    EXPECT_EQ(odd.data()[0], 0.25f);
    // The last sample shows how the length was kept: 300 samples are filled up with zeros to 500,
    // and 800 are cut to 500.
    EXPECT_EQ(odd.data()[499], produce < 500 ? 0.f : 0.25f);
  }
}

TEST_F(Audio, MixerBackendOnTheDummyDriverSurvivesBusyUse) {
#if defined(__linux__)
  // Opened with the first sound device: a silent start never maps it.
  EXPECT_FALSE(LibraryMapped("libSDL2_mixer"));
#endif
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, since the pointer from getenv may no longer be valid after setenv.
  const std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioDevice::Init(AudioDevice::Backend::Auto);
  // The variable is put back right after Init and before the possible skip, so neither path leaks
  // the dummy driver into later tests. The old pointer is only tested for null here, which tells
  // an unset variable from an empty one.
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  if (AudioDevice::isSilent()) GTEST_SKIP() << "SDL offers no dummy audio driver here";
  EXPECT_NE(AudioDevice::backendName().find("SDL_mixer"), std::string::npos);

  AudioSource& music = Source("music");
  music.SetClip(Tone(0.5f, "music"));
  music.loop = true;
  music.Play();
  AudioSource& fx = Source("fx");
  for (int i = 0; i < 100; ++i) {
    // Pitches run from 0.5 to 2.48, a different one for each shot, so the shots cannot all share
    // one rendered buffer.
    fx.SetPitch(0.5f + 0.02f * static_cast<float>(i));
    fx.PlayOneShot(Tone(1.f));  // long enough to outlast a slow machine's loop
  }
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_LE(AudioDevice::activeVoices(), AudioDevice::kMaxVoices);
  // Jumps between both ends of the volume range while voices are playing.
  AudioMixer::Main().SetFloat("masterVolume", -80.f);
  AudioMixer::Main().SetFloat("masterVolume", 10.f);
  fx.Stop();
  EXPECT_FALSE(fx.isPlaying());
  EXPECT_TRUE(music.isPlaying());

  // A clip whose samples are still being made elsewhere: the voice waits, not the frame.
  auto pending = std::make_shared<AudioClip>("pending", 1000, 1000, 1, [] { return std::vector<float>(1000, 0.1f); });
  AudioSource& late = Source("late");
  late.SetClip(pending);
  late.loop = true;
  late.Play();
  EXPECT_FALSE(pending->ready()) << "starting it made no samples on this thread";
  EXPECT_TRUE(late.isPlaying());
  EXPECT_EQ(late.time(), 0.f);
  Frames(2);
  EXPECT_TRUE(late.isPlaying()) << "still waiting";
  // The samples are made on another thread, and the join ensures they are ready before the next
  // frame looks for them.
  std::thread([pending] { pending->Prepare(); }).join();
  Frames(1);
  EXPECT_TRUE(late.isPlaying()) << "started once ready";
  late.Stop();
  EXPECT_FALSE(late.isPlaying());
  // The looping music is still playing at this point, so only the shutdown can be what ends it.
  AudioDevice::Shutdown();
  EXPECT_TRUE(AudioDevice::isSilent());
  EXPECT_FALSE(music.isPlaying()) << "closing the device ends every voice";
}

}  // namespace
}  // namespace zuno::test
