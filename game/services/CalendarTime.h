#pragma once

namespace zuno {

// A date and time without a time zone, as the time endpoint and the local clock give it.
struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarTime&) const = default;
};

// The device's local date and time now.
CalendarTime LocalCalendarTime();

}  // namespace zuno
