#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zuno {

enum class LogLevel { Info, Warning, Error };

// The platform log: information, warning and error, written through spdlog.
// Game code logs fixed texts; tests read them back through LogCapture.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  // A fault of the program itself that nothing can play on from: logged, printed to the
  // standard error whatever the console setting, and the process stops.
  [[noreturn]] static void Fatal(std::string_view message);
  static void Write(LogLevel level, std::string_view message);
  // Silences the console sink (headless runs keep stderr quiet unless asked).
  static void SetConsoleEnabled(bool enabled);
};

// Records every message written while it lives. Captures nest; each sees all messages.
class LogCapture {
 public:
  struct Entry {
    LogLevel level;
    std::string message;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> Entries() const;
  bool Contains(std::string_view text) const;  // substring of any message
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  friend class Log;
  void Add(LogLevel level, std::string_view message);
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace zuno
