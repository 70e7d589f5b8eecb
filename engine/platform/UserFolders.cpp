#include "engine/platform/UserFolders.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"

namespace zuno {
namespace {

std::filesystem::path EnvPath(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

}  // namespace

std::filesystem::path PackagedDataFolder(const std::filesystem::path& exeFolder) {
  // A folder holds the data when it has the settings every run reads.
  auto holdsData = [](const std::filesystem::path& dir) {
    std::error_code ec;
    // With an error code, a missing or unreadable folder gives false instead of throwing.
    return std::filesystem::is_regular_file(dir / "settings.json", ec);
  };
  // Tidied as text, without asking the disk: /opt/x/bin gives /opt/x/share/zuno.
  const std::filesystem::path installed = (exeFolder / ".." / "share" / "zuno").lexically_normal();
  if (holdsData(installed)) return installed;
  return exeFolder / "data";
}

std::filesystem::path PicturesFolder() {
  const std::filesystem::path home = EnvPath("HOME");
  if (home.empty()) return {};
  std::filesystem::path config = EnvPath("XDG_CONFIG_HOME");
  if (config.empty()) config = home / ".config";
  // A dozen lines; a missing file is the usual case and says nothing.
  const std::filesystem::path file = config / "user-dirs.dirs";
  std::string why, text;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !ReadWholeFileInto(file, size_t{64} << 10, text, &why))
    Log::Warning("User folders: " + why + "; pictures go to ~/Pictures");
  std::istringstream in(text);
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Only the "$HOME/..." and absolute forms are meaningful in that file.
    if (value.rfind("$HOME", 0) == 0) return home / std::filesystem::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/') return value;
  }
  return home / "Pictures";
}

}  // namespace zuno
