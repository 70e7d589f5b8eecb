#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/LateLibrary.h"

namespace zuno {
namespace {

constexpr float kMinRate = 0.05f;
constexpr float kMaxRate = 3.f;
constexpr int kDeviceFrequency = 44100;
constexpr int kDeviceChannels = 2;

struct Voice {
  VoiceId id = 0;
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<const std::vector<int16_t>> pcm;  // what the SDL channel reads
  Mix_Chunk chunk{};
  double start = 0.0;
  float volume = 1.f;
  float rate = 1.f;
  bool loop = false;
  bool waiting = false;  // its clip's samples are still being made: it starts once they are
  float applied = -1.f;  // the level last handed to the output (-1: none since it started)
};

class Output {
 public:
  virtual ~Output() = default;
  virtual bool silent() const = 0;
  virtual std::string name() const = 0;
  virtual double Now() const = 0;
  // True while the hardware still plays the slot (the silent output has no opinion).
  virtual bool Sounding(int /*slot*/) const { return true; }
  virtual bool Start(int /*slot*/, Voice& /*voice*/) { return true; }
  virtual void Halt(int /*slot*/) {}
  virtual void Apply(int /*slot*/, float /*linear*/) {}
  // Starts a waiting voice whose clip has become ready; true once it plays.
  virtual bool Resume(int /*slot*/, Voice& /*voice*/) { return true; }
};

// Bookkeeping only, on game time.
class SilentOutput final : public Output {
 public:
  bool silent() const override { return true; }
  std::string name() const override { return "silent"; }
  double Now() const override { return Time::time(); }
};

// The sound library under SDL writes its own complaints to stderr (eight lines on a machine
// without a sound card) before SDL gives up; the player is told once, by our own line. SDL loads
// the library itself, by the same name, so the handler set here is the one SDL's copy uses; the
// handle stays open so that the library, and the handler, stay for the life of the process.
extern "C" void QuietSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibrary() {
#if defined(__linux__)  // the sound library of Linux; elsewhere there is none to quiet
  static const bool done = [] {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&QuietSoundLibraryError);
    return true;
  }();
  (void)done;
#endif
}

// SDL_mixer, opened with the first sound device rather than at start: a headless or silent run
// never maps it nor the two dozen decoders and synthesisers it brings.
struct MixerLibrary {
  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice;
  decltype(&::Mix_AllocateChannels) AllocateChannels;
  decltype(&::Mix_HaltChannel) HaltChannel;
  decltype(&::Mix_CloseAudio) CloseAudio;
  decltype(&::Mix_Playing) Playing;
  decltype(&::Mix_Volume) Volume;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed;

