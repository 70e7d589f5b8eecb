#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zuno {

// The analytics service: a custom event is a name and optional named parameters (32-bit
// integers or texts). What the service answers is not the game's concern.
class Analytics {
 public:
  using Value = std::variant<int32_t, std::string>;
  using Parameters = std::vector<std::pair<std::string, Value>>;
  virtual ~Analytics() = default;
  virtual void Send(std::string_view event, const Parameters& parameters) = 0;
  // An event with one whole-number parameter, the common case (a level reached, a challenge
  // opened). A service may send it without making the parameter list.
  virtual void SendInt(std::string_view event, std::string_view parameter, int32_t value) {
    Send(event, {{std::string(parameter), value}});
  }
  // Whether the player is a child, as the age gate answered. The events of a child stay on the
  // device and are never sent; until the game says otherwise, the player counts as one.
  virtual void SetPlayerUnderAge(bool underAge) = 0;
};

// Keeps every event sent, in order.
class FakeAnalytics final : public Analytics {
 public:
  struct Event {
    std::string name;
    Parameters parameters;
  };
  void Send(std::string_view event, const Parameters& parameters) override {
    events_.push_back({std::string(event), parameters});
  }
  void SetPlayerUnderAge(bool underAge) override { underAge_ = underAge; }
  const std::vector<Event>& events() const { return events_; }
  bool playerUnderAge() const { return underAge_; }
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
  bool underAge_ = true;
};

}  // namespace zuno
