#include "game/services/ServerTimeHandler.h"

#include <memory>

#include "engine/Log.h"
#include "game/services/Services.h"

namespace zuno {

void ServerTimeHandler::Awake() { RegisterGuarded(this, gameObject(), false); }

void ServerTimeHandler::OnDestroy() { UnregisterInstance(this); }

void ServerTimeHandler::GetServerTime(Callback onSuccess) {
  Services* services = Services::Current();
  if (!services) return;
  auto reply = std::make_shared<ServerClock::Reply>();
  auto done = std::make_shared<bool>(false);
  services->serverClock().Request([reply, done](const ServerClock::Reply& r) {
    *reply = r;
    *done = true;
  });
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
