/*
 * Fetches the server's date and time and checks its text form. GetServerTime queues a web request
 * with its callback; Poll takes out the ended ones and gives the callback the parsed time, or the
 * device's time after an error. With no host the callback runs before GetServerTime returns.
 */
#include "game/services/ServerTimeClient.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/Log.h"

namespace zuno {

CalendarTime LocalCalendarTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills the caller's own struct, so threads share no static buffer.
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 2 give 2024 and 3.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {
// Reads count digits starting at position at. The range must lie inside s, which the caller's test
// for 19 characters ensures.
bool Digits(std::string_view s, size_t at, size_t count, int& out) {
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}
}  // namespace

std::optional<CalendarTime> getDateTimeFromString(std::string_view dateTimeString) {
  std::string s(dateTimeString);
  std::replace(s.begin(), s.end(), '/', '-');
  // MM-dd-yyyy HH:mm:ss
  if (s.size() != 19 || s[2] != '-' || s[5] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return {};
  CalendarTime t;
  if (!Digits(s, 0, 2, t.month) || !Digits(s, 3, 2, t.day) || !Digits(s, 6, 4, t.year) || !Digits(s, 11, 2, t.hour) ||
      !Digits(s, 14, 2, t.minute) || !Digits(s, 17, 2, t.second))
    return {};
  // Digits never yields a negative number, so the time fields need only an upper bound.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59 || t.second > 59) return {};
  const auto ymd = std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
                   std::chrono::day{static_cast<unsigned>(t.day)};
  // ok() knows month lengths and leap years: 02-29-2024 passes, 02-29-2023 is refused.
  if (!ymd.ok()) return {};
  return t;
}

ServerTimeClient::ServerTimeClient(std::string host, double timeoutSeconds)
    : host_(std::move(host)), timeoutSeconds_(timeoutSeconds) {
  while (!host_.empty() && host_.back() == '/') host_.pop_back();
}

void ServerTimeClient::GetServerTime(Callback onSuccess) {
  if (host_.empty()) {
    Log::Warning("No server time host is set; using the local date and time");
    if (onSuccess) onSuccess(LocalCalendarTime());
    return;
  }
  WebRequestOptions options;
  options.timeoutSeconds = timeoutSeconds_;
  calls_.push_back({WebRequest::Get(host_ + kPath, options), std::move(onSuccess)});
}

void ServerTimeClient::Poll() {
  // Take the finished calls out first: a callback may start another call.
  std::vector<Call> finished;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->request->isDone()) {
      finished.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& call : finished) {
    if (!call.request->error().empty()) {
      Log::Warning(call.request->error());
      if (call.callback) call.callback(LocalCalendarTime());
      continue;
    }
    if (auto t = getDateTimeFromString(call.request->text()); t && call.callback) call.callback(*t);
  }
}

}  // namespace zuno
