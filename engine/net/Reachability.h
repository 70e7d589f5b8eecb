#pragma once
#include <span>
#include <string>
#include <vector>

namespace zuno {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct NetworkInterfaceInfo {
  std::string name;
  bool up = false;  // administratively up and running
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address is assigned
};

// What the interfaces allow: an interface that is up, not loopback and has an address reaches
// some network; mobile-data links (wwan, rmnet, ppp) count as carrier data. Loopback alone is
// no network at all.
NetworkReachability ReachabilityOf(std::span<const NetworkInterfaceInfo> interfaces);

// The machine's interfaces now (getifaddrs); empty when they cannot be listed.
std::vector<NetworkInterfaceInfo> ListNetworkInterfaces();

// What the machine's interfaces allow now, as ReachabilityOf(ListNetworkInterfaces()) says, read
// without allocating after a thread's first call (the interfaces with an address and their
// flags, from the kernel).
NetworkReachability QueryNetworkReachability();

}  // namespace zuno
