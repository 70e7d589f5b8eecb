/*
 * Reads the analytics database of a save folder back, as tab-separated lines with a closing count
 * or as a JSON object of totals per name.
 */
#include "app/EventLog.h"

#include <iostream>
#include <ostream>

#include "app/ServiceSetup.h"
#include "engine/analytics/AnalyticsSink.h"
#include "engine/platform/BoundedRead.h"

namespace zuno::app {

int PrintRecordedEvents(const std::filesystem::path& saveFolder, std::ostream& out) {
  const auto file = AnalyticsDatabase(saveFolder);
  std::error_code ec;
  // No database is a normal answer with exit code 0. The error_code form does not throw, and a
  // failed lookup counts as absent.
  if (!std::filesystem::exists(file, ec)) {
    out << "no analytics events are recorded in " << saveFolder.string() << "\n";
    return 0;
  }
  // The reason goes to stderr, so `out` carries no error text.
  if (std::string why; !IsRegularFileOrAbsent(file, &why)) {
    std::cerr << "zuno: the analytics events cannot be read: " << why << "\n";
    return 1;
  }
  const auto events = AnalyticsSink::ReadAll(file);
  for (const auto& e : events)
    out << e.id << '\t' << e.time << '\t' << e.name << '\t' << e.parameters << '\t'
        << (e.forwarded   ? "sent"
            : e.localOnly ? "local"
                          : "kept")
        << "\n";
  out << events.size() << " events in " << file.string() << "\n";
  return 0;
}

nlohmann::json RecordedEventCounts(const std::filesystem::path& saveFolder) {
  // Made as an object at once, so that an empty log gives {} and not null.
  nlohmann::json counts = nlohmann::json::object();
  for (const auto& [name, n] : AnalyticsSink::CountByName(AnalyticsDatabase(saveFolder))) counts[name] = n;
  return counts;
}

}  // namespace zuno::app
