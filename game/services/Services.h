#pragma once
#include <memory>

#include "game/services/Advertising.h"
#include "game/services/Analytics.h"
#include "game/services/Connectivity.h"
#include "game/services/Consent.h"
#include "game/services/ServerClock.h"

namespace zuno {

// One provider of each outside service; the fakes until a real one is installed with Use.
// Owned by the game runtime; Current() is the current runtime's (null outside a game runtime).
class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  Advertising& advertising() { return *advertising_; }
  Analytics& analytics() { return *analytics_; }
  ConsentDialog& consent() { return *consent_; }
  ServerClock& serverClock() { return *serverClock_; }
  Connectivity& connectivity() { return *connectivity_; }

  void Use(std::unique_ptr<Advertising> p) { advertising_ = std::move(p); }
  void Use(std::unique_ptr<Analytics> p) { analytics_ = std::move(p); }
  void Use(std::unique_ptr<ConsentDialog> p) { consent_ = std::move(p); }
  void Use(std::unique_ptr<ServerClock> p) { serverClock_ = std::move(p); }
  void Use(std::unique_ptr<Connectivity> p) { connectivity_ = std::move(p); }

  static Services* Current();

 private:
  std::unique_ptr<Advertising> advertising_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<ConsentDialog> consent_;
  std::unique_ptr<ServerClock> serverClock_;
  std::unique_ptr<Connectivity> connectivity_;
};

}  // namespace zuno
