#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zuno {

// A JSON object of settings read from the packaged data folder, whose keys a file of the same
// name in the save folder overrides one by one. A file that is missing is silent; one that
// cannot be read or is not a JSON object is a warning naming the file and the reason, and adds
// nothing. A value of the wrong kind or outside its range is a warning and the caller's default.
class SettingsFile {
 public:
  static constexpr const char* kFileName = "settings.json";
  // A few dozen keys; a settings file larger than this is not one.
  static constexpr size_t kMaxBytes = size_t{256} << 10;

  void Load(const std::filesystem::path& packagedFolder, const std::filesystem::path& saveFolder,
            std::string_view fileName = kFileName);
  // Adds the keys of one more file over the current ones; false when the file was unusable.
  bool Merge(const std::filesystem::path& file);
  // The same for a file's text; `source` names it in the warnings.
  bool MergeText(std::string_view text, const std::string& source);

  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  double GetNumber(std::string_view key, double defaultValue, double min, double max) const;
  bool GetBool(std::string_view key, bool defaultValue) const;
  bool Has(std::string_view key) const;

  const nlohmann::json& values() const { return values_; }

 private:
  const nlohmann::json* Find(std::string_view key) const;
  void Wrong(std::string_view key, std::string_view expected) const;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace zuno
