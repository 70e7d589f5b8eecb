/*
 * Grades a list of interfaces: the first usable one that is not a carrier link decides at once,
 * while a carrier link is only remembered in case nothing better follows.
 */
#include "engine/net/Reachability.h"

#include <string_view>

namespace zuno {

namespace {
bool IsCarrierLink(std::string_view name) {
  // Matches by prefix, so "ppp0" counts.
  for (std::string_view prefix : {"wwan", "rmnet", "ppp", "ccmni"})
    if (name.starts_with(prefix)) return true;
  return false;
}
}  // namespace

NetworkReachability ReachabilityOf(std::span<const NetworkInterfaceInfo> interfaces) {
  bool carrier = false;
  for (const auto& i : interfaces) {
    if (!i.up || i.loopback || !i.hasAddress) continue;
    if (!IsCarrierLink(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    carrier = true;
  }
  return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

}  // namespace zuno
