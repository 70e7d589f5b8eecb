#pragma once
#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>

namespace zuno::app {

// The analytics events recorded in a save folder, one per line: id, time, name, parameters and
// whether the collector has them. Returns the program's exit code.
int PrintRecordedEvents(const std::filesystem::path& saveFolder, std::ostream& out);

// {"name": count, ...} of the events recorded in a save folder.
nlohmann::json RecordedEventCounts(const std::filesystem::path& saveFolder);

}  // namespace zuno::app
