/*
 * Merges JSON settings from a packaged file and then a save-folder file into one object, and
 * answers typed lookups from it. Load runs the two merges in order, so later keys win. The getters
 * all look up through Find and report a bad value through Wrong, at each call that meets it.
 */
#include "engine/storage/SettingsFile.h"

#include <system_error>

#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"

namespace zuno {

void SettingsFile::Load(const std::filesystem::path& packagedFolder, const std::filesystem::path& saveFolder,
                        std::string_view fileName) {
  // Starting from an empty object drops keys left by an earlier Load.
  values_ = nlohmann::json::object();
  Merge(packagedFolder / fileName);
  if (!saveFolder.empty()) Merge(saveFolder / fileName);
}

bool SettingsFile::Merge(const std::filesystem::path& file) {
  // The error_code overload keeps a failed existence check from throwing.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::string why;
  const auto text = ReadWholeFile(file, kMaxBytes, &why);
  if (!text) {
    Log::Warning("Settings file " + why + "; its settings are ignored");
    return false;
  }
  return MergeText(*text, file.string());
}

bool SettingsFile::MergeText(std::string_view text, const std::string& source) {
  // With exceptions off, bad syntax comes back as a discarded value, tested next.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    Log::Warning("Settings file " + source + " is not valid JSON; its settings are ignored");
    return false;
  }
  if (!parsed.is_object()) {
    Log::Warning("Settings file " + source + " does not hold a JSON object; its settings are ignored");
    return false;
  }
  // The merge is shallow: a nested object replaces the earlier one whole.
  for (auto& [key, value] : parsed.items()) values_[key] = value;
  return true;
}

// A null counts as absent, so null in the save file hides a packaged value and gives the default
// without a warning. The pointer refers into values_.
const nlohmann::json* SettingsFile::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() || it->is_null() ? nullptr : &*it;
}

bool SettingsFile::Has(std::string_view key) const { return Find(key) != nullptr; }

void SettingsFile::Wrong(std::string_view key, std::string_view expected) const {
  Log::Warning("Setting \"" + std::string(key) + "\" should be " + std::string(expected) + "; the default is used");
}

std::string SettingsFile::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (!v->is_string()) {
    Wrong(key, "a string");
    return std::string(defaultValue);
  }
  return v->get<std::string>();
}

double SettingsFile::GetNumber(std::string_view key, double defaultValue, double min, double max) const {
  const auto* v = Find(key);
  if (!v) return defaultValue;
  // Both bounds are inclusive: with 0 to 1, 1 passes and 1.5 gives the default.
  if (!v->is_number() || v->get<double>() < min || v->get<double>() > max) {
    Wrong(key, "a number from " + nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump());
    return defaultValue;
  }
  return v->get<double>();
}

bool SettingsFile::GetBool(std::string_view key, bool defaultValue) const {
  const auto* v = Find(key);
  if (!v) return defaultValue;
  if (!v->is_boolean()) {
    Wrong(key, "true or false");
    return defaultValue;
  }
  return v->get<bool>();
}

}  // namespace zuno
