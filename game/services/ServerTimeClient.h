#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/WebRequest.h"

namespace zuno {

// A date and time without a time zone, as the time endpoint and the local clock give it.
struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarTime&) const = default;
};

// The device's local date and time now.
CalendarTime LocalCalendarTime();

// "MM-dd-yyyy HH:mm:ss" after every "/" became "-": exactly two digits per field but the
// four-digit year, a real calendar date, hours 00-23. Anything else is empty.
std::optional<CalendarTime> getDateTimeFromString(std::string_view dateTimeString);

// Asks the game's time endpoint for the current date and time. Each call is its own request;
// Poll (once a frame, main thread) hands finished ones to their callbacks: a parsed answer, the
// local time with a warning when the request failed, nothing when the body does not parse.
// Without a host every call answers at once with the local time, with the warning.
class ServerTimeClient {
 public:
  static constexpr const char* kPath = "/server-tools/ServerTime.php";
  using Callback = std::function<void(const CalendarTime&)>;

  ServerTimeClient(std::string host, double timeoutSeconds);

  void GetServerTime(Callback onSuccess);
  void Poll();
  size_t pending() const { return calls_.size(); }
  const std::string& host() const { return host_; }

 private:
  struct Call {
    std::shared_ptr<WebRequest> request;
    Callback callback;
  };
  std::string host_;
  double timeoutSeconds_;
  std::vector<Call> calls_;
};

}  // namespace zuno
