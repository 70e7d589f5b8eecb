#include "game/board/Ability.h"

#include <algorithm>

namespace zuno {
namespace {

using BallList = std::vector<const GameObject*>;

// Lists given back by emptied abilities, memory and all.
std::vector<BallList>& SpareLists() {
  static std::vector<BallList> spares = [] {
    std::vector<BallList> v;
    v.reserve(16);
    return v;
  }();
  return spares;
}

// Room for a turn's balls before any list has grown: the most of an ordinary run's volleys.
constexpr size_t kFirstRoom = 64;

}  // namespace

void Ability::Remember(const GameObject& ball) {
  if (activators.capacity() == 0) {
    std::vector<BallList>& spares = SpareLists();
    const auto roomiest = std::max_element(
        spares.begin(), spares.end(), [](const BallList& a, const BallList& b) { return a.capacity() < b.capacity(); });
    if (roomiest != spares.end()) {
      activators.swap(*roomiest);
      spares.erase(roomiest);
    } else {
      activators.reserve(kFirstRoom);
    }
  }
  activators.push_back(&ball);
}

void Ability::ForgetActivators() {
  activators.clear();
  if (activators.capacity() == 0) return;
  BallList kept;
  kept.swap(activators);
  SpareLists().push_back(std::move(kept));
}

}  // namespace zuno