  // Null, with the reason in `error`, when it cannot be opened.
  static const MixerLibrary* Get(std::string& error) {
    static LateLibrary library("libSDL2_mixer-2.0.so.0");
    static MixerLibrary m;
    static const bool bound =
        library.Open() && ZUNO_LATE_BIND(library, m.OpenAudioDevice, Mix_OpenAudioDevice) &&
        ZUNO_LATE_BIND(library, m.AllocateChannels, Mix_AllocateChannels) &&
        ZUNO_LATE_BIND(library, m.HaltChannel, Mix_HaltChannel) &&
        ZUNO_LATE_BIND(library, m.CloseAudio, Mix_CloseAudio) && ZUNO_LATE_BIND(library, m.Playing, Mix_Playing) &&
        ZUNO_LATE_BIND(library, m.Volume, Mix_Volume) &&
        ZUNO_LATE_BIND(library, m.PlayChannelTimed, Mix_PlayChannelTimed);
    error = library.error();
    return bound ? &m : nullptr;
  }
};

class MixerOutput final : public Output {
 public:
  static std::unique_ptr<MixerOutput> Open() {
    std::string why;
    const MixerLibrary* mix = MixerLibrary::Get(why);
    if (!mix) {
      Log::Info("Audio: " + why + ", playing silently");
      return nullptr;
    }
    QuietSoundLibrary();
    const bool ownsSubsystem = SDL_WasInit(SDL_INIT_AUDIO) == 0;
    if (ownsSubsystem && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Info(std::string("Audio: no audio subsystem (") + SDL_GetError() + "), playing silently");
      return nullptr;
    }
    // No changes allowed: SDL converts to the hardware format, so clips are rendered once for this one.
    if (mix->OpenAudioDevice(kDeviceFrequency, AUDIO_S16SYS, kDeviceChannels, 1024, nullptr, 0) != 0) {
      Log::Info(std::string("Audio: no audio device (") + SDL_GetError() + "), playing silently");
      if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    mix->AllocateChannels(AudioDevice::kMaxVoices);
    auto out = std::unique_ptr<MixerOutput>(new MixerOutput(*mix, ownsSubsystem));
    const char* driver = SDL_GetCurrentAudioDriver();
    out->driver_ = driver ? driver : "unknown";
    return out;
  }
  ~MixerOutput() override {
    mix_.HaltChannel(-1);
    mix_.CloseAudio();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool silent() const override { return false; }
  std::string name() const override { return "SDL_mixer (" + driver_ + ")"; }
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  bool Sounding(int slot) const override { return mix_.Playing(slot) != 0; }
  bool Start(int slot, Voice& v) override {
    // Samples still being synthesised elsewhere: no waiting on this thread, the voice starts later.
    if (!v.clip->ready()) {
      v.waiting = true;
      return true;
    }
    v.waiting = false;
    v.pcm = v.clip->Render(kDeviceFrequency, kDeviceChannels, v.rate);
    if (v.pcm->empty()) return false;
    v.chunk.allocated = 0;
    v.chunk.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(v.pcm->data()));
    v.chunk.alen = static_cast<Uint32>(v.pcm->size() * sizeof(int16_t));
    v.chunk.volume = MIX_MAX_VOLUME;
    mix_.Volume(slot, 0);  // the caller applies the real level right after
    return mix_.PlayChannelTimed(slot, &v.chunk, v.loop ? -1 : 0, -1) == slot;
  }
  bool Resume(int slot, Voice& v) override {
    if (!v.clip->ready()) return false;
    v.start = Now();
    return Start(slot, v);
  }
  // Halting takes the mixer's lock: afterwards the channel no longer reads the buffer.
  void Halt(int slot) override { mix_.HaltChannel(slot); }
  void Apply(int slot, float linear) override {
    mix_.Volume(slot, static_cast<int>(std::lround(std::clamp(linear, 0.f, 1.f) * MIX_MAX_VOLUME)));
  }

 private:
  MixerOutput(const MixerLibrary& mix, bool ownsSubsystem) : mix_(mix), ownsSubsystem_(ownsSubsystem) {}
  const MixerLibrary& mix_;
  bool ownsSubsystem_;
  std::string driver_;
};

struct State {
  std::unique_ptr<Output> output = std::make_unique<SilentOutput>();
  std::array<Voice, AudioDevice::kMaxVoices> voices{};
  std::array<uint64_t, AudioDevice::kMaxVoices> order{};  // start order, for stealing the oldest
  VoiceId nextId = 1;
  uint64_t nextOrder = 1;
  long long started = 0;
  long long stolen = 0;
  long long dropped = 0;
  float bus = 1.f;  // the turning down that keeps the voices' sum under full scale
};

State& S() {
  // Never destroyed: sources may release voices while statics go away at exit.
  static State* state = new State();
  return *state;
}

float VoiceLevel(const Voice& v, float gain) { return std::clamp(v.volume * gain, 0.f, 1.f); }
float VoiceLevel(const Voice& v) { return VoiceLevel(v, AudioMixer::Main().VoiceGain()); }

float OutputLevel(const Voice& v) { return VoiceLevel(v) * S().bus; }

// Hands the output a voice's level when it differs from the one it has (a volley's hits steal
// and rebalance voices many times a frame; most levels stay as they were).
void ApplyLevel(int slot, Voice& v, float level) {
  if (level == v.applied) return;
  v.applied = level;
  S().output->Apply(slot, level);
}

// With headroom on, every voice peaks at most at its level, so levels summing to 1 or less
// cannot clip; above that all voices are turned down alike. Re-applies every voice's level.
void Rebalance() {
  State& s = S();
  const float gain = AudioMixer::Main().VoiceGain();
  float sum = 0.f;
  if (AudioMixer::Main().headroom())
    for (const Voice& v : s.voices)
      if (v.id != 0) sum += VoiceLevel(v, gain);
  s.bus = sum > 1.f ? 1.f / sum : 1.f;
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i) {
    Voice& v = s.voices[static_cast<size_t>(i)];
    if (v.id != 0) ApplyLevel(i, v, VoiceLevel(v, gain) * s.bus);
  }
}

double Elapsed(const Voice& v, double now) { return std::max(0.0, now - v.start) * static_cast<double>(v.rate); }
double Elapsed(const Voice& v) { return Elapsed(v, S().output->Now()); }

// Whether the slot's voice is still audible (or, silently, would be) at `now` (the output's
// clock, read once by a caller that asks of every slot).
bool Alive(int slot, double now) {
  State& s = S();
  const Voice& v = s.voices[static_cast<size_t>(slot)];
  if (v.id == 0) return false;
  if (v.waiting) return true;
  if (!s.output->Sounding(slot)) return false;
  if (!s.output->silent()) return true;
  return v.loop || Elapsed(v, now) < static_cast<double>(v.clip->length());
}
bool Alive(int slot) { return Alive(slot, S().output->Now()); }

// `rebalance` off: the caller rebalances itself right after (a voice stolen for a new one).
void Release(int slot, bool rebalance = true) {
  State& s = S();
  s.output->Halt(slot);
  s.voices[static_cast<size_t>(slot)] = Voice{};
  s.order[static_cast<size_t>(slot)] = 0;
  if (rebalance && s.bus < 1.f) Rebalance();  // the others may come back up
}

int Find(VoiceId id) {
  if (id == 0) return -1;
  const State& s = S();
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i)
    if (s.voices[static_cast<size_t>(i)].id == id) return i;
  return -1;
}

