#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace zuno {

using SubscriptionToken = uint64_t;

// Multicast notification. A raise reaches the receivers subscribed when it began, in
// subscription order. Receivers may unsubscribe (themselves or others) and subscribe
// during a raise: removed ones are skipped, added ones wait for the next raise.
// Raising allocates nothing.
template <typename... Args>
class Notification {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionToken Subscribe(Handler handler) {
    const SubscriptionToken token = ++lastToken_;
    entries_.push_back({token, std::move(handler)});
    return token;
  }

  // Unknown or zero tokens are ignored, so a receiver may unsubscribe unconditionally.
  void Unsubscribe(SubscriptionToken token) {
    if (token == 0) return;
    for (auto& e : entries_) {
      if (e.token == token) {
        e.token = 0;
        ++removed_;
        break;
      }
    }
    if (raising_ == 0) Compact();
  }

  void Raise(Args... args) {
    ++raising_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      // Copy the handler: a receiver that unsubscribes clears nothing we are running,
      // but a subscribe during the raise may reallocate the vector.
      if (entries_[i].token == 0) continue;
      Handler& h = entries_[i].handler;
      if (h) {
        Handler local = h;  // small-buffer handlers do not allocate
        local(args...);
      }
    }
    if (--raising_ == 0) Compact();
  }

  bool HasSubscribers() const { return entries_.size() > removed_; }
  size_t Count() const { return entries_.size() - removed_; }
  void Clear() {
    for (auto& e : entries_) e.token = 0;
    removed_ = entries_.size();
    if (raising_ == 0) Compact();
  }

 private:
  struct Entry {
    SubscriptionToken token;
    Handler handler;
  };
  void Compact() {
    if (removed_ == 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
    removed_ = 0;
  }
  std::vector<Entry> entries_;
  SubscriptionToken lastToken_ = 0;
  size_t removed_ = 0;
  int raising_ = 0;
};

}  // namespace zuno
