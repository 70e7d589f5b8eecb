#pragma once

namespace zuno {

// Whether an advert could be shown now. There is no advertising service in the game yet, so
// none is ever ready and the advert buttons do nothing; the reward paths stay in the handlers,
// behind these questions, for the day one arrives.
namespace Adverts {

inline bool IsRewardedAdReady() { return false; }
inline bool IsInterstitialReady() { return false; }

}  // namespace Adverts
}  // namespace zuno
