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
  Subscription(std::weak_ptr<void> source, void (*end)(void*, SubscriptionToken), SubscriptionToken token)
      : source_(std::move(source)), end_(end), token_(token) {}
  Subscription(Subscription&& o) noexcept { *this = std::move(o); }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      source_ = std::move(o.source_);
      end_ = o.end_;
      token_ = std::exchange(o.token_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (token_ != 0)
      if (std::shared_ptr<void> source = source_.lock()) end_(source.get(), token_);
    token_ = 0;
    source_.reset();
  }
  bool Active() const { return token_ != 0 && !source_.expired(); }

 private:
  std::weak_ptr<void> source_;
  void (*end_)(void*, SubscriptionToken) = nullptr;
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
  // A copy has the same receivers; the subscriptions handed out still end only the original's.
  Notification(const Notification& o) : entries_(o.entries_), lastToken_(o.lastToken_), removed_(o.removed_) {}
  Notification& operator=(const Notification& o) {
    if (this != &o) {
      entries_ = o.entries_;
      lastToken_ = o.lastToken_;
      removed_ = o.removed_;
    }
    return *this;
  }
  // A moved notification takes its subscriptions along.
  Notification(Notification&& o) noexcept
      : entries_(std::move(o.entries_)), alive_(std::move(o.alive_)), lastToken_(o.lastToken_), removed_(o.removed_) {
    if (alive_) *alive_ = this;
  }
  Notification& operator=(Notification&& o) noexcept {
    if (this != &o) {
      entries_ = std::move(o.entries_);
      alive_ = std::move(o.alive_);
      lastToken_ = o.lastToken_;
      removed_ = o.removed_;
      if (alive_) *alive_ = this;
    }
    return *this;
  }

  SubscriptionToken Subscribe(Handler handler) {
    const SubscriptionToken token = ++lastToken_;
    entries_.push_back({token, std::move(handler)});
    return token;
  }

  // A subscription that ends itself.
  [[nodiscard]] Subscription Listen(Handler handler) {
    if (!alive_) alive_ = std::make_shared<Notification*>(this);
    return Subscription(
        alive_, [](void* at, SubscriptionToken t) { (*static_cast<Notification**>(at))->Unsubscribe(t); },
        Subscribe(std::move(handler)));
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

  // Room for `count` receivers, for a notification that many objects of a pool listen to: a
  // new peak of them then subscribes without taking memory.
  void Reserve(size_t count) { entries_.reserve(count); }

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
  std::shared_ptr<Notification*> alive_;  // where this notification lives, for its subscriptions
  SubscriptionToken lastToken_ = 0;
  size_t removed_ = 0;
  int raising_ = 0;
};

}  // namespace zuno
