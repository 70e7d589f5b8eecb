// The machine's own network interfaces, from the kernel.
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/net/Reachability.h"

namespace zuno {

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

namespace {

// The interfaces that have an address, with their flags, read without the C library's listing
// (which allocates at every call): IPv4 addresses from the kernel's interface list, IPv6 ones
// from /proc/net/if_inet6, the flags of each asked by name. Into `out`, whose memory is kept;
// false when the kernel cannot be asked.
bool AddressedInterfacesInto(std::vector<NetworkInterfaceInfo>& out) {
  out.clear();
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  auto add = [&](std::string_view name) {
    if (name.empty() || name.size() >= IFNAMSIZ) return;
    for (const NetworkInterfaceInfo& i : out)
      if (i.name == name) return;
    ifreq request{};
    std::memcpy(request.ifr_name, name.data(), name.size());
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) return;
    NetworkInterfaceInfo& i = out.emplace_back();
    i.name.assign(name);  // at most 15 characters: no memory of its own
    i.up = (request.ifr_flags & IFF_UP) && (request.ifr_flags & IFF_RUNNING);
    i.loopback = (request.ifr_flags & IFF_LOOPBACK) != 0;
    i.hasAddress = true;
  };
  thread_local ifreq v4[64];
  ifconf list{};
  list.ifc_len = sizeof v4;
  list.ifc_req = v4;
  if (::ioctl(fd, SIOCGIFCONF, &list) == 0)
    for (size_t k = 0; k < static_cast<size_t>(list.ifc_len) / sizeof(ifreq); ++k)
      add(std::string_view(v4[k].ifr_name, ::strnlen(v4[k].ifr_name, IFNAMSIZ)));
  // One line per IPv6 address: address, index, prefix, scope, flags, then the interface's name.
  thread_local char v6[8192];
  if (const int in = ::open("/proc/net/if_inet6", O_RDONLY | O_CLOEXEC); in >= 0) {
    size_t used = 0;
    for (ssize_t n; used < sizeof v6 && (n = ::read(in, v6 + used, sizeof v6 - used)) > 0;)
      used += static_cast<size_t>(n);
    ::close(in);
    std::string_view text(v6, used);
    while (!text.empty()) {
      const size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      text.remove_prefix(std::min(end + 1, text.size()));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
      const size_t space = line.find_last_of(' ');
      if (space != std::string_view::npos) add(line.substr(space + 1));
    }
  }
  ::close(fd);
  return true;
}

}  // namespace

NetworkReachability QueryNetworkReachability() {
  // Asked every few seconds on the main thread: read into a list kept by each thread.
  thread_local std::vector<NetworkInterfaceInfo> interfaces = [] {
    std::vector<NetworkInterfaceInfo> v;
    v.reserve(64);
    return v;
  }();
  if (!AddressedInterfacesInto(interfaces)) return ReachabilityOf(ListNetworkInterfaces());
  return ReachabilityOf(interfaces);
}

}  // namespace zuno
