#pragma once
#include <cstdint>
#include <filesystem>

namespace zuno {
class AgeGateDialog;
class HouseAdvertising;
class Services;
}  // namespace zuno

namespace zuno::app {

// Puts the program's own providers behind the service seams: the house adverts, analytics
// recorded in the save folder (and forwarded when a collector is set), our age gate with its
// English and Spanish texts, and the HTTP server clock and connectivity probe of the settings.
struct InstalledServices {
  HouseAdvertising* adverts = nullptr;
  AgeGateDialog* consent = nullptr;
};
InstalledServices InstallServices(Services& services, const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& saveFolder, uint64_t seed);

// Our age gate with the texts of the packaged language files.
void InstallConsent(Services& services, const std::filesystem::path& dataFolder);

// The analytics database of a save folder.
std::filesystem::path AnalyticsDatabase(const std::filesystem::path& saveFolder);

}  // namespace zuno::app
