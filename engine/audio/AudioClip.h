#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zuno {

// A sound in memory: interleaved float PCM in [-1, 1] at its own rate and channel count.
// Clips are shared: a playing voice holds its clip, so releasing one mid-play is safe.
//
// A clip can also be made from a generator and its length: its name, rate, channels, frame count
// and length are known at once, its samples are computed the first time something asks for them
// (data, Render, Prepare), once, on whichever thread asks first; another asking meanwhile waits.
// The silent backend never asks, so headless runs compute no samples at all.
class AudioClip {
 public:
  using Generator = std::function<std::vector<float>()>;

  AudioClip(std::string name, std::vector<float> samples, int frequency, int channels = 1);
  // `frames` is what the generator will make (a longer or shorter result is cut or padded to it).
  AudioClip(std::string name, size_t frames, int frequency, int channels, Generator generate);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // WAV (any format SDL reads) or Ogg Vorbis, chosen by content. Null, with an error logged, on failure.
  static constexpr size_t kMaxFileBytes = size_t{32} << 20;  // minutes of compressed sound
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path);
  static std::shared_ptr<AudioClip> LoadMemory(std::string name, std::span<const uint8_t> bytes);

  const std::string& name() const { return name_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Sample frames (one value per channel each).
  size_t samples() const { return frames_; }
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.f; }
  // The samples, computed first if the clip was made from a generator.
  const std::vector<float>& data() const;
  // Computes the samples now (a loader thread calls it ahead of need).
  void Prepare() const { (void)data(); }
  // Whether the samples are in memory: data() would not compute or wait.
  bool ready() const { return ready_.load(std::memory_order_acquire); }

  // The clip as signed 16-bit interleaved PCM at a device's rate and channel count, played at
  // `pitch` (resampled: a higher pitch is shorter). Pitch 1 is converted once and kept.
  std::shared_ptr<const std::vector<int16_t>> Render(int deviceFrequency, int deviceChannels, float pitch) const;

 private:
  std::string name_;
  mutable std::vector<float> data_;
  int frequency_;
  int channels_;
  size_t frames_ = 0;
  mutable Generator generate_;
  mutable std::once_flag generated_;
  mutable std::atomic<bool> ready_{false};
  mutable std::shared_ptr<const std::vector<int16_t>> cache_;
  mutable int cacheFrequency_ = 0;
  mutable int cacheChannels_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace zuno
