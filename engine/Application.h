#pragma once
#include <filesystem>
#include <string>

namespace zuno {

class Runtime;

// Where the program keeps its files and whether it is quitting.
class Application {
 public:
  // Persistent data folder: $XDG_DATA_HOME/zuno, else ~/.local/share/zuno, unless overridden.
  static const std::filesystem::path& persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  // Read-only packaged data folder: ../share/zuno of an installed program, else "data" next to the
  // executable, unless overridden (--data-dir).
  static const std::filesystem::path& streamingAssetsPath();
  static void SetStreamingAssetsPath(std::filesystem::path path);
  static std::filesystem::path DefaultPersistentDataPath();
  static std::filesystem::path DefaultStreamingAssetsPath(const char* argv0);

  static bool isQuitting() { return quitting_; }
  static void SetQuitting(bool q) { quitting_ = q; }
  // Asks the main loop to stop after the current frame.
  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }

 private:
  friend class Runtime;  // each runtime starts without a quit asked
  static void ResetQuit() { quitRequested_ = quitting_ = false; }

  static inline bool quitting_ = false;
  static inline bool quitRequested_ = false;
};

}  // namespace zuno
