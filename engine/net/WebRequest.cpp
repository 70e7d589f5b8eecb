/*
 * Builds requests, hands them to the network worker and lets other threads wait for the result.
 * All fields are filled in before Add, since the worker may read them at once.
 */
#include "engine/net/WebRequest.h"

#include <utility>

#include "engine/net/NetWorker.h"

namespace zuno {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebRequestOptions options) {
  auto r = std::make_shared<WebRequest>();
  r->url_ = std::move(url);
  r->options_ = std::move(options);
  networker::Add(r);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType,
                                             WebRequestOptions options) {
  auto r = std::make_shared<WebRequest>();
  r->url_ = std::move(url);
  r->method_ = "POST";
  r->requestBody_ = std::move(body);
  r->contentType_ = std::move(contentType);
  r->options_ = std::move(options);
  networker::Add(r);
  return r;
}

void WebRequest::Abort() {
  if (isDone()) return;
  abort_.store(true);
  networker::Wake();
}

void WebRequest::Finish(long status, std::string error) {
  status_ = status;
  error_ = std::move(error);
  {
    // Setting the flag under the mutex keeps a waiter from missing the notification between its
    // check and its sleep. Status and error are written earlier, so whoever sees `done_` set also
    // sees them.
    std::lock_guard lock(waitMutex_);
    done_.store(true, std::memory_order_release);
  }
  waitCv_.notify_all();
}

bool WebRequest::WaitUntilDone(std::chrono::milliseconds limit) const {
  std::unique_lock lock(waitMutex_);
  return waitCv_.wait_for(lock, limit, [this] { return isDone(); });
}

void WebRequest::ShutdownWorker() { networker::Stop(); }
std::size_t WebRequest::InFlight() { return networker::InFlight(); }

}  // namespace zuno
