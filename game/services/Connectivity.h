#pragma once
#include <functional>

namespace zuno {

// Whether the device can reach the internet: the platform's reachability answer, and a probe
// request whose only outcome is whether it ended without an error.
class Connectivity {
 public:
  virtual ~Connectivity() = default;
  virtual bool IsNetworkReachable() const = 0;
  virtual void Probe(std::function<void(bool ok)> done) = 0;
};

// Offline unless a test says otherwise; a probe answers at once.
class FakeConnectivity final : public Connectivity {
 public:
  bool IsNetworkReachable() const override { return reachable_; }
  void Probe(std::function<void(bool ok)> done) override {
    ++probes_;
    if (done) done(reachable_ && probeSucceeds_);
  }
  void SetReachable(bool reachable) { reachable_ = reachable; }
  void SetProbeSucceeds(bool ok) { probeSucceeds_ = ok; }
  int probes() const { return probes_; }

 private:
  bool reachable_ = false, probeSucceeds_ = true;
  int probes_ = 0;
};

}  // namespace zuno
