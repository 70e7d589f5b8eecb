/*
 * Works out the writable and the packaged data folders on first read and keeps them, so that a
 * path set beforehand wins over the default and an empty one brings the default back.
 */
#include "engine/Application.h"

#include <cstdlib>
#include <system_error>

#include "engine/platform/UserFolders.h"

namespace zuno {
namespace {
std::filesystem::path g_persistent;
std::filesystem::path g_streaming;
}  // namespace

std::filesystem::path Application::DefaultPersistentDataPath() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "zuno";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "zuno";
  return std::filesystem::current_path() / "zuno-data";
}

std::filesystem::path Application::DefaultStreamingAssetsPath(const char* argv0) {
  std::error_code ec;
  // The link names the running executable whatever the current folder is. argv0 stands in only
  // when the link cannot be read, and a relative one is resolved against the current folder.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
  return PackagedDataFolder(exe.parent_path());
}

const std::filesystem::path& Application::persistentDataPath() {
  if (g_persistent.empty()) g_persistent = DefaultPersistentDataPath();
  return g_persistent;
}

void Application::SetPersistentDataPath(std::filesystem::path path) { g_persistent = std::move(path); }

const std::filesystem::path& Application::streamingAssetsPath() {
  if (g_streaming.empty()) g_streaming = DefaultStreamingAssetsPath(nullptr);
  return g_streaming;
}

void Application::SetStreamingAssetsPath(std::filesystem::path path) { g_streaming = std::move(path); }

}  // namespace zuno