// The slot of a live voice; a voice found ended is released on the way.
int FindLive(VoiceId id) {
  const int slot = Find(id);
  if (slot < 0) return -1;
  if (!Alive(slot)) {
    Release(slot);
    return -1;
  }
  return slot;
}

// A slot for a new voice, whose start rebalances the voices.
int FreeSlot() {
  State& s = S();
  const double now = s.output->Now();
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i) {
    if (s.voices[static_cast<size_t>(i)].id == 0) return i;
    if (!Alive(i, now)) {
      Release(i, false);
      return i;
    }
  }
  int oldest = -1;
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i) {
    if (s.voices[static_cast<size_t>(i)].loop) continue;
    if (oldest < 0 || s.order[static_cast<size_t>(i)] < s.order[static_cast<size_t>(oldest)]) oldest = i;
  }
  if (oldest >= 0) {
    Release(oldest, false);
    ++s.stolen;
  }
  return oldest;
}

void Clear() {
  for (int i = 0; i < AudioDevice::kMaxVoices; ++i)
    if (S().voices[static_cast<size_t>(i)].id != 0) Release(i);
}

}  // namespace

void AudioDevice::Init(Backend backend) {
  Shutdown();
  State& s = S();
  if (backend == Backend::Auto) {
    auto mixer = MixerOutput::Open();
    if (!mixer) return;  // its one line has said why it plays silently
    s.output = std::move(mixer);
  }
  Log::Info("Audio: " + s.output->name());
}

void AudioDevice::Shutdown() {
  Clear();
  State& s = S();
  if (!s.output->silent()) s.output = std::make_unique<SilentOutput>();
}

bool AudioDevice::isSilent() { return S().output->silent(); }
std::string AudioDevice::backendName() { return S().output->name(); }

VoiceId AudioDevice::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
  if (!clip || clip->samples() == 0) return 0;
  State& s = S();
  const int slot = FreeSlot();
  if (slot < 0) {
    ++s.dropped;
    return 0;
  }
  Voice& v = s.voices[static_cast<size_t>(slot)];
  v.id = s.nextId++;
  v.clip = std::move(clip);
  v.volume = std::clamp(volume, 0.f, 1.f);
  v.rate = std::clamp(std::abs(pitch), kMinRate, kMaxRate);
  v.loop = loop;
  v.start = s.output->Now();
  if (!s.output->Start(slot, v)) {
    Release(slot);
    ++s.dropped;
    return 0;
  }
  s.order[static_cast<size_t>(slot)] = s.nextOrder++;
  if (AudioMixer::Main().headroom())
    Rebalance();
  else
    ApplyLevel(slot, v, OutputLevel(v));
  ++s.started;
  return v.id;
}

void AudioDevice::Update() {
  State& s = S();
  for (int i = 0; i < kMaxVoices; ++i) {
    Voice& v = s.voices[static_cast<size_t>(i)];
    if (v.id == 0 || !v.waiting) continue;
    if (!v.clip->ready()) continue;
    if (s.output->Resume(i, v)) {
      v.applied = -1.f;  // started at nothing
      ApplyLevel(i, v, OutputLevel(v));
    } else {
      Release(i);
    }
  }
}

void AudioDevice::Stop(VoiceId id) {
  const int slot = Find(id);
  if (slot >= 0) Release(slot);
}

bool AudioDevice::IsPlaying(VoiceId id) { return FindLive(id) >= 0; }

float AudioDevice::Position(VoiceId id) {
  const int slot = FindLive(id);
  if (slot < 0) return 0.f;
  const Voice& v = S().voices[static_cast<size_t>(slot)];
  if (v.waiting) return 0.f;
  const double length = v.clip->length();
  double t = Elapsed(v);
  t = v.loop ? std::fmod(t, length) : std::min(t, length);
  return static_cast<float>(t);
}

void AudioDevice::SetVolume(VoiceId id, float volume) {
  const int slot = FindLive(id);
  if (slot < 0) return;
  Voice& v = S().voices[static_cast<size_t>(slot)];
  v.volume = std::clamp(volume, 0.f, 1.f);
  if (AudioMixer::Main().headroom())
    Rebalance();
  else
    ApplyLevel(slot, v, OutputLevel(v));
}

float AudioDevice::OutputVolume(VoiceId id) {
  const int slot = FindLive(id);
  return slot < 0 ? 0.f : OutputLevel(S().voices[static_cast<size_t>(slot)]);
}

const AudioClip* AudioDevice::ClipOf(VoiceId id) {
  const int slot = FindLive(id);
  return slot < 0 ? nullptr : S().voices[static_cast<size_t>(slot)].clip.get();
}

void AudioDevice::RefreshVolumes() { Rebalance(); }

int AudioDevice::activeVoices() {
  int n = 0;
  for (int i = 0; i < kMaxVoices; ++i) {
    if (S().voices[static_cast<size_t>(i)].id == 0) continue;
    if (Alive(i))
      ++n;
    else
      Release(i);
  }
  return n;
}

long long AudioDevice::voicesStarted() { return S().started; }
long long AudioDevice::voicesStolen() { return S().stolen; }
long long AudioDevice::voicesDropped() { return S().dropped; }

}  // namespace zuno
