// A page sees no network interfaces: the browser says whether it is online, as one interface.
#include <emscripten.h>

#include "engine/net/Reachability.h"

namespace zuno {

namespace {
EM_JS(int, BrowserOnline, (), { return (typeof navigator === "undefined" || navigator.onLine) ? 1 : 0; });
}  // namespace

std::vector<NetworkInterfaceInfo> ListNetworkInterfaces() {
  const bool online = BrowserOnline() != 0;
  return {NetworkInterfaceInfo{"browser", online, false, online}};
}

NetworkReachability QueryNetworkReachability() {
  const NetworkInterfaceInfo browser{"browser", true, false, BrowserOnline() != 0};
  return ReachabilityOf({&browser, 1});
}

}  // namespace zuno
