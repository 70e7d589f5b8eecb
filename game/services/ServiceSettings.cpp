/*
 * Fills one settings value from the settings file: addresses are read as plain strings, numbers
 * with a default and bounds. The file has to be loaded before the first key is read.
 */
#include "game/services/ServiceSettings.h"

#include "engine/storage/SettingsFile.h"

namespace zuno {

ServiceSettings ServiceSettings::Load(const std::filesystem::path& packagedFolder,
                                      const std::filesystem::path& saveFolder) {
  SettingsFile file;
  file.Load(packagedFolder, saveFolder);
  ServiceSettings s;
  s.serverTimeHost = file.GetString("serverTimeHost");
  s.connectivityProbeUrl = file.GetString("connectivityProbeUrl");
  s.analyticsCollectorUrl = file.GetString("analyticsCollectorUrl");
  s.trustedCertificates = file.GetString("trustedCertificates");
  // The member's own initial value is passed as the default, so it is written only in the header:
  // 5.0 here, with bounds 0.1 and 60.
  s.requestTimeoutSeconds = file.GetNumber("requestTimeoutSeconds", s.requestTimeoutSeconds, 0.1, 60.0);
  s.adverts.fillRate = file.GetNumber("advertFillRate", s.adverts.fillRate, 0.0, 1.0);
  s.adverts.failureRate = file.GetNumber("advertLoadFailureRate", s.adverts.failureRate, 0.0, 1.0);
  s.adverts.loadSeconds = file.GetNumber("advertLoadSeconds", s.adverts.loadSeconds, 0.0, 60.0);
  s.adverts.retryDelaySeconds = file.GetNumber("advertRetrySeconds", s.adverts.retryDelaySeconds, 0.0, 600.0);
  return s;
}

}  // namespace zuno
