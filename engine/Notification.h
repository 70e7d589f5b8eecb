#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zuno {

using SubscriptionToken = uint64_t;

// One receiver's place in a notification, ended when the object goes (or on Reset). It may
// outlive its notification: then it ends nothing. Components keep theirs with
// Component::WhileEnabled, which ends them when the component is disabled.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<void> source, void (*end)(void*, SubscriptionToken), void* target,
               SubscriptionToken token)
      : source_(std::move(source)), end_(end), target_(target), token_(token) {}
  Subscription(Subscription&& o) noexcept { *this = std::move(o); }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      source_ = std::move(o.source_);
      end_ = o.end_;
      target_ = o.target_;
      token_ = std::exchange(o.token_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (token_ != 0 && !source_.expired()) end_(target_, token_);
    token_ = 0;
    source_.reset();
  }
  bool Active() const { return token_ != 0 && !source_.expired(); }

 private:
  std::weak_ptr<void> source_;
  void (*end_)(void*, SubscriptionToken) = nullptr;
  void* target_ = nullptr;
  SubscriptionToken token_ = 0;
};

// Multicast notification. A raise reaches the receivers subscribed when it began, in
// subscription order. Receivers may unsubscribe (themselves or others) and subscribe
// during a raise: removed ones are skipped, added ones wait for the next raise.
// Raising allocates nothing.
template <typename... Args>
class Notification {
 public:
  using Handler = std::function<void(Args...)>;

  Notification() = default;
  // Receivers and their subscriptions belong to this one notification.
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  SubscriptionToken Subscribe(Handler handler) {
    const SubscriptionToken token = ++lastToken_;
    entries_.push_back({token, std::move(handler)});
    return token;
  }

  // A subscription that ends itself.
  [[nodiscard]] Subscription Listen(Handler handler) {
    if (!alive_) alive_ = std::make_shared<char>(0);
    return Subscription(alive_, [](void* self, SubscriptionToken t) { static_cast<Notification*>(self)->Unsubscribe(t); },
                        this, Subscribe(std::move(handler)));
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
  std::shared_ptr<char> alive_;  // watched by the subscriptions handed out
  SubscriptionToken lastToken_ = 0;
  size_t removed_ = 0;
  int raising_ = 0;
};

}  // namespace zuno
