/*
 * Decodes WAV or Ogg Vorbis bytes into interleaved float samples and renders them as 16-bit PCM
 * for an output device. Loading from a path reads the file whole and passes the bytes to the
 * in-memory loader, which picks a decoder; a failed load logs its reason and yields null. Clips
 * built from samples are ready at once, while generator clips fill theirs on the first request,
 * which rendering also makes. That generation is synchronised, but the cached render has no lock,
 * so renders of one clip must not overlap.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace zuno {
namespace {

void LoadFailed(const std::string& name, const std::string& why) {
  Log::Error("Could not load audio clip '" + name + "': " + why);
}

std::shared_ptr<AudioClip> DecodeWav(std::string name, std::span<const uint8_t> bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec wav{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `rw` itself, on failure too, so no path here frees it.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buffer, &length)) {
    LoadFailed(name, SDL_GetError());
    return nullptr;
  }
  // Whatever the file holds, convert it to float at its own rate and channel count.
  SDL_AudioCVT cvt;
  // Rate and channel count are the same on both sides, so only the sample format changes.
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, wav.channels, wav.freq) < 0) {
    SDL_FreeWAV(buffer);
    LoadFailed(name, SDL_GetError());
    return nullptr;
  }
  // SDL converts in place, so the buffer must hold the grown result: 1000 bytes of 16-bit input
  // become 2000 bytes of float.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::copy(buffer, buffer + length, work.begin());
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    LoadFailed(name, SDL_GetError());
    return nullptr;
  }
  // `len_cvt` is only set by a conversion; input that is already float keeps its loaded length.
  const int converted = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
  std::vector<float> samples(static_cast<size_t>(converted) / sizeof(float));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), wav.freq, wav.channels);
}

std::shared_ptr<AudioClip> DecodeVorbis(std::string name, std::span<const uint8_t> bytes) {
  int channels = 0;
  int rate = 0;
  short* output = nullptr;
  // The result counts frames, not single values, and is negative on failure. The library allocates
  // `output` with malloc, hence the free on both paths.
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &output);
  if (frames < 0 || !output || channels <= 0 || rate <= 0) {
    std::free(output);
    LoadFailed(name, "not a readable Ogg Vorbis stream");
    return nullptr;
  }
  std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  // Dividing by 32768 maps -32768 to exactly -1 and keeps 32767 just below 1.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(output[i]) / 32768.f;
  std::free(output);
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), rate, channels);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency, int channels)
    : name_(std::move(name)), data_(std::move(samples)), frequency_(frequency), channels_(std::max(1, channels)) {
  // A partial trailing frame cannot be played.
  data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));
  frames_ = data_.size() / static_cast<size_t>(channels_);
  // Pairs with the acquire load in ready(): a thread that sees true also sees the finished
  // samples.
  ready_.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string name, size_t frames, int frequency, int channels, Generator generate)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(std::max(1, channels)),
      frames_(frames),
      generate_(std::move(generate)) {}

const std::vector<float>& AudioClip::data() const {
  if (ready()) return data_;
  // If the generator throws, the flag stays unset and the generator is kept, so the next caller
  // tries again.
  std::call_once(generated_, [this] {
    data_ = generate_ ? generate_() : std::vector<float>();
    generate_ = nullptr;
    // Render indexes by `frames_`, so the data must match it exactly: 100 stereo frames need 200
    // values.
    const size_t want = frames_ * static_cast<size_t>(channels_);
    if (data_.size() != want) {
      Log::Error("Audio clip '" + name_ + "' made " + std::to_string(data_.size()) + " samples instead of " +
                 std::to_string(want));
      data_.resize(want, 0.f);
    }
    // Set last, because other threads skip the call_once and read `data_` directly as soon as this
    // is true.
    ready_.store(true, std::memory_order_release);
  });
  return data_;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
  std::string why;
  const std::optional<std::string> bytes = ReadWholeFile(path, kMaxFileBytes, &why);
  if (!bytes) {
    LoadFailed(path.stem().string(), why);
    return nullptr;
  }
  return LoadMemory(path.stem().string(),
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

std::shared_ptr<AudioClip> AudioClip::LoadMemory(std::string name, std::span<const uint8_t> bytes) {
  auto starts = [&](const char* magic) {
    // The length is tested first, so input shorter than four bytes is rejected without reading
    // past its end.
    return bytes.size() >= 4 &&
           std::equal(magic, magic + 4, bytes.begin(), [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
  };
  if (starts("RIFF")) return DecodeWav(std::move(name), bytes);
  if (starts("OggS")) return DecodeVorbis(std::move(name), bytes);
  LoadFailed(name, "neither WAV nor Ogg Vorbis");
  return nullptr;
}

std::shared_ptr<const std::vector<int16_t>> AudioClip::Render(int deviceFrequency, int deviceChannels,
                                                              float pitch) const {
  deviceFrequency = std::max(1, deviceFrequency);
  deviceChannels = std::max(1, deviceChannels);
  const bool plain = pitch == 1.f;
  const std::vector<float>& data = this->data();
  if (plain && cache_ && cacheFrequency_ == deviceFrequency && cacheChannels_ == deviceChannels) return cache_;

  const size_t inFrames = samples();
  // Source frames advanced per output frame: a 22050 Hz clip on a 44100 Hz device steps by 0.5, so
  // 1000 frames become 2000; at pitch 2 the step is 1 and 1000 stay 1000.
  const double step = static_cast<double>(frequency_) / deviceFrequency * static_cast<double>(pitch);
  // An empty clip or a pitch of zero or less gives no output, so the loop below never evaluates
  // `inFrames - 1` at zero.
  const size_t outFrames = inFrames == 0 || step <= 0.0 ? 0 : static_cast<size_t>(static_cast<double>(inFrames) / step);
  auto out = std::make_shared<std::vector<int16_t>>(outFrames * static_cast<size_t>(deviceChannels));

  // Maps channels: equal counts pass straight through, mono feeds every output, a mono device gets
  // the average, and otherwise indices wrap, so stereo on four outputs plays as 0, 1, 0, 1.
  auto sampleAt = [&](size_t frame, int channel) -> float {
    const size_t base = frame * static_cast<size_t>(channels_);
    if (channels_ == deviceChannels) return data[base + static_cast<size_t>(channel)];
    if (channels_ == 1) return data[base];
    if (deviceChannels == 1) {
      float sum = 0.f;
      for (int c = 0; c < channels_; ++c) sum += data[base + static_cast<size_t>(c)];
      return sum / static_cast<float>(channels_);
    }
    return data[base + static_cast<size_t>(channel % channels_)];
  };

  for (size_t f = 0; f < outFrames; ++f) {
    // Linear interpolation between the two nearest source frames.
    const double pos = static_cast<double>(f) * step;
    const size_t i0 = std::min(static_cast<size_t>(pos), inFrames - 1);
    // At the last source frame both indices coincide, which holds that value instead of reading
    // past the end.
    const size_t i1 = std::min(i0 + 1, inFrames - 1);
    const float t = static_cast<float>(pos - static_cast<double>(i0));
    for (int c = 0; c < deviceChannels; ++c) {
      const float v = sampleAt(i0, c) * (1.f - t) + sampleAt(i1, c) * t;
      // Clamping before scaling keeps samples beyond full scale from overflowing 16 bits.
      const float clamped = std::clamp(v, -1.f, 1.f);
      (*out)[f * static_cast<size_t>(deviceChannels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(std::lround(clamped * 32767.f));
    }
  }
  // A single render is kept, for pitch 1 only; another device format replaces it, while holders of
  // the old buffer keep theirs alive.
  if (plain) {
    cache_ = out;
    cacheFrequency_ = deviceFrequency;
    cacheChannels_ = deviceChannels;
  }
  return out;
}

}  // namespace zuno
