#pragma once
#include "game/services/Services.h"

namespace zuno {

// Whether an advert could be shown now, from the advertising service in use (the fake one,
// which has none loaded, until a real one is installed).
namespace Adverts {

inline bool IsRewardedAdReady() {
  Services* services = Services::Current();
  return services && services->advertising().IsRewardedLoaded();
}
inline bool IsInterstitialReady() {
  Services* services = Services::Current();
  return services && services->advertising().IsInterstitialLoaded();
}

}  // namespace Adverts
}  // namespace zuno
