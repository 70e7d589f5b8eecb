#pragma once
#include <filesystem>
#include <string>

#include "engine/ads/HouseAdNetwork.h"

namespace zuno {

// Where the outside services live and how the house adverts behave, from the settings file
// (the packaged one, with the save folder's keys over it). Every address is empty unless set:
// no time host means the local date, no probe address means no connection, no collector means
// analytics are only recorded on this machine. The three addresses take https only (another
// scheme is a warning and leaves the setting empty); a private host is trusted through
// trustedCertificates.
struct ServiceSettings {
  std::string serverTimeHost;          // "serverTimeHost", e.g. "https://host.example"
  std::string connectivityProbeUrl;    // "connectivityProbeUrl"
  std::string analyticsCollectorUrl;   // "analyticsCollectorUrl"
  std::string trustedCertificates;     // "trustedCertificates": PEM file used instead of the system's store
  double requestTimeoutSeconds = 5.0;  // "requestTimeoutSeconds"
  AdSupply adverts;  // "advertFillRate", "advertLoadFailureRate", "advertLoadSeconds", "advertRetrySeconds"

  static ServiceSettings Load(const std::filesystem::path& packagedFolder, const std::filesystem::path& saveFolder);
};

}  // namespace zuno
