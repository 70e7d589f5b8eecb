#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace zuno {

struct WebRequestOptions {
  // Every request ends by then, answered or not: a host that never answers must not hold anyone.
  double timeoutSeconds = 5.0;
  // Certificates to trust instead of the system's store, in PEM form (a private host with its
  // own certificate). Peer and host name checks are always on.
  std::string caFile;
  // A larger body ends the request with an error instead of growing without bound.
  std::size_t maxBodyBytes = 1 << 20;
};

// One HTTP(S) request, carried by the network worker thread on libcurl's multi interface.
// The main thread polls isDone() once a frame and never waits; a background thread may
// WaitUntilDone. Results are read only after isDone() is true:
//   error() empty   -> the server answered 2xx; text() is its body
//   error() not empty -> no connection, time limit, HTTP status >= 400, body too large, aborted
class WebRequest {
 public:
  static std::shared_ptr<WebRequest> Get(std::string url, WebRequestOptions options = {});
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType,
                                          WebRequestOptions options = {});

  bool isDone() const { return done_.load(std::memory_order_acquire); }
  const std::string& error() const { return error_; }
  const std::string& text() const { return body_; }
  long responseCode() const { return status_; }
  const std::string& url() const { return url_; }

  // Ends the request soon with the error "aborted" (no effect once done).
  void Abort();
  // For background threads and tests; false when the wait ran out first.
  bool WaitUntilDone(std::chrono::milliseconds limit) const;

  // Stops the worker and ends every open request as aborted. Requests made later start it again.
  static void ShutdownWorker();
  // Requests the worker is carrying now.
  static std::size_t InFlight();

  WebRequest() = default;  // made by Get/Post only; public for make_shared

 private:
  friend class NetWorker;
  void Finish(long status, std::string error);

  std::string url_;
  std::string method_ = "GET";
  std::string requestBody_;
  std::string contentType_;
  WebRequestOptions options_;

  std::string body_;
  std::string error_;
  long status_ = 0;
  bool tooLarge_ = false;
  std::atomic<bool> abort_{false};
  std::atomic<bool> done_{false};
  mutable std::mutex waitMutex_;
  mutable std::condition_variable waitCv_;
};

}  // namespace zuno
