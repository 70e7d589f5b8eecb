/*
 * Carries web requests over libcurl on one background thread, started by the first request and
 * again by the first one after a stop. Callers put requests in a pending list under the mutex and
 * wake the thread; it swaps the list out, gives each request an easy handle on the shared multi
 * handle, and drives them together. A request leaves through End, or straight from the pending
 * list when the worker stops, and in both cases Finish publishes its result.
 */
#include "engine/net/NetWorker.h"

#include "engine/net/CurlLibrary.h"
#include "engine/net/WebRequest.h"


#include <algorithm>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zuno {

// Owns the one curl multi handle and the thread that drives it. Requests are handed over under a
// short lock; everything curl does happens on the worker thread.
class NetWorker {
 public:
  static NetWorker& Instance() {
    static NetWorker worker;
    return worker;
  }
  ~NetWorker() { Stop(); }

  void Add(std::shared_ptr<WebRequest> request) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
      // After a stop `c_` is still set, so a restart skips Open and its exit handler is not
      // registered twice. When opening fails, the request is finished here on the caller's thread,
      // outside the lock.
      if (!c_ && !Open()) {
        lock.unlock();
        request->Finish(0, openError_);
        return;
      }
      Start();
    }
    pending_.push_back(std::move(request));
    c_->multi_wakeup(multi_);
  }

  void Wake() {
    std::lock_guard lock(mutex_);
    if (multi_) c_->multi_wakeup(multi_);
  }

  // The lock is released before the join because Run takes the same mutex to see `stop_`. Once the
  // thread is gone, requests it never picked up are aborted here, and the multi handle can be
  // cleaned up since Run has already removed its transfers. Clearing `stop_` lets a later Add
  // start afresh.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) return;
      stop_ = true;
      c_->multi_wakeup(multi_);
    }
    thread_.join();
    std::lock_guard lock(mutex_);
    for (auto& r : pending_) r->Finish(0, "aborted");
    pending_.clear();
    c_->multi_cleanup(multi_);
    multi_ = nullptr;
    stop_ = false;
  }

  std::size_t InFlight() {
    std::lock_guard lock(mutex_);
    return pending_.size() + activeCount_;
  }

 private:
  struct Active {
    std::shared_ptr<WebRequest> request;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
  };

  NetWorker() = default;

  // The library is opened with the first request, not at start. Its TLS library cleans up at
  // exit in a handler of its own, registered as it loads, which takes the TLS state of every
  // thread with it: the worker thread must be done by then. Exit handlers run last registered
  // first, so the worker's stop is registered after the library's.
  bool Open() {  // under mutex_
    const char* why = nullptr;
    c_ = CurlLibrary::Get(&why);
    if (!c_) {
      openError_ = why ? why : "libcurl unavailable";
      return false;
    }
    std::atexit([] {
      NetWorker& worker = Instance();
      worker.Stop();
      worker.c_->global_cleanup();
    });
    return true;
  }

  void Start() {  // under mutex_
    multi_ = c_->multi_init();
    thread_ = std::thread([this] { Run(); });
  }

  // Runs inside multi_perform for each piece of the body. A body of exactly the limit passes: with
  // a limit of 1000 and 900 bytes held, 100 more are kept and 101 end the transfer.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    if (request->body_.size() + n > request->options_.maxBodyBytes) {
      request->tooLarge_ = true;
      return 0;  // curl ends the transfer with a write error
    }
    request->body_.append(data, n);
    return n;
  }

  // `r` is bound before the pointer moves into Active, which then keeps the request alive for the
  // transfer. Active is on the heap, so the addresses given to curl stay valid when it moves into
  // the map.
  void Begin(std::shared_ptr<WebRequest> request) {
    CURL* easy = c_->easy_init();
    auto active = std::make_unique<Active>();
    WebRequest& r = *request;
    active->request = std::move(request);
    c_->easy_setopt(easy, CURLOPT_URL, r.url_.c_str());
    c_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    c_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c_->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    c_->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.options_.caFile.empty()) c_->easy_setopt(easy, CURLOPT_CAINFO, r.options_.caFile.c_str());
    // Curl reads a timeout of 0 as its default, not as "at once", so tiny values are raised:
    // 0.0004 s becomes 1 ms, 5.0 s becomes 5000 ms.
    const long limitMs = std::max(1L, static_cast<long>(r.options_.timeoutSeconds * 1000.0));
    c_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, limitMs);
    c_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limitMs);
    c_->easy_setopt(easy, CURLOPT_USERAGENT, "zuno/" ZUNO_VERSION);
    c_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &NetWorker::OnBody);
    c_->easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    c_->easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
    c_->easy_setopt(easy, CURLOPT_PRIVATE, active.get());
    if (r.method_ == "POST") {
      c_->easy_setopt(easy, CURLOPT_POST, 1L);
      c_->easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.requestBody_.size()));
      // Curl does not copy this buffer; the request's own string must stay unchanged until the
      // handle is cleaned up.
      c_->easy_setopt(easy, CURLOPT_POSTFIELDS, r.requestBody_.data());
      active->headers = c_->slist_append(nullptr, ("Content-Type: " + r.contentType_).c_str());
      // A header with nothing after the colon removes curl's own one, so a larger POST does not
      // wait for a "100 Continue".
      active->headers = c_->slist_append(active->headers, "Expect:");
      c_->easy_setopt(easy, CURLOPT_HTTPHEADER, active->headers);
    }
    c_->multi_add_handle(multi_, easy);
    active_.emplace(easy, std::move(active));
  }

  // Takes the entry out of the map first, so a second call for the same handle does nothing. The
  // status is read before the handle is freed, and the header list is freed only after the handle
  // that used it. Finish comes last because the caller may read the results as soon as it runs.
  void End(CURL* easy, CURLcode code, bool aborted) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::unique_ptr<Active> active = std::move(it->second);
    active_.erase(it);
    long status = 0;
    c_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    c_->multi_remove_handle(multi_, easy);
    c_->easy_cleanup(easy);
    c_->slist_free_all(active->headers);

    WebRequest& r = *active->request;
    std::string error;
    if (aborted) {
      error = "aborted";
    } else if (code != CURLE_OK) {
      // The refused write reaches here as a general write error, so the flag is checked first to
      // name the real cause.
      if (r.tooLarge_)
        error = "response body larger than " + std::to_string(r.options_.maxBodyBytes) + " bytes";
      else
        error = active->errorBuffer[0] ? active->errorBuffer : c_->easy_strerror(code);
    } else if (status >= 400) {
      error = "HTTP error " + std::to_string(status);
    }
    r.Finish(status, std::move(error));
  }

  void Run() {
    std::vector<std::shared_ptr<WebRequest>> starting;
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        starting.swap(pending_);
      }
      for (auto& r : starting) Begin(std::move(r));
      starting.clear();

      std::vector<CURL*> aborted;
      // Handles are collected first because End erases from `active_`, which would break this
      // loop.
      for (auto& [easy, active] : active_)
        if (active->request->abort_.load()) aborted.push_back(easy);
      for (CURL* easy : aborted) End(easy, CURLE_OK, true);

      int running = 0;
      c_->multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = c_->multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE) End(msg->easy_handle, msg->data.result, false);
      }
      {
        std::lock_guard lock(mutex_);
        activeCount_ = active_.size();
      }
      // Sleeps until there is network activity, a wakeup or the time limit. A wakeup sent before
      // the poll begins still ends it, so a request added just after the swap is not left waiting.
      c_->multi_poll(multi_, nullptr, 0, active_.empty() ? 1000 : 50, nullptr);
    }
    std::vector<CURL*> all;
    for (auto& [easy, active] : active_) all.push_back(easy);
    for (CURL* easy : all) End(easy, CURLE_OK, true);
    std::lock_guard lock(mutex_);
    activeCount_ = 0;
  }

  std::mutex mutex_;
  std::thread thread_;
  const CurlLibrary* c_ = nullptr;  // opened with the first request
  std::string openError_;
  CURLM* multi_ = nullptr;
  bool stop_ = false;
  std::vector<std::shared_ptr<WebRequest>> pending_;
  std::unordered_map<CURL*, std::unique_ptr<Active>> active_;  // worker thread only
  // The size of `active_` as last published by the worker, so that InFlight need not touch the map
  // from another thread.
  std::size_t activeCount_ = 0;
};

namespace networker {
void Add(std::shared_ptr<WebRequest> request) { NetWorker::Instance().Add(std::move(request)); }
void Wake() { NetWorker::Instance().Wake(); }
void Stop() { NetWorker::Instance().Stop(); }
std::size_t InFlight() { return NetWorker::Instance().InFlight(); }
}  // namespace networker

}  // namespace zuno
