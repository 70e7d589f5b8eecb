/*
 * Alternates between one GET in flight and a countdown. Advance either waits for the request to
 * end and takes its answer, or counts down and calls Begin to send the next.
 */
#include "game/services/ConnectivityProbe.h"

namespace zuno {

ConnectivityProbe::ConnectivityProbe(std::string probeUrl, double timeoutSeconds, ReachabilityQuery reachability)
    : url_(std::move(probeUrl)), timeoutSeconds_(timeoutSeconds), reachability_(std::move(reachability)) {
  if (!url_.empty()) url_ += url_.find('?') == std::string::npos ? "?format=0" : "&format=0";
}

void ConnectivityProbe::Begin() {
  if (url_.empty() || reachability_() == NetworkReachability::NotReachable) {
    // Setting the wait here too keeps the reachability query to one per period.
    connected_ = false;
    wait_ = kPeriodSeconds;
    return;
  }
  WebRequestOptions options;
  options.timeoutSeconds = timeoutSeconds_;
  request_ = WebRequest::Get(url_, options);
  ++sent_;
}

void ConnectivityProbe::Advance(double seconds) {
  if (request_) {
    if (!request_->isDone()) return;
    connected_ = request_->error().empty();
    request_.reset();
    wait_ = kPeriodSeconds;
    return;
  }
  wait_ -= seconds;
  if (wait_ <= 0.0) Begin();
}

}  // namespace zuno
