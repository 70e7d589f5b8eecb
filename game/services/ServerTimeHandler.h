#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "game/core/Instances.h"
#include "game/services/CalendarTime.h"
#include "game/services/ServerClock.h"

namespace zuno {

// The current date and time from the game's time endpoint, the device's local one when the
// endpoint cannot be reached. A later duplicate destroys itself.
class ServerTimeHandler : public Component, public GuardedInstance<ServerTimeHandler> {
 public:
  using Callback = std::function<void(const CalendarTime&)>;

  void Awake() override;
  void OnDestroy() override;

  // One request per call; `onSuccess` runs once on the main thread with the answer, or with
  // the local time when the request failed, and not at all when the body does not parse.
  void GetServerTime(Callback onSuccess);
  // "MM-dd-yyyy HH:mm:ss" after every "/" became "-": exactly two digits per field but the
  // four-digit year, a real calendar date, hours 00-23. Anything else is empty.
  static std::optional<CalendarTime> getDateTimeFromString(std::string_view dateTimeString);

 private:
  Routine Wait(std::shared_ptr<ServerClock::Reply> reply, std::shared_ptr<bool> done, Callback onSuccess);
};

}  // namespace zuno
