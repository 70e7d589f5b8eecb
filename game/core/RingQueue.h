#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace zuno {

// First-in first-out queue on one growing buffer: pushing and popping in steady use never
// allocates (a deque would, as it walks through its blocks).
template <typename T>
class RingQueue {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  void push_back(const T& v) {
    if (count_ == buffer_.size()) Grow();
    buffer_[(head_ + count_) % buffer_.size()] = v;
    ++count_;
  }
  T pop_front() {
    T v = buffer_[head_];
    head_ = (head_ + 1) % buffer_.size();
    --count_;
    return v;
  }
  const T& front() const { return buffer_[head_]; }
  const T& operator[](size_t i) const { return buffer_[(head_ + i) % buffer_.size()]; }
  bool contains(const T& v) const {
    for (size_t i = 0; i < count_; ++i)
      if ((*this)[i] == v) return true;
    return false;
  }
  void clear() { head_ = count_ = 0; }
  // Room for `n` entries without growing again (doubling, so that reserving one more each time
  // stays cheap).
  void reserve(size_t n) {
    if (n > buffer_.size()) Grow(n);
  }
  size_t capacity() const { return buffer_.size(); }

 private:
  void Grow(size_t atLeast = 0) {
    std::vector<T> bigger(std::max({size_t{16}, buffer_.size() * 2, atLeast}));
    for (size_t i = 0; i < count_; ++i) bigger[i] = (*this)[i];
    buffer_.swap(bigger);
    head_ = 0;
  }
  std::vector<T> buffer_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace zuno
