/*
 * Sends each message to a colour logger on stderr and then copies it into the captures alive at
 * that moment. Info, Warning, Error and Fatal all pass through Write, where both steps happen. A
 * capture joins a global list when it is built and leaves it when it is destroyed. The list's lock
 * is taken before a capture's own lock.
 */
#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zuno {
namespace {

std::mutex g_captureMutex;
std::vector<LogCapture*> g_captures;

spdlog::logger& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("zuno");
    l->set_pattern("[%l] %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Fatal(std::string_view message) {
  Write(LogLevel::Error, message);
  // The length is passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::abort();
}

void Log::Write(LogLevel level, std::string_view message) {
  // The message goes in as an argument, not as the format, so braces in it are printed as they
  // are.
  switch (level) {
    case LogLevel::Info: Logger().info("{}", message); break;
    case LogLevel::Warning: Logger().warn("{}", message); break;
    case LogLevel::Error: Logger().error("{}", message); break;
  }
  // Held through the loop, so a capture being destroyed on another thread waits until its Add has
  // returned. The console level does not matter here: silenced messages are still captured.
  std::lock_guard lock(g_captureMutex);
  for (LogCapture* c : g_captures) c->Add(level, message);
}

void Log::SetConsoleEnabled(bool enabled) { Logger().set_level(enabled ? spdlog::level::info : spdlog::level::off); }

LogCapture::LogCapture() {
  std::lock_guard lock(g_captureMutex);
  g_captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_captureMutex);
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  entries_.push_back({level, std::string(message)});
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.level == level && e.message.find(text) != std::string::npos; });
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; });
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace zuno
