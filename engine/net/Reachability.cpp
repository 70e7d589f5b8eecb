#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <string_view>

namespace zuno {

namespace {
bool IsCarrierLink(std::string_view name) {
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

std::vector<NetworkInterfaceInfo> ListNetworkInterfaces() {
  std::vector<NetworkInterfaceInfo> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& i) { return i.name == a->ifa_name; });
    if (it == out.end()) {
      out.push_back({a->ifa_name});
      it = out.end() - 1;
    }
    it->up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    it->loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) it->hasAddress = true;
  }
  freeifaddrs(list);
  return out;
}

NetworkReachability QueryNetworkReachability() {
  const auto interfaces = ListNetworkInterfaces();
  return ReachabilityOf(interfaces);
}

}  // namespace zuno
