/*
 * Turns the settings file into one ServiceSettings value. Load reads the packaged folder and the
 * save folder into a SettingsFile, then copies key by key into a struct that starts from its own
 * defaults. The three service addresses pass through HttpsAddress, which blanks whatever is not
 * https, while the certificate path is taken as written.
 */
#include "game/services/ServiceSettings.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "engine/storage/SettingsFile.h"

namespace zuno {

namespace {

// An address of an outside service is https, so that the host is checked and nothing goes out
// in the clear; anything else is ignored, as if the setting were empty.
std::string HttpsAddress(const SettingsFile& file, const char* key) {
  std::string value = file.GetString(key);
  if (value.empty()) return value;
  constexpr std::string_view kScheme = "https://";
  const bool https = value.size() > kScheme.size() &&
                     std::equal(kScheme.begin(), kScheme.end(), value.begin(),
                                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  if (https) return value;
  Log::Warning(std::string("Setting ") + key + " must be an https:// address; '" + value.substr(0, 200) +
               "' is ignored");
  return {};
}

}  // namespace

ServiceSettings ServiceSettings::Load(const std::filesystem::path& packagedFolder,
                                      const std::filesystem::path& saveFolder) {
  SettingsFile file;
  file.Load(packagedFolder, saveFolder);
  ServiceSettings s;
  s.serverTimeHost = HttpsAddress(file, "serverTimeHost");
  s.connectivityProbeUrl = HttpsAddress(file, "connectivityProbeUrl");
  s.analyticsCollectorUrl = HttpsAddress(file, "analyticsCollectorUrl");
  s.trustedCertificates = file.GetString("trustedCertificates");
  // Each number hands in its field's current value as the fallback, so the defaults stay in the
  // struct alone.
  s.requestTimeoutSeconds = file.GetNumber("requestTimeoutSeconds", s.requestTimeoutSeconds, 0.1, 60.0);
  s.adverts.fillRate = file.GetNumber("advertFillRate", s.adverts.fillRate, 0.0, 1.0);
  s.adverts.failureRate = file.GetNumber("advertLoadFailureRate", s.adverts.failureRate, 0.0, 1.0);
  s.adverts.loadSeconds = file.GetNumber("advertLoadSeconds", s.adverts.loadSeconds, 0.0, 60.0);
  s.adverts.retryDelaySeconds = file.GetNumber("advertRetrySeconds", s.adverts.retryDelaySeconds, 0.0, 600.0);
  return s;
}

}  // namespace zuno
