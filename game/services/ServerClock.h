#pragma once
#include <functional>
#include <string>
#include <utility>

namespace zuno {

// The game's time endpoint: one request per call; the reply is the body text, or an error text
// when the request failed. Replies arrive on the main thread; calls may overlap.
class ServerClock {
 public:
  struct Reply {
    std::string body;
    std::string error;  // empty on success
  };
  virtual ~ServerClock() = default;
  virtual void Request(std::function<void(const Reply&)> done) = 0;
};

// Replies at once with what the test set: by default a request that fails.
class FakeServerClock final : public ServerClock {
 public:
  void Request(std::function<void(const Reply&)> done) override {
    ++requests_;
    if (done) done(reply_);
  }
  void SetReply(Reply reply) { reply_ = std::move(reply); }
  int requests() const { return requests_; }

 private:
  Reply reply_{"", "offline"};
  int requests_ = 0;
};

}  // namespace zuno
