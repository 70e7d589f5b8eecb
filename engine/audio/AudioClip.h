#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zuno {

// A sound in memory: interleaved float PCM in [-1, 1] at its own rate and channel count.
// Clips are shared: a playing voice holds its clip, so releasing one mid-play is safe.
class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int frequency, int channels = 1);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // WAV (any format SDL reads) or Ogg Vorbis, chosen by content. Null, with an error logged, on failure.
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path);
  static std::shared_ptr<AudioClip> LoadMemory(std::string name, std::span<const uint8_t> bytes);

  const std::string& name() const { return name_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Sample frames (one value per channel each).
  size_t samples() const { return channels_ > 0 ? data_.size() / static_cast<size_t>(channels_) : 0; }
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.f; }
  const std::vector<float>& data() const { return data_; }

  // The clip as signed 16-bit interleaved PCM at a device's rate and channel count, played at
  // `pitch` (resampled: a higher pitch is shorter). Pitch 1 is converted once and kept.
  std::shared_ptr<const std::vector<int16_t>> Render(int deviceFrequency, int deviceChannels, float pitch) const;

 private:
  std::string name_;
  std::vector<float> data_;
  int frequency_;
  int channels_;
  mutable std::shared_ptr<const std::vector<int16_t>> cache_;
  mutable int cacheFrequency_ = 0;
  mutable int cacheChannels_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace zuno
