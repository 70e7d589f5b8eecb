#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/net/Reachability.h"
#include "engine/net/WebRequest.h"

namespace zuno {

// Keeps an answer to "can the internet be reached": while the interfaces allow a network it
// sends a GET to the probe address and waits for it to end (its time limit bounds that), then
// waits the period and starts again. Without a network or without a probe address no request
// is sent and the answer is no. Only the absence of an error counts; the body is ignored.
class ConnectivityProbe {
 public:
  static constexpr double kPeriodSeconds = 5.0;
  using ReachabilityQuery = std::function<NetworkReachability()>;

  ConnectivityProbe(std::string probeUrl, double timeoutSeconds, ReachabilityQuery reachability = QueryNetworkReachability);

  // Once a frame, main thread, with the seconds that passed.
  void Advance(double seconds);

  bool hasInternetConnection() const { return connected_; }
  int requestsSent() const { return sent_; }
  bool probing() const { return request_ != nullptr; }

 private:
  void Begin();

  std::string url_;
  double timeoutSeconds_;
  ReachabilityQuery reachability_;
  std::shared_ptr<WebRequest> request_;
  double wait_ = 0.0;  // the first check runs at the first Advance
  bool connected_ = false;
  int sent_ = 0;
};

}  // namespace zuno
