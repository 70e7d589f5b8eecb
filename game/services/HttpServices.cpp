/*
 * Carries the time, connectivity and analytics services over web requests and an event sink. The
 * clock and the connectivity check each own a RequestPump: a call adds a request with its callback
 * wrapped, and a later Poll runs the callback once the request has ended. With no address set they
 * answer inside the call itself, so callers must cope with both timings. Analytics events become
 * JSON, are recorded in the sink and are counted by name.
 */
#include "game/services/HttpServices.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "game/services/CalendarTime.h"

namespace zuno {

void RequestPump::Add(std::shared_ptr<WebRequest> request, Done done) {
  calls_.emplace_back(std::move(request), std::move(done));
}

void RequestPump::Poll() {
  // Take the finished ones out first: a callback may start another request.
  std::vector<std::pair<std::shared_ptr<WebRequest>, Done>> finished;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->first->isDone()) {
      finished.push_back(std::move(*it));
      // erase returns the element after the removed one, so only the other branch steps forward.
      // Finished calls keep the order in which they were added.
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [request, done] : finished)
    if (done) done(*request);
}

HttpServerClock::HttpServerClock(std::string host, WebRequestOptions options)
    : host_(std::move(host)), options_(std::move(options)) {
  while (!host_.empty() && host_.back() == '/') host_.pop_back();
}

void HttpServerClock::Request(std::function<void(const Reply&)> done) {
  if (host_.empty()) {
    // Not configured is not a fault: the local date answers at once, in the endpoint's own form.
    if (!saidUnset_) Log::Info("No server time host is set; the local date and time are used");
    saidUnset_ = true;
    const CalendarTime t = LocalCalendarTime();
    char body[32];
    // 5 March 2024 at 09:07:03 becomes "03-05-2024 09:07:03", which is 19 characters.
    std::snprintf(body, sizeof body, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    if (done) done({body, ""});
    return;
  }
  pump_.Add(WebRequest::Get(host_ + kPath, options_), [done = std::move(done)](const WebRequest& r) {
    // After an error the body is left empty, even if the response carried text.
    if (done) done({r.error().empty() ? r.text() : std::string(), r.error()});
  });
}

HttpConnectivity::HttpConnectivity(std::string probeUrl, WebRequestOptions options, ReachabilityQuery reachability)
    : url_(std::move(probeUrl)), options_(std::move(options)), reachability_(std::move(reachability)) {
  // An address that already has a query is extended: "host/p?a=1" becomes "host/p?a=1&format=0".
  // An empty one stays empty, because Probe tests for that.
  if (!url_.empty()) url_ += url_.find('?') == std::string::npos ? "?format=0" : "&format=0";
}

bool HttpConnectivity::IsNetworkReachable() const {
  // An empty query function counts as unreachable; calling it would throw.
  return reachability_ && reachability_() != NetworkReachability::NotReachable;
}

void HttpConnectivity::Probe(std::function<void(bool ok)> done) {
  if (url_.empty()) {
    if (done) done(false);
    return;
  }
  ++sent_;
  pump_.Add(WebRequest::Get(url_, options_), [done = std::move(done)](const WebRequest& r) {
    if (done) done(r.error().empty());
  });
}

RecordedAnalytics::RecordedAnalytics(AnalyticsSinkOptions options) {
  // Nothing leaves the device before the age gate has said the player is not a child.
  options.forwardingAllowed = false;
  sink_.Open(std::move(options));
}

void RecordedAnalytics::Send(std::string_view event, const Parameters& parameters) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [name, value] : parameters) {
    if (const auto* i = std::get_if<int32_t>(&value))
      params[name] = *i;
    else
      params[name] = std::get<std::string>(value);
  }
  sink_.Record(event, params);
  Count(event);
}

void RecordedAnalytics::SendInt(std::string_view event, std::string_view parameter, int32_t value) {
  // A name that JSON would have to escape goes the general way.
  const bool plain = std::all_of(parameter.begin(), parameter.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) {
    Analytics::SendInt(event, parameter, value);
    return;
  }
  // The longest int32_t, -2147483648, takes 11 characters, so the conversion always fits.
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // For parameter "level" and value 12 the buffer holds {"level":12}.
  json_.assign("{\"").append(parameter).append("\":").append(digits, end).append("}");
  sink_.RecordJson(event, json_);
  Count(event);
}

void RecordedAnalytics::Count(std::string_view event) {
  // The map's transparent comparator lets find take the string_view directly, so a std::string is
  // built only for the first event of each name.
  if (auto it = counts_.find(event); it != counts_.end())
    ++it->second;
  else
    counts_.emplace(std::string(event), 1);
}

}  // namespace zuno
