#pragma once
#include <vector>

#include "engine/GameObject.h"

namespace zuno {

// A provider that does its work over time (requests in flight, adverts loading) and hands its
// results over on the main thread when polled. Providers register themselves while they exist.
class PolledService {
 public:
  PolledService();
  virtual ~PolledService();
  PolledService(const PolledService&) = delete;
  PolledService& operator=(const PolledService&) = delete;
  // `seconds` of real time since the last poll.
  virtual void Poll(double seconds) = 0;

  static void PollAll(double seconds);
  static size_t Count();
};

// Polls every provider once a frame, on real time (fast-forward does not load adverts faster).
// Lives in the persistent scene.
class ServicePump : public Component {
 public:
  void Update() override;
};

}  // namespace zuno
