#include "game/board/Ability.h"

#include <algorithm>

namespace zuno {
namespace {

using BallList = std::vector<const GameObject*>;

// Lists given back by emptied abilities, memory and all, and how many were ever made.
struct SharedLists {
  std::vector<BallList> spares;
  size_t made = 0;
};

SharedLists& Shared() {
  static SharedLists lists = [] {
    SharedLists l;
    l.spares.reserve(16);
    return l;
  }();
  return lists;
}

// Room for a turn's balls before any list has grown: the most of an ordinary run's volleys.
constexpr size_t kFirstRoom = 64;
// Lists made before play: as many abilities as a turn commonly touches.
constexpr size_t kReadyLists = 2;

BallList NewList() {
  BallList list;
  list.reserve(kFirstRoom);
  ++Shared().made;
  return list;
}

}  // namespace

Ability::~Ability() {
  if (activators.capacity() > 0) --Shared().made;  // its list goes with it
}

void Ability::ReadyLists() {
  SharedLists& lists = Shared();
  while (lists.made < kReadyLists) lists.spares.push_back(NewList());
}

void Ability::Remember(const GameObject& ball) {
  if (activators.capacity() == 0) {
    std::vector<BallList>& spares = Shared().spares;
    const auto roomiest = std::max_element(
        spares.begin(), spares.end(), [](const BallList& a, const BallList& b) { return a.capacity() < b.capacity(); });
    if (roomiest != spares.end()) {
      activators.swap(*roomiest);
      spares.erase(roomiest);
    } else {
      activators = NewList();
    }
  }
  activators.push_back(&ball);
}

void Ability::ForgetActivators() {
  activators.clear();
  if (activators.capacity() == 0) return;
  BallList kept;
  kept.swap(activators);
  Shared().spares.push_back(std::move(kept));
}

}  // namespace zuno
