// Requests in a browser page go through the browser's own fetch: the page's worker thread makes
// each one synchronously (which a worker may do), so the main thread polls as on the desktop.
// The browser checks certificates itself; a private certificate file cannot be given to it.
#include "engine/net/NetWorker.h"

#include "engine/net/WebRequest.h"

#include <emscripten/fetch.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace zuno {

// Carries requests one at a time on a single thread, in the order they were added. The mutex
// guards the queue and both flags; the thread is started by the first Add and again by the first
// one after a Stop.
class NetWorker {
 public:
  static NetWorker& Instance() {
    static NetWorker worker;
    return worker;
  }
  ~NetWorker() { Stop(); }

  void Add(std::shared_ptr<WebRequest> request) {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      pending_.push_back(std::move(request));
    }
    wake_.notify_one();
  }

  // The join lasts until the fetch under way has ended, because the thread looks at `stop_` only
  // between requests. Whatever is still queued is then finished as aborted.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) return;
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    std::lock_guard lock(mutex_);
    for (auto& r : pending_) r->Finish(0, "aborted");
    pending_.clear();
    stop_ = false;
  }

  std::size_t InFlight() {
    std::lock_guard lock(mutex_);
    return pending_.size() + (carrying_ ? 1 : 0);
  }

 private:
  NetWorker() = default;

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      if (stop_) return;
      std::shared_ptr<WebRequest> request = std::move(pending_.front());
      pending_.pop_front();
      carrying_ = true;
      // The lock is dropped for the whole fetch, otherwise Add and InFlight would block their
      // callers until it ended. `carrying_` keeps the request counted although it has left the
      // queue.
      lock.unlock();
      Carry(*request);
      lock.lock();
      carrying_ = false;
    }
  }

  static void Carry(WebRequest& r) {
    // A request aborted while it was still queued ends here without touching the network.
    if (r.abort_.load()) {
      r.Finish(0, "aborted");
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, r.method_.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
    attr.timeoutMSecs = static_cast<unsigned long>(r.options_.timeoutSeconds * 1000.0);
    // Name and value pairs ended by a null. The array and the strings it points to need to live
    // only until the synchronous fetch returns.
    const char* headers[] = {"Content-Type", r.contentType_.c_str(), nullptr};
    if (r.method_ == "POST") {
      attr.requestData = r.requestBody_.data();
      attr.requestDataSize = r.requestBody_.size();
      if (!r.contentType_.empty()) attr.requestHeaders = headers;
    }
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, r.url_.c_str());
    if (!fetch) {
      r.Finish(0, "the request could not be made");
      return;
    }
    const long status = fetch->status;
    std::string error;
    if (status == 0) {
      error = "no connection";
    } else if (status >= 400) {
      error = "HTTP status " + std::to_string(status);
    } else if (fetch->numBytes > r.options_.maxBodyBytes) {
      r.tooLarge_ = true;
      error = "the answer is larger than " + std::to_string(r.options_.maxBodyBytes) + " bytes";
    } else {
      // Copied before the close below, which frees the fetched data.
      r.body_.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    // An abort that arrived during the fetch is noticed only now and replaces any other outcome in
    // the error, though the status is still the one received.
    r.Finish(status, r.abort_.load() ? "aborted" : std::move(error));
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stop_ = false;
  bool carrying_ = false;
  std::deque<std::shared_ptr<WebRequest>> pending_;
};

namespace networker {
void Add(std::shared_ptr<WebRequest> request) { NetWorker::Instance().Add(std::move(request)); }
void Wake() {}  // a fetch under way is not interrupted; an aborted request ends when it does
void Stop() { NetWorker::Instance().Stop(); }
std::size_t InFlight() { return NetWorker::Instance().InFlight(); }
}  // namespace networker

}  // namespace zuno
