/*
 * Looks up the totals in the current runtime; a runtime without them is reported as fatal.
 */
#include "game/core/PlayStats.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace zuno {

PlayStats& PlayStats::Get() {
  PlayStats* stats = Runtime::Required("PlayStats").Find<PlayStats>();
  if (!stats) Log::Fatal("PlayStats used in a runtime without play statistics");
  return *stats;
}

}  // namespace zuno
