#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/analytics/AnalyticsSink.h"
#include "engine/net/Reachability.h"
#include "engine/net/WebRequest.h"
#include "game/services/Analytics.h"
#include "game/services/Connectivity.h"
#include "game/services/ServerClock.h"
#include "game/services/ServicePump.h"

namespace zuno {

// Requests whose replies are handed back on the main thread: Poll, once a frame, runs the
// callbacks of the requests that ended since the last one.
class RequestPump {
 public:
  using Done = std::function<void(const WebRequest&)>;
  void Add(std::shared_ptr<WebRequest> request, Done done);
  void Poll();
  size_t pending() const { return calls_.size(); }

 private:
  std::vector<std::pair<std::shared_ptr<WebRequest>, Done>> calls_;
};

// The time endpoint "/server-tools/ServerTime.php" of the host in the settings. Without a host
// every request answers at once with the local date and time.
class HttpServerClock final : public ServerClock, public PolledService {
 public:
  static constexpr const char* kPath = "/server-tools/ServerTime.php";
  HttpServerClock(std::string host, WebRequestOptions options);
  void Request(std::function<void(const Reply&)> done) override;
  void Poll(double) override { pump_.Poll(); }
  size_t pending() const { return pump_.pending(); }

 private:
  std::string host_;
  WebRequestOptions options_;
  RequestPump pump_;
  bool saidUnset_ = false;
};

// The interfaces' reachability and a GET of the probe address with "?format=0". Without an
// address every probe fails at once and nothing is sent.
class HttpConnectivity final : public Connectivity, public PolledService {
 public:
  using ReachabilityQuery = std::function<NetworkReachability()>;
  HttpConnectivity(std::string probeUrl, WebRequestOptions options,
                   ReachabilityQuery reachability = QueryNetworkReachability);
  bool IsNetworkReachable() const override;
  void Probe(std::function<void(bool ok)> done) override;
  void Poll(double) override { pump_.Poll(); }
  size_t pending() const { return pump_.pending(); }
  int probesSent() const { return sent_; }

 private:
  std::string url_;
  WebRequestOptions options_;
  ReachabilityQuery reachability_;
  RequestPump pump_;
  int sent_ = 0;
};

// Events into the analytics store of the save folder, forwarded to the collector when one is set.
class RecordedAnalytics final : public Analytics {
 public:
  explicit RecordedAnalytics(AnalyticsSinkOptions options);
  void Send(std::string_view event, const Parameters& parameters) override;
  // Writes the one parameter's JSON into a kept buffer: once the sink's queue has grown, an
  // event takes no memory on the calling thread.
  void SendInt(std::string_view event, std::string_view parameter, int32_t value) override;
  // A child's events are recorded for the device only; an adult's are forwarded too.
  void SetPlayerUnderAge(bool underAge) override { sink_.SetForwardingAllowed(!underAge); }
  AnalyticsSink& sink() { return sink_; }
  // The events sent since this provider was made, by name.
  const std::map<std::string, int, std::less<>>& counts() const { return counts_; }

 private:
  void Count(std::string_view event);

  AnalyticsSink sink_;
  std::map<std::string, int, std::less<>> counts_;
  std::string json_;  // SendInt's parameters
};

}  // namespace zuno
