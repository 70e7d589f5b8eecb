/*
 * Gives callers the server's date and time through a coroutine. GetServerTime sends the request to
 * the services' clock and starts Wait, which checks once a frame until the reply has come. It then
 * hands on the parsed body, or the device's time after an error; a body that does not parse calls
 * nothing.
 */
#include "game/services/ServerTimeHandler.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "game/services/Services.h"

namespace zuno {

namespace {
// For "2024" v runs 2, 20, 202, 2024. A sign or a space fails like any other non-digit, and out
// then keeps its old value.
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

std::optional<CalendarTime> ServerTimeHandler::getDateTimeFromString(std::string_view dateTimeString) {
  std::string s(dateTimeString);
  std::replace(s.begin(), s.end(), '/', '-');
  // MM-dd-yyyy HH:mm:ss
  if (s.size() != 19 || s[2] != '-' || s[5] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return {};
  CalendarTime t;
  if (!Digits(s, 0, 2, t.month) || !Digits(s, 3, 2, t.day) || !Digits(s, 6, 4, t.year) || !Digits(s, 11, 2, t.hour) ||
      !Digits(s, 14, 2, t.minute) || !Digits(s, 17, 2, t.second))
    return {};
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59 || t.second > 59) return {};
  // The day is checked only here: day 0 and 04-31 are refused.
  const auto ymd = std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
                   std::chrono::day{static_cast<unsigned>(t.day)};
  if (!ymd.ok()) return {};
  return t;
}

void ServerTimeHandler::Awake() { RegisterGuarded(this, gameObject(), false); }

void ServerTimeHandler::OnDestroy() { UnregisterInstance(this); }

void ServerTimeHandler::GetServerTime(Callback onSuccess) {
  Services* services = Services::Current();
  // Without services the request is dropped and onSuccess never runs.
  if (!services) return;
  // The callback and the coroutine share ownership of these two, so a reply that comes after the
  // coroutine has gone still writes to live memory.
  auto reply = std::make_shared<ServerClock::Reply>();
  auto done = std::make_shared<bool>(false);
  services->serverClock().Request([reply, done](const ServerClock::Reply& r) {
    *reply = r;
    *done = true;
  });
  // If the clock answered inside Request, the flag is already set and Wait does not wait at all.
  StartCoroutine(Wait(reply, done, std::move(onSuccess)));
}

Routine ServerTimeHandler::Wait(std::shared_ptr<ServerClock::Reply> reply, std::shared_ptr<bool> done,
                                Callback onSuccess) {
  // The request carries its own time limit, so this wait ends.
  while (!*done) co_await Yielders::EndOfFrame();
  if (reply->error.empty()) {
    if (auto t = getDateTimeFromString(reply->body); t && onSuccess) onSuccess(*t);
  } else {
    Log::Warning(reply->error);
    if (onSuccess) onSuccess(LocalCalendarTime());
  }
}

}  // namespace zuno
