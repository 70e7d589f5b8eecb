/*
 * Creates the service providers from the loaded settings and moves each into Services, which owns
 * them from then on. The settings come first because addresses, time limits and certificates are
 * taken from them. The caller gets plain pointers to the adverts and the age gate, valid only
 * while Services keeps those providers.
 */
#include "app/ServiceSetup.h"

#include <memory>

#include "game/services/AgeGateDialog.h"
#include "game/services/HouseAdvertising.h"
#include "game/services/HttpServices.h"
#include "game/services/ServiceSettings.h"
#include "game/services/Services.h"

namespace zuno::app {

std::filesystem::path AnalyticsDatabase(const std::filesystem::path& saveFolder) {
  return saveFolder / "Analytics.sqlite";
}

// Both text sets go in before the move, which leaves the local pointer null.
void InstallConsent(Services& services, const std::filesystem::path& dataFolder) {
  auto consent = std::make_unique<AgeGateDialog>();
  consent->SetTexts(ConsentDialog::TextSet::English, AgeGateDialog::LoadTexts(dataFolder / "Localization_EN.json"));
  consent->SetTexts(ConsentDialog::TextSet::Spanish, AgeGateDialog::LoadTexts(dataFolder / "Localization_ES.json"));
  services.Use(std::move(consent));
}

InstalledServices InstallServices(Services& services, const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& saveFolder, uint64_t seed) {
  const ServiceSettings settings = ServiceSettings::Load(dataFolder, saveFolder);
  WebRequestOptions web;
  web.timeoutSeconds = settings.requestTimeoutSeconds;
  web.caFile = settings.trustedCertificates;

  InstalledServices installed;
  auto adverts = std::make_unique<HouseAdvertising>(settings.adverts, seed);
  // Taken before the move below empties adverts.
  installed.adverts = adverts.get();
  services.Use(std::move(adverts));

  AnalyticsSinkOptions sink;
  sink.database = AnalyticsDatabase(saveFolder);
  sink.collectorUrl = settings.analyticsCollectorUrl;
  sink.caFile = settings.trustedCertificates;
  sink.requestTimeoutSeconds = settings.requestTimeoutSeconds;
  services.Use(std::make_unique<RecordedAnalytics>(sink));

  InstallConsent(services, dataFolder);
  // InstallConsent returns nothing, so the dialog is fetched back through the general interface;
  // the cast gives null if another type is installed.
  installed.consent = dynamic_cast<AgeGateDialog*>(&services.consent());
  services.Use(std::make_unique<HttpServerClock>(settings.serverTimeHost, web));
  services.Use(std::make_unique<HttpConnectivity>(settings.connectivityProbeUrl, web));
  return installed;
}

}  // namespace zuno::app
